// The native kernels for arm64, over NEON.

#if defined(__aarch64__)

#include <bit>
#include <cstdint>

#include "zraudio/dsp/fft/fft_isa.h"
#include "zraudio/dsp/fft/simd_neon.h"

namespace zr::dsp::fftk::native {

using V4 = zr::simd::native::f32x4;
using VWide = V4;
constexpr char const* kIsaName = "NEON";

#include "zraudio/dsp/fft/fft_kernel_templates.h"

int availableTables(IsaTable const* tables[kMaxTables]) {
    tables[0] = &isa();
    return 1;
}

} // namespace zr::dsp::fftk::native

#endif
