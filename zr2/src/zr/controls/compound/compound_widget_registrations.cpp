/*
 * Registers the spin box, easing select and editable combo box, after the edit field and menu
 * classes.
 */
#include "zr/controls/compound/compound_widget_registrations.h"

#include "zr/controls/compound/zr_easing_select.h"
#include "zr/controls/compound/zr_editable_combo_box.h"
#include "zr/controls/compound/zr_spin_box.h"
#include "zr/controls/menu/menu_widget_registrations.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/text/zr_edit_field.h"

namespace zr {

void registerCompoundWidgets() {
    registerEditFieldWidgets();
    registerMenuWidgets();
    WidgetRegistry& registry = WidgetRegistry::instance();
    // The three classes are registered together, so finding the first one means that all are
    // there.
    if (registry.isRegistered("ZRSpinBox")) return;
    registry.registerWidget<ZRSpinBox>(ZRValue::Int);
    registry.registerWidget<ZREasingSelect>(ZRValue::Int);
    registry.registerWidget<ZREditableComboBox>(ZRValue::String);
}

} // namespace zr
