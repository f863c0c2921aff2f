/*
 * Fills a menu from the subclass's choices each time it opens and turns a clicked row back into a
 * choice index. Row i carries the id firstItemId + i, which onEvent reverses before it calls
 * menuPick. The rows live in the word's own item source, which the menu only points to.
 */
#include "zra/widgets/strip_menu_word.h"

#include "zr/widget/widget_event.h"
#include "zraudio/widgets/widget_menu.h"
#include "zra/widgets/strip_menu.h"

namespace kvui {

StripMenuWord::StripMenuWord() = default;

StripMenuWord::~StripMenuWord() {
    // Rows of a menu still closing must not point into a freed source.
    if (zr::ZRMenuWindow* open = findMenuWindow()) open->setSource(nullptr, zr::ItemIndex::kInvalidIndex);
}

void StripMenuWord::showWordMenu() {
    const int current = menuCurrent();
    items.deleteAllItems();
    for (int i = 0, n = menuCount(); i < n; ++i) {
        uint32_t flags = zr::Checkable | (i == current ? zr::Checked : 0u);
        items.addMenuItem(new zr::MenuItem(menuText(i), zr::ZRID(uint32_t(firstItemId + i)), flags));
    }
    auto* menu = new zra::StripMenu(this, zr::makeZRID("strip-word-menu"), zr::popup_option::kKeepOpenForTarget,
                                    style);
    zr::ShowMenuParams params;
    params.alignment = zr::PopupAlignment(zr::Align::Top);
    params.source = &items;
    // The menu takes the keys while it is open: arrows, Return and Escape.
    params.focusList = true;
    // Without a current choice (-1) no path is set, so the menu opens with no row selected by it.
    if (current >= 0) menu->setOpenPath({current});
    menu->setDefaultBounds(menuArea.get());
    menu->show(params);
}

bool StripMenuWord::onEvent(const zr::WidgetEvent& event) {
    switch (event.type) {
    case zr::EventType::Click: {
        const int64_t id = int64_t(zr::menuClickItemId(event));
        // With firstItemId 100 and three choices, ids 100 to 102 belong to this word and 101 picks
        // choice 1; other ids go on to the base class.
        if (id >= firstItemId && id < int64_t(firstItemId) + menuCount()) {
            menuPick(int(id - firstItemId));
            return true;
        }
        break;
    }
    case zr::EventType::Menu:
        if (event.target == this) {
            showWordMenu();
            return false;
        }
        break;
    case zr::EventType::MouseMove:
        if (getCapturedWidget() == this) {
            // A press on the word can be dragged into its menu.
            zr::ZRMenuWindow* open = findMenuWindow();
            zr::ZRWidget* hovered = getHoveredWidget();
            if (open != nullptr && hovered != nullptr && (hovered == open || open->isAncestorOf(hovered))) {
                // The word gives up the mouse capture so that the menu under the pointer can
                // receive the rest of the drag.
                releaseCapture();
                return true;
            }
        }
        break;
    default: break;
    }
    const bool consumed = zr::ZRMenuButton::onEvent(event);
    // A press on the word itself counts as consumed even when the base class leaves it.
    return consumed || (event.type == zr::EventType::MouseDown && event.target == this);
}

} // namespace kvui
