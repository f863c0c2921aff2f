/*
 * Gathers the default, edit field, menu, list and tree registrations behind one call, so a new
 * family of pane widgets needs adding only here.
 */
#include "resource_editor/pane_widget_registrations.h"

#include "zr/controls/menu/menu_widget_registrations.h"
#include "zr/list/list_widget_registrations.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/text/zr_edit_field.h"
#include "zr/tree/tree_widget_registrations.h"

namespace zr {

void registerPaneWidgets() {
    registerDefaultWidgets();
    registerEditFieldWidgets();
    registerMenuWidgets();
    registerListWidgets();
    registerTreeWidgets();
}

} // namespace zr
