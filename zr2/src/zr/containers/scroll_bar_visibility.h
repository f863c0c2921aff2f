#pragma once

#include "zr/containers/scroll_axis_options.h"

namespace zr {

// Decides which scroll bars a scroll container shows and how much room is
// left for the view. Overlay bars take no room.
struct ScrollBarVisibility {
    bool showX = false;
    bool showY = false;
    int viewportWidth = 0;
    int viewportHeight = 0;

    bool operator==(const ScrollBarVisibility&) const = default;

    static ScrollBarVisibility solve(const ScrollAxisOptions& optionsX, const ScrollAxisOptions& optionsY,
                                     int contentWidth, int contentHeight, int availableWidth, int availableHeight,
                                     int horizontalBarThickness, int verticalBarThickness);
};

} // namespace zr
