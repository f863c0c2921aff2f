#pragma once

#include "zra/core/plugin_instance.h"

namespace zra {

// The VST 3 library's editor windows: X11 children of the host's window,
// made by the native layer's plug-in editor support.
const EditorWindowOps& vst3EditorWindowOps();

} // namespace zra
