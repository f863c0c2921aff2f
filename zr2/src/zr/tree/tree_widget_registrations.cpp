/*
 * Registers ZRTreeView with the widget registry under its name, and returns early when that name
 * is already known.
 */
#include "zr/tree/tree_widget_registrations.h"

#include "zr/resource/property/widget_registry.h"
#include "zr/tree/zr_tree_view.h"

namespace zr {

void registerTreeWidgets() {
    WidgetRegistry& registry = WidgetRegistry::instance();
    if (registry.isRegistered("ZRTreeView")) return;
    registry.registerWidget<ZRTreeView>(ZRValue::Int);
}

} // namespace zr
