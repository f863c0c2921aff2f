/*
 * Checks the filter circuit from its rest state: first responses, control streams, and recovery
 * from NaN input. Construction alone leaves the node voltages at zero, so the tests that expect
 * the rest state call reset first, through restFilter. Processing is in place and state carries
 * over between calls, so tests that compare two runs give each its own processor and its own copy
 * of the input.
 */
#include "circuits/vcf_processor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// The output does not rest at zero: silence gives this voltage, which is also element 31 of the
// rest solution.
constexpr double kRestOut = 1.174516756635157;

orvvcf::Processor restFilter(double rate = 44100.0) {
    orvvcf::Processor p;
    p.reset(rate);
    return p;
}

TEST(FilterCircuit, ConstructionHoldsZerosUntilReset) {
    orvvcf::Processor p;
    EXPECT_EQ(p.sampleRate, 44100.0);
    EXPECT_EQ(p.rateRatio, 1.0);
    EXPECT_EQ(p.param[orvvcf::Processor::kInputG], 4e-4);
    EXPECT_EQ(p.param[orvvcf::Processor::kBiasVolts], 0.85);
    EXPECT_EQ(p.solution[31], 0.0);
    EXPECT_EQ(p.restSolution[0], 0.0);
    EXPECT_EQ(p.extrapolate, 1);

    // The reset loads the rest state and sets the rate: 88200 / 44100 gives the ratio 2.0. Before
    // it, only the parameter slots and the rate hold usable values, while the solution and the
    // rest solution checked above are zero.
    p.reset(88200.0);
    EXPECT_EQ(p.solution[31], kRestOut);
    EXPECT_EQ(p.capHistory[1], 9.532763538252945);
    EXPECT_EQ(p.rateRatio, 2.0);
}

TEST(FilterCircuit, SilentInputStaysAtRestAcceptedByTheResidual) {
    orvvcf::Processor p = restFilter();
    std::vector<double> v(3000, 0.0);
    p.process(v.data(), 3000, nullptr);
    for (double out : v)
        ASSERT_NEAR(out, kRestOut, 1e-8);
    // Every sample was accepted before any Newton update: the state is
    // untouched.
    EXPECT_EQ(std::memcmp(p.solution, p.restSolution, sizeof p.solution), 0);
    EXPECT_EQ(p.rescuedCount, 0u);
    EXPECT_EQ(p.nonconvergedCount, 0u);
}

TEST(FilterCircuit, FirstSampleResponses) {
    struct Case {
        double input;
        double controlVolts;
        double out;
    } cases[] = {
        {0.1, 0.0, 1.174684196},
        {0.5, 0.05, 1.283094765},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        orvvcf::Processor p = restFilter();
        p.param[orvvcf::Processor::kControlVolts] = c.controlVolts;
        double v = c.input;
        p.process(&v, 1, nullptr);
        // The tolerance is far below the change being tested: 0.1 V at the input moves the output
        // by only about 0.00017 V from its rest value.
        EXPECT_NEAR(v, c.out, 1e-8);
        // The sample just written is also the value that later failing samples repeat.
        EXPECT_EQ(p.lastOut, v);
    }
}

TEST(FilterCircuit, CountBelowOneChangesNothing) {
    orvvcf::Processor p = restFilter();
    orvvcf::Processor before = p;
    double v = 3.0;
    p.process(&v, 0, nullptr);
    p.process(&v, -1, nullptr);
    EXPECT_EQ(std::memcmp(&before, &p, sizeof p), 0);
    EXPECT_EQ(v, 3.0);
}

TEST(FilterCircuit, ControlStreamsReplaceSlotsPerSample) {
    const int n = 64;
    std::vector<double> control(n, 0.05);
    const double* streams[orvvcf::Processor::kParamCount] = {};
    streams[orvvcf::Processor::kControlVolts] = control.data();

    orvvcf::Processor a = restFilter();
    std::vector<double> va(n, 0.2);
    a.process(va.data(), n, streams);

    orvvcf::Processor b = restFilter();
    b.param[orvvcf::Processor::kControlVolts] = 0.05;
    std::vector<double> vb(n, 0.2);
    b.process(vb.data(), n, nullptr);

    EXPECT_EQ(va, vb);
    // The stream value stays in its slot after the block; the resonance, whose entry is null,
    // keeps its initial value.
    EXPECT_EQ(a.param[orvvcf::Processor::kControlVolts], 0.05);
    EXPECT_EQ(a.param[orvvcf::Processor::kResonance], 1.0 / 47500.0);
}

// The conductances of the resonance, control and input sources enter the
// Jacobian; the solver keeps the matrix work that depends on them between
// samples, so a block whose streams change them on every sample must give
// the samples of one call per sample.
TEST(FilterCircuit, ConductancesMovingEverySampleSolveAsOneCallPerSample) {
    using P = orvvcf::Processor;
    const int n = 1500;
    std::vector<double> input(n), resonance(n), controlG(n), inputG(n), controlV(n);
    for (int i = 0; i < n; ++i) {
        input[i] = 0.4 * std::sin(0.05 * i);
        // The resonance changes on every sample, the other two conductances on every third and
        // fourth, so matrix work kept from the sample before never fits the next one. The voltages
        // vary smoothly, which leaves the conductances as the abrupt change.
        resonance[i] = (i % 2) ? 1.0 / 47500.0 : 1.0 / 2000.0;
        controlG[i] = (i % 3) ? 0.0005813265333227083 : 0.0008;
        inputG[i] = (i % 4) ? 4e-4 : 2e-4;
        controlV[i] = 0.02 * std::sin(0.01 * i);
    }
    const double* streams[P::kParamCount] = {};
    streams[P::kResonance] = resonance.data();
    streams[P::kControlG] = controlG.data();
    streams[P::kInputG] = inputG.data();
    streams[P::kControlVolts] = controlV.data();

    P block = restFilter(176400.0);
    // Both runs need their own copy, since process overwrites the input with the output.
    std::vector<double> v1 = input;
    block.process(v1.data(), n, streams);

    P single = restFilter(176400.0);
    std::vector<double> v2 = input;
    for (int i = 0; i < n; ++i) {
        const double* one[P::kParamCount] = {};
        // Streams are moved on to sample i, but a null entry must stay null to leave its slot
        // alone.
        for (int k = 0; k < P::kParamCount; ++k)
            one[k] = streams[k] ? streams[k] + i : nullptr;
        single.process(v2.data() + i, 1, one);
    }
    EXPECT_EQ(v1, v2);
    EXPECT_EQ(block.nonconvergedCount, 0u);
}

TEST(FilterCircuit, FailedSamplesHoldOutputAndStreakZeroesTheState) {
    orvvcf::Processor p = restFilter();
    double v = 0.3;
    p.process(&v, 1, nullptr);
    const double held = v;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int k = 1; k <= 63; ++k) {
        v = nan;
        p.process(&v, 1, nullptr);
        ASSERT_EQ(v, held);
        // Extrapolation stays off while samples fail, so a prediction is not built on a failed
        // solution.
        ASSERT_EQ(p.extrapolate, 0);
    }
    EXPECT_EQ(p.failStreak, 63.0);
    v = nan;
    p.process(&v, 1, nullptr);
    EXPECT_EQ(p.failStreak, 0.0);
    EXPECT_EQ(p.nonconvergedCount, 64u);
    // Unlike the other circuits the filter restarts from an all-zero state.
    for (double x : p.solution)
        ASSERT_EQ(x, 0.0);
    for (double s : p.capHistory)
        ASSERT_EQ(s, 0.0);
    // Only the running state is cleared. The stored rest solution survives the streak and stays
    // available for a later restart.
    EXPECT_EQ(p.restSolution[31], kRestOut);
}

TEST(FilterCircuit, SampleAfterFailureRestartsFromRestAndCountsAsRescued) {
    orvvcf::Processor p = restFilter();
    double v = std::numeric_limits<double>::quiet_NaN();
    p.process(&v, 1, nullptr);
    ASSERT_EQ(p.nonconvergedCount, 1u);
    ASSERT_EQ(p.extrapolate, 0);
    // The failure came straight after reset, so the capacitor histories are still at rest. A zero
    // input must then lead back to the rest output, and the recovery counts as a rescue, not as a
    // second failure.
    v = 0.0;
    p.process(&v, 1, nullptr);
    EXPECT_EQ(p.rescuedCount, 1u);
    EXPECT_EQ(p.extrapolate, 1);
    EXPECT_EQ(p.failStreak, 0.0);
    EXPECT_NEAR(v, kRestOut, 1e-8);
}

} // namespace
