#pragma once

#include <cstdint>

namespace zr {

// A context's tuning values, changed in place by the application, the
// developer pages and the test driver. Distances are pixels at 96 DPI. The
// values input handling reads are its InputOptions.
struct ContextOptions {
    // Off: every widget paints straight into its viewport's list.
    bool cacheDrawLists = true;
    uint16_t maxAtlasItemSizeX = 128, maxAtlasItemSizeY = 128;
    uint16_t minAtlasSize = 256;
    uint8_t textureCompressionMode = 0;
    uint8_t pluginMode = 0;
    bool showFrameRate = false;
    int32_t frameRatePosition = 0;
    int32_t frameRateInsetX = 0, frameRateInsetY = 0;
    bool showRenderStats = false;
    // Multiplies the context's time step (0.01 to 10).
    double animationDurationScale = 1.0;
    int pixelsPerLine = 40;
    int mousePanThreshold = 6;
    int touchPanThreshold = 20;
    double wheelSensitivity = 1.0;
    // 0: not configured; 1 to 3 select text pixel-snap mode 0 to 2.
    uint8_t textPixelSnap = 0;
};

} // namespace zr
