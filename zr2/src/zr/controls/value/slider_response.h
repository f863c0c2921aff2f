#pragma once

#include "qk/math/range.h"

namespace zr {

// Maps a value inside a range to a position 0..1 and back, through an
// optional power curve. Powers above 1 give finer control near the low end;
// 1, 0 and negative powers are linear. Without clamping, positions outside
// 0..1 extend the range linearly.
struct SliderResponse {
    struct Spec {
        double power = 1.0;
        bool clamp = true;
    };

    static double normalizedFromValue(double value, const qk::RangeT<double>& range, const Spec& spec);
    static double valueFromNormalized(double t, const qk::RangeT<double>& range, const Spec& spec);
};

} // namespace zr
