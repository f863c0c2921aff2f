/*
 * Runs the voice filter node alone and judges it by the frequency content or level of its output,
 * or by the resonance value left in the solver. The cutoff tests go through cutoffMeasure, which
 * builds a rig from a Panel, filters noise and reduces the result to one frequency; they compare
 * ratios, not absolute cutoffs. The other tests set up a rig themselves to look at the LFO branch,
 * the resonance limiter and self-oscillation.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/filter_control.h"
#include "engine/param_table.h"
#include "voice_node_fixture.h"

namespace {

using orvane::kFilterDepth;
using orvane::kFilterRange;
using orvane::kFilterSharpness;
using orvane::kKeyTrack1;
using orvane::kKeyTrack2;
using orvane::kTremolo;
using orvane::kTremoloDepth;
using voicetest::NodeRig;

constexpr double kFilterEnvRest = 0.095;

// RMS frequency of the filter's response to white noise under a panel.
struct Panel {
    double range = 0.5;
    double depth = 0.0;
    double sharpness = 0.0;
    int keyTracks = 0;
    int key = 60;
    double envVolts = kFilterEnvRest;
};

// The noise is the same sequence for each call, so a ratio of two results reflects the panels and
// not chance. The first quarter of the output is skipped to let the filter settle.
double cutoffMeasure(const Panel& p, double seconds = 0.5) {
    NodeRig rig;
    rig.setKnob(kFilterRange, p.range);
    rig.setKnob(kFilterDepth, p.depth);
    rig.setKnob(kFilterSharpness, p.sharpness);
    rig.setKnob(kTremoloDepth, 0.0);
    // keyTracks counts the switches turned on: 1 sets the first, 2 sets both.
    rig.setSwitch(kKeyTrack1, p.keyTracks > 0);
    rig.setSwitch(kKeyTrack2, p.keyTracks > 1);
    const auto in = voicetest::noise(static_cast<size_t>(rig.rate() * seconds), 0.1);
    const auto out = rig.runFilter(in, p.envVolts, 0.0, p.key);
    EXPECT_EQ(rig.d().circuits.vcfCore.nonconvergedCount, 0u);
    return voicetest::rmsFrequency(out, in.size() / 4, rig.rate());
}

TEST(VoiceFilter, CutoffFallsAsFilterRangeRises) {
    const double f1 = cutoffMeasure({.range = 0.3});
    const double f2 = cutoffMeasure({.range = 0.5});
    const double f3 = cutoffMeasure({.range = 0.7});
    EXPECT_GT(f1, 1.5 * f2);
    EXPECT_GT(f2, 1.5 * f3);
}

TEST(VoiceFilter, KeyTrackingMovesCutoffWithTheKey) {
    struct Case {
        int switches;
        double minRatio;
        double maxRatio;
    } cases[] = {{0, 0.95, 1.05}, {1, 1.5, 16.0}, {2, 4.0, 32.0}};
    double previous = 0.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.switches);
        const double low = cutoffMeasure({.range = 0.6, .keyTracks = c.switches, .key = 36});
        const double high = cutoffMeasure({.range = 0.6, .keyTracks = c.switches, .key = 84});
        const double ratio = high / low;
        EXPECT_GT(ratio, c.minRatio);
        EXPECT_LT(ratio, c.maxRatio);
        // The allowed ranges overlap, since a ratio of 8 would suit one switch or two, so this
        // check is needed to show that the second switch adds tracking. The keys are 48 semitones
        // apart, so exact tracking would give a ratio of 16.
        EXPECT_GT(ratio, previous);
        previous = ratio;
    }
}

TEST(VoiceFilter, EnvelopeDepthScalesTheEnvelopeIntoTheCutoff) {
    const double closed = cutoffMeasure({.range = 0.6, .depth = 0.0, .envVolts = 5.0});
    const double rest = cutoffMeasure({.range = 0.6, .depth = 0.0, .envVolts = kFilterEnvRest});
    const double half = cutoffMeasure({.range = 0.6, .depth = 0.5, .envVolts = 5.0});
    const double full = cutoffMeasure({.range = 0.6, .depth = 1.0, .envVolts = 5.0});
    EXPECT_NEAR(closed / rest, 1.0, 0.01);  // no depth: the envelope has no way in
    EXPECT_GT(half, 1.5 * rest);
    EXPECT_GT(full, 1.2 * half);
}

TEST(VoiceFilter, TremoloSwitchGatesTheLfoButItsBranchAlwaysLoads) {
    auto run = [](int tremolo, bool wobble) {
        NodeRig rig;
        rig.setKnob(kFilterRange, 0.5);
        rig.setKnob(kTremoloDepth, 1.0);
        rig.setSwitch(kTremolo, tremolo);
        const size_t n = 8192;
        std::vector<double> lfo(n, 0.0);
        if (wobble) {
            for (size_t i = 0; i < n; ++i)
                lfo[i] = std::sin(2.0 * M_PI * 5.0 * i / rig.rate());
        }
        return rig.runFilter(voicetest::noise(n, 0.1), kFilterEnvRest, 0.0, 60, &lfo);
    };
    // Exact equality of whole outputs can be asked for because each run starts from a fresh rig
    // with identical noise.
    EXPECT_EQ(run(0, false), run(0, true));
    EXPECT_NE(run(1, false), run(1, true));
    // With the LFO line at 0 the switch changes nothing: the 82 kOhm branch
    // loads the sum either way.
    EXPECT_EQ(run(0, false), run(1, false));
}

TEST(VoiceFilter, SingingLimiterFollowsTheWorkingRate) {
    // Filter Range 0 puts the control voltage near 0.077 V, above both sing
    // thresholds at 44.1 kHz (about 0.045 V and 0.063 V); at 4x oversampling
    // a sixth of the working rate is above the table and the limiter is off.
    struct Case {
        int factor;
        double range;
        double sharpness;
        double resonance;  // conductance the solver sees after the block
    } cases[] = {
        {1, 0.0, 1.0, 0.00025},
        {1, 0.5, 1.0, 0.002},
        {1, 0.0, 0.0, 1.0 / 47500.0},
        {4, 0.0, 1.0, 0.002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.factor << "x range " << c.range << " sharpness " << c.sharpness);
        NodeRig rig(44100.0, c.factor);
        rig.setKnob(kFilterRange, c.range);
        rig.setKnob(kFilterSharpness, c.sharpness);
        // Silence will do, since the test reads only the parameter the node leaves in the solver.
        // In the cases the smaller of the knob's conductance and the limit wins: sharpness 1 gives
        // 0.002 S and is cut to 0.00025 S, while 1/47500 S is already below the limit and stays.
        rig.runFilter(std::vector<double>(64, 0.0), kFilterEnvRest, 0.0, 60);
        EXPECT_DOUBLE_EQ(rig.d().circuits.vcfCore.param[orvvcf::Processor::kResonance], c.resonance);
    }
}

TEST(VoiceFilter, LimiterEasesResonanceBetweenTheThresholds) {
    NodeRig rig;
    const double vLow = rig.d().singLow;
    const double vHigh = rig.d().singHigh;
    ASSERT_LT(vLow, vHigh);
    EXPECT_NEAR(vLow, 0.0451, 5e-4);
    EXPECT_NEAR(vHigh, 0.0630, 5e-4);
    // Find the range whose control voltage sits halfway between them.
    const double target = 0.5 * (vLow + vHigh);
    double lo = 0.0, hi = 0.5;
    // The control voltage falls as the range rises, so a voltage above the target moves the lower
    // bound up. Sixty halvings of 0.5 use up double precision.
    for (int k = 0; k < 60; ++k) {
        const double mid = 0.5 * (lo + hi);
        const auto terms = orvane::controlTerms(mid, 0.0, 0.0, false);
        (terms.c0 + terms.kEnv * kFilterEnvRest > target ? lo : hi) = mid;
    }
    rig.setKnob(kFilterRange, lo);
    rig.setKnob(kFilterSharpness, 1.0);
    rig.runFilter(std::vector<double>(16, 0.0), kFilterEnvRest, 0.0, 60);
    // Halfway between the thresholds the limit is 500 + 1750 = 2250 Ohm, about 0.000444 S. Full
    // sharpness alone would give 0.002 S, so it is the limiter that decides this value.
    EXPECT_NEAR(rig.d().circuits.vcfCore.param[orvvcf::Processor::kResonance], 1.0 / (500.0 + 3500.0 * 0.5), 1e-7);
}

TEST(VoiceFilter, FullSharpnessSingsAndNoSharpnessStaysQuiet) {
    struct Case {
        double sharpness;
        double minLevel;
        double maxLevel;
    } cases[] = {{1.0, 0.01, 10.0}, {0.0, 0.0, 1e-5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sharpness);
        // At 4x the limiter is off, so the full resonance reaches the solver and the filter can
        // oscillate by itself.
        NodeRig rig(44100.0, 4);
        rig.setKnob(kFilterRange, 0.6);
        rig.setKnob(kFilterSharpness, c.sharpness);
        // A click to start the oscillation, then silence.
        std::vector<double> in(static_cast<size_t>(rig.rate() * 0.3), 0.0);
        in[10] = 0.5;
        const auto out = rig.runFilter(in, kFilterEnvRest, 0.0, 60);
        // Measuring the second half gives the click about 0.15 s to die away, and acLevel removes
        // the mean so that a constant offset does not count as sound.
        const double level = voicetest::acLevel(out, in.size() / 2);
        EXPECT_GE(level, c.minLevel);
        EXPECT_LE(level, c.maxLevel);
    }
}

} // namespace
