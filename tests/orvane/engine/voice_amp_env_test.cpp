/*
 * Drives the amplifier stage and the envelope generators of one voice through a NodeRig and
 * compares gains, rest voltages and times with fixed figures. The amplifier test feeds in a sine
 * and measures it again by correlation. The envelope tests go through runEnvelope, which sets the
 * knobs, draws a gate and returns both envelope lines with their rate. Each run builds a fresh
 * rig, so no state passes from one case to the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/param_table.h"
#include "voice_node_fixture.h"

namespace {

using voicetest::NodeRig;

// Amplitude of the 1 kHz component in the last 0.1 s of a 0.5 s render.
double toneAmplitude(const std::vector<double>& v, double rateHz) {
    // The 0.1 s window covers 100 whole cycles of 1 kHz, so a constant offset averages out, and
    // hypot makes the result independent of phase. The input must hold at least one window, or the
    // unsigned start index wraps.
    const size_t window = static_cast<size_t>(rateHz * 0.1);
    double re = 0.0, im = 0.0;
    for (size_t i = v.size() - window; i < v.size(); ++i) {
        const double phase = 2.0 * M_PI * 1000.0 * i / rateHz;
        re += v[i] * std::cos(phase);
        im += v[i] * std::sin(phase);
    }
    return 2.0 * std::hypot(re, im) / window;
}

TEST(VoiceAmplifier, GainFollowsTheAmplifierEnvelope) {
    struct Case {
        double envVolts;
        double minGain;
        double maxGain;
    } cases[] = {
        {-0.432, 0.0, 1e-3},  // the envelope's rest: the stage is closed
        {1.0, 0.05, 0.6},
        {5.0, 0.5, 0.7},      // Q3 saturated: the gain levels off
        {8.0, 0.5, 0.7},
    };
    // Starting below zero lets a fully closed stage, with a gain of 0, pass the first comparison.
    double previous = -1.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.envVolts);
        NodeRig rig;
        const size_t n = static_cast<size_t>(rig.rate() * 0.5);
        std::vector<double> in(n);
        for (size_t i = 0; i < n; ++i)
            in[i] = 0.1 * std::sin(2.0 * M_PI * 1000.0 * i / rig.rate());
        const double gain = toneAmplitude(rig.runAmp(in, c.envVolts), rig.rate()) / 0.1;
        EXPECT_GE(gain, c.minGain);
        EXPECT_LE(gain, c.maxGain);
        if (c.envVolts <= 5.0) {
            EXPECT_GT(gain, previous);
        }
        previous = gain;
        EXPECT_EQ(rig.d().circuits.vcaCore.nonconvergedCount, 0u);
    }
}

struct EnvRun {
    std::vector<double> amp;
    std::vector<double> filter;
    double rate;
};

EnvRun runEnvelope(double ampAttack, double filterAttack, int decaySwitch, double seconds, double gateOnAt,
                   double gateOffAt, double decay = 0.0) {
    NodeRig rig;
    rig.setKnob(orvane::kAmpAttack, ampAttack);
    rig.setKnob(orvane::kAmpDecay, decay);
    rig.setKnob(orvane::kAmpLevel, 0.5);
    rig.setKnob(orvane::kFilterAttack, filterAttack);
    rig.setKnob(orvane::kFilterDecay, decay);
    rig.setKnob(orvane::kFilterLevel, 0.5);
    rig.setSwitch(orvane::kDecaySwitch, decaySwitch);
    const size_t n = static_cast<size_t>(rig.rate() * seconds);
    std::vector<double> gate(n, 0.0);
    // Equal on and off times raise no sample, which is how the rest test gets a gate that stays
    // low.
    for (size_t i = static_cast<size_t>(gateOnAt * rig.rate()); i < static_cast<size_t>(gateOffAt * rig.rate()) && i < n;
         ++i)
        gate[i] = 3.5;
    EnvRun r;
    r.rate = rig.rate();
    rig.runEnv(gate, r.amp, r.filter);
    EXPECT_EQ(rig.d().circuits.envCore.nonconvergedCount, 0u);
    return r;
}

double peakSeconds(const std::vector<double>& v, double rate, double from) {
    const size_t start = static_cast<size_t>(from * rate);
    return (std::max_element(v.begin() + start, v.end()) - v.begin() - start) / rate;
}

TEST(VoiceEnvelope, RestsAtTheHandOnOffsets) {
    // Attack and decay at mid travel and levels at 0.5 come within 1 Ohm of
    // the circuit's construction panel.
    const EnvRun r = runEnvelope(0.5, 0.5, 0, 0.2, 1.0, 1.0, 0.5);
    EXPECT_NEAR(r.amp.back(), -0.432, 1e-4);
    EXPECT_NEAR(r.filter.back(), 0.095, 1e-4);
}

TEST(VoiceEnvelope, AttackKnobsReachTheirOwnGenerator) {
    struct Case {
        double ampAttack;
        double filterAttack;
        double ampPeakSeconds;
        double filterPeakSeconds;
    } cases[] = {{0.5, 0.0, 0.56, 0.001}, {0.0, 0.5, 0.0015, 0.40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ampAttack << " / " << c.filterAttack);
        const EnvRun r = runEnvelope(c.ampAttack, c.filterAttack, 0, 1.0, 0.1, 1.0);
        // The fixed 2 ms keeps short peaks testable: 0.56 s gets a tolerance of 0.086 s, while
        // 0.001 s gets 0.00215 s, nearly all of it from the fixed part.
        EXPECT_NEAR(peakSeconds(r.amp, r.rate, 0.1), c.ampPeakSeconds, 0.15 * c.ampPeakSeconds + 0.002);
        EXPECT_NEAR(peakSeconds(r.filter, r.rate, 0.1), c.filterPeakSeconds, 0.15 * c.filterPeakSeconds + 0.002);
    }
}

TEST(VoiceEnvelope, DecaySwitchShortensTheAmplifierRelease) {
    auto releaseSeconds = [](int decaySwitch) {
        const EnvRun r = runEnvelope(0.0, 0.0, decaySwitch, 0.6, 0.05, 0.3);
        const size_t off = static_cast<size_t>(0.3 * r.rate);
        size_t i = off;
        // Release is the time to come within 0.1 V of the -0.432 V rest. If the line never gets
        // there, the loop stops at the end of the render and gives about 0.3 s, which fails the
        // bounds below.
        while (i < r.amp.size() && r.amp[i] > -0.432 + 0.1)
            ++i;
        return (i - off) / r.rate;
    };
    const double open = releaseSeconds(0);
    const double closed = releaseSeconds(1);
    // The two tolerance bands below overlap (0.025 to 0.049 s and 0.018 to 0.042 s), so this
    // comparison is what shows that the switch shortens the release.
    EXPECT_LT(closed, open);
    EXPECT_NEAR(open, 0.037, 0.012);
    EXPECT_NEAR(closed, 0.030, 0.012);
}

} // namespace
