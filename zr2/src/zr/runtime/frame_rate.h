#pragma once

#include "qk/math/vec2.h"

#include <cstdint>

namespace zr {

class DrawList;

// Average frame duration over the last 120 frames.
class FrameRate {
public:
    static constexpr int kSamples = 120;

    void frame(double dt);
    // Frames per second from the average; 0 while the average is not positive.
    double fps() const { return average > 0.0 ? 1.0 / average : 0.0; }
    // The i-th of the recorded durations, oldest first (i below count).
    double sample(int i) const { return samples[(next - count + i + kSamples) % kSamples]; }

    double samples[kSamples] = {};
    double sum = 0.0;
    double average = 1.0 / 60.0;
    int32_t next = 0;
    int32_t count = 0;
};

// The viewport corner the frame-rate overlay sits in.
enum class FrameRatePosition : int32_t { TopLeft = 0, TopRight = 1, BottomLeft = 2, BottomRight = 3 };

// Draws the frame-rate overlay: the recorded frame durations as bars, newest
// on the right, on a dark box in the given corner of a viewport of the given
// size, inset from its edges. A bar's height is its duration against two
// 60 Hz frames; green bars made 60 Hz, yellow ones 30 Hz, red ones neither.
// Sizes are design pixels times scale.
void drawFrameRate(DrawList* list, qk::Vec2T<int> viewportSize, float scale, FrameRatePosition position,
                   qk::Vec2T<int> inset, const FrameRate& rate);

} // namespace zr
