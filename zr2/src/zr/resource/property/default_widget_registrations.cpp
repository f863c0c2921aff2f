#include "zr/resource/property/widget_registry.h"
#include "zr/widget/zr_widget.h"

namespace zr {

// The framework's widget classes, in the order resource editors list them.
// Each family that is added to the framework appends its classes here.
void registerDefaultWidgets() {
    WidgetRegistry& registry = WidgetRegistry::instance();
    if (registry.isRegistered("ZRWidget")) return;
    registry.registerWidget<ZRWidget>(ZRValue::Null);
}

} // namespace zr
