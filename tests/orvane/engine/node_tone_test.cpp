/*
 * Drives nodeTone directly and checks the pitch voltage that knobs, switches, LFO and chorus give
 * the three voices, then the levels of the four tone outputs. The fixture writes control values
 * and input buffers straight into the engine's Impl, runs the node and reads back phases or tone
 * buffers. Pitch is measured in volts, where one volt doubles the frequency, by comparing a
 * voice's phase after one sample with the phase step at 0 V.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine_fixture.h"

namespace {

using orvane::test::EngineHost;

constexpr double kVoiceTune = 0.49999999999999994;
constexpr double kCommonTune = 0.10638297872340426;
constexpr double kVibrato = 4.84 * 0.010638297872340425;
constexpr double kChorus = 0.01425531914893617;
constexpr double kMod1x3 = 0.06333729472774416;

// Clock periods per sample of key 0 (divisor 341, octave -1) at 0 V and
// 48 kHz: small enough that no voice reaches a counter edge in one sample,
// so each voice's phase after one sample tells its pitch voltage.
const double kIncAtZeroVolts = std::ldexp(1.0, -7) * 5716480.0 / (341.0 * 48000.0);

class ToneNode : public ::testing::Test {
protected:
    void SetUp() override { host.block(8); }  // switches take the host's defaults

    // With ramping cleared the smoother hands out current instead of a buffered ramp, so the knob
    // holds this value for the whole call.
    void setKnob(int index, double value) {
        d.smoother.current[index] = value;
        d.smoother.ramping[index] = false;
    }

    // Runs the node for one sample from a reset tone generator and returns
    // the pitch voltage each voice was given.
    std::vector<double> pitchVolts(double lfo, double chorusA, double chorusB) {
        d.tone.reset();
        d.keyBuf[0] = 0;
        d.lfoBuf[0] = lfo;
        d.chorusBufA[0] = chorusA;
        d.chorusBufB[0] = chorusB;
        d.nodeTone(0, 1);
        std::vector<double> volts(3);
        // One sample from phase 0 leaves exactly one increment, which grows as 2 to the voltage:
        // at 0.25 V the phase is 1.189 times kIncAtZeroVolts, and log2 gives 0.25 back.
        for (int v = 0; v < 3; ++v) volts[v] = std::log2(d.tone.phase[v] / kIncAtZeroVolts);
        return volts;
    }

    // d refers into host, so host has to be declared, and thereby constructed, first.
    EngineHost host;
    orvane::OrvaneDSP::Impl& d = host.d;
};

TEST_F(ToneNode, KnobsAndSwitchesSetEachVoicesPitchVoltage) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, double>> knobs;
        std::vector<std::pair<int, int>> switches;
        double lfo, chorusA, chorusB;
        double volts[3];
    };
    // A row lists just what differs from the centred panel. A tune knob at k gives (2k - 1) times
    // its range, so 0.75 yields half of kVoiceTune and 0.0 yields all of it downwards. The centred
    // row feeds in a non-zero LFO and chorus to show that they stay out while their switches are
    // off.
    const Case cases[] = {
        {"centred", {}, {}, 0.9, 0.8, -0.6, {0, 0, 0}},
        {"voice tunes", {{orvane::kTune1, 0.75}, {orvane::kTune2, 0.0}, {orvane::kTune3, 1.0}}, {}, 0, 0, 0,
         {0.5 * kVoiceTune, -kVoiceTune, kVoiceTune}},
        {"common tune", {{orvane::kTune, 1.0}, {orvane::kTune2, 0.25}}, {}, 0, 0, 0,
         {kCommonTune, kCommonTune - 0.5 * kVoiceTune, kCommonTune}},
        {"vibrato on voices 1 and 3",
         {{orvane::kVibratoDepth, 0.5}},
         {{orvane::kVibrato1, 1}, {orvane::kVibrato3, 1}},
         0.8, 0, 0,
         {0.4 * kVibrato, 0, 0.4 * kVibrato}},
        {"vibrato switch without depth", {}, {{orvane::kVibrato2, 1}}, 0.8, 0, 0, {0, 0, 0}},
        {"strings chorus on voices 2 and 3", {}, {{orvane::kStrings, 1}}, 0.5, 0.75, -0.5,
         {0, -0.5 * kChorus, 0.75 * kChorus}},
        // Voice 3 starts in counter state 74: bit 4 (the 8' square) is low,
        // so voice 1 is raised.
        {"mod 1x3", {}, {{orvane::kMod1x3, 1}}, 0, 0, 0, {kMod1x3, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one engine, so knobs and switches go back to centre and off before a
        // row's own settings are applied.
        for (int i : {orvane::kTune1, orvane::kTune2, orvane::kTune3, orvane::kTune}) setKnob(i, 0.5);
        setKnob(orvane::kVibratoDepth, 0.0);
        for (int i : {orvane::kVibrato1, orvane::kVibrato2, orvane::kVibrato3, orvane::kStrings, orvane::kMod1x3}) {
            d.stepped[i] = 0;
        }
        for (const auto& [index, value] : c.knobs) setKnob(index, value);
        for (const auto& [index, value] : c.switches) d.stepped[index] = value;
        std::vector<double> volts = pitchVolts(c.lfo, c.chorusA, c.chorusB);
        for (int v = 0; v < 3; ++v) EXPECT_NEAR(volts[v], c.volts[v], 1e-12) << "voice " << v + 1;
    }
}

TEST_F(ToneNode, ModOneByThreeFollowsVoiceThreesSquareOfTheSameSample) {
    d.stepped[orvane::kMod1x3] = 1;
    for (int i : {orvane::kTune1, orvane::kTune2, orvane::kTune3, orvane::kTune}) setKnob(i, 0.5);
    setKnob(orvane::kVibratoDepth, 0.0);
    d.stepped[orvane::kStrings] = 0;
    // State 80 has bit 4 set: voice 3's square is high, so voice 1 drops.
    d.tone.reset();
    // reset puts this counter at 74, so the state has to be set after it.
    d.tone.counter[2] = 80;
    d.keyBuf[0] = 0;
    d.nodeTone(0, 1);
    EXPECT_EQ(d.tone.voice3Sign, -1.0);
    EXPECT_NEAR(std::log2(d.tone.phase[0] / kIncAtZeroVolts), -kMod1x3, 1e-12);
}

TEST_F(ToneNode, FourOutputsReachTheToneBuffers) {
    d.stepped[orvane::kUnison] = 1;
    for (uint32_t i = 0; i < 2048; ++i) {
        d.keyBuf[i] = 69;
        d.lfoBuf[i] = d.chorusBufA[i] = d.chorusBufB[i] = 0.0;
    }
    d.tone.reset();
    d.nodeTone(0, 2048);
    double peaks[4] = {};
    for (uint32_t i = 0; i < 2048; ++i) {
        const double* bufs[4] = {d.toneBuf1.data(), d.toneBuf2.data(), d.toneBuf3.data(), d.toneBuf4.data()};
        for (int g = 0; g < 4; ++g) peaks[g] = std::max(peaks[g], std::fabs(bufs[g][i]));
    }
    for (int g = 0; g < 4; ++g) EXPECT_GT(peaks[g], 0.5) << "output " << g + 1;
    // toneBuf4 still holds the unison signal here, so exact zeros prove that the node overwrites
    // the buffer when unison is off.
    d.stepped[orvane::kUnison] = 0;
    d.nodeTone(0, 64);
    for (uint32_t i = 0; i < 64; ++i) ASSERT_EQ(d.toneBuf4[i], 0.0) << i;
}

} // namespace
