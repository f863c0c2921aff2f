/*
 * Converts peaks to dB and tracks a displayed level that jumps up but falls linearly, with arrive
 * and levelAt sharing one clock.
 */
#include "zraudio/widgets/meter_ballistics.h"

#include <algorithm>
#include <cmath>

namespace zr {

double MeterBallistics::toDb(float peak) const {
    // Written as a negation so that NaN also gives the floor.
    if (!(peak > 0.0f)) return config.floorDb;
    return std::max(20.0 * std::log10(double(peak)), config.floorDb);
}

void MeterBallistics::arrive(double dB, double now) {
    target = std::isnan(dB) ? config.floorDb : std::max(dB, config.floorDb);
    arrivedAt = now;
    arrived = true;
}

double MeterBallistics::levelAt(double now) {
    const double elapsed = std::max(now - lastTime, 0.0);
    lastTime = std::max(now, lastTime);
    const bool stale = !arrived || now - arrivedAt > config.staleSeconds;
    const double wanted = stale ? config.floorDb : target;
    // At 24 dB a second, half a second takes -10 down to -22, unless the target is higher.
    shown = wanted >= shown ? wanted : std::max(wanted, shown - config.fallDbPerSecond * elapsed);
    return shown;
}

void MeterBallistics::reset() {
    target = shown = config.floorDb;
    arrivedAt = lastTime = 0.0;
    arrived = false;
}

} // namespace zr
