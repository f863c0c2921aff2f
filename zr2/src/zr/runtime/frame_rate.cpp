#include "zr/runtime/frame_rate.h"

namespace zr {

void FrameRate::frame(double dt) {
    sum += dt - samples[next];
    samples[next] = dt;
    next = (next + 1) % kSamples;
    if (count < kSamples) ++count;
    average = sum / count;
}

} // namespace zr
