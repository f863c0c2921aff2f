/*
 * Enters the number, colour and gradient widgets in the shared registry, each with the value type
 * it is registered for. One name stands for the whole batch: if it is already present, nothing is
 * registered.
 */
#include "zr/controls/value/value_widget_registrations.h"

#include "zr/controls/value/zr_color_button.h"
#include "zr/controls/value/zr_color_picker.h"
#include "zr/controls/value/zr_color_swatch.h"
#include "zr/controls/value/zr_gradient_editor.h"
#include "zr/controls/value/zr_hex_color_edit_field.h"
#include "zr/controls/value/zr_hsl_color_picker.h"
#include "zr/controls/value/zr_hsl_color_wheel.h"
#include "zr/controls/value/zr_number_edit.h"
#include "zr/controls/value/zr_number_edit_dropdown.h"
#include "zr/controls/value/zr_number_edit_range.h"
#include "zr/controls/value/zr_number_edit_slider.h"
#include "zr/resource/property/widget_registry.h"

namespace zr {

void registerValueWidgets() {
    WidgetRegistry& registry = WidgetRegistry::instance();
    // ZRNumberEditInt is registered first below, so a second call ends here. If that name were
    // registered elsewhere beforehand, the rest of this list would be skipped too.
    if (registry.isRegistered("ZRNumberEditInt")) return;
    registry.registerWidget<ZRNumberEditInt>(ZRValue::Int);
    registry.registerWidget<ZRNumberEditFloat>(ZRValue::Double);
    registry.registerWidget<ZRNumberEditSlider>(ZRValue::Double);
    registry.registerWidget<ZRNumberEditDropdown>(ZRValue::Double);
    registry.registerWidget<ZRNumberEditRangeInt>(ZRValue::Null);
    registry.registerWidget<ZRNumberEditRangeFloat>(ZRValue::Null);
    registry.registerWidget<ZRHexColorEditField>(ZRValue::Null);
    registry.registerWidget<ZRColorSwatch>(ZRValue::Null);
    // Null agrees with ZRColorButton::getSyncType, so the two should change together.
    registry.registerWidget<ZRColorButton>(ZRValue::Null);
    registry.registerWidget<ZRColorPicker>(ZRValue::Null);
    registry.registerWidget<ZRColorSaturationValueSelector>(ZRValue::Null);
    registry.registerWidget<ZRColorHueSlider>(ZRValue::Double);
    registry.registerWidget<ZRColorOpacitySlider>(ZRValue::Double);
    registry.registerWidget<ZRHslColorWheel>(ZRValue::Null);
    registry.registerWidget<ZRHslColorPicker>(ZRValue::Null);
    registry.registerWidget<ZRGradientSwatch>(ZRValue::Null);
    // ZRGradientButton and its editor panel are not in this list; registerValuePanelWidgets adds
    // them.
    registry.registerWidget<ZRGradientEditor>(ZRValue::Null);
}

} // namespace zr
