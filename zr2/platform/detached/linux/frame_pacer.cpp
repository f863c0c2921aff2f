#include "detached/linux/frame_pacer.h"

#include <algorithm>
#include <climits>

namespace detached {

int FramePacer::pacedWaitMs(int waitMs, FramePresentation presentation, double now) const {
    if (presentation == FramePresentation::Synced || waitMs < 0)
        return waitMs;
    const int64_t leftUs = lastFrameUs + intervalUs - toMicroseconds(now);
    const int64_t leftMs = leftUs > 0 ? (leftUs + 999) / 1000 : 0;
    return int(std::clamp<int64_t>(leftMs, waitMs, INT_MAX));
}

} // namespace detached
