// The native kernels for x86_64 processors with AVX2 and FMA (this file is
// built with -mavx2 -mfma): eight lanes where a run of values allows it, the
// four-lane code elsewhere. Only reached after a run-time check of the
// processor.

#if defined(__x86_64__)

#include <bit>
#include <cstdint>

#include "zraudio/dsp/fft/fft_isa.h"
#include "zraudio/dsp/fft/simd_avx.h"
#include "zraudio/dsp/fft/simd_sse.h"

namespace zr::dsp::fftk::native::avx2 {

using V4 = zr::simd::native::f32x4;
using VWide = zr::simd::native::f32x8;
constexpr char const* kIsaName = "SSE";

#include "zraudio/dsp/fft/fft_kernel_templates.h"

} // namespace zr::dsp::fftk::native::avx2

#endif
