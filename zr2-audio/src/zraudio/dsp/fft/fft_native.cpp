// Chooses the native kernel build for this processor, once.

#include "zraudio/dsp/fft/fft_isa.h"

#if defined(__x86_64__)

namespace zr::dsp::fftk::native {

bool processorHasFma3() {
    // The AVX check also covers the operating system saving the wider registers.
    return __builtin_cpu_supports("fma") && __builtin_cpu_supports("avx");
}

bool processorHasAvx2Fma() {
    // The compiler's check of AVX2 includes the operating system's support
    // for the 256-bit registers.
    return processorHasFma3() && __builtin_cpu_supports("avx2");
}

IsaTable const& isa() {
    static IsaTable const& table = processorHasAvx2Fma() ? avx2::isa() : processorHasFma3() ? fma3::isa() : sse2::isa();
    return table;
}

PassFn selectPass(int32_t radix, uint64_t stride, bool first, bool inverse, bool interleavedIn, bool interleavedOut) {
    return isa().selectPass(radix, stride, first, inverse, interleavedIn, interleavedOut);
}

RealFn selectRealSplit() { return isa().selectRealSplit(); }
RealFn selectRealMerge() { return isa().selectRealMerge(); }

int availableTables(IsaTable const* tables[kMaxTables]) {
    int count = 0;
    tables[count++] = &isa();
    if (processorHasFma3() && &isa() != &fma3::isa()) tables[count++] = &fma3::isa();
    if (&isa() != &sse2::isa()) tables[count++] = &sse2::isa();
    return count;
}

} // namespace zr::dsp::fftk::native

#elif !defined(__aarch64__)
#error "The FFT engine needs a four-lane native back end for this processor"
#endif
