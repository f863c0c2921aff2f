/*
 * Tests the complex transform from its plan up to its numeric results. The first tests look inside
 * an initialised ComplexFFT, at the stride, groups, twiddle pointers and kernels of its passes.
 * The next ones run whole transforms and compare them with a long double DFT, with FFTW, or with
 * the input after a round trip. The rest cover in-place use, size one, refused sizes, repeated
 * init, buffer sizes and engine choice. In each test init must succeed before a transform gives a
 * result, since an object left empty by a failed init writes nothing.
 */
#include "zraudio/dsp/fft/complex_fft.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fft_test_support.h"

namespace zr::dsp {
namespace {

using test::LongComplex;
using test::SplitSignal;

// Input and output layouts are chosen separately, which gives four combinations. Interleaved means
// re, im, re, im in one array, split means two arrays.
struct Layout {
    bool interleavedIn, interleavedOut;
};
// Split on both sides must stay first: the size sweep below stops after the first entry for sizes
// above 256.
constexpr Layout kLayouts[] = {{false, false}, {true, true}, {true, false}, {false, true}};

// Runs one transform in the given layouts and hands back split output.
void transform(ComplexFFT& fft, bool inverse, Layout layout, SplitSignal const& x, std::vector<float>& re,
               std::vector<float>& im) {
    size_t const n = x.re.size();
    std::vector<float> const in = x.interleaved();
    // Two floats more than the output needs, so that a write just past the end changes a marker
    // instead of foreign memory.
    std::vector<float> out(2 * n + 2, -7.0f);
    re.assign(n, -7.0f);
    im.assign(n, -7.0f);
    float const* inRe = layout.interleavedIn ? in.data() : x.re.data();
    // Interleaved data travels through the real pointer alone, and the imaginary pointer is null.
    float const* inIm = layout.interleavedIn ? nullptr : x.im.data();
    float* outRe = layout.interleavedOut ? out.data() : re.data();
    float* outIm = layout.interleavedOut ? nullptr : im.data();
    fft.run(inverse, layout.interleavedIn, layout.interleavedOut, inRe, inIm, outRe, outIm);
    if (layout.interleavedOut) {
        for (size_t i = 0; i < n; ++i) {
            re[i] = out[2 * i];
            im[i] = out[2 * i + 1];
        }
        EXPECT_EQ(out[2 * n], -7.0f) << "wrote past the output";
    }
}

TEST(ComplexFFT, PlansFollowTheRadixRules) {
    struct Case {
        uint32_t n;
        std::vector<std::pair<uint32_t, uint32_t>> strideGroups;
        std::vector<int32_t> radices;
    };
    // The stride of a pass is the product of the radices before it, and groups is what remains of
    // n after stride and radix. For 96 the radices 8, 4, 3 give strides 1, 8, 32 and groups 96/8 =
    // 12, 96/(8*4) = 3 and 96/(32*3) = 1. Size 1 has no pass at all.
    Case const cases[] = {
        {1, {}, {}},
        {2, {{1, 1}}, {2}},
        {4, {{1, 1}}, {4}},
        {8, {{1, 1}}, {8}},
        {16, {{1, 4}, {4, 1}}, {4, 4}},
        {32, {{1, 4}, {8, 1}}, {8, 4}},
        {64, {{1, 8}, {8, 1}}, {8, 8}},
        {96, {{1, 12}, {8, 3}, {32, 1}}, {8, 4, 3}},
        {2048, {{1, 256}, {8, 32}, {64, 4}, {512, 1}}, {8, 8, 8, 4}},
        {4096, {{1, 512}, {8, 64}, {64, 8}, {512, 1}}, {8, 8, 8, 8}},
        {6000, {{1, 1500}, {4, 375}, {16, 125}, {48, 25}, {240, 5}, {1200, 1}}, {4, 4, 3, 5, 5, 5}},
        {6, {{1, 2}, {3, 1}}, {3, 2}},
        {12, {{1, 3}, {4, 1}}, {4, 3}},
        {32768, {{1, 4096}, {8, 512}, {64, 64}, {512, 8}, {4096, 2}, {16384, 1}}, {8, 8, 8, 8, 4, 2}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.n);
        ComplexFFT fft;
        ASSERT_TRUE(fft.init(c.n, FFTEngine::Native));
        int32_t radices[ComplexFFT::kMaxPasses];
        ASSERT_EQ(fftPlanRadices(c.n, radices), int(c.radices.size()));
        ASSERT_EQ(fft.passCount, int(c.strideGroups.size()));
        for (int p = 0; p < fft.passCount; ++p) {
            EXPECT_EQ(radices[p], c.radices[p]);
            EXPECT_EQ(fft.passes[p].stride, c.strideGroups[p].first);
            EXPECT_EQ(fft.passes[p].groups, c.strideGroups[p].second);
        }
    }
    // 3^20 needs twenty passes, more than any other 32-bit size.
    int32_t radices[ComplexFFT::kMaxPasses];
    // 3^20 is 3486784401 and still fits in 32 bits, while 3^21 does not. The array of kMaxPasses
    // entries therefore has to hold at least twenty.
    EXPECT_EQ(fftPlanRadices(3486784401u, radices), 20);
}

TEST(ComplexFFT, TwiddleTablesHoldForwardFactorsOfEveryPass) {
    for (uint32_t const n : {16u, 96u, 6000u, 32768u}) {
        SCOPED_TRACE(n);
        ComplexFFT fft;
        ASSERT_TRUE(fft.init(n, FFTEngine::Native));
        uint64_t used = 0;
        for (int p = 0; p < fft.passCount; ++p) {
            PassRecord const& pass = fft.passes[p];
            // The pass record is not asked for its radix; it follows from n = radix * stride *
            // groups. In the second pass of 96 this is 96 / (8 * 3) = 4.
            uint64_t const radix = n / (uint64_t(pass.stride) * pass.groups);
            // The angles of a pass divide the circle by radix * groups, not by n: 12 parts in that
            // second pass of 96.
            uint64_t const length = radix * pass.groups;
            EXPECT_EQ(pass.twRe, fft.twiddles + used);
            // Each pass stores all its cosines and then all its sines, with one row of groups
            // entries for every leg j from 1 to radix - 1. Leg 0 needs no factor and has no row.
            EXPECT_EQ(pass.twIm, pass.twRe + (radix - 1) * pass.groups);
            for (uint64_t j = 1; j < radix; ++j) {
                // Group 0 has angle 0, so its factor is exactly (1, −0). The sign needs signbit,
                // because −0 and 0 compare equal.
                EXPECT_EQ(pass.twRe[(j - 1) * pass.groups], 1.0f);
                EXPECT_TRUE(std::signbit(pass.twIm[(j - 1) * pass.groups])) << "group 0 holds −0";
                for (uint64_t g = 0; g < pass.groups; ++g) {
                    long double const angle = -2.0L * 3.141592653589793238L * (long double)(j * g) / length;
                    uint64_t const at = (j - 1) * pass.groups + g;
                    // Each entry is the nearest float, or at worst one step off.
                    ASSERT_NEAR(pass.twRe[at], float(cosl(angle)), 6.0e-8f) << j << " " << g;
                    ASSERT_NEAR(pass.twIm[at], float(sinl(angle)), 6.0e-8f) << j << " " << g;
                }
            }
            used += 2 * (radix - 1) * pass.groups;
        }
        // The tables of the passes follow each other without gaps, and their sizes telescope to n
        // - 1 factors of two floats. For 16 the passes take 2*3*4 = 24 and 2*3*1 = 6 floats,
        // together 30 = 2*15.
        EXPECT_EQ(used, 2 * (uint64_t(n) - 1));
    }
}

TEST(ComplexFFT, FirstPassKernelOnlyWhenThePlanOpensWithFourGroupsOfEightOrFour) {
    struct Case {
        uint32_t n;
        bool firstKernel;
    };
    // The opening radix and its group count decide together. 16 opens with radix 4 in four groups
    // and qualifies, 12 opens with radix 4 in only three and does not, and 15 has no factor of 4
    // or 8.
    Case const cases[] = {{2, false}, {8, false}, {12, false}, {16, true}, {20, true}, {40, true},
                          {96, true}, {6000, true}, {15, false}};
    fftk::IsaTable const& isa = fftk::native::isa();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.n);
        ComplexFFT fft;
        ASSERT_TRUE(fft.init(c.n, FFTEngine::Native));
        PassRecord const& pass = fft.passes[0];
        int32_t const radix = int32_t(c.n / (pass.stride * pass.groups));
        bool const single = fft.passCount == 1;
        for (unsigned slot = 0; slot < 8; ++slot) {
            // A slot number packs three flags: 4 for inverse, 2 for interleaved input, 1 for
            // interleaved output.
            bool const inverse = slot & 4, in = slot & 2, out = slot & 1;
            // Only the last pass writes the caller's output. When more passes follow the first,
            // its slots for interleaved output stay null; in a one-pass plan it is also the last
            // and has all eight.
            if (out && !single) {
                EXPECT_EQ(pass.kernels[slot], nullptr);
                continue;
            }
            bool const first = c.firstKernel && !out;
            EXPECT_EQ(pass.kernels[slot], isa.selectPass(radix, 1, first, inverse, in, out)) << slot;
        }
    }
}

TEST(ComplexFFT, EverySizeUpTo2048MatchesTheLongDoubleDft) {
    for (uint32_t const n : test::supportedSizes(1, 2048)) {
        SCOPED_TRACE(n);
        ComplexFFT fft;
        ASSERT_TRUE(fft.init(n, FFTEngine::Native));
        SplitSignal const x(n, n);
        for (bool const inverse : {false, true}) {
            // The reference starts from the same float input widened to long double, so it carries
            // no rounding of the input. It does not depend on the layout and is computed once per
            // direction.
            std::vector<LongComplex> const ref = test::referenceDft(test::toLong(x.re, x.im), inverse);
            // Every layout on the small sizes, split only beyond.
            for (Layout const layout : kLayouts) {
                std::vector<float> re, im;
                transform(fft, inverse, layout, x, re, im);
                ASSERT_LE(test::relativeError(re.data(), im.data(), ref), test::errorBound(n))
                    << inverse << layout.interleavedIn << layout.interleavedOut;
                if (n > 256) break;
            }
        }
    }
}

// Beyond the direct DFT's reach FFTW in double precision is the reference.
TEST(ComplexFFT, EveryLargerSizeUpTo65536MatchesFftwInDouble) {
    for (uint32_t const n : test::supportedSizes(2049, 65536)) {
        SCOPED_TRACE(n);
        ComplexFFT fft;
        ASSERT_TRUE(fft.init(n, FFTEngine::Native));
        SplitSignal const x(n, n);
        std::vector<fftw_complex> data(n);
        for (bool const inverse : {false, true}) {
            fftw_plan plan = fftw_plan_dft_1d(int(n), data.data(), data.data(), inverse ? FFTW_BACKWARD : FFTW_FORWARD,
                                              FFTW_ESTIMATE);
            for (uint32_t i = 0; i < n; ++i) {
                // Filled again for each direction and only after planning, because the plan works
                // in place and its execution overwrites data. FFTW does not scale its backward
                // transform, so the results compare with the inverse directly.
                data[i][0] = x.re[i];
                data[i][1] = x.im[i];
            }
            fftw_execute(plan);
            fftw_destroy_plan(plan);
            std::vector<LongComplex> ref(n);
            for (uint32_t i = 0; i < n; ++i) ref[i] = {data[i][0], data[i][1]};
            std::vector<float> re(n), im(n);
            fft.run(inverse, false, false, x.re.data(), x.im.data(), re.data(), im.data());
            ASSERT_LE(test::relativeError(re.data(), im.data(), ref), test::errorBound(n)) << inverse;
        }
    }
}

TEST(ComplexFFT, ForwardThenInverseGivesTheInputTimesN) {
    for (uint32_t const n : {1u, 2u, 3u, 5u, 8u, 30u, 1024u, 6000u, 32768u}) {
        SCOPED_TRACE(n);
        ComplexFFT fft;
        ASSERT_TRUE(fft.init(n, FFTEngine::Native));
        SplitSignal const x(n);
        std::vector<float> re(n), im(n), backRe(n), backIm(n);
        fft.forward(x.re.data(), x.im.data(), re.data(), im.data());
        fft.inverse(re.data(), im.data(), backRe.data(), backIm.data());
        std::vector<LongComplex> expected(n);
        // Neither direction divides by n, so a round trip multiplies by it: with n = 8 an input of
        // 0.5 comes back as 4.
        for (uint32_t i = 0; i < n; ++i) expected[i] = LongComplex(x.re[i], x.im[i]) * (long double)n;
        // Two transforms run one after the other, so the bound of a single one is doubled.
        EXPECT_LE(test::relativeError(backRe.data(), backIm.data(), expected), 2 * test::errorBound(n));
    }
}

TEST(ComplexFFT, InPlaceEqualsOutOfPlace) {
    // Multi-pass plans read the caller's input only in the first pass; the
    // one-pass sizes read all legs of a butterfly before writing them.
    for (uint32_t const n : {2u, 3u, 4u, 5u, 8u, 12u, 64u, 96u, 6000u}) {
        SCOPED_TRACE(n);
        ComplexFFT fft;
        ASSERT_TRUE(fft.init(n, FFTEngine::Native));
        SplitSignal const x(n);
        std::vector<float> re(n), im(n);
        fft.forward(x.re.data(), x.im.data(), re.data(), im.data());
        SplitSignal inPlace = x;
        fft.forward(inPlace.re.data(), inPlace.im.data(), inPlace.re.data(), inPlace.im.data());
        EXPECT_TRUE(test::sameBits(re.data(), inPlace.re.data(), n));
        EXPECT_TRUE(test::sameBits(im.data(), inPlace.im.data(), n));
        std::vector<float> pairs = x.interleaved(), out(2 * n);
        fft.forwardInterleaved(pairs.data(), out.data());
        // The separate output has to be made first, because this call destroys its own input.
        fft.forwardInterleaved(pairs.data(), pairs.data());
        EXPECT_TRUE(test::sameBits(out.data(), pairs.data(), 2 * n));
    }
}

TEST(ComplexFFT, SinglePointCopiesItsValueInEveryLayout) {
    ComplexFFT fft;
    // With no pass to do the work, run itself must copy the value and still convert between the
    // layouts.
    ASSERT_TRUE(fft.init(1, FFTEngine::Native));
    EXPECT_EQ(fft.passCount, 0);
    float const re = 3.5f, im = -2.0f, pair[2] = {1.5f, 4.0f};
    float outRe = 0, outIm = 0, outPair[2] = {0, 0};
    fft.forward(&re, &im, &outRe, &outIm);
    EXPECT_EQ(outRe, 3.5f);
    EXPECT_EQ(outIm, -2.0f);
    fft.run(false, true, false, pair, nullptr, &outRe, &outIm);
    EXPECT_EQ(outRe, 1.5f);
    EXPECT_EQ(outIm, 4.0f);
    fft.inverseInterleaved(pair, outPair);
    EXPECT_EQ(outPair[0], 1.5f);
    EXPECT_EQ(outPair[1], 4.0f);
}

TEST(ComplexFFT, UnsupportedSizesLeaveAnEmptyObjectThatWritesNothing) {
    for (uint32_t const n : {0u, 7u, 14u, 4294967295u}) {
        SCOPED_TRACE(n);
        ComplexFFT fft;
        // A valid plan is made first, so the checks below prove that a failed init drops the old
        // plan and buffers instead of keeping them.
        ASSERT_TRUE(fft.init(8, FFTEngine::Native));
        // Sizes must be products of 2, 3 and 5. 7 and 14 contain a 7, and 4294967295 is 3 * 5 * 17
        // * 257 * 65537.
        EXPECT_FALSE(fft.init(n, FFTEngine::Scalar));
        EXPECT_EQ(fft.size, 0u);
        EXPECT_EQ(fft.passCount, 0);
        EXPECT_EQ(fft.twiddles, nullptr);
        EXPECT_EQ(fft.scratch, nullptr);
        EXPECT_EQ(fft.engine, FFTEngine::Scalar) << "the engine of the failed call is kept";
        float const in[16] = {1, 2, 3};
        float out[16] = {9, 9};
        fft.forward(in, in + 8, out, out + 8);
        fft.forwardInterleaved(in, out);
        EXPECT_EQ(out[0], 9.0f);
        EXPECT_EQ(out[1], 9.0f);
    }
}

TEST(ComplexFFT, RepeatedInitKeepsThePlanAndAnotherEngineRebuildsIt) {
    ComplexFFT fft;
    ASSERT_TRUE(fft.init(96, FFTEngine::Native));
    float* const twiddles = fft.twiddles;
    float* const scratch = fft.scratch;
    EXPECT_TRUE(fft.init(96, FFTEngine::Native));
    EXPECT_EQ(fft.twiddles, twiddles);
    EXPECT_EQ(fft.scratch, scratch);
    ASSERT_TRUE(fft.init(96, FFTEngine::Scalar));
    EXPECT_EQ(fft.engine, FFTEngine::Scalar);
    // Pass 1 of 96 has radix 4 at stride 8, and slot 0 is forward with split input and output. The
    // kernel must now come from the scalar table.
    EXPECT_EQ(fft.passes[1].kernels[0], fftk::isaScalar().selectPass(4, 8, false, false, false, false));
    fft.release();
    EXPECT_EQ(fft.size, 0u);
    EXPECT_EQ(fft.engine, FFTEngine::Scalar) << "release keeps the engine";
}

TEST(ComplexFFT, BuffersAreAlignedAndSizedForThePlan) {
    struct Case {
        uint32_t n;
        size_t twiddleBytes, scratchBytes;
    };
    // Twiddle bytes are the 2 * (n - 1) floats rounded up to 64, plus 64 more: for 16, 120 becomes
    // 128 and then 192. The scratch sizes equal 16 * n + 1344 rounded up to 64: for 1, 1360
    // becomes 1408.
    Case const cases[] = {{1, 64, 1408}, {16, 192, 1600}, {4096, 32832, 66880}, {6000, 48064, 97344}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.n);
        ComplexFFT fft;
        ASSERT_TRUE(fft.init(c.n, FFTEngine::Native));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(fft.twiddles) % 64, 0u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(fft.scratch) % 64, 0u);
        // Under AddressSanitizer touching the last byte proves the block's size.
        reinterpret_cast<volatile char*>(fft.twiddles)[c.twiddleBytes - 1] = 0;
        // The volatile type keeps the compiler from dropping a store that nothing reads. The
        // stores may damage the tables, so no transform may run on this object afterwards.
        reinterpret_cast<volatile char*>(fft.scratch)[c.scratchBytes - 1] = 0;
    }
}

TEST(ComplexFFT, AutoFindsNoPlatformDftOnLinuxAndRunsTheOwnPlan) {
    ComplexFFT autoFft, nativeFft;
    ASSERT_TRUE(autoFft.init(4096, FFTEngine::Auto));
    ASSERT_TRUE(nativeFft.init(4096, FFTEngine::Native));
    // Null function pointers mean that no platform transform was found, and the object's own
    // passes must run.
    EXPECT_EQ(autoFft.dftForward, nullptr);
    EXPECT_EQ(autoFft.dftInverse, nullptr);
    SplitSignal const x(4096);
    // Each vector holds the real half and then the imaginary half, so one comparison covers both.
    std::vector<float> a(8192), b(8192);
    autoFft.forward(x.re.data(), x.im.data(), a.data(), a.data() + 4096);
    nativeFft.forward(x.re.data(), x.im.data(), b.data(), b.data() + 4096);
    EXPECT_TRUE(test::sameBits(a.data(), b.data(), 8192));
    // An engine value outside the enumeration behaves as Native.
    ComplexFFT odd;
    ASSERT_TRUE(odd.init(4096, FFTEngine(9)));
    odd.forward(x.re.data(), x.im.data(), a.data(), a.data() + 4096);
    EXPECT_TRUE(test::sameBits(a.data(), b.data(), 8192));
}

} // namespace
} // namespace zr::dsp
