#include "zr/controls/menu/edit_field_menu.h"

#include "zr/controls/menu/zr_menu_window.h"
#include "zr/model/menu_item.h"
#include "zr/runtime/zr_system.h"
#include "zr/text/zr_edit_field_custom.h"

#include <memory>
#include <unordered_map>

namespace zr {

namespace {

// The menu of a field: a chosen row comes back to the field as a Click of
// this window carrying the row's command id.
class EditFieldMenuWindow : public ZRMenuWindow {
    ZR_TYPED_OBJECT(EditFieldMenuWindow, ZRMenuWindow)

public:
    explicit EditFieldMenuWindow(ZRWidget* target) : ZRMenuWindow(target, ZREditFieldCustom::kPopupMenuId, 0) {}

    bool onEvent(const WidgetEvent& event) override {
        if (event.type == EventType::Click && event.target == &getList()) {
            const ItemIndex& row = event.getItemIndex();
            if (!row.isValid()) return true;
            WidgetEvent choice(EventType::Click);
            choice.value = int32_t(row.source->getID(row));
            choice.itemIndex = row;
            invokeEvent(choice);
            return true;
        }
        return ZRMenuWindow::onEvent(event);
    }
};

// The rows shown, one source per UI context, refilled before each showing.
MenuItemSource& sourceOfContext() {
    static std::unordered_map<const void*, std::unique_ptr<MenuItemSource>> sources;
    std::unique_ptr<MenuItemSource>& slot = sources[ZRSystem::getCurrentContext()];
    if (!slot) slot = std::make_unique<MenuItemSource>();
    return *slot;
}

bool showEditFieldMenu(ZREditFieldCustom* field, std::span<const ZREditFieldCustom::MenuEntry> items,
                       qk::Vec2T<int> at) {
    MenuItemSource& source = sourceOfContext();
    source.deleteAllItems();
    for (const ZREditFieldCustom::MenuEntry& entry : items) {
        if ((entry.flags & ZREditFieldCustom::kMenuHidden) != 0) continue;
        MenuItem* item = entry.id == 0 ? MenuItem::createSeparator() : new MenuItem(entry.text, entry.id, entry.flags);
        source.addItem(source.getRootIndex(), item, true);
    }
    auto* menu = new EditFieldMenuWindow(field);
    ShowMenuParams params;
    params.alignment = PopupAlignment(at, Align::Bottom);
    params.source = &source;
    return menu->show(params);
}

} // namespace

void installEditFieldMenu() { ZREditFieldCustom::setShowMenuHook(&showEditFieldMenu); }

} // namespace zr
