/*
 * Moves the light between 0 and 1 by elapsed render time: arm starts the delay, grab skips it, and
 * each tick steps towards the target.
 */
#include "zr/layout/gap_highlight_blend.h"

#include "zr/runtime/zr_system.h"

#include <algorithm>

namespace zr {

void GapHighlightBlend::arm(bool restart) {
    if (restart) {
        armTime = ZRSystem::getRenderTime();
        lastTick = 0;
        amount = 0;
    }
    armed = true;
}

void GapHighlightBlend::grab() {
    armTime = ZRSystem::getRenderTime() - timing.delay;
    amount = 1;
    armed = true;
}

bool GapHighlightBlend::tick(bool forceOn) {
    return tickAt(ZRSystem::getRenderTime(), forceOn);
}

bool GapHighlightBlend::tickAt(double now, bool forceOn) {
    const double prev = lastTick;
    lastTick = now;
    const bool on = forceOn || (armed && now - armTime >= timing.delay);
    const float target = on ? 1.0f : 0.0f;
    const double duration = on ? timing.fadeIn : timing.fadeOut;
    // The first tick only records its time; later, 0.05 s at a fade-in of 0.1 s adds 0.5.
    if (prev > 0 && now > prev && amount != target) {
        // A long stall (a hidden window) does not jump the fade.
        const double dt = std::min(now - prev, 0.25);
        const double step = duration > 0 ? dt / duration : 1.0;
        amount = on ? float(std::min(1.0, amount + step)) : float(std::max(0.0, amount - step));
    }
    // Armed below 1 asks for frames even during the delay, since only a tick notices its end.
    if (armed || amount > 0) return amount != target || (armed && amount < 1);
    lastTick = 0;
    return false;
}

} // namespace zr
