/*
 * Builds an editor's widgets inside a parent, ties them to the plug-in instance and drives them
 * frame by frame. buildEditorContent prepares the binder and descriptor, lets the editor create
 * its content, then places, binds and focuses it. updateEditorFrame later finds the instance
 * through that same binder.
 */
#include "zra/widgets/editor_content.h"

#include "zr/object/typed_object.h"
#include "zr/widget/zr_css_root_widget.h"
#include "zra/core/plugin_instance.h"
#include "zra/widgets/editor.h"
#include "zra/widgets/editor_context.h"
#include "zra/widgets/param_binder.h"
#include "zra/widgets/param_keywords.h"
#include "zra/widgets/param_widgets.h"
#include "zraudio/widgets/wire_visualizers.h"
#include "zraudio/widgets/register.h"

namespace zra {

namespace {

// The search starts at the widget itself. ensureContext runs before the context is read; with no
// CSS root above, the answer is null.
zr::css::StyleContext* styleOfNearestCssRoot(zr::ZRWidget* from) {
    for (zr::ZRWidget* w = from; w != nullptr; w = w->getParent()) {
        if (auto* root = zr::typedCast<zr::ZRCSSRootWidget>(w)) {
            root->styleRoot().ensureContext(*root);
            return root->styleRoot().context;
        }
    }
    return nullptr;
}

} // namespace

void registerEditorWidgets() {
    zr::registerAudioWidgets();
    registerParamWidgets();
}

zr::ZRWidget* buildEditorContent(PluginInstance& instance, ParamBinder& binder, Editor* editor,
                                 zr::ZRWidget* parent) {
    // Runs before the null checks, so the binder knows its instance even when no content is built.
    binder.init(&instance);
    if (editor == nullptr || parent == nullptr) return nullptr;
    binder.setEditor(editor);
    setDefaultParamDescriptor(instance.descriptor);
    ScopedParamDescriptor scope(instance.descriptor);

    EditorContext context;
    context.instance = &instance;
    context.binder = &binder;
    context.styleContext = styleOfNearestCssRoot(parent);
    zr::ZRWidget* content = editor->createContent(context);
    if (content == nullptr) return nullptr;

    // The content fills the parent's padding box and is in the tree before its parameters are
    // bound.
    content->setOuterRect(parent->getPaddingRect());
    content->setGravity(zr::Gravity::All);
    parent->addChildRelative(content, zr::WidgetZRel::Before, nullptr);
    bindParamWidgets(content, context);
    binder.attachContent(content);
    zr::wireVisualizers(content, instance.tap.get());
    content->setIsFocusable(true);
    zr::ZRWidget::setFocusedWidget(content, 0);
    return content;
}

void updateEditorFrame(ParamBinder& binder, Editor* editor) {
    // The binder goes first and runs even without an editor. The editor's own update follows,
    // under the instance's descriptor when there is an instance.
    binder.update();
    if (editor == nullptr) return;
    PluginInstance* instance = binder.getInstance();
    if (instance == nullptr) {
        editor->update();
        return;
    }
    ScopedParamDescriptor scope(instance->descriptor);
    editor->update();
}

} // namespace zra
