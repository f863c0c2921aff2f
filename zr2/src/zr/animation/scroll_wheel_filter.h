#pragma once

#include "qk/math/sv_filter.h"

namespace zr {

// Smooths a scroll position chasing its target (wheel steps, programmatic
// scrolls, zoom sliders) with a two-pole low-pass that does not overshoot.
class ScrollWheelFilter {
public:
    // Restarts the smoothing at rest at position.
    void init(double position);

    // Advances by dt seconds towards target and returns the smoothed value.
    // The first call after construction or init uses one 240 Hz step, since
    // its dt usually covers the idle time before the movement began.
    double process(double target, double dt);

    // Moves the whole curve by delta, for content that moved by itself.
    void adjust(double delta) {
        filter.origin += delta;
        output += delta;
    }

private:
    qk::SVFilter<8, double> filter;
    // The value the last call returned.
    double output = 0;
    bool first = true;
};

} // namespace zr
