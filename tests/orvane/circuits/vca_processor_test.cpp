/*
 * Checks the amplifier circuit by its level for a 1 kHz sine, its exact silence at rest and its
 * behaviour after samples that cannot be solved. The processor works in place: process reads the
 * input from the buffer and writes the output over it, so a test has to store the input again
 * before each further call. Solver state and the last control value persist between calls.
 */
#include "circuits/vca_processor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Amplitude of the 1 kHz component at the output, over the last 100 cycles
// of half a second of a 1 kHz sine of `peak` volts, once the coupling
// capacitors have settled.
double sineGain(double rate, double control, double peak) {
    orvvca::Processor p;
    p.reset(rate);
    p.param[0] = control;
    const int n = static_cast<int>(rate * 0.5);
    std::vector<double> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = peak * std::sin(2.0 * M_PI * 1000.0 * i / rate);
    p.process(v.data(), n, nullptr);
    EXPECT_EQ(p.nonconvergedCount, 0u);
    const int window = static_cast<int>(rate * 0.1);
    double re = 0.0, im = 0.0;
    // Correlates the output with a cosine and a sine, which makes the result independent of the
    // phase shift through the circuit. The window holds whole cycles, so a constant offset
    // cancels. At 44100 Hz it has 4410 samples: an amplitude of 0.06 sums to 132.3, and 2 * 132.3
    // / 4410 gives 0.06 again.
    for (int i = n - window; i < n; ++i) {
        const double phase = 2.0 * M_PI * 1000.0 * i / rate;
        re += v[i] * std::cos(phase);
        im += v[i] * std::sin(phase);
    }
    return 2.0 * std::hypot(re, im) / window;
}

TEST(AmplifierCircuit, RestStateGivesExactlyZeroOutput) {
    orvvca::Processor p;
    double rest[orvvca::Processor::kUnknownCount];
    std::memcpy(rest, p.solution, sizeof rest);
    std::vector<double> v(2000, 0.0);
    p.process(v.data(), 2000, nullptr);
    for (double out : v)
        ASSERT_EQ(out, 0.0);
    EXPECT_EQ(std::memcmp(rest, p.solution, sizeof rest), 0);
    EXPECT_EQ(p.param[0], 6.0);
    EXPECT_EQ(p.rescuedCount + p.nonconvergedCount, 0u);
}

TEST(AmplifierCircuit, GainFollowsTheControlVoltage) {
    struct Case {
        double rate;
        double control;
        double minPeak;
        double maxPeak;
    } cases[] = {
        {44100.0, 6.0, 0.05, 0.07},
        {88200.0, 6.0, 0.05, 0.07},
        {44100.0, 0.0, 0.0, 1e-4},
    };
    // With 0.1 V at the input, 6 V of control must give a gain of 0.5 to 0.7, and 0 V less than or
    // equal to a thousandth.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.control << " V");
        const double peak = sineGain(c.rate, c.control, 0.1);
        EXPECT_GE(peak, c.minPeak);
        EXPECT_LE(peak, c.maxPeak);
    }
    // The stage's time constants are in seconds: the same sine at twice the
    // rate comes out at the same level.
    EXPECT_NEAR(sineGain(88200.0, 6.0, 0.1), sineGain(44100.0, 6.0, 0.1), 1e-3);
}

TEST(AmplifierCircuit, ControlStreamOverridesParamPerSample) {
    const int n = 500;
    std::vector<double> control(n, 0.0);
    const double* streams[1] = {control.data()};
    orvvca::Processor p;
    std::vector<double> v(n, 0.0);
    p.process(v.data(), n, streams);
    EXPECT_EQ(p.param[0], 0.0);
    // A null entry keeps the last control value.
    const double* none[1] = {nullptr};
    // Here the array exists and its entry is null; the slot keeps the 0.0 left by the stream and
    // does not return to its initial 6.0.
    p.process(v.data(), 1, none);
    EXPECT_EQ(p.param[0], 0.0);
}

TEST(AmplifierCircuit, NaNInputFailsAndTheNextSampleIsRescuedFromRest) {
    orvvca::Processor p;
    double v = 0.05;
    p.process(&v, 1, nullptr);
    const double held = v;
    double histories[orvvca::Processor::kHistoryCount];
    std::memcpy(histories, p.capHistory, sizeof histories);

    v = std::numeric_limits<double>::quiet_NaN();
    p.process(&v, 1, nullptr);
    EXPECT_EQ(v, held);
    EXPECT_EQ(p.nonconvergedCount, 1u);
    EXPECT_EQ(p.failStreak, 1.0);
    EXPECT_EQ(p.extrapolate, 0);
    // The failed iterate stays in the solution, but the capacitor histories are those of the last
    // solved sample, which is what lets the next sample recover.
    EXPECT_TRUE(std::isnan(p.solution[19]));
    EXPECT_EQ(std::memcmp(histories, p.capHistory, sizeof histories), 0);

    v = 0.0;
    p.process(&v, 1, nullptr);
    EXPECT_EQ(p.rescuedCount, 1u);
    EXPECT_EQ(p.failStreak, 0.0);
    EXPECT_EQ(p.extrapolate, 1);
    EXPECT_TRUE(std::isfinite(v));
}

TEST(AmplifierCircuit, SixtyFourFailuresInARowReturnToRest) {
    orvvca::Processor p;
    double v = 0.05;
    p.process(&v, 1, nullptr);
    for (int k = 0; k < 64; ++k) {
        // Needed on every pass, because the call before replaced the NaN with the held output.
        v = std::numeric_limits<double>::quiet_NaN();
        p.process(&v, 1, nullptr);
    }
    EXPECT_EQ(p.failStreak, 0.0);
    EXPECT_EQ(p.nonconvergedCount, 64u);
    EXPECT_EQ(std::memcmp(p.solution, p.restSolution, sizeof p.solution), 0);
    EXPECT_EQ(p.capHistory[3], -1.3745861125836711);
}

} // namespace
