#include "zr/animation/panning_deltas.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

// Only the last 50 ms of movement describe the throw.
constexpr double kWindowSeconds = 0.05;
// Pairs shorter than this give no trustworthy velocity.
constexpr double kMinPairSeconds = 0.0001;
// A pan that moved less than this in the window does not fling.
constexpr double kMinDistance = 5.0;
constexpr double kPeakWeight = 0.7;

} // namespace

void PanningDeltas::clear() {
    *this = PanningDeltas{};
}

void PanningDeltas::addDelta(double dt, double distance) {
    samples[head] = Sample{dt, distance};
    head = (head + 1) % kCapacity;
    ++count;
}

const PanningDeltas::Sample& PanningDeltas::newest(uint32_t back) const {
    return samples[(head + kCapacity - 1 - back) % kCapacity];
}

double PanningDeltas::getAverageVelocity() const {
    uint32_t available = std::min(count, kCapacity);
    if (available == 0)
        return 0;

    double totalTime = 0;
    double totalDistance = 0;
    double peak = 0;
    const Sample* previous = nullptr;
    for (uint32_t i = 0; i < available; ++i) {
        const Sample& s = newest(i);
        if (i >= 1 && totalTime > kWindowSeconds)
            break;
        // From the fourth sample on, a reversal of direction ends the throw.
        if (i >= 3 && s.distance * previous->distance < 0)
            break;
        totalTime += s.dt;
        totalDistance += s.distance;
        if (i == 1) {
            peak = totalTime > kMinPairSeconds ? totalDistance / totalTime : 0;
        } else if (i >= 2) {
            double pairTime = s.dt + previous->dt;
            if (pairTime > kMinPairSeconds) {
                double pairVelocity = (s.distance + previous->distance) / pairTime;
                if (std::fabs(pairVelocity) > std::fabs(peak))
                    peak = pairVelocity;
            }
        }
        previous = &s;
    }

    if (std::fabs(totalDistance) < kMinDistance)
        return 0;
    // The tiny offset keeps a zero-length window from dividing by zero.
    double average = totalDistance / (totalTime + 0.00001);
    if (peak == 0)
        return average;
    return kPeakWeight * peak + (1 - kPeakWeight) * average;
}

} // namespace zr
