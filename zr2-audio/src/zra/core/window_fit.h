#pragma once

#include "qk/math/rect.h"
#include "qk/math/vec2.h"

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

// A size in points made to fit the area (in points) as the default size is
// above: shrunk to 90 % of it, clamped to the editor's limits.
void fitToArea(const PluginInstance& instance, int& width, int& height, const qk::RectT<int>* area);

// The scale the editor takes on a monitor whose usable area is `areaPixels`
// and whose own scale is `monitorScale`: that scale when the editor's
// minimum fits the area at it (a title bar's room kept), else the largest
// quarter step below it at which the minimum fits, never below 1 (nor above
// the monitor's scale). A window the editor cannot shrink to the monitor
// would leave part of itself, and its limits with it, out of reach.
float fittingEditorScale(const PluginInstance& instance, const qk::RectT<int>& areaPixels, float monitorScale);

// Where a window of `size` at `position` goes to lie inside `area` (all in
// one unit, pixels), the room of a window manager's frame around it kept
// inside too where there is room; the left and top edges win where it is
// larger than the area.
qk::Vec2T<int> keepInArea(qk::Vec2T<int> position, qk::Vec2T<int> size, const qk::RectT<int>& area);

} // namespace zra
