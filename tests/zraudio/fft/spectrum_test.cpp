/*
 * Tests the operations on packed spectra: product, accumulated product, power, packing,
 * interleaving and scaling. In the packed form bin 0 carries two unrelated real values, DC in
 * re[0] and Nyquist in im[0], and most checks turn on that bin being handled apart from the rest.
 * Products are compared with a double-precision result for accuracy and across the kernel tables
 * for identical bits. Calls with a count of zero must leave memory alone.
 */
#include "zraudio/dsp/fft/spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fft_test_support.h"
#include "zraudio/dsp/fft/fft_isa.h"

namespace zr::dsp {
namespace {

// Packed spectra a and b of n bins and an output prefilled with c.
struct Product {
    // The seeds are fixed, so two objects of the same n start with identical bits. That lets each
    // kernel run on its own copy and still be compared with the others, even when it accumulates
    // into out.
    test::SplitSignal a, b, out;
    explicit Product(uint64_t n) : a(n, 1), b(n, 2), out(n, 3) {}
};

TEST(Spectrum, ProductMultipliesBinsAndTreatsBinZeroAsTwoRealValues) {
    for (uint64_t const n : {1u, 2u, 3u, 4u, 5u, 8u, 9u, 17u}) {
        for (bool const accumulate : {false, true}) {
            SCOPED_TRACE(testing::Message() << "n " << n << " accumulate " << accumulate);
            Product p(n);
            // Taken before the call, since the product overwrites or adds to p.out.
            test::SplitSignal const before = p.out;
            (accumulate ? spectrumMulAcc : spectrumMul)(p.a.re.data(), p.a.im.data(), p.b.re.data(), p.b.im.data(),
                                                        p.out.re.data(), p.out.im.data(), n);
            // Without accumulation the random prefill must vanish from the result; with it, the
            // prefill must appear exactly once.
            double const keep = accumulate ? 1.0 : 0.0;
            // Bin 0: DC·DC and Nyquist·Nyquist, fused into what was there.
            EXPECT_EQ(p.out.re[0], std::fma(p.a.re[0], p.b.re[0], accumulate ? before.re[0] : 0.0f));
            EXPECT_EQ(p.out.im[0], std::fma(p.a.im[0], p.b.im[0], accumulate ? before.im[0] : 0.0f));
            for (uint64_t k = 1; k < n; ++k) {
                // A product of two floats is exact in double, so this reference adds almost no
                // error. The bins from 1 up get a tolerance because their float rounding depends
                // on how a kernel groups its operations; bin 0 above is a single fused step and
                // must match exactly.
                double const re = double(p.a.re[k]) * p.b.re[k] - double(p.a.im[k]) * p.b.im[k];
                double const im = double(p.a.re[k]) * p.b.im[k] + double(p.a.im[k]) * p.b.re[k];
                EXPECT_NEAR(p.out.re[k], re + keep * before.re[k], 1e-6) << k;
                EXPECT_NEAR(p.out.im[k], im + keep * before.im[k], 1e-6) << k;
            }
        }
    }
}

TEST(Spectrum, ProductGivesPositiveZeroForANegativeZeroDcProduct) {
    // Both products are −0: −0 · 3 for DC and 2 · −0 for Nyquist. Adding them to +0 gives +0 in
    // the default rounding mode, whereas a bare multiplication would keep the minus sign.
    float const aRe = -0.0f, aIm = 2.0f, bRe = 3.0f, bIm = -0.0f;
    float outRe = 7.0f, outIm = 7.0f;
    spectrumMul(&aRe, &aIm, &bRe, &bIm, &outRe, &outIm, 1);
    EXPECT_EQ(outRe, 0.0f);
    // −0 compares equal to 0, so only the sign bit tells the two apart.
    EXPECT_FALSE(std::signbit(outRe));
    EXPECT_FALSE(std::signbit(outIm));
}

TEST(Spectrum, ProductOfZeroBinsTouchesNothing) {
    float out = 7.0f;
    // With no bins the null inputs must not be read, and bin 0 must not be written as a special
    // case either.
    spectrumMul(nullptr, nullptr, nullptr, nullptr, &out, &out, 0);
    spectrumMulAcc(nullptr, nullptr, nullptr, nullptr, &out, &out, 0);
    EXPECT_EQ(out, 7.0f);
}

TEST(Spectrum, ScalarAndNativeProductsAgreeToTheBit) {
    // 15 and 76 take eight-lane, four-lane and single steps where the
    // processor has eight lanes; the single tail rounds differently.
    for (uint64_t const n : {1u, 5u, 15u, 64u, 67u, 76u}) {
        for (bool const accumulate : {false, true}) {
            Product scalar(n);
            fftk::IsaTable const& s = fftk::isaScalar();
            (accumulate ? s.spectrumMulAcc : s.spectrumMul)(scalar.a.re.data(), scalar.a.im.data(),
                                                            scalar.b.re.data(), scalar.b.im.data(),
                                                            scalar.out.re.data(), scalar.out.im.data(), n);
            for (test::NamedTable const& t : test::allTables()) {
                // A fresh object for each table: an accumulating kernel changes out, so a reused
                // one would start from the previous sum.
                Product native(n);
                fftk::SpectrumFn const product = accumulate ? t.table->spectrumMulAcc : t.table->spectrumMul;
                product(native.a.re.data(), native.a.im.data(), native.b.re.data(), native.b.im.data(),
                        native.out.re.data(), native.out.im.data(), n);
                EXPECT_TRUE(test::sameBits(native.out.re.data(), scalar.out.re.data(), n)) << t.name << " " << n;
                EXPECT_TRUE(test::sameBits(native.out.im.data(), scalar.out.im.data(), n)) << t.name << " " << n;
            }
            // The public functions must give the same bits too, whichever table they run on.
            Product front(n);
            (accumulate ? spectrumMulAcc : spectrumMul)(front.a.re.data(), front.a.im.data(), front.b.re.data(),
                                                        front.b.im.data(), front.out.re.data(),
                                                        front.out.im.data(), n);
            EXPECT_TRUE(test::sameBits(front.out.re.data(), scalar.out.re.data(), n)) << n;
            EXPECT_TRUE(test::sameBits(front.out.im.data(), scalar.out.im.data(), n)) << n;
        }
    }
}

TEST(Spectrum, PowerCoversDcToNyquist) {
    // Bin 0 holds DC 2 and Nyquist −4, which are squared separately into the first and last
    // outputs, 4 and 16. The other bins give re² + im²: 9 + 16 = 25 and 1 + 0.25 = 1.25.
    float const re[3] = {2.0f, 3.0f, -1.0f}, im[3] = {-4.0f, 4.0f, 0.5f};
    float out[4] = {0, 0, 0, 9};
    // n bins give n + 1 powers. With n = 1 only out[0] and out[1] are written, and out[2] keeps
    // its 0.
    spectrumPower(re, im, out, 1);
    EXPECT_EQ(out[0], 4.0f);
    EXPECT_EQ(out[1], 16.0f);
    EXPECT_EQ(out[2], 0.0f);
    spectrumPower(re, im, out, 3);
    float const expected[4] = {4.0f, 25.0f, 1.25f, 16.0f};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(out[k], expected[k]) << k;
}

TEST(Spectrum, UnpackAndPackAreInverseAndPackIgnoresTheEndImaginaryParts) {
    test::SplitSignal const s(6);
    // Six packed bins open into seven complex values, DC to Nyquist, hence 14 floats with Nyquist
    // at index 12.
    std::vector<float> unpacked(14, 9.0f), re(6), im(6);
    spectrumUnpack(s.re.data(), s.im.data(), unpacked.data(), 6);
    EXPECT_EQ(unpacked[0], s.re[0]);
    EXPECT_EQ(unpacked[1], 0.0f);
    EXPECT_EQ(unpacked[12], s.im[0]);
    EXPECT_EQ(unpacked[13], 0.0f);
    EXPECT_EQ(unpacked[6], s.re[3]);
    EXPECT_EQ(unpacked[7], s.im[3]);
    // A real signal has no imaginary part at DC or Nyquist and the packed form has no room for
    // one, so these values must be dropped and not leak into bin 0.
    unpacked[1] = 123.0f;
    unpacked[13] = -55.0f;
    spectrumPack(unpacked.data(), re.data(), im.data(), 6);
    EXPECT_EQ(re, s.re);
    EXPECT_EQ(im, s.im);
}

TEST(Spectrum, InterleavingAndScalingMoveEveryValueOnce) {
    test::SplitSignal const s(5);
    std::vector<float> pairs(10), re(5), im(5);
    complexInterleave(s.re.data(), s.im.data(), pairs.data(), 5);
    EXPECT_EQ(pairs, s.interleaved());
    complexDeinterleave(pairs.data(), re.data(), im.data(), 5);
    EXPECT_EQ(re, s.re);
    EXPECT_EQ(im, s.im);
    // The count is one short of the buffer, so re[4] shows whether the loop stops in time.
    scaleFloats(re.data(), 0.25f, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(re[i], 0.25f * s.re[i]);
    EXPECT_EQ(re[4], s.re[4]);
    float untouched = 3.0f;
    // A factor of 0 would turn the 3 into 0 if even one element were scaled.
    scaleFloats(&untouched, 0.0f, 0);
    // Power and unpack write one entry more than there are bins, so a count of 0 must suppress the
    // Nyquist entry as well.
    spectrumPower(&untouched, &untouched, &untouched, 0);
    spectrumUnpack(&untouched, &untouched, &untouched, 0);
    spectrumPack(&untouched, &untouched, &untouched, 0);
    EXPECT_EQ(untouched, 3.0f);
}

} // namespace
} // namespace zr::dsp
