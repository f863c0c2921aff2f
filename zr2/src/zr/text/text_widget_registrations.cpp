/*
 * Adds the text widget classes to the widget registry. One class name stands for the whole set:
 * once it is registered, later calls return without adding anything.
 */
#include "zr/text/text_widget_registrations.h"

#include "zr/resource/property/widget_registry.h"
#include "zr/text/zr_text_area.h"
#include "zr/text/zr_text_area_scroll.h"
#include "zr/text/zr_text_select_area.h"

namespace zr {

void registerTextWidgets() {
    WidgetRegistry& registry = WidgetRegistry::instance();
    if (registry.isRegistered("ZRTextAreaScroll")) return;
    registry.registerWidget<ZRTextArea>(ZRValue::String);
    registry.registerWidget<ZRTextAreaScroll>(ZRValue::Null);
    registry.registerWidget<ZRTextSelectArea>(ZRValue::Null);
}

} // namespace zr
