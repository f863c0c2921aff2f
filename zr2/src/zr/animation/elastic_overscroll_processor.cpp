#include "zr/animation/elastic_overscroll_processor.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

// Roots of an overdamped spring, stiffness 250 / s^2 and damping ratio 1.3.
constexpr double kFastRoot = -33.68873032765816;
constexpr double kSlowRoot = -7.420879254530768;
// 1 / (kFastRoot - kSlowRoot)
constexpr double kInverseRootGap = -0.03806934938134405;
constexpr double kMaxBounceVelocity = 5000;

// The pull curve starts with slope 0.52, levels off at one view size and
// climbs again to 1.56 sizes at three sizes, beyond which it stays flat.
constexpr double kInitialSlope = 0.52;
constexpr double kCurveScale = kInitialSlope / 3;
constexpr double kMaxPullInSizes = 3;

double withSignOf(double magnitude, double reference) {
    return reference < 0 ? -magnitude : magnitude;
}

} // namespace

void ElasticOverscrollProcessor::startBounceBack(double offset, double velocity, double restThreshold) {
    time = 0;
    threshold = std::max(restThreshold, 0.5);
    finished = false;
    r1 = kFastRoot;
    r2 = kSlowRoot;
    double v = std::clamp(velocity, -kMaxBounceVelocity, kMaxBounceVelocity);
    // Amplitudes chosen so that x(0) = offset and x'(0) = v.
    ampFast = (offset * -kSlowRoot + v) * kInverseRootGap;
    ampSlow = offset - ampFast;
}

double ElasticOverscrollProcessor::offsetAt(double t) const {
    return ampFast * std::exp(r1 * t) + ampSlow * std::exp(r2 * t);
}

double ElasticOverscrollProcessor::process(double dt) {
    if (finished)
        return 0;
    time += timeScale * dt;
    double x = offsetAt(time);
    if (!(std::fabs(x) >= threshold)) {
        finished = true;
        return 0;
    }
    return x;
}

double ElasticOverscrollProcessor::edgeResistance(double distance, double size) {
    double s = std::max(size, 1.0);
    double u = std::fabs(distance) / s;
    double shaped = u > kMaxPullInSizes ? 9.0 : 1 - std::pow(1 - std::max(u, 0.0), 3);
    return withSignOf(s * kCurveScale * shaped, distance);
}

double ElasticOverscrollProcessor::inverseEdgeResistance(double offset, double size) {
    double s = std::max(size, 1.0);
    double k = std::max(1 - 3 * std::fabs(offset) / (kInitialSlope * s), -8.0);
    return withSignOf(s * (1 - std::cbrt(k)), offset);
}

} // namespace zr
