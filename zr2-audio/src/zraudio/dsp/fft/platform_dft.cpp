/*
 * Stubs that satisfy the platform DFT interface: execute leaves its output arrays untouched.
 */
#include "zraudio/dsp/fft/platform_dft.h"

namespace zr::dsp {

PlatformDft* platformDftCreate(uint32_t, int) { return nullptr; }

void platformDftExecute(PlatformDft*, float const*, float const*, float*, float*) {}

void platformDftDestroy(PlatformDft*) {}

} // namespace zr::dsp
