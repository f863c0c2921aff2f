#include "zr/devtools/debug_info/devtools_widget_registrations.h"

#include "zr/devtools/debug_info/pages/texture_viewer.h"
#include "zr/devtools/debug_info/zr_log_widget.h"
#include "zr/list/list_widget_registrations.h"
#include "zr/resource/property/widget_registry.h"

namespace zr {

void registerDevtoolsWidgets() {
    // The pages' lists are built by name too.
    registerListWidgets();
    WidgetRegistry& registry = WidgetRegistry::instance();
    if (!registry.isRegistered("ZRLogWidget")) registry.registerWidget<ZRLogWidget>(ZRValue::Type(0));
    if (!registry.isRegistered("TextureScrollContainer"))
        registry.registerWidget<TextureScrollContainer>(ZRValue::Type(0));
}

} // namespace zr
