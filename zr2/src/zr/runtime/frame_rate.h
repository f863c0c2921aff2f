#pragma once

#include "qk/math/vec2.h"

#include <cstdint>

namespace zr {

class DrawList;
struct Viewport;
class ZRWidget;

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

// Paints the frame-rate overlay in the widget's own coordinates, in one
// corner of its rect, inset by dip: with continuous repaint on, the frames
// per second and the frame time; otherwise the frame number modulo 10, so a
// digit steps with every painted frame. Nothing without a font.
void drawFrameRate(DrawList* list, const ZRWidget* widget, FrameRatePosition position, qk::Vec2T<int> inset);
// The same over the viewport's root widget.
void drawFrameRate(DrawList* list, const Viewport* viewport, FrameRatePosition position, qk::Vec2T<int> inset);

} // namespace zr
