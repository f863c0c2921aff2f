#include "zr/animation/fling_curve_processor.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace zr {

namespace {

// Curve shapes fitted for a range of throw speeds, indexed by the natural
// logarithm of the scaled speed; speeds between rows blend linearly.
struct CurveRow {
    double lnSpeed;
    double a;
    double p;
    double multiplier;
};

constexpr CurveRow kStretchedExpTable[] = {
    {6.15, 7.073, 1.788, 0.949},
    {8.15, 5.339, 1.194, 1.048},
    {8.96, 4.822, 1.335, 0.798},
    {9.23, 4.248, 1.47, 0.765},
    {9.47, 3.85, 1.499, 0.691},
};

CurveRow curveFor(double lnSpeed) {
    constexpr auto& table = kStretchedExpTable;
    constexpr size_t rows = std::size(table);
    if (lnSpeed <= table[0].lnSpeed)
        return table[0];
    if (lnSpeed >= table[rows - 1].lnSpeed)
        return table[rows - 1];
    size_t i = 1;
    while (lnSpeed > table[i].lnSpeed)
        ++i;
    const CurveRow& lo = table[i - 1];
    const CurveRow& hi = table[i];
    double f = (lnSpeed - lo.lnSpeed) / (hi.lnSpeed - lo.lnSpeed);
    auto mix = [f](double x, double y) { return x + (y - x) * f; };
    return {lnSpeed, mix(lo.a, hi.a), mix(lo.p, hi.p), mix(lo.multiplier, hi.multiplier)};
}

// Half the distance between the two Gauss-Legendre nodes, per unit step.
constexpr double kGaussOffset = 0.2886751346;

} // namespace

double FlingCurveProcessor::speedAt(double t) const {
    return initialSpeed * std::exp(-a * std::pow(t, p));
}

void FlingCurveProcessor::init(double start, double velocity, double pixelScale) {
    scale = std::max(pixelScale, 1.0);
    startPos = position = start;
    time = prevTime = traveled = 0;
    sign = velocity >= 0 ? 1.0 : -1.0;
    finished = false;

    double speed = std::fabs(velocity) / scale;
    if (!(speed >= 1)) {
        // Too slow to move a unit per second (or not a number): no fling.
        finished = true;
        totalDistance = 0;
        duration = 0;
        initialSpeed = 0;
        return;
    }
    CurveRow row = curveFor(std::log(speed));
    a = row.a;
    p = row.p;
    initialSpeed = speed * row.multiplier;
    duration = std::pow(std::log(std::max(initialSpeed, 1.0)) / a, 1.0 / p);

    // The whole distance by composite Simpson's rule, about 200 panels a
    // second of fling.
    int panels = std::max(static_cast<int>(duration * 200), 20);
    double h = duration / panels;
    double sum = speedAt(0) + speedAt(duration);
    for (int i = 1; i < panels; ++i)
        sum += (i % 2 ? 4.0 : 2.0) * speedAt(i * h);
    totalDistance = sign * h / 3 * sum;
}

double FlingCurveProcessor::process(double dt) {
    if (finished)
        return 0;
    prevTime = time;
    time += dt;
    if (time >= duration) {
        time = duration;
        finished = true;
    }
    // Two-point Gauss-Legendre over the step: exact enough for the smooth
    // curve and cheap per frame.
    double span = time - prevTime;
    double mid = (time + prevTime) / 2;
    double offset = span * kGaussOffset;
    double moved = span * 0.5 * sign * initialSpeed * scale *
                   (std::exp(-a * std::pow(mid - offset, p)) + std::exp(-a * std::pow(mid + offset, p)));
    traveled += moved;
    position = startPos + traveled;
    return moved;
}

double FlingCurveProcessor::getVelocity() const {
    if (finished)
        return 0;
    return sign * scale * speedAt(time);
}

double FlingCurveProcessor::getRemainingDistance() const {
    return std::max(std::fabs(totalDistance) * scale - std::fabs(traveled), 0.0);
}

} // namespace zr
