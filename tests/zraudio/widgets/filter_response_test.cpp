/*
 * Holds the filter curves to a second implementation of their formulas, then checks how the widget
 * stores them. Reference computes a complex response for a type, and the tests compare its level
 * in dB and its angle with the widget's static functions. Vowel types are left out of that
 * comparison and get looser checks of their own. The later tests build a widget and look at its
 * stored curves, validity flags and limits.
 */
#include "zraudio/widgets/filter_transfer.h"
#include "zraudio/widgets/zr_filter_response.h"

#include "support/runtime_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace zr::test {
namespace {

using C = std::complex<double>;

// The transfer functions written out once more, straight from their
// formulas, as the reference the widget's curves are held to.
struct Reference {
    // Frequency and cutoff in Hz, then resonance and the extra parameter, both from 0 to 1.
    double f, fc, r, p;

    // Damping falls from 2 at resonance 0 to a floor of 0.02 at resonance 1; without the floor the
    // response at the cutoff would divide by zero.
    double k() const { return std::max(2 - 2 * r, 0.02); }
    // Two-pole filter at s = jw. The numerator picks the output: 0 low-pass, 1 high-pass, 2
    // band-pass, 3 notch, and 4 low-pass minus high-pass, which is 1 at low frequencies and 2 / k
    // in size at the cutoff.
    C svf(int t, double cut, double res) const {
        const double w = 2 * std::numbers::pi * f, wc = 2 * std::numbers::pi * cut;
        const double kk = std::max(2 - 2 * res, 0.02);
        const C d(wc * wc - w * w, kk * w * wc);
        const C n = t == 0 ? C(wc * wc) : t == 1 ? C(-w * w) : t == 2 ? C(0, w * wc) : t == 3 ? C(wc * wc - w * w)
                                                                                              : C(wc * wc + w * w);
        return n / d;
    }
    C svf(int t) const { return svf(t, fc, r); }
    C p1() const { return 1.0 / C(1, f / fc); }
    C q1() const { return C(0, f / fc) / C(1, f / fc); }
    // The same denominator as svf, divided by the squared cutoff, so norm2(1) equals svf(0).
    C norm2(C num) const {
        const double x = f / fc;
        return num / C(1 - x * x, k() * x);
    }
    // Maps the parameter to a gain from -18 to +18 dB; 0.5 is 0 dB, where the shelves and the bell
    // below become flat.
    double g() const { return std::pow(10.0, (p - 0.5) * 36 / 20); }
    // Gives a at p = 0, b at 0.5 and c at 1; p = 0.25 lies half way between a and b.
    double lerp3(double a, double b, double c) const {
        return p < 0.5 ? a + 2 * p * (b - a) : b + 2 * (p - 0.5) * (c - b);
    }

    C response(int type) const {
        const double x = f / fc;
        // Numerators of the two filters in series for types 23 to 34; type 23 takes the first
        // pair, low-pass into high-pass.
        static const int pairs[12][2] = {{0, 1}, {0, 2}, {0, 4}, {0, 3}, {1, 2}, {1, 4},
                                         {1, 3}, {2, 4}, {2, 3}, {4, 4}, {4, 3}, {3, 3}};
        if (type <= 3) return svf(type);
        if (type == 7) return svf(4);
        if (type == 4 || (type >= 41 && type <= 43)) {
            const int n = type == 4 ? 4 : type - 40;
            // Four one-pole stages with feedback 4 * r, tapped after n stages. At the cutoff the
            // four stages give -1/4, so the denominator is 1 - r and resonance 1 would divide by
            // zero.
            return std::pow(p1(), n) / (1.0 + 4 * r * std::pow(p1(), 4));
        }
        // A feedback comb delayed by one period of the cutoff, so it peaks at whole multiples of
        // the cutoff. The feedback stays at or below 0.97, which keeps the denominator away from
        // zero.
        if (type == 5) return 1.0 / (1.0 - (0.5 + 0.47 * r) * std::exp(C(0, -2 * std::numbers::pi * x)));
        // Two filters in series, the second without resonance.
        if (type >= 8 && type <= 12) return svf(type - 8) * svf(type - 8, fc, 0);
        // Types 13 to 16 blend magnitudes, so the result is real and has no phase to compare.
        if (type == 13) return lerp3(std::abs(svf(0)), std::abs(svf(2)), std::abs(svf(1)));
        if (type == 14) return lerp3(std::abs(svf(0)), std::abs(svf(4)), std::abs(svf(1)));
        if (type == 15) return lerp3(std::abs(svf(0)), std::abs(svf(3)), std::abs(svf(1)));
        if (type == 16) return lerp3(std::abs(svf(2)), std::abs(svf(4)), std::abs(svf(3)));
        if (type == 17) return p1();
        if (type == 18) return q1();
        if (type == 19) return p1() * svf(0);
        if (type == 20) return q1() * svf(1);
        if (type >= 23 && type <= 34)
            return svf(pairs[type - 23][0]) * svf(pairs[type - 23][1], 20 * std::pow(1000.0, p), r);
        if (type == 35) {
            // The parameter spreads the two cutoffs apart: 0.5 gives s = 2, so a cutoff of 1000 Hz
            // becomes 500 for the low-pass and 2000 for the high-pass.
            const double s = std::pow(2.0, 2 * p);
            return std::abs(svf(0, fc / s, r) + svf(1, fc * s, r));
        }
        // Types 36 to 40 add a filtered part scaled by g - 1: the gain is g where the filter
        // passes fully and 1 where it blocks.
        if (type == 36) return 1.0 + (g() - 1) * p1();
        if (type == 37) return 1.0 + (g() - 1) * norm2(1.0);
        if (type == 38) return 1.0 + (g() - 1) * q1();
        if (type == 39) return 1.0 + (g() - 1) * norm2(-x * x);
        if (type == 40) return 1.0 + (g() - 1) * norm2(C(0, x));
        return 1.0;
    }
};

// Types that Reference has no formula for; it would return a flat 1.0 for them.
bool isVowel(int type) { return type == 6 || type == 21 || type == 22; }

TEST(FilterResponseMath, EveryTypeMatchesItsTransferFunctionAt200Frequencies) {
    struct Setting {
        float cutoff, resonance, param;
    };
    const Setting settings[] = {{1000, 0.3f, 0.5f}, {120, 0.9f, 0.1f}, {6000, 0.0f, 0.85f}};
    for (int type = 0; type < ZRFilterResponse::kTypes; ++type) {
        if (isVowel(type)) continue;
        for (const Setting& s : settings) {
            for (int i = 0; i < 200; ++i) {
                // Frequencies are spaced evenly on a log scale, from 20 Hz at i = 0 to 20 kHz at i
                // = 199.
                const float f = float(20 * std::pow(1000.0, i / 199.0));
                const Reference ref{f, s.cutoff, s.resonance, s.param};
                const C h = ref.response(type);
                // The floor of 1e-6, or -120 dB, keeps the logarithm finite at the zero of a
                // notch.
                const double db = 20 * std::log10(std::max(std::abs(h), 1e-6));
                ASSERT_NEAR(ZRFilterResponse::magnitudeDb(type, f, s.cutoff, s.resonance, s.param), db, 1e-3)
                    << "type " << type << " at " << f << " Hz, cutoff " << s.cutoff;
                if (!ZRFilterResponse::hasPhaseResponse(type)) continue;
                const double degrees = std::atan2(h.imag(), h.real()) * 180 / std::numbers::pi;
                // Near +-180 either sign is the same angle.
                const double diff = std::remainder(ZRFilterResponse::phaseDegrees(type, f, s.cutoff, s.resonance,
                                                                                  s.param) - degrees, 360.0);
                ASSERT_NEAR(diff, 0, 1e-2) << "type " << type << " at " << f << " Hz";
            }
        }
    }
}

TEST(FilterResponseMath, PhaseViewsAndTheirAbsence) {
    for (int type : {6, 13, 14, 15, 16, 21, 22, 35, 44, 45, 46}) EXPECT_FALSE(ZRFilterResponse::hasPhaseResponse(type));
    for (int type : {0, 5, 7, 12, 17, 20, 23, 34, 36, 43}) EXPECT_TRUE(ZRFilterResponse::hasPhaseResponse(type));
    // The types end at 46, so 47 has no phase either.
    EXPECT_FALSE(ZRFilterResponse::hasPhaseResponse(47));
    EXPECT_EQ(ZRFilterResponse::phaseDegrees(13, 500, 1000, 0.5f, 0.5f), 0);
}

TEST(FilterResponseMath, ResonanceOnePeaksAtTheCutoff) {
    // Damping 0.02: 1 / 0.02 = 50, about 34 dB.
    EXPECT_NEAR(ZRFilterResponse::magnitudeDb(0, 1000, 1000, 1, 0.5f), 20 * std::log10(50.0), 1e-3);
    EXPECT_NEAR(svf2poleMag(0, 1000, 1000, 1), 50, 1e-6);
}

TEST(FilterResponseMath, VowelsPeakNearTheirFormants) {
    // Cutoff below 80 Hz: the first row of set 0, formants at 320, 700 and 2200 Hz.
    const float atFormant = ZRFilterResponse::magnitudeDb(6, 320, 50, 0.5f, 0.5f);
    EXPECT_GT(atFormant, ZRFilterResponse::magnitudeDb(6, 150, 50, 0.5f, 0.5f) + 3);
    // 480 Hz lies between the first two formants, so a smaller margin is asked for than at 150 Hz.
    EXPECT_GT(atFormant, ZRFilterResponse::magnitudeDb(6, 480, 50, 0.5f, 0.5f) + 1);
    EXPECT_TRUE(std::isfinite(ZRFilterResponse::magnitudeDb(22, 3000, 9000, 1, 1)));
}

TEST(FilterResponseMath, MixBlendsMagnitudes) {
    EXPECT_FLOAT_EQ(ZRFilterResponse::mixedDb(-12, 1), -12);
    EXPECT_FLOAT_EQ(ZRFilterResponse::mixedDb(-12, 0), 0);
    // Magnitudes are blended, not decibels: half of the dry 1 plus half of almost nothing is 0.5,
    // or about -6 dB.
    EXPECT_NEAR(ZRFilterResponse::mixedDb(-200, 0.5f), 20 * std::log10(0.5), 1e-4);
}

class FilterResponseTest : public RuntimeFixture {};

TEST_F(FilterResponseTest, CurvesAreStoredMixedAndClamped) {
    ZRFilterResponse view;
    view.setResponse(1000, 1, 0, 0.5f);
    ASSERT_TRUE(view.responseValid);
    EXPECT_TRUE(view.phaseValid);
    float peak = -100, low = 100;
    for (float m : view.magnitudes) {
        peak = std::max(peak, m);
        low = std::min(low, m);
    }
    // The true peak is about 34 dB and the level at 20 kHz about -52 dB, so both limits are
    // reached.
    EXPECT_EQ(peak, ZRFilterResponse::kMaxDb);
    EXPECT_EQ(low, ZRFilterResponse::kMinDb);
    view.setMix(0);
    for (float m : view.magnitudes) EXPECT_FLOAT_EQ(m, 0);
    view.setResponse(35, 0.5f, 13, 0.5f);
    EXPECT_FALSE(view.phaseValid);
    view.setResponse(1000, 0.5f, 47, 0.5f);
    // An unknown type is ignored and the previous one stays.
    EXPECT_EQ(view.filterType, 13);
}

TEST_F(FilterResponseTest, SmallCutoffChangesAndCloseModulationsChangeNothing) {
    ZRFilterResponse view;
    view.setResponse(1000, 0.2f, 0, 0.5f);
    const float before = view.magnitudes[100];
    // A change of 0.4 Hz at 1000 Hz is too small to count: neither the stored cutoff nor the curve
    // moves.
    view.setResponse(1000.4f, 0.2f, 0, 0.5f);
    EXPECT_EQ(view.cutoff, 1000);
    EXPECT_EQ(view.magnitudes[100], before);
    view.setModCutoff(2000);
    EXPECT_TRUE(view.modValid);
    // 15 Hz from the cutoff of 1000 is too close for a second curve, so the one for 2000 is
    // dropped and the cutoff reset to -1.
    view.setModCutoff(1015);
    EXPECT_FALSE(view.modValid);
    EXPECT_EQ(view.modCutoff, -1);
}

TEST_F(FilterResponseTest, SpectrumBandsTakeTheirLoudestBin) {
    ZRFilterResponse view;
    float bins[1025];
    // The levels rise with the bin number, so the loudest bin of a band is its last. 1024 steps up
    // to 24000 Hz make 23.4375 Hz per bin.
    for (int i = 0; i < 1025; ++i) bins[i] = -60 + float(i) * 0.1f;
    view.setSpectrum(bins, 1025, 24000);
    // In the initial display mode the spectrum is not taken; the same call counts once the mode is
    // 1.
    EXPECT_FALSE(view.spectrumValid);
    view.displayMode = 1;
    view.setSpectrum(bins, 1025, 24000);
    ASSERT_TRUE(view.spectrumValid);
    // Band 255 ends at 20 kHz: bin int(20000 / 23.4375) = 853, -60 + 85.3 clamps to 18.
    EXPECT_EQ(view.spectrum[255], ZRFilterResponse::kMaxDb);
    // Band 0 covers bins 0..0: -60 clamps to -42.
    EXPECT_EQ(view.spectrum[0], ZRFilterResponse::kMinDb);
    // The upper edge of band 128 is about 650 Hz, in bin 27 at -57.3 dB, so this band is clamped
    // to -42 as well.
    EXPECT_NEAR(view.spectrum[128], std::clamp(-60 + 0.1f * float(int(20 * std::pow(1000.0, 129 / 256.0) / 23.4375)),
                                               -42.0f, 18.0f),
                1e-4);
}

} // namespace
} // namespace zr::test
