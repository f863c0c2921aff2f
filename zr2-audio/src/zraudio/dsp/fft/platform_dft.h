#pragma once

// The operating system's own DFT, which large split complex transforms may
// hand their work to. Linux offers none: create always returns null, and every
// transform runs on the engine's own kernels.

#include <cstdint>

namespace zr::dsp {

struct PlatformDft;

// direction 1 forward, −1 inverse; null when the platform cannot serve n.
PlatformDft* platformDftCreate(uint32_t n, int direction);
// Unscaled split-to-split transform of the setup's size and direction.
void platformDftExecute(PlatformDft* setup, float const* inRe, float const* inIm, float* outRe, float* outIm);
void platformDftDestroy(PlatformDft* setup);

} // namespace zr::dsp
