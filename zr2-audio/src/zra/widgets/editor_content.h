#pragma once

namespace zr {
class ZRWidget;
}

namespace zra {

class Editor;
class ParamBinder;
class PluginInstance;

// Registers the widget classes editors place by name: the audio widgets,
// then the parameter widgets. Harmless to call again.
void registerEditorWidgets();

// Starts the binder on the instance, lets the editor build its content as
// the last child of parent and binds its parameter widgets. Answers the
// content root, or null (the binder stays started either way).
zr::ZRWidget* buildEditorContent(PluginInstance& instance, ParamBinder& binder, Editor* editor,
                                 zr::ZRWidget* parent);

// The editor's work of one UI frame: the binder's update, then the
// editor's own under the instance's parameter keywords.
void updateEditorFrame(ParamBinder& binder, Editor* editor);

} // namespace zra
