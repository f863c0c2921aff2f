#include "detached/linux/frame_pacer.h"

#include <cmath>

namespace detached {

int FramePacer::pacedWaitMs(int waitMs, FramePresentation presentation, double now) const {
    if (presentation == FramePresentation::Synced || waitMs < 0)
        return waitMs;
    double left = lastFrame + interval - now;
    int leftMs = left > 0 ? int(std::ceil(left * 1000)) : 0;
    return waitMs > leftMs ? waitMs : leftMs;
}

} // namespace detached
