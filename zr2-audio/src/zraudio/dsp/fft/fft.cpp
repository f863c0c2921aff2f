#include "zraudio/dsp/fft/fft.h"

#include <cstdlib>
#include <initializer_list>

#include "zraudio/dsp/fft/fft_isa.h"

namespace zr::dsp {

bool fftIsSupportedSize(uint32_t n) {
    if (n == 0) return false;
    for (uint32_t const p : {2u, 3u, 5u})
        while (n % p == 0) n /= p;
    return n == 1;
}

uint32_t fftNextSupportedSize(uint32_t n) {
    if (n <= 1) return 1;
    // Counting on past the top wraps to 0, which is skipped; the first
    // supported size after the wrap is 1.
    for (uint32_t m = n;; ++m) {
        if (m != 0 && fftIsSupportedSize(m)) return m;
    }
}

float* fftAllocFloats(uint64_t count) {
    constexpr uint64_t kLine = 64;
    if (count > (UINT64_MAX - (kLine - 1)) / sizeof(float)) return nullptr;
    uint64_t bytes = (count * sizeof(float) + kLine - 1) & ~(kLine - 1);
    if (bytes == 0) bytes = kLine;
    void* block = nullptr;
    if (posix_memalign(&block, kLine, bytes) != 0) return nullptr;
    return static_cast<float*>(block);
}

void fftFreeFloats(float* buffer) { free(buffer); }

char const* fftBackendName() { return fftk::native::isa().name; }

} // namespace zr::dsp
