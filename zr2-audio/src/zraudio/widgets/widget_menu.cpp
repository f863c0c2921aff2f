/*
 * Opens popup menus for widgets, finds which item a click chose, and checks that a widget and its
 * parents are not dying.
 */
#include "zraudio/widgets/widget_menu.h"

#include "zr/controls/menu/zr_menu_window.h"
#include "zr/model/item_source.h"
#include "zr/widget/widget_event.h"

namespace zr {

ZRMenuWindow* showWidgetMenu(ZRMenuWindow* menu, ItemSource* source, qk::Vec2T<int> at, int selectRow) {
    ShowMenuParams params;
    params.alignment = PopupAlignment(at, Align::Bottom);
    params.source = source;
    params.selectIndex = selectRow;
    params.focusList = true;
    // The menu may be destroyed while it is being shown, so this pointer is tested before menu is
    // used again.
    WidgetSafePtrT<ZRMenuWindow> alive(menu);
    const bool shown = menu->show(params);
    if (!alive) return nullptr;
    // Without a parent no widget owns the menu, so it is deleted here.
    if (menu->getParent() == nullptr) {
        delete menu;
        return nullptr;
    }
    return shown ? menu : nullptr;
}

ZRID menuClickItemId(const WidgetEvent& event) {
    const ItemIndex& index = event.getItemIndex();
    if (index.isValid() && index.source != nullptr) return index.source->getID(index);
    return ZRID(uint32_t(event.value));
}

bool isAliveMenu(const ZRWidget* widget) {
    for (const ZRWidget* w = widget; w != nullptr; w = w->getParent())
        if (w->isDying()) return false;
    return widget != nullptr;
}

} // namespace zr
