// The scalar back end: the kernels over four plain floats. It gives the same
// bits as the native back end and serves as its reference.

#include <bit>
#include <cstdint>

#include "zraudio/dsp/fft/fft_isa.h"
#include "zraudio/dsp/fft/simd_scalar.h"

namespace zr::dsp::fftk::scalar {

using V4 = zr::simd::scalar::f32x4;
using VWide = V4;
constexpr char const* kIsaName = "scalar";
// The reference back end leaves inlining to the compiler: forcing it through
// four-float lanes gives huge functions (and very long sanitizer builds) for
// no gain that matters.
#define ZR_FFT_INLINE inline

#include "zraudio/dsp/fft/fft_kernel_templates.h"

} // namespace zr::dsp::fftk::scalar

#undef ZR_FFT_INLINE

namespace zr::dsp::fftk {

IsaTable const& isaScalar() { return scalar::isa(); }

} // namespace zr::dsp::fftk
