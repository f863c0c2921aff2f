#include "zr/animation/scroll_wheel_filter.h"

namespace zr {

namespace {

constexpr double kCutoffHz = 20;
constexpr double kFirstStepSeconds = 1.0 / 240;

} // namespace

void ScrollWheelFilter::init(double position) {
    filter = {};
    filter.origin = position;
    output = position;
    first = true;
}

double ScrollWheelFilter::process(double target, double dt) {
    if (first) {
        first = false;
        dt = kFirstStepSeconds;
    }
    // A frame that took no time (or whose clock went back) moves nothing.
    if (!(dt > 0)) return output;
    output = filter.process(target, dt, kCutoffHz);
    return output;
}

} // namespace zr
