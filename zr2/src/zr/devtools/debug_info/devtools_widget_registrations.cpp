/*
 * Makes the widget classes that the developer pages build by name known to the registry, first
 * through the registration functions of the shared widget groups and then directly for three
 * classes of its own.
 */
#include "zr/devtools/debug_info/devtools_widget_registrations.h"

#include "zr/containers/tabs/tab_widget_registrations.h"
#include "zr/controls/menu/menu_widget_registrations.h"
#include "zr/controls/value/value_widget_registrations.h"
#include "zr/devtools/debug_info/pages/css_box_model_view.h"
#include "zr/devtools/debug_info/pages/texture_viewer.h"
#include "zr/devtools/debug_info/zr_log_widget.h"
#include "zr/list/list_widget_registrations.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/text/zr_edit_field.h"

namespace zr {

void registerDevtoolsWidgets() {
    // The pages' lists, tabs, combo boxes, edit fields and value editors are
    // built by name too.
    registerListWidgets();
    registerTabWidgets();
    registerMenuWidgets();
    registerEditFieldWidgets();
    registerValueWidgets();
    WidgetRegistry& registry = WidgetRegistry::instance();
    // The string tested must equal the name the registry files the class under; otherwise the test
    // never succeeds and a repeated call registers the class again.
    if (!registry.isRegistered("ZRLogWidget")) registry.registerWidget<ZRLogWidget>(ZRValue::Type(0));
    if (!registry.isRegistered("TextureScrollContainer"))
        registry.registerWidget<TextureScrollContainer>(ZRValue::Type(0));
    if (!registry.isRegistered("CSSBoxModelView")) registry.registerWidget<CSSBoxModelView>(ZRValue::Type(0));
}

} // namespace zr
