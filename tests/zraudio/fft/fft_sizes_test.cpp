/*
 * Pins down which transform lengths the FFT accepts, how any other length is rounded up to one of
 * them, and how float buffers are sized, aligned and refused.
 */
#include "zraudio/dsp/fft/fft.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace zr::dsp {
namespace {

TEST(FFTSizes, SupportedSizesHaveNoPrimeFactorAbove5) {
    struct Case {
        uint32_t n;
        bool supported;
    };
    Case const cases[] = {{0, false},    {1, true},           {2, true},           {7, false},
                          {6000, true},  {4271484375u, true}, {4294967295u, false}, {2147483648u, true},
                          {3486784401u, true}, {14, false},   {49, false}};
    for (Case const& c : cases) EXPECT_EQ(fftIsSupportedSize(c.n), c.supported) << c.n;
}

TEST(FFTSizes, NextSupportedSizeRoundsUpAndWrapsToOne) {
    struct Case {
        uint32_t n, next;
    };
    // 4271484375 is 3^7 · 5^9. No larger supported size fits 32 bits, so one more gives 1 instead
    // of a size. 4097 goes up to 4320 = 2^5 · 3^3 · 5.
    Case const cases[] = {{0, 1},           {1, 1},           {7, 8},
                          {11, 12},         {13, 15},         {4097, 4320},
                          {4271484375u, 4271484375u},         {4271484376u, 1},
                          {4294967295u, 1}};
    for (Case const& c : cases) EXPECT_EQ(fftNextSupportedSize(c.n), c.next) << c.n;
}

TEST(FFTSizes, FloatBuffersAreAlignedWholeCacheLines) {
    struct Case {
        uint64_t count, bytes;
    };
    // 1000 floats are 4000 bytes, rounded up to 63 lines of 64 bytes, 4032; a count of 0 still
    // gets one line.
    Case const cases[] = {{0, 64}, {1, 64}, {16, 64}, {17, 128}, {1000, 4032}};
    for (Case const& c : cases) {
        float* const buffer = fftAllocFloats(c.count);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer) % 64, 0u);
        // Under AddressSanitizer this proves the block reaches the full line.
        reinterpret_cast<volatile char*>(buffer)[c.bytes - 1] = 1;
        fftFreeFloats(buffer);
    }
    fftFreeFloats(nullptr);
}

TEST(FFTSizes, CountsWhoseByteSizeOverflowAreRefused) {
    EXPECT_EQ(fftAllocFloats(UINT64_MAX), nullptr);
    // (2^62 − 1) · 4 still fits 64 bits, at 2^64 − 4; rounding that up to a whole line is what
    // would wrap.
    EXPECT_EQ(fftAllocFloats(UINT64_MAX / 4), nullptr);
}

} // namespace
} // namespace zr::dsp
