/*
 * Registers the two gradient widgets with the shared registry, unless the button's name is already
 * there.
 */
#include "zr/controls/value/panel/value_panel_registrations.h"

#include "zr/controls/value/panel/zr_gradient_button.h"
#include "zr/controls/value/panel/zr_gradient_editor_panel.h"
#include "zr/resource/property/widget_registry.h"

namespace zr {

void registerValuePanelWidgets() {
    WidgetRegistry& registry = WidgetRegistry::instance();
    if (registry.isRegistered("ZRGradientButton")) return;
    registry.registerWidget<ZRGradientEditorPanel>(ZRValue::Null);
    // The name tested above goes in last, so it stands for both.
    registry.registerWidget<ZRGradientButton>(ZRValue::Null);
}

} // namespace zr
