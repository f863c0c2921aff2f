/*
 * Waits are counted from the start of the last frame, so time spent drawing it is already part of
 * the interval.
 */
#include "detached/linux/frame_pacer.h"

#include <algorithm>
#include <climits>

namespace detached {

int FramePacer::pacedWaitMs(int waitMs, FramePresentation presentation, double now) const {
    if (presentation == FramePresentation::Synced || waitMs < 0)
        return waitMs;
    return std::max(waitMs, heldMs(presentation, now));
}

int FramePacer::heldMs(FramePresentation presentation, double now) const {
    if (presentation == FramePresentation::Synced)
        return 0;
    const int64_t leftUs = lastFrameUs + intervalUs - toMicroseconds(now);
    // With 16667 us an interval and 5000 gone, 11667 are left: (11667 + 999) / 1000 gives 12 ms.
    return leftUs > 0 ? int(std::min<int64_t>((leftUs + 999) / 1000, INT_MAX)) : 0;
}

} // namespace detached
