/*
 * Supplies the table of window calls for VST 3 editors, forwarding to plugin_detached.
 */
#include "zra/formats/vst3/vst3_editor_windows.h"

#include "detached/linux/plugin_editor.h"

namespace zra {

namespace {

bool desktopOf(void* window, EditorDesktop& out) {
    plugin_detached::EditorDesktop desktop;
    // On failure `out` keeps what it held.
    if (!plugin_detached::pluginEditorDesktop(window, desktop)) return false;
    out = {static_cast<float>(desktop.scale), desktop.x, desktop.y, desktop.width, desktop.height};
    return true;
}

} // namespace

const EditorWindowOps& vst3EditorWindowOps() {
    // Entries are matched by position, so their order must follow EditorWindowOps; the static
    // table outlives the call, so the reference stays valid.
    static const EditorWindowOps ops{&plugin_detached::pluginCreateEditorWindow,
                                     &plugin_detached::pluginDestroyEditorWindow, &plugin_detached::pluginSetSize,
                                     &plugin_detached::pluginSetEditorScale, &desktopOf};
    return ops;
}

} // namespace zra
