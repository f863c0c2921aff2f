#include "detached/linux/frame_pacer.h"

#include <cmath>

namespace detached {

int FramePacer::pacedWaitMs(int waitMs, bool swapsWaitForDisplay, double now) const {
    if (swapsWaitForDisplay || waitMs < 0)
        return waitMs;
    double left = lastFrame + interval - now;
    int leftMs = left > 0 ? int(std::ceil(left * 1000)) : 0;
    return waitMs > leftMs ? waitMs : leftMs;
}

} // namespace detached
