#pragma once

#include <cstdint>

namespace vg {
struct Stats;
}

namespace zr {

class FrameRate;

// What the process frame publishes about rendering: the frame rate and the
// vector renderer's fill levels and draw counts of the last frame it
// rendered. Byte counts come in pairs, capacity first.
struct RenderStats {
    float framesPerSecond = 0.0f;
    uint32_t commandListBytes = 0;
    uint32_t commandListUsedBytes = 0;
    uint32_t vertexPoolBytes = 0;
    uint32_t vertexUsedBytes = 0;
    uint32_t indexBufferBytes = 0;
    uint32_t indexUsedBytes = 0;
    uint32_t drawCalls = 0;
    uint32_t triangles = 0;
    // Window pixels drawn again, of the window pixels shown: where only a
    // small part changed, far fewer.
    uint32_t pixelsDrawn = 0;
    uint32_t pixelsShown = 0;

    // Takes the frame rate and the renderer's figures (all 0 without a
    // renderer).
    void publish(const FrameRate& rate, const ::vg::Stats* renderer);
};

} // namespace zr
