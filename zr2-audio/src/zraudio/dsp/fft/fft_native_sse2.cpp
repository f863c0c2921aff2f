// The native kernels for x86_64 processors without FMA3: the same SSE code,
// with the fused steps rounded once in software.

#if defined(__x86_64__)

#include <bit>
#include <cstdint>

#include "zraudio/dsp/fft/fft_isa.h"
#include "zraudio/dsp/fft/simd_sse.h"

namespace zr::dsp::fftk::native::sse2 {

using V4 = zr::simd::native::f32x4;
using VWide = V4;
constexpr char const* kIsaName = "SSE";

#include "zraudio/dsp/fft/fft_kernel_templates.h"

} // namespace zr::dsp::fftk::native::sse2

#endif
