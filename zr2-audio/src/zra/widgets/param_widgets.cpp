/*
 * Registers the parameter widget types and connects a finished widget tree to the plugin's
 * parameters. Binding walks the tree, reads the id each parameter widget got from its resource,
 * turns it into a table index and hands both widget and index to the editor context.
 */
#include "zra/widgets/param_widgets.h"

#include "zr/object/typed_object.h"
#include "zr/resource/property/widget_registry.h"
#include "zra/core/plugin_instance.h"
#include "zra/widgets/editor_context.h"
#include "zra/widgets/param_check_box.h"
#include "zra/widgets/param_combo_box.h"
#include "zra/widgets/param_keywords.h"
#include "zra/widgets/param_knob.h"

namespace zra {

namespace {

void bindBelow(zr::ZRWidget* parent, const EditorContext& context, const PluginDescriptor& descriptor) {
    for (zr::ZRWidget* child = parent->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        const long long id = paramIdOf(child);
        if (id >= 0) {
            // Ids and indices differ: with ids 10, 20 and 30, id 20 binds index 1. An id the
            // descriptor lacks leaves the widget unbound.
            const int index = paramIndexFromId(descriptor, id);
            if (index >= 0) context.bind(child, uint32_t(index));
        }
        bindBelow(child, context, descriptor);
    }
}

} // namespace

void registerParamWidgets() {
    zr::WidgetRegistry& registry = zr::WidgetRegistry::instance();
    // The three types are registered together, so one name is enough to make repeated calls
    // harmless.
    if (registry.isRegistered("ParamKnob")) return;
    // The kinds are the classes' getSyncType answers.
    registry.registerWidget<ParamKnob>(zr::ZRValue::Double);
    registry.registerWidget<ParamCheckBox>(zr::ZRValue::Bool);
    registry.registerWidget<ParamComboBox>(zr::ZRValue::Double);
}

long long paramIdOf(const zr::ZRWidget* widget) {
    if (auto* knob = zr::typedCast<ParamKnob>(widget)) return knob->paramId;
    if (auto* box = zr::typedCast<ParamCheckBox>(widget)) return box->paramId;
    if (auto* combo = zr::typedCast<ParamComboBox>(widget)) return combo->paramId;
    return -1;
}

void bindParamWidgets(zr::ZRWidget* root, const EditorContext& context) {
    if (root == nullptr || context.instance == nullptr || context.instance->descriptor == nullptr) return;
    // The walk starts at the root's children; the root itself is not bound.
    bindBelow(root, context, *context.instance->descriptor);
}

} // namespace zra
