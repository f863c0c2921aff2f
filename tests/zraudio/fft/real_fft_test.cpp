/*
 * Compares the real-input FFT with independent references and checks its lifecycle. Sizes up to
 * 2048 are held against a direct long double DFT and brought back through the inverse; larger ones
 * are held against FFTW, forward only. Both references are first put into the packed layout, n/2
 * bins with DC in re[0] and Nyquist in im[0], so that one error measure serves both. The remaining
 * tests cover exact small cases, scaling, refused sizes, repeated init and release, and the
 * twiddle table.
 */
#include "zraudio/dsp/fft/real_fft.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <vector>

#include "fft_test_support.h"

namespace zr::dsp {
namespace {

using test::LongComplex;

// The packed spectrum of x as the reference: bins 0 … h, DC and Nyquist real.
std::vector<LongComplex> packedReference(std::vector<float> const& x) {
    // n must be even and at least 2: bin 0 is written unconditionally and reads full[n / 2]. Real
    // input makes bins 0 and n/2 real, so the two share one complex slot without loss; bins above
    // n/2 only mirror the lower ones as conjugates.
    size_t const n = x.size();
    std::vector<LongComplex> full = test::referenceDft(test::toLong(x, std::vector<float>(n, 0.0f)), false);
    std::vector<LongComplex> packed(n / 2);
    packed[0] = {full[0].real(), full[n / 2].real()};
    for (size_t k = 1; k < n / 2; ++k) packed[k] = full[k];
    return packed;
}

// Callers in the sweeps pass n as the seed too, so each size has its own input and a failure
// repeats exactly.
std::vector<float> samples(uint32_t n, uint32_t seed) { return test::SplitSignal(n, seed).re; }

TEST(RealFFT, EverySizeUpTo2048MatchesTheLongDoubleDftAndComesBack) {
    // The sweep runs over the half size h because the inner complex transform has length n/2; h =
    // 1 gives the smallest real size, 2.
    for (uint32_t const h : test::supportedSizes(1, 1024)) {
        uint32_t const n = 2 * h;
        SCOPED_TRACE(n);
        RealFFT fft;
        ASSERT_TRUE(fft.init(n, FFTEngine::Native));
        std::vector<float> const x = samples(n, n);
        // One buffer holds the whole spectrum, Nyquist at buffer[n/2].
        std::vector<float> spectrum(n), back(n);
        fft.forward(x.data(), spectrum.data(), spectrum.data() + h);
        std::vector<LongComplex> const ref = packedReference(x);
        ASSERT_LE(test::relativeError(spectrum.data(), spectrum.data() + h, ref), test::errorBound(n));
        // Neither direction normalises by itself, so the factor 1/n is what brings x back.
        fft.inverse(spectrum.data(), spectrum.data() + h, back.data(), 1.0f / float(n));
        std::vector<float> zeros(n, 0.0f);
        // The result has passed through two transforms, so twice the bound of one is allowed.
        ASSERT_LE(test::relativeError(back.data(), zeros.data(), test::toLong(x, zeros)), 2 * test::errorBound(n));
    }
}

// Beyond the direct DFT's reach FFTW in double precision is the reference.
TEST(RealFFT, EveryLargerSizeUpTo65536MatchesFftwInDouble) {
    for (uint32_t const h : test::supportedSizes(1025, 32768)) {
        uint32_t const n = 2 * h;
        SCOPED_TRACE(n);
        RealFFT fft;
        ASSERT_TRUE(fft.init(n, FFTEngine::Native));
        std::vector<float> const x = samples(n, n);
        std::vector<double> in(x.begin(), x.end());
        std::vector<fftw_complex> out(h + 1);
        // The plan is tied to these two arrays, so both must have their final size here.
        // FFTW_ESTIMATE leaves the input intact while planning; a measuring plan would overwrite
        // the samples already in it. The real-to-complex transform writes n/2 + 1 bins, which is
        // why out has h + 1 entries.
        fftw_plan plan = fftw_plan_dft_r2c_1d(int(n), in.data(), out.data(), FFTW_ESTIMATE);
        fftw_execute(plan);
        fftw_destroy_plan(plan);
        std::vector<LongComplex> ref(h);
        // Nyquist's real part goes into the imaginary slot of bin 0, as the packed layout has it.
        ref[0] = {out[0][0], out[h][0]};
        for (uint32_t k = 1; k < h; ++k) ref[k] = {out[k][0], out[k][1]};
        std::vector<float> re(h), im(h);
        fft.forward(x.data(), re.data(), im.data());
        ASSERT_LE(test::relativeError(re.data(), im.data(), ref), test::errorBound(n));
    }
}

TEST(RealFFT, PackedLayoutPutsDcAndNyquistInBinZero) {
    for (uint32_t const n : {2u, 4u, 6u, 10u, 16u, 48u}) {
        SCOPED_TRACE(n);
        RealFFT fft;
        ASSERT_TRUE(fft.init(n, FFTEngine::Native));
        uint32_t const h = n / 2;
        std::vector<float> constant(n, 0.75f), alternating(n), re(h), im(h);
        // The sign changes on each sample, which is exactly the Nyquist frequency: all energy
        // lands in im[0] as 0.5 · n, for example 3 when n = 6.
        for (uint32_t t = 0; t < n; ++t) alternating[t] = (t % 2) ? -0.5f : 0.5f;
        fft.forward(constant.data(), re.data(), im.data());
        EXPECT_FLOAT_EQ(re[0], 0.75f * float(n));
        EXPECT_EQ(im[0], 0.0f);
        for (uint32_t k = 1; k < h; ++k) {
            EXPECT_NEAR(re[k], 0.0f, 1e-6f) << k;
            EXPECT_NEAR(im[k], 0.0f, 1e-6f) << k;
        }
        fft.forward(alternating.data(), re.data(), im.data());
        EXPECT_NEAR(re[0], 0.0f, 1e-6f);
        EXPECT_FLOAT_EQ(im[0], 0.5f * float(n));
    }
}

TEST(RealFFT, SmallestSizesGiveTheExactFormulas) {
    RealFFT two;
    ASSERT_TRUE(two.init(2, FFTEngine::Native));
    // DC is 3 + 1 = 4 and Nyquist 3 − 1 = 2; with scale 0.5 the inverse gives (4 + 2) / 2 = 3 and
    // (4 − 2) / 2 = 1. These are small integers, exact in float, so plain equality holds.
    float const x2[2] = {3.0f, 1.0f};
    float re = 0, im = 0, back[2] = {0, 0};
    two.forward(x2, &re, &im);
    EXPECT_EQ(re, 4.0f);
    EXPECT_EQ(im, 2.0f);
    two.inverse(&re, &im, back, 0.5f);
    EXPECT_EQ(back[0], 3.0f);
    EXPECT_EQ(back[1], 1.0f);

    // n = 4: bin 1 comes from the middle-bin rule, (x0 − x2) − i·(x1 − x3).
    RealFFT four;
    ASSERT_TRUE(four.init(4, FFTEngine::Native));
    // DC is 1 + 2 + 4 + 8 = 15, Nyquist 1 − 2 + 4 − 8 = −5, and bin 1 is (1 − 4) − i·(2 − 8) = −3
    // + 6i.
    float const x4[4] = {1.0f, 2.0f, 4.0f, 8.0f};
    float re4[2], im4[2];
    four.forward(x4, re4, im4);
    EXPECT_EQ(re4[0], 15.0f);
    EXPECT_EQ(im4[0], -5.0f);
    EXPECT_EQ(re4[1], -3.0f);
    EXPECT_EQ(im4[1], 6.0f);
}

TEST(RealFFT, InverseScalesByScaleTimesN) {
    RealFFT fft;
    ASSERT_TRUE(fft.init(96, FFTEngine::Native));
    std::vector<float> const x = samples(96, 8);
    std::vector<float> re(48), im(48), back(96);
    fft.forward(x.data(), re.data(), im.data());
    fft.inverse(re.data(), im.data(), back.data(), 1.0f);
    for (int t = 0; t < 96; ++t) EXPECT_NEAR(back[t], 96.0f * x[t], 1e-4f) << t;
}

TEST(RealFFT, RefusesUnsupportedSizesAndThenWritesNothing) {
    // Odd sizes have no half-length transform. 14 is even but halves to 7, and 4294967294 halves
    // to the prime 2147483647.
    for (uint32_t const n : {0u, 1u, 7u, 14u, 4294967294u}) {
        SCOPED_TRACE(n);
        RealFFT fft;
        EXPECT_FALSE(fft.init(n, FFTEngine::Scalar));
        EXPECT_EQ(fft.size, 0u);
        EXPECT_EQ(fft.work, nullptr);
        EXPECT_EQ(fft.engine, FFTEngine::Scalar);
        // The 9s are markers: after a refused init both directions must return without touching
        // their outputs.
        float in[16] = {1, 2, 3, 4}, re[8] = {9}, out[16] = {9};
        fft.forward(in, re, re + 4);
        fft.inverse(in, in + 4, out, 1.0f);
        EXPECT_EQ(re[0], 9.0f);
        EXPECT_EQ(out[0], 9.0f);
    }
}

TEST(RealFFT, InitIsCheapToRepeatAndReleaseKeepsTheInnerPlan) {
    RealFFT fft;
    ASSERT_TRUE(fft.init(64, FFTEngine::Native));
    // An unchanged address after the second init shows that the table was neither freed nor
    // rebuilt.
    float* const twiddles = fft.twiddles;
    EXPECT_TRUE(fft.init(64, FFTEngine::Native));
    EXPECT_EQ(fft.twiddles, twiddles);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(fft.twiddles) % 64, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(fft.work) % 64, 0u);

    // release() gives up the outer state but not the inner transform, so a later init of the same
    // size finds the inner table at the same address.
    float* const innerTwiddles = fft.inner.twiddles;
    fft.release();
    EXPECT_EQ(fft.size, 0u);
    std::vector<float> x(64, 1.0f), re(32, 5.0f), im(32, 5.0f);
    fft.forward(x.data(), re.data(), im.data());
    EXPECT_EQ(re[0], 5.0f) << "released: nothing written";
    ASSERT_TRUE(fft.init(64, FFTEngine::Native));
    EXPECT_EQ(fft.inner.twiddles, innerTwiddles) << "the inner transform was kept";

    // The size is unchanged here; a different engine alone must still reach the inner transform.
    ASSERT_TRUE(fft.init(64, FFTEngine::Scalar));
    EXPECT_EQ(fft.inner.engine, FFTEngine::Scalar);
}

TEST(RealFFT, AutoRunsTheInnerTransformOnNativeKernels) {
    RealFFT fft;
    ASSERT_TRUE(fft.init(16384, FFTEngine::Auto));
    // Auto is resolved by init: the inner object records the engine chosen, not the request.
    EXPECT_EQ(fft.inner.engine, FFTEngine::Native);
    EXPECT_EQ(fft.inner.size, 8192u);
    EXPECT_EQ(fft.inner.dftForward, nullptr);
}

TEST(RealFFT, TwiddleTableCoversAQuarterTurnPlusSeventeenEntries) {
    for (uint32_t const n : {2u, 6u, 64u, 6000u}) {
        SCOPED_TRACE(n);
        RealFFT fft;
        ASSERT_TRUE(fft.init(n, FFTEngine::Native));
        // The table holds count cosines followed by count sines. Indices 0 … n/4 are the quarter
        // turn and 16 more follow; for n = 64 that is 33 of each.
        uint32_t const count = n / 4 + 17;
        for (uint32_t i = 0; i < count; ++i) {
            // For tiny sizes the index passes a full turn, n = 2 having 17 entries, so it is
            // reduced modulo n first. The tolerance of 6e-8 is about one float step just below 1,
            // 2^−24.
            long double const angle = -2.0L * 3.141592653589793238L * (long double)(i % n) / n;
            ASSERT_NEAR(fft.twiddles[i], float(cosl(angle)), 6e-8f) << i;
            ASSERT_NEAR(fft.twiddles[count + i], float(sinl(angle)), 6e-8f) << i;
        }
    }
}

} // namespace
} // namespace zr::dsp
