#pragma once

#include <cstdint>

namespace zr {

// A context's options. For now the values the system facade's conversions
// read; all distances are pixels at 96 DPI.
struct ContextOptions {
    int pixelsPerLine = 40;
    int mousePanThreshold = 6;
    int touchPanThreshold = 20;
    // 0: not configured; 1 to 3 select text pixel-snap mode 0 to 2.
    uint8_t textPixelSnap = 0;
};

} // namespace zr
