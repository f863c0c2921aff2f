#pragma once

// The interface between the FFT front end and its kernel back ends: the
// argument records every kernel takes, the kernel pointer types and the table
// through which a back end hands out its kernels. A back end's table is built
// once, on first use, and is read-only afterwards, so any thread may use it.

#include <cstdint>

namespace zr::dsp::fftk {

// One pass of radix r over n = r·stride·groups complex values. In the split
// layout re/im are separate arrays; interleaved, the (re, im) pairs sit in
// inRe/outRe and inIm/outIm are unused. The lanes of the four-lane kernels run
// along the contiguous run of `stride` values.
struct PassArgs {
    float const* inRe;
    float const* inIm;
    float* outRe;
    float* outIm;
    float const* twRe;
    float const* twIm;
    uint64_t stride;
    uint64_t groups;
};

// The real transform's split (after the forward half-size transform) and merge
// (before the inverse one) steps over `bins` = n/2 bins.
struct RealArgs {
    float const* inRe;
    float const* inIm;
    float* outRe;
    float* outIm;
    float const* twRe;
    float const* twIm;
    uint64_t bins;
    float scale;
};

using PassFn = void (*)(PassArgs const&);
using RealFn = void (*)(RealArgs const&);
using SpectrumFn = void (*)(float const* aRe, float const* aIm, float const* bRe, float const* bIm, float* outRe,
                            float* outIm, uint64_t n);

struct IsaTable {
    // Null for a radix other than 2, 3, 4, 5, 8. `first` asks for the kernel that
    // opens a plan (radix 8 or 4, stride 1, split output).
    PassFn (*selectPass)(int32_t radix, uint64_t stride, bool first, bool inverse, bool interleavedIn,
                         bool interleavedOut);
    RealFn (*selectRealSplit)();
    RealFn (*selectRealMerge)();
    SpectrumFn spectrumMulAcc;
    SpectrumFn spectrumMul;
    int32_t lanes;
    char const* name;
};

// The table of the scalar back end.
IsaTable const& isaScalar();

namespace scalar {
IsaTable const& isa();
PassFn selectPass(int32_t radix, uint64_t stride, bool first, bool inverse, bool interleavedIn, bool interleavedOut);
RealFn selectRealSplit();
RealFn selectRealMerge();
} // namespace scalar

namespace native {
// The native back end that suits this processor. On x86_64 that is the
// eight-lane build when the processor has AVX2 and FMA, else the FMA3 build
// when it has FMA3 and AVX, else the plain SSE2 build.
IsaTable const& isa();
PassFn selectPass(int32_t radix, uint64_t stride, bool first, bool inverse, bool interleavedIn, bool interleavedOut);
RealFn selectRealSplit();
RealFn selectRealMerge();

// Every native build this processor can run, isa() first; returns how many it
// stored (at most kMaxTables). Tests and benchmarks use it to check that the
// builds agree.
constexpr int kMaxTables = 3;
int availableTables(IsaTable const* tables[kMaxTables]);

#if defined(__x86_64__)
namespace avx2 {
IsaTable const& isa();
}
namespace fma3 {
IsaTable const& isa();
}
namespace sse2 {
IsaTable const& isa();
}
bool processorHasFma3();
bool processorHasAvx2Fma();
#endif
} // namespace native

} // namespace zr::dsp::fftk
