#include "zr/controls/menu/menu_widget_registrations.h"

#include "zr/controls/menu/zr_combo_box.h"
#include "zr/controls/menu/zr_menu_bar.h"
#include "zr/controls/menu/zr_menu_button.h"
#include "zr/list/zr_list_box.h"
#include "zr/list/zr_list_row.h"
#include "zr/resource/property/widget_registry.h"

namespace zr {

void registerMenuWidgets() {
    WidgetRegistry& registry = WidgetRegistry::instance();
    if (registry.isRegistered("ZRMenuButton")) return;
    registry.registerWidget<ZRMenuButton>(ZRValue::Null);
    registry.registerWidget<ZRMenuBar>(ZRValue::Null);
    registry.registerWidget<ZRComboBox>(ZRValue::Int);
    registry.registerWidget<ZRListRow>(ZRValue::Bool);
    registry.registerWidget<ZRListBoxLayout>(ZRValue::Null);
    registry.registerWidget<ZRListBox>(ZRValue::Null);
}

} // namespace zr
