#pragma once

#include <cstdint>

namespace zr::dsp::synth {

// A breakpoint LFO shape: up to 64 points sorted by x, each starting a
// segment with its own curvature, an optional marked point and per-point
// modulation ranges. A plain value, copied whole.
struct LfoShape {
    static constexpr int kMaxPoints = 64;

    struct Point {
        float x = 0, y = 0;
        float curve = 0;
        int8_t xModSlot = -1, yModSlot = -1;
        float xModDepth = 0, yModDepth = 0;
    };

    Point points[kMaxPoints];
    int32_t count = 0;
    int32_t markerIndex = -1;
    bool modulated = false;
    int8_t auxBytes[4] = {-1, -1, -1, -1};

    // The level 0..1 at x.
    float eval(float x) const;
    // The new point's index, -1 when the shape is full.
    int insertPoint(float x, float y);
    void removePoint(int index);
    bool equals(const LfoShape& other) const;
    void updateModulated();
};

} // namespace zr::dsp::synth
