/*
 * Checks a decimator that turns each group of factor() input samples into one output through a
 * chain of half-band stages, each made of two all-pass branches. Some tests read the stages'
 * coefficients and state directly; others send sines through down() and measure the level that
 * comes out. The filters are recursive, so earlier input lingers, and the tests either start from
 * a fresh object, let the output settle or check that state is cleared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/spectrum.h"
#include "zraudio/dsp/oversampler_iir.h"

namespace {

using Oversampler = zr::dsp::synth::OversamplerIir<double>;

// Decimates a sine of frequency hz (given as a fraction of the output rate)
// and returns the output after the filters have settled.
std::vector<double> decimateSine(Oversampler& os, double cyclesPerOutputSample, int outputs) {
    int factor = os.factor();
    std::vector<double> out;
    std::vector<double> in(factor);
    const int settle = 2000;
    for (int j = 0; j < outputs + settle; ++j) {
        for (int k = 0; k < factor; ++k) {
            // Time is counted in output samples, so input k of group j lies at j + k / factor:
            // with factor 4, the third input of group 3 is at 3.5.
            double t = (static_cast<double>(j) * factor + k) / factor;
            in[k] = std::sin(2.0 * M_PI * cyclesPerOutputSample * t);
        }
        double y = os.down(in.data());
        if (j >= settle) out.push_back(y);
    }
    return out;
}

double gainDb(Oversampler& os, double cyclesPerOutputSample, double measuredAt) {
    std::vector<double> out = decimateSine(os, cyclesPerOutputSample, 16384);
    return 10.0 * std::log10(zr::test::tonePower(out, 1.0, measuredAt));
}

TEST(OversamplerIir, FactorSelectsAPowerOfTwoStageCount) {
    struct Case {
        int requested;
        int stages;
    };
    // Requests round down to a power of two and stop at 16; 0 and 1 both mean no stage at all.
    const Case cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {7, 2}, {8, 3}, {15, 3}, {16, 4}, {100, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        Oversampler os;
        os.setFactor(c.requested);
        EXPECT_EQ(os.activeStages, c.stages);
        EXPECT_EQ(os.factor(), 1 << c.stages);
    }
}

TEST(OversamplerIir, StagesLoadTheirCoefficientsAlternatelyIntoTwoBranches) {
    Oversampler os;
    os.setFactor(16);
    EXPECT_EQ(os.loadedStages, 4);
    EXPECT_EQ(os.stages[0].countA, 5);
    EXPECT_EQ(os.stages[0].countB, 4);
    // Even positions in the table go to branch A and odd ones to B, so A's second section holds
    // entry 2 and B's fourth holds entry 7. Stage 0 uses the longer row of nine.
    EXPECT_EQ(os.stages[0].branchA[1].c, zr::dsp::synth::kHalfbandIirCoefs[0][2]);
    EXPECT_EQ(os.stages[0].branchB[3].c, zr::dsp::synth::kHalfbandIirCoefs[0][7]);
    for (int s = 1; s < 4; ++s) {
        EXPECT_EQ(os.stages[s].countA, 2);
        EXPECT_EQ(os.stages[s].countB, 2);
        EXPECT_EQ(os.stages[s].branchB[1].c, zr::dsp::synth::kHalfbandIirCoefs[1][3]);
    }
}

TEST(OversamplerIir, FactorOneReturnsTheFirstInput) {
    Oversampler os;
    const double in[2] = {0.375, 9.0};
    EXPECT_EQ(os.down(in), 0.375);
}

TEST(OversamplerIir, EvenSamplesPassBranchAAndOddSamplesReachBranchBOneOutputLater) {
    // From rest each all-pass section answers an impulse with c times it, so
    // the first answer of a branch is the product of its coefficients.
    const double* c = zr::dsp::synth::kHalfbandIirCoefs[0];
    const double evenProduct = c[0] * c[2] * c[4] * c[6] * c[8];
    const double oddProduct = c[1] * c[3] * c[5] * c[7];
    const double zeros[2] = {0.0, 0.0};

    Oversampler even;
    even.setFactor(2);
    const double evenImpulse[2] = {1.0, 0.0};
    // The output is half the sum of the two branches, and branch B is still at rest, so only half
    // of A's product appears.
    EXPECT_DOUBLE_EQ(even.down(evenImpulse), 0.5 * evenProduct);

    Oversampler odd;
    odd.setFactor(2);
    const double oddImpulse[2] = {0.0, 1.0};
    // The odd sample is only parked in delay during this call, so the output is exactly 0; the
    // next call passes it through branch B.
    EXPECT_EQ(odd.down(oddImpulse), 0.0);
    EXPECT_EQ(odd.stages[0].delay, 1.0);
    EXPECT_DOUBLE_EQ(odd.down(zeros), 0.5 * oddProduct);
}

TEST(OversamplerIir, ConstantInputSettlesToUnitGain) {
    for (int factor : {2, 4, 8, 16}) {
        SCOPED_TRACE(factor);
        Oversampler os;
        os.setFactor(factor);
        std::vector<double> ones(factor, 1.0);
        double y = 0;
        // An all-pass section has gain 1 at 0 Hz, so half the sum of both branches tends to 1.
        // Only the last output is compared, after the start-up transient has died away.
        for (int j = 0; j < 4000; ++j) y = os.down(ones.data());
        EXPECT_NEAR(y, 1.0, 1e-9);
    }
}

TEST(OversamplerIir, PassbandIsFlatAndAliasesAreRejected) {
    for (int factor : {2, 4}) {
        SCOPED_TRACE(factor);
        // Passband: up to 0.4 of the output rate within 0.05 dB.
        for (double f : {0.01, 0.1, 0.2, 0.3, 0.4}) {
            Oversampler os;
            os.setFactor(factor);
            EXPECT_NEAR(gainDb(os, f, f), 0.0, 0.05) << "f = " << f;
        }
        // Stopband: inputs from 0.6 of the output rate up to the input's
        // Nyquist fold down to |f - round(f)|; they must be 100 dB down.
        for (int tenths = 6; tenths < factor * 5; ++tenths) {
            if (tenths % 10 == 0) continue;  // folds onto 0 Hz
            // The loop ends below factor * 5 tenths, which is half the input rate. For example,
            // 1.3 is measured at |1.3 - 1| = 0.3, inside the band that has to stay clean.
            double f = tenths / 10.0;
            Oversampler os;
            os.setFactor(factor);
            EXPECT_LT(gainDb(os, f, std::fabs(f - std::round(f))), -100.0) << "f = " << f;
        }
    }
}

TEST(OversamplerIir, StageComingBackIntoUseStartsFromSilence) {
    Oversampler os;
    os.setFactor(4);
    std::vector<double> in = {1.0, -0.5, 0.25, 0.8};
    for (int j = 0; j < 50; ++j) os.down(in.data());
    ASSERT_NE(os.stages[1].delay, 0.0);
    os.setFactor(2);
    EXPECT_NE(os.stages[1].delay, 0.0);  // idle stages keep their state
    os.setFactor(4);
    // Without this reset, samples from before the switch to factor 2 would ring on into the new
    // output.
    EXPECT_EQ(os.stages[1].delay, 0.0);
    for (int k = 0; k < os.stages[1].countA; ++k) {
        EXPECT_EQ(os.stages[1].branchA[k].x1, 0.0);
        EXPECT_EQ(os.stages[1].branchA[k].y1, 0.0);
    }
    EXPECT_EQ(os.stages[1].branchA[0].c, zr::dsp::synth::kHalfbandIirCoefs[1][0]);
}

TEST(OversamplerIir, ClearSilencesEveryLoadedStage) {
    Oversampler os;
    os.setFactor(4);
    std::vector<double> in = {1.0, 1.0, 1.0, 1.0};
    for (int j = 0; j < 10; ++j) os.down(in.data());
    os.clear();
    std::vector<double> zeros(4, 0.0);
    // Exactly 0 is possible only if no section and no delay still holds a value.
    EXPECT_EQ(os.down(zeros.data()), 0.0);
}

TEST(OversamplerIir, SinglePrecisionMatchesDouble) {
    zr::dsp::synth::OversamplerIir<float> osf;
    Oversampler osd;
    osf.setFactor(2);
    osd.setFactor(2);
    for (int j = 0; j < 200; ++j) {
        float inf[2] = {std::sin(0.3f * j), std::cos(0.7f * j)};
        // Widening float to double is exact, so both filters see identical input and differ only
        // by their own rounding.
        double ind[2] = {inf[0], inf[1]};
        EXPECT_NEAR(osf.down(inf), osd.down(ind), 1e-5);
    }
}

} // namespace
