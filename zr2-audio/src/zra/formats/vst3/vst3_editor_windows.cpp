#include "zra/formats/vst3/vst3_editor_windows.h"

#include "detached/linux/plugin_editor.h"

namespace zra {

const EditorWindowOps& vst3EditorWindowOps() {
    static const EditorWindowOps ops{&plugin_detached::pluginCreateEditorWindow,
                                     &plugin_detached::pluginDestroyEditorWindow, &plugin_detached::pluginSetSize};
    return ops;
}

} // namespace zra
