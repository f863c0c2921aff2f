/*
 * Registers the list view class under its name, using the registry itself to detect an earlier
 * call.
 */
#include "zr/list/list_widget_registrations.h"

#include "zr/list/zr_list_view.h"
#include "zr/resource/property/widget_registry.h"

namespace zr {

void registerListWidgets() {
    WidgetRegistry& registry = WidgetRegistry::instance();
    if (registry.isRegistered("ZRListView")) return;
    registry.registerWidget<ZRListView>(ZRValue::Int);
}

} // namespace zr
