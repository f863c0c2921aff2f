/*
 * Converts between a value and its slider position, taking the root on the way to a position and
 * the power on the way back, so the two undo each other inside the range.
 */
#include "zr/controls/value/slider_response.h"

#include <cmath>

namespace zr {

namespace {

bool curved(double power) { return power > 0.0 && power != 1.0; }

double unit(double t) { return t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t); }

} // namespace

double SliderResponse::normalizedFromValue(double value, const qk::RangeT<double>& range, const Spec& spec) {
    // Also catches a not-a-number bound, and avoids dividing by zero for an empty range.
    if (!(range.min < range.max)) return 0.0;
    double t = (value - range.min) / (range.max - range.min);
    const bool outside = std::isnan(t) || t < 0.0 || t > 1.0;
    if (!spec.clamp && outside) return t;
    t = std::isnan(t) ? 0.0 : unit(t);
    // With power 2 on 0..100, value 25 gives 0.25 and then position 0.5.
    return curved(spec.power) ? std::pow(t, 1.0 / spec.power) : t;
}

double SliderResponse::valueFromNormalized(double t, const qk::RangeT<double>& range, const Spec& spec) {
    if (!(range.min < range.max)) return range.min;
    const double width = range.max - range.min;
    if (!spec.clamp) {
        if (std::isnan(t) || t < 0.0) return range.min + (std::isnan(t) ? 0.0 : t) * width;
        if (t > 1.0) return range.max + (t - 1.0) * width;
    }
    t = std::isnan(t) ? 0.0 : unit(t);
    const double y = curved(spec.power) ? std::pow(t, spec.power) : t;
    return range.min + y * width;
}

} // namespace zr
