#include "zr/containers/dock/dock_widget_registrations.h"

#include "zr/containers/dock/zr_dock_container.h"
#include "zr/containers/dock/zr_dock_container_window.h"
#include "zr/resource/property/widget_registry.h"

namespace zr {

void registerDockWidgets() {
    WidgetRegistry& registry = WidgetRegistry::instance();
    if (registry.isRegistered("ZRDockContainer")) return;
    registry.registerWidget<ZRDockContainer>(ZRValue::Null);
    registry.registerWidget<ZRDockContainerWindow>(ZRValue::Null);
}

} // namespace zr
