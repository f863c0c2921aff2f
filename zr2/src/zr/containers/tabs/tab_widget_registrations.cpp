/*
 * Adds the two tab widgets to the widget registry, after the menu widgets, and skips them when
 * they are already there.
 */
#include "zr/containers/tabs/tab_widget_registrations.h"

#include "zr/containers/tabs/zr_document_tab_bar.h"
#include "zr/containers/tabs/zr_tab_container.h"
#include "zr/controls/menu/menu_widget_registrations.h"
#include "zr/resource/property/widget_registry.h"

namespace zr {

void registerTabWidgets() {
    registerMenuWidgets();
    WidgetRegistry& registry = WidgetRegistry::instance();
    // One lookup answers for both classes, since they are registered together.
    if (registry.isRegistered("ZRTabContainer")) return;
    registry.registerWidget<ZRTabContainer>(ZRValue::Int);
    registry.registerWidget<ZRDocumentTabBar>(ZRValue::Null);
}

} // namespace zr
