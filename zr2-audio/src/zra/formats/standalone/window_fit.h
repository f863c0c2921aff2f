#pragma once

#include "qk/math/rect.h"

namespace zra {

class PluginInstance;

// Where the main window opens: the editor's default size, shrunk to fit 90 %
// of the area (32 units kept for a title bar) and clamped to the editor's
// limits when it is resizable, centred in the area and at least 32 units
// below its top. `hasSize` / `hasPosition` are false when the inputs are too
// small to decide.
struct MainWindowPlacement {
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
    bool hasSize = false;
    bool hasPosition = false;
};

// `area` is the monitor's work area (or its whole rectangle), null when unknown.
MainWindowPlacement placeMainWindow(const PluginInstance& instance, const qk::RectT<int>* area);

} // namespace zra
