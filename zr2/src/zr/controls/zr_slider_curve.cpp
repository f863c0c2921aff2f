/*
 * Converts between a slider's value and its place on the track, a ratio from 0 to 1, in both
 * directions. With a power near 1 the mapping is linear. Otherwise a power curve runs outwards
 * from 0 on either side, and the halves meet at the ratio from zeroRatio, which both functions use
 * so that they stay inverse.
 */
#include "zr/controls/zr_slider_curve.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

bool isLinear(double power) { return std::fabs(power - 1.0) < 0.0001; }

// The ratio at which the value 0 sits.
double zeroRatio(double minimum, double maximum, double q) {
    if (minimum * maximum >= 0) return minimum >= 0 ? 0.0 : 1.0;
    // For -100 to 400 with power 2, q is 0.5, and 10 / (10 + 20) puts zero at one third.
    const double low = std::pow(std::fabs(minimum), q), high = std::pow(std::fabs(maximum), q);
    return low / (low + high);
}

} // namespace

double sliderRatioFromValue(double value, double minimum, double maximum, double power) {
    if (maximum == minimum || std::isnan(value)) return 0.0;
    const double v = std::clamp(value, minimum, maximum);
    if (isLinear(power)) return (v - minimum) / (maximum - minimum);
    const double q = 1.0 / power;
    const double z = zeroRatio(minimum, maximum, q);
    if (v >= 0) {
        const double low = std::max(minimum, 0.0);
        // A range ending at 0 from below: the value sits at the top end.
        if (maximum - low <= 0) return 1.0;
        return z + (1.0 - z) * std::pow((v - low) / (maximum - low), q);
    }
    const double high = std::min(maximum, 0.0);
    // In that same range, -25 gives t as the root of 0.25, which is 0.5, and so ratio 1/6. The way
    // back squares 1 - (1/6) / (1/3) and returns -25.
    const double t = std::pow((minimum - v) / (high - minimum) + 1.0, q);
    return z * (1.0 - t);
}

double sliderValueFromRatio(double ratio, double minimum, double maximum, double power) {
    const double r = std::isnan(ratio) ? 0.0 : std::clamp(ratio, 0.0, 1.0);
    if (isLinear(power)) return std::clamp(minimum + (maximum - minimum) * r, minimum, maximum);
    const double q = 1.0 / power;
    const double z = zeroRatio(minimum, maximum, q);
    double value;
    if (r >= z) {
        const double scaled = std::fabs(z - 1.0) > 0.000001 ? (r - z) / (1.0 - z) : r;
        const double low = std::max(minimum, 0.0);
        value = low + std::pow(scaled, power) * (maximum - low);
    } else {
        const double high = std::min(maximum, 0.0);
        value = high + std::pow(1.0 - r / z, power) * (minimum - high);
    }
    return std::clamp(value, minimum, maximum);
}

} // namespace zr
