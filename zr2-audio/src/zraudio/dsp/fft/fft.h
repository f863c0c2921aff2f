#pragma once

// Sizes, buffers and back-end facts shared by the FFT engine's transforms.
// Complex transforms take every size 2^a·3^b·5^c; buffers handed out here are
// 64-byte aligned so the vector kernels and the cache lines line up.

#include <cstdint>

namespace zr::dsp {

// How a transform computes. Any value other than these behaves as Native.
enum class FFTEngine : uint8_t {
    Auto = 0,   // native kernels, plus the platform DFT for large split transforms where one exists
    Native = 1, // the processor's vector kernels
    Scalar = 2, // the same kernels over plain floats, bit-identical to Native
};

// True for n ≥ 1 without prime factors other than 2, 3 and 5.
bool fftIsSupportedSize(uint32_t n);
// The smallest supported size ≥ n; 1 for n ≤ 1 and for n above the largest
// supported 32-bit size (4271484375).
uint32_t fftNextSupportedSize(uint32_t n);

// At least `count` floats, rounded up to whole 64-byte lines (one line for
// 0), 64-byte aligned; null when the memory is not there. Free with
// fftFreeFloats.
float* fftAllocFloats(uint64_t count);
void fftFreeFloats(float* buffer);

// The native back end's name: "SSE" on x86_64, "NEON" on arm64.
char const* fftBackendName();

} // namespace zr::dsp
