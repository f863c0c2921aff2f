/*
 * Renders the LFO node alone and measures its waves: the times of rise and fall, the limits and
 * the number of cycles. Expected times come from lfoHalfPeriodSeconds, which is itself checked
 * against fixed frequencies. The phase carries over between runs, so tests that compare shapes
 * from the start reset the processor first. The last test covers the two chorus signals the same
 * node writes, whose speed does not follow the rate knob.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/value_texts.h"
#include "engine_fixture.h"

namespace {

using orvane::test::EngineHost;

class LfoNode : public ::testing::Test {
protected:
    // Renders n samples of the LFO with "Lfo Rate" x and wave w.
    std::vector<double> run(uint32_t n, double x, int wave, std::vector<double>* chorusA = nullptr,
                            std::vector<double>* chorusB = nullptr) {
        // Written straight into the smoother with ramping off, so the rate is constant from the
        // first sample. Going through the host would start a ramp and bend the measured times.
        d.smoother.current[orvane::kLfoRate] = x;
        d.smoother.ramping[orvane::kLfoRate] = false;
        d.stepped[orvane::kLfoWave] = wave;
        std::vector<double> out;
        // With the default block of 512 this is 2048 samples a call. The node writes from index 0
        // each time, so each piece is copied out before the next call.
        uint32_t chunk = 4 * d.maxBlock;
        for (uint32_t done = 0; done < n; done += chunk) {
            uint32_t c = std::min(chunk, n - done);
            d.nodeLfo(0, c);
            out.insert(out.end(), d.lfoBuf.begin(), d.lfoBuf.begin() + c);
            if (chorusA) chorusA->insert(chorusA->end(), d.chorusBufA.begin(), d.chorusBufA.begin() + c);
            if (chorusB) chorusB->insert(chorusB->end(), d.chorusBufB.begin(), d.chorusBufB.begin() + c);
        }
        return out;
    }

    EngineHost host;
    orvane::OrvaneDSP::Impl& d = host.d;
};

TEST_F(LfoNode, SquareStartsLowWithEqualHalves) {
    const double x = 1.0;
    double half = orvane::lfoHalfPeriodSeconds(x);
    uint32_t period = static_cast<uint32_t>(std::lround(2 * half * 48000));
    auto out = run(period, x, 1);
    EXPECT_EQ(out.front(), -1.0);
    long low = std::count(out.begin(), out.end(), -1.0);
    long high = std::count(out.begin(), out.end(), 1.0);
    // Shows that no value other than -1 and 1 occurs, so the edges have no samples in between.
    EXPECT_EQ(low + high, static_cast<long>(out.size()));
    EXPECT_NEAR(static_cast<double>(low), static_cast<double>(high), 2.0);
}

// Twelve seconds give the slowest setting about 0.2023 * 12 = 2.4 cycles and the fastest about
// 204. The count may be off by one because the last cycle is usually cut short.
TEST_F(LfoNode, RateKnobSpansAFifthOfAHertzToSeventeenHertz) {
    struct Case {
        double x;
        double hz;
    };
    const Case cases[] = {{0.0, 0.2023}, {0.5, 1.81}, {1.0, 16.97}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        host.dsp.reset();
        auto out = run(48000 * 12, c.x, 1);
        int rises = 0;
        for (size_t i = 1; i < out.size(); ++i) rises += out[i - 1] > 0 && out[i] < 0;  // wraps to the low half
        double expected = 1.0 / (2.0 * orvane::lfoHalfPeriodSeconds(c.x));
        // First the formula is held to the fixed figure within half a percent, then the rendered
        // wave to the formula.
        EXPECT_NEAR(expected, c.hz, c.hz * 0.005);
        EXPECT_NEAR(rises, expected * 12, 1.0);
    }
}

TEST_F(LfoNode, RampUpRisesSlowlyAndResetsInSixMilliseconds) {
    const double x = 1.0;
    double rise = orvane::lfoHalfPeriodSeconds(x) * 1.09;
    // One full cycle: a rise of 1.09 half periods, about 32 ms at this rate, plus the 5.9 ms fall.
    // Two cycles are rendered so that the sample after the fall still lies inside the buffer.
    uint32_t n = static_cast<uint32_t>((rise + 0.0059) * 48000);
    auto out = run(n * 2, x, 2);
    EXPECT_NEAR(out.front(), -0.857, 0.01);
    // Rising part: monotone up to +0.857 after 1.09 T.
    uint32_t top = static_cast<uint32_t>(std::max_element(out.begin(), out.begin() + n) - out.begin());
    EXPECT_NEAR(top / 48000.0, rise, 2.0 / 48000);
    EXPECT_NEAR(out[top], 0.857, 0.01);
    // ASSERT stops at the first bad sample instead of reporting hundreds.
    for (uint32_t i = 1; i < top; ++i) ASSERT_GT(out[i], out[i - 1]);
    // Falling part: back to the bottom within 5.9 ms.
    uint32_t fall = static_cast<uint32_t>(0.0059 * 48000);
    EXPECT_NEAR(out[top + fall], -0.857, 0.02);
}

TEST_F(LfoNode, RampDownMirrorsRampUp) {
    auto up = run(20000, 0.8, 2);
    host.dsp.reset();
    auto down = run(20000, 0.8, 3);
    // Ramp down rises in 5.9 ms and falls over 1.09 T: the same shape
    // played backwards, so the means agree and the slopes are opposite.
    double upMean = 0, downMean = 0;
    for (size_t i = 0; i < up.size(); ++i) {
        upMean += up[i];
        downMean += down[i];
    }
    // The tolerance is wide because 20000 samples need not be a whole number of cycles.
    EXPECT_NEAR(upMean / up.size(), downMean / down.size(), 0.05);
    // The 5.9 ms rise takes about 283 samples, so sample 100 is still rising while 600 and 1000
    // are on the long fall.
    EXPECT_GT(down[100], down[0]);
    EXPECT_LT(down[1000], down[600]);
}

TEST_F(LfoNode, WavesRiseAndFallOverTheirTimesBetweenTheirLimits) {
    struct Case {
        const char* name;
        int wave;
        double amplitude;
        double riseHalves;  // in half periods T; 0 means the 5.9 ms reset
        double fallHalves;
    };
    const Case cases[] = {
        {"triangle", 0, 0.499, 1.0, 1.0},
        {"ramp up", 2, 0.857, 1.09, 0.0},
        {"ramp down", 3, 0.857, 0.0, 1.09},
    };
    const double x = 0.8;
    const double rate = 48000.0;
    const double half = orvane::lfoHalfPeriodSeconds(x);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.dsp.reset();
        double rise = c.riseHalves > 0 ? c.riseHalves * half : 0.0059;
        double fall = c.fallHalves > 0 ? c.fallHalves * half : 0.0059;
        // One and a half cycles, so the bottom that ends the first cycle is followed by rising
        // samples and can be found as a minimum.
        auto out = run(static_cast<uint32_t>(1.5 * (rise + fall) * rate), x, c.wave);
        size_t cycle = static_cast<size_t>((rise + fall) * rate);
        size_t top = std::max_element(out.begin(), out.begin() + cycle) - out.begin();
        // Searching from the top onward keeps the first sample, which is also at the bottom, from
        // being taken as the end of the fall.
        size_t bottom = std::min_element(out.begin() + top, out.end()) - out.begin();
        EXPECT_NEAR(out.front(), -c.amplitude, 0.01);
        EXPECT_NEAR(top / rate, rise, 2.0 / rate);
        EXPECT_NEAR(bottom / rate, rise + fall, 2.0 / rate);
        EXPECT_NEAR(out[top], c.amplitude, 0.01);
        EXPECT_NEAR(out[bottom], -c.amplitude, 0.01);
    }
}

TEST_F(LfoNode, TriangleIsSmallerThanTheRamps) {
    auto out = run(48000, 1.0, 0);
    EXPECT_NEAR(*std::max_element(out.begin(), out.end()), 0.499, 0.002);
    EXPECT_NEAR(*std::min_element(out.begin(), out.end()), -0.499, 0.002);
}

// After 1000 samples at about 1.81 Hz the phase is under 4 percent into the cycle, so no wrap
// disturbs the comparison. One more sample must move it slightly forward; a restart would make it
// smaller.
TEST_F(LfoNode, ChangingTheWaveKeepsThePhase) {
    run(1000, 0.5, 0);
    double phase = d.lfoPhase;
    run(1, 0.5, 1);
    EXPECT_GT(d.lfoPhase, phase);
    EXPECT_LT(d.lfoPhase - phase, 1e-3);
}

TEST(LfoChorus, RunsAtFivePointSixHertzAtAnyWorkingRateWithTheCopyAThirdLater) {
    for (int factor : {1, 4}) {
        SCOPED_TRACE(factor);
        EngineHost host;
        auto& d = host.d;
        // Overrides the rate set by prepare, as if the engine were oversampling. A step size fixed
        // for 48 kHz would run four times too fast in the second pass.
        d.workRate = 48000.0 * factor;
        std::vector<double> a, b;
        d.smoother.current[orvane::kLfoRate] = 0.3;
        d.stepped[orvane::kLfoWave] = 0;
        uint32_t n = static_cast<uint32_t>(10 * d.workRate);
        uint32_t chunk = 4 * d.maxBlock;
        for (uint32_t done = 0; done < n; done += chunk) {
            uint32_t c = std::min(chunk, n - done);
            d.nodeLfo(0, c);
            a.insert(a.end(), d.chorusBufA.begin(), d.chorusBufA.begin() + c);
            b.insert(b.end(), d.chorusBufB.begin(), d.chorusBufB.begin() + c);
        }
        std::vector<size_t> troughs;
        for (size_t i = 2; i < a.size(); ++i) {
            // Strict on the left and not on the right, so a bottom that falls on two equal samples
            // counts once.
            if (a[i - 1] < a[i - 2] && a[i - 1] <= a[i]) troughs.push_back(i - 1);
        }
        ASSERT_GE(troughs.size(), 50u);
        // n troughs enclose n - 1 periods. Averaging over about 55 of them makes the rounding to
        // whole samples negligible against the 1e-3 Hz tolerance.
        double period = static_cast<double>(troughs.back() - troughs.front()) / (troughs.size() - 1);
        EXPECT_NEAR(d.workRate / period, 5.6, 1e-3);
        // The copy is the same triangle a third of a cycle behind.
        size_t third = static_cast<size_t>(d.workRate / 5.6 / 3.0);
        // Starts past the first third because the copy has no earlier sample to match there. The
        // triangle moves by 4 * 5.6 / workRate per sample, so the tolerance equals a shift of four
        // samples. Checking every 997th sample spreads the points over different phases.
        for (size_t i = third + 10; i < a.size(); i += 997) EXPECT_NEAR(b[i], a[i - third], 4 * 5.6 * 4 / d.workRate);
        EXPECT_LE(*std::max_element(a.begin(), a.end()), 1.0);
        EXPECT_GE(*std::min_element(a.begin(), a.end()), -1.0);
    }
}

} // namespace
