/*
 * Runs the whole engine block by block through EngineHost and checks its life cycle, oversampling,
 * power fade, freezing on silence, recovery from non-finite output and the mixing bus. Tests set
 * host values or parameter records, queue notes, render, and then look at both the output and the
 * internal state in Impl. Many of them plant a marker value in a buffer or field, to tell whether
 * a step wrote to it or left it alone. An unchanged lfoPhase serves as the sign that the voice
 * graph did not run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine_fixture.h"
#include "support/alloc_counter.h"
#include "support/spectrum.h"

namespace {

using orvane::test::EngineHost;

// An empty range gives 0, and to is cut to the vector's size, so the default covers everything.
// std::max(m, NaN) keeps m, so NaN samples do not show up here and need a check of their own.
double peak(const std::vector<double>& x, size_t from = 0, size_t to = SIZE_MAX) {
    double m = 0;
    for (size_t i = from; i < std::min(to, x.size()); ++i) m = std::max(m, std::fabs(x[i]));
    return m;
}

// Every voice level at 0: the bus carries exactly 0 V, so the output is
// digital silence whatever the tone generators do.
void silencePanel(EngineHost& host) {
    // Current and target are set together so that no ramp is left to run, and the reset makes the
    // smoother start again from these records. The reset also drops held keys, which would keep
    // the engine from freezing.
    for (int i : {orvane::kVoice1Level, orvane::kVoice2Level, orvane::kVoice3Level, orvane::kUnison16}) {
        host.values[i] = 0.0f;
        host.records[i].current = host.records[i].target = 0.0f;
    }
    host.dsp.reset();
}

// A tenth of a second of quiet freezes, so that tests of what happens around
// the freeze need not render the full five seconds.
constexpr double kShortQuietSeconds = 0.1;
// The limit counts samples: 0.1 s at 48 kHz is 4800. prepare stores the five-second limit in the
// same field, so call this after it.
void shortFreeze(EngineHost& host) {
    host.d.silenceLimit = static_cast<uint64_t>(kShortQuietSeconds * 48000);
}

TEST(OrvaneDSP, ProcessorAnswersTheDefaultsAndItsTail) {
    orvane::OrvaneDSP dsp;
    zra::Processor& p = dsp;
    EXPECT_EQ(p.latencySamples(), 0u);
    EXPECT_EQ(p.tailSeconds(), 12.0f);
    EXPECT_FALSE(p.supportsDoublePrecision());
    EXPECT_FALSE(p.hasNoteNames());
    EXPECT_EQ(p.extraStateSize(), 0u);
    // Matches extraStateSize: loading an empty state from a null pointer counts as success.
    EXPECT_TRUE(p.loadExtraState(nullptr, 0, 1));
    double a = 0, b = 0;
    dsp.coreRestVolts(a, b);
    EXPECT_EQ(a, -0.44495797868651105);
    EXPECT_EQ(b, 0.11305915379598817);
}

TEST(OrvaneDSP, ResetBeforePrepareOnlyLoadsTheSwitchDefaults) {
    orvane::OrvaneDSP dsp;
    dsp.reset();
    EXPECT_EQ(dsp.impl().maxBlock, 0u);
    // -1000 lies outside the values these tests give a switch. It marks a switch as not yet read
    // from the panel, until a block with frames replaces it.
    EXPECT_EQ(dsp.impl().stepped[orvane::kReg1], -1000);
    EXPECT_EQ(dsp.impl().fadeGain, 1.0);
}

TEST(OrvaneDSP, PrepareFallsBackToDefaultsForMissingRateAndBlockSize) {
    orvane::OrvaneDSP dsp;
    zra::ProcessSetup setup;
    setup.sampleRate = 0.0;
    setup.maxBlockFrames = 0;
    dsp.prepare(setup);
    auto& d = dsp.impl();
    EXPECT_EQ(d.baseRate, 48000.0);
    EXPECT_EQ(d.maxBlock, 4096u);
    // Buffers hold four working samples per host frame, enough for the highest oversampling
    // factor, so a factor change needs no new memory.
    EXPECT_EQ(d.mixBuf.size(), 4u * 4096);
    // Derived from the fallback rate: 5 s * 48000 = 240000 samples of quiet, a threshold of -96 dB
    // (10^(-96/20)), and a gate hold of 3 ms, or 144 samples.
    EXPECT_EQ(d.silenceLimit, 240000u);
    EXPECT_NEAR(d.silenceThreshold, 1.584893192461114e-5, 1e-18);
    EXPECT_EQ(d.gateHoldLimit, 144u);
    EXPECT_EQ(d.smoother.capacity, 4u * 4096);
    // NaN compares false with everything, so a plain "rate <= 0" test would let it through; it has
    // to end at the default rate as well.
    setup.sampleRate = std::numeric_limits<double>::quiet_NaN();
    dsp.prepare(setup);
    EXPECT_EQ(d.baseRate, 48000.0);
}

// Reset runs the voice to settle it and must then undo the traces of that run: phases return to 0,
// the counters to their staggered starts 0, 37 and 74, and the switches to -1000. Only working
// buffers such as keyBuf may still show that the voice ran.
TEST(OrvaneDSP, ResetLeavesTheVoiceAtRestAfterPriming) {
    EngineHost host;
    auto& d = host.d;
    host.noteOn(64);
    host.render(0.1);
    host.dsp.reset();
    EXPECT_EQ(d.context, nullptr);
    EXPECT_FALSE(d.smoother.primed);
    EXPECT_EQ(d.heldCount, 0);
    EXPECT_EQ(d.currentKey, 60);
    EXPECT_FALSE(d.gate);
    EXPECT_EQ(d.gateHold, d.gateHoldLimit);
    EXPECT_EQ(d.lfoPhase, 0.0);
    EXPECT_EQ(d.chorusPhase, 0.0);
    EXPECT_EQ(d.tone.counter[0], 0u);
    EXPECT_EQ(d.tone.counter[1], 37u);
    EXPECT_EQ(d.tone.counter[2], 74u);
    EXPECT_EQ(d.tone.phase[2], 0.0);
    for (int i = 0; i < orvane::kNumParams; ++i) {
        if (!orvane::isContinuousParam(i)) {
            EXPECT_EQ(d.stepped[i], -1000) << i;
        }
    }
    EXPECT_EQ(d.fadeGain, 1.0);
    // Priming ran the voice for one second at the working rate: the keys
    // node filled its buffer with the resting key.
    EXPECT_EQ(d.keyBuf[0], 60);
    EXPECT_EQ(d.gateBuf[0], 0.0);
}

TEST(OrvaneDSP, SingThresholdsFollowTheWorkingRate) {
    EXPECT_EQ(orvane::singThreshold(100.0), -0.077);
    EXPECT_EQ(orvane::singThreshold(30000.0), 1e9);
    EXPECT_NEAR(orvane::singThreshold(1572.0), 0.0, 1e-15);
    // The geometric mean, about 2634 Hz, is the midpoint on a logarithmic frequency scale, so this
    // value holds only if the table is interpolated in log frequency rather than in hertz.
    EXPECT_NEAR(orvane::singThreshold(std::sqrt(1572.0 * 4414.0)), 0.015, 1e-12);
    EngineHost host(44100.0);
    // 44.1 kHz: 7350 Hz and 13230 Hz.
    EXPECT_NEAR(host.d.singLow, orvane::singThreshold(7350.0), 1e-15);
    EXPECT_NEAR(host.d.singHigh, orvane::singThreshold(13230.0), 1e-15);
    host.set(orvane::kOversample, 2.0f);
    host.block(16);
    // 176.4 kHz: 29400 Hz is beyond the table, so the high threshold sits
    // just above the low one... unless the low one is already off the table.
    EXPECT_EQ(host.d.singLow, 1e9);
    // Near 1e9 a double still resolves about 1.2e-7, so the gap of 0.001 survives and the high
    // threshold stays above the low one.
    EXPECT_EQ(host.d.singHigh, 1e9 + 0.001);
}

// An empty block must return before it touches anything: the output keeps its marker 7, the
// switches stay unread and the queued note is not applied to the held keys.
TEST(OrvaneDSP, ZeroFrameBlockChangesNothing) {
    EngineHost host;
    std::fill(host.left.begin(), host.left.end(), 7.0f);
    double phase = host.d.lfoPhase;
    host.noteOn(60);
    host.block(0);
    EXPECT_EQ(host.left[0], 7.0f);
    EXPECT_EQ(host.d.stepped[orvane::kReg1], -1000);
    EXPECT_EQ(host.d.lfoPhase, phase);
    EXPECT_EQ(host.d.heldCount, 0);
}

TEST(OrvaneDSP, OutputIsTheBusScaledByVolumeOnBothChannels) {
    EngineHost host;
    host.set(orvane::kVolume, 0.5f);
    host.records[orvane::kVolume].current = 0.5f;
    host.dsp.reset();
    host.noteOn(69);
    host.block(256);
    for (uint32_t j = 0; j < 256; ++j) {
        // The scaling is done in double and rounded to float once, in the same order as the
        // engine, because the samples are compared for exact equality. The indices line up because
        // the engine works at the host rate here.
        float expected = static_cast<float>(host.d.mixBuf[j] * 0.5 / 2.044);
        ASSERT_EQ(host.left[j], expected) << j;
        ASSERT_EQ(host.right[j], expected) << j;
    }
    EXPECT_GT(peak(std::vector<double>(host.left.begin(), host.left.end())), 0.01);
}

// Rounding halves to even would give 2 for 2.5 and 0 for -0.5, so these inputs tell the two rules
// apart.
TEST(OrvaneDSP, SteppedValuesRoundHalfAwayFromZero) {
    EngineHost host;
    host.set(orvane::kReg1, 2.5f);
    host.set(orvane::kWave1, 1.49f);
    host.set(orvane::kLfoWave, -0.5f);
    host.block(8);
    EXPECT_EQ(host.d.stepped[orvane::kReg1], 3);
    EXPECT_EQ(host.d.stepped[orvane::kWave1], 1);
    EXPECT_EQ(host.d.stepped[orvane::kLfoWave], -1);
}

TEST(OrvaneDSP, OversampledVoiceKeepsItsPitchAtTheHostRate) {
    for (int choice : {0, 1, 2}) {
        SCOPED_TRACE(choice);
        EngineHost host;
        host.set(orvane::kOversample, static_cast<float>(choice));
        host.noteOn(69);
        auto out = host.render(1.0);
        EXPECT_EQ(host.d.factor, orvane::kFactors[choice]);
        EXPECT_EQ(host.d.workRate, 48000.0 * orvane::kFactors[choice]);
        // Skips the first 0.1 s so that the start of the note does not blur the spectrum. If the
        // tone generator kept its 48 kHz step at factor 4, the peak would sit at 1760 Hz instead
        // of 440.
        out.erase(out.begin(), out.begin() + 4800);
        auto spectrum = zr::test::powerSpectrum(out, 48000.0);
        EXPECT_NEAR(zr::test::peakFrequency(spectrum, 100.0), 440.0, 0.5);
    }
}

TEST(OrvaneDSP, OversampleTwoQuadruplesTheWorkingRateAndTheGateHold) {
    EngineHost host;
    host.set(orvane::kOversample, 2.0f);
    host.block(16);
    EXPECT_EQ(host.d.workRate, 192000.0);
    // The hold is a time, not a sample count: 3 ms is 144 samples at 48 kHz and 576 at 192 kHz.
    EXPECT_EQ(host.d.gateHoldLimit, 576u);
    EXPECT_EQ(host.d.tone.rate, 192000.0);
    EXPECT_EQ(host.d.circuits.vcfCore.sampleRate, 192000.0);
    EXPECT_NEAR(host.d.circuits.vcfCore.rateRatio, 192000.0 / 44100.0, 1e-15);
    EXPECT_EQ(host.d.oversampler.factor(), 4);
    host.set(orvane::kOversample, 0.0f);
    host.block(16);
    EXPECT_EQ(host.d.gateHoldLimit, 144u);
    EXPECT_EQ(host.d.oversampler.factor(), 1);
}

TEST(OrvaneDSP, FactorChangeRetunesTheSmootherAndClearsTheDecimator) {
    EngineHost host;
    auto& d = host.d;
    host.set(orvane::kOversample, 2.0f);
    host.block(16);
    const double tau = 0.020 / 3.0;
    // The time constant stays at 6.667 ms while the coefficient follows the rate: 1 - exp(-1/1280)
    // at 192 kHz, and 1 - exp(-1/640) after the change to 96 kHz.
    EXPECT_NEAR(d.smoother.coef[orvane::kTune], 1.0 - std::exp(-1.0 / (192000.0 * tau)), 1e-15);
    // The same factor again changes nothing, not even the decimator state.
    d.oversampler.stages[0].delay = 0.25;
    d.oversampler.stages[1].branchA[0].y1 = 0.5;
    d.setFactor(4);
    EXPECT_EQ(d.oversampler.stages[0].delay, 0.25);
    EXPECT_EQ(d.oversampler.stages[1].branchA[0].y1, 0.5);
    d.setFactor(2);
    EXPECT_EQ(d.workRate, 96000.0);
    EXPECT_EQ(d.oversampler.factor(), 2);
    EXPECT_EQ(d.oversampler.stages[0].delay, 0.0);
    EXPECT_EQ(d.oversampler.stages[1].branchA[0].y1, 0.0);
    EXPECT_NEAR(d.smoother.coef[orvane::kVolume], 1.0 - std::exp(-1.0 / (96000.0 * tau)), 1e-15);
    EXPECT_EQ(d.circuits.envCore.sampleRate, 96000.0);
    EXPECT_EQ(d.gateHoldLimit, 288u);
}

// A powered-down block renders nothing but must still take in the host's knob moves. The smoother
// is put on the end of its line at once, so no old ramp is left waiting for the next power-on.
TEST(OrvaneDSP, PoweredDownBlockLandsMovingKnobsOnTheirLine) {
    EngineHost host;
    auto& d = host.d;
    host.set(orvane::kPower, 0.0f);
    host.render(0.02);
    ASSERT_EQ(d.fadeGain, 0.0);
    host.set(orvane::kTune, 0.9f);
    std::vector<double> out;
    host.block(256, &out);
    EXPECT_EQ(peak(out), 0.0);
    EXPECT_EQ(d.smoother.rampCount, 0);
    EXPECT_FALSE(d.smoother.ramping[orvane::kTune]);
    EXPECT_EQ(d.smoother.current[orvane::kTune], static_cast<double>(host.records[orvane::kTune].current));
    EXPECT_GT(d.smoother.current[orvane::kTune], 0.5);
}

// The power switch acts in two stages. While the fade runs the graph still renders, so the first
// 100 samples are audible; once fadeGain reaches 0 the graph stops and lfoPhase stands still. Keys
// are dropped at the switch, and notes that arrive while the power is off are not held.
TEST(OrvaneDSP, PowerOffDropsKeysFadesOutInFiveMillisecondsThenStopsRendering) {
    EngineHost host;
    host.noteOn(69);
    host.render(0.1);
    ASSERT_EQ(host.d.heldCount, 1);
    host.set(orvane::kPower, 0.0f);
    std::vector<double> out;
    host.block(480, &out);
    EXPECT_EQ(host.d.heldCount, 0);
    EXPECT_FALSE(host.d.gate);
    EXPECT_GT(peak(out, 0, 100), 0.01);
    EXPECT_EQ(peak(out, 240), 0.0);  // 5 ms at 48 kHz
    EXPECT_EQ(host.d.fadeGain, 0.0);
    double phase = host.d.lfoPhase;
    out.clear();
    host.noteOn(72);
    host.block(256, &out);
    EXPECT_EQ(peak(out), 0.0);
    EXPECT_EQ(host.d.lfoPhase, phase);  // the graph did not run
    EXPECT_EQ(host.d.heldCount, 0);
    host.set(orvane::kPower, 1.0f);
    host.noteOn(69);
    out.clear();
    host.block(480, &out);
    EXPECT_NE(host.d.lfoPhase, phase);
    EXPECT_EQ(host.d.fadeGain, 1.0);
    // The first 24 samples are 0.5 ms, early enough in the fade that the level must still be well
    // below that of the second half of the block.
    EXPECT_LT(peak(out, 0, 24), peak(out, 240, 480) * 0.2);  // fading in
}

TEST(OrvaneDSP, QuietInstrumentFreezesAfterFiveSecondsAndWakesOnANote) {
    EngineHost host;
    silencePanel(host);
    // 4.9 s stays just short of the limit, and the next 0.2 s crosses it at 5 s.
    host.render(4.9);
    EXPECT_FALSE(host.dsp.frozenNow());
    host.render(0.2);
    EXPECT_TRUE(host.dsp.frozenNow());
    uint64_t frozen = host.dsp.frozenBlocks();
    double phase = host.d.lfoPhase;
    // The marker shows that a frozen block writes zeros to the output instead of leaving the
    // host's buffer as it was.
    std::fill(host.left.begin(), host.left.end(), 5.0f);
    host.block(256);
    EXPECT_EQ(host.dsp.frozenBlocks(), frozen + 1);
    EXPECT_EQ(host.left[0], 0.0f);
    EXPECT_EQ(host.d.lfoPhase, phase);
    host.noteOn(60);
    host.block(256);
    EXPECT_FALSE(host.dsp.frozenNow());
    EXPECT_NE(host.d.lfoPhase, phase);
}

TEST(OrvaneDSP, InitPanelWithNoKeyStaysBelowTheThresholdAndFreezes) {
    // The dividers keep running with the gate closed; what leaks through the
    // closed amplifier must stay below -96 dB.
    EngineHost host;
    auto out = host.render(5.2);
    EXPECT_LT(peak(out, 4800), host.d.silenceThreshold);
    EXPECT_TRUE(host.dsp.frozenNow());
    EXPECT_GT(host.dsp.frozenBlocks(), 0u);
}

TEST(OrvaneDSP, FreezingCanBeDisabled) {
    EngineHost host;
    silencePanel(host);
    // With the limit at 0.1 s, 0.3 s of silence would freeze the engine if the flag were ignored.
    host.dsp.setFreezeEnabled(false);
    shortFreeze(host);
    host.render(0.3);
    EXPECT_FALSE(host.dsp.frozenNow());
    EXPECT_EQ(host.dsp.frozenBlocks(), 0u);
}

TEST(OrvaneDSP, MovingKnobOrChangedSwitchWakesTheFrozenEngine) {
    struct Case {
        const char* name;
        int index;
        float value;
    };
    // All levels are 0, so neither change makes any sound: the wake-up has to come from the
    // control change itself, once through a knob's ramp and once through a switch value.
    const Case cases[] = {{"knob", orvane::kTune, 0.7f}, {"switch", orvane::kWave2, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineHost host;
        silencePanel(host);
        shortFreeze(host);
        host.render(0.3);
        ASSERT_TRUE(host.dsp.frozenNow());
        host.set(c.index, c.value);
        host.block(256);
        EXPECT_FALSE(host.dsp.frozenNow());
    }
}

TEST(OrvaneDSP, FirstBlockAfterResetNeverFreezes) {
    EngineHost host;
    silencePanel(host);
    shortFreeze(host);
    host.render(0.3);
    ASSERT_TRUE(host.dsp.frozenNow());
    host.d.frozen = true;  // as if reset came while frozen
    host.dsp.reset();
    EXPECT_FALSE(host.dsp.frozenNow());
    double phase = host.d.lfoPhase;
    // Set again after the reset, so the block itself has to drop the flag: the switches are unread
    // and the smoother is not primed, and the graph must run to take in the panel.
    host.d.frozen = true;
    host.block(256);
    EXPECT_FALSE(host.dsp.frozenNow());
    EXPECT_NE(host.d.lfoPhase, phase);
}

TEST(OrvaneDSP, HeldKeyKeepsTheEngineAwake) {
    EngineHost host;
    silencePanel(host);
    host.noteOn(60);
    shortFreeze(host);
    host.render(0.5);
    EXPECT_FALSE(host.dsp.frozenNow());
    // The output is silent, but a held key keeps the count of quiet samples at 0 rather than
    // merely delaying the freeze.
    EXPECT_EQ(host.d.quietSamples, 0u);
}

TEST(OrvaneDSP, NonFiniteOutputSilencesTheBlockAndRestartsTheCircuits) {
    EngineHost host;
    host.noteOn(69);
    host.render(0.05);
    // Markers for the restart: a fresh filter core counts 0 rescues and a cleared decimator has no
    // delay. The delay is planted after setFactor, so that call cannot be what clears it.
    host.d.circuits.vcfCore.rescuedCount = 3;
    host.d.oversampler.setFactor(2);
    host.d.oversampler.stages[0].delay = 1.0;
    host.records[orvane::kVolume].target = std::numeric_limits<float>::quiet_NaN();
    // The jump passes the NaN target to the volume at once, so the block that follows computes
    // non-finite output.
    host.records[orvane::kVolume].jump = 1;
    std::vector<double> out;
    host.block(256, &out);
    EXPECT_EQ(peak(out), 0.0);
    for (double v : out) ASSERT_FALSE(std::isnan(v));
    EXPECT_EQ(host.d.circuits.vcfCore.rescuedCount, 0u);
    EXPECT_EQ(host.d.oversampler.stages[0].delay, 0.0);
    // With a finite target the sound must come back without a reset from the host. A NaN left in
    // the smoother or the circuits would feed back into itself and spoil later blocks too.
    host.records[orvane::kVolume].target = 1.0f;
    out.clear();
    host.block(256, &out);
    EXPECT_GT(peak(out), 0.01);
}

TEST(OrvaneDSP, SingleOutputChannelGetsTheSignalAndDrivesSilenceDetection) {
    for (int present : {0, 1}) {
        SCOPED_TRACE(present);
        EngineHost host;
        host.channels[1 - present] = nullptr;
        host.noteOn(69);
        host.block(256);
        const std::vector<float>& ch = present == 0 ? host.left : host.right;
        EXPECT_GT(std::fabs(ch[100]), 1e-3f);
        EXPECT_EQ(host.d.quietSamples, 0u);
        // The same instance goes on to silence, so the quiet count has to work from whichever
        // channel is present.
        silencePanel(host);
        shortFreeze(host);
        host.render(0.3);
        EXPECT_TRUE(host.dsp.frozenNow());
    }
}

TEST(OrvaneDSP, NoOutputArrayStillRunsTheVoiceAndCountsQuiet) {
    EngineHost host;
    host.ctx.outputs = nullptr;
    host.block(256);
    EXPECT_NE(host.d.lfoPhase, 0.0);
    // With nowhere to write, the block's 256 samples count as quiet even though the voice ran.
    EXPECT_EQ(host.d.quietSamples, 256u);
}

TEST(OrvaneDSP, LongerBlockThanPreparedGrowsTheBuffers) {
    EngineHost host(48000.0, 64);
    host.noteOn(69);
    host.block(1000);
    EXPECT_EQ(host.d.maxBlock, 1000u);
    EXPECT_EQ(host.d.mixBuf.size(), 4000u);
    // The last samples show that the whole block was rendered and not cut at the prepared 64. Two
    // are added because a single one may fall on a zero crossing.
    EXPECT_GT(std::fabs(host.left[999]) + std::fabs(host.left[998]), 0.0f);
}

TEST(OrvaneDSP, ProfileReportPrintsEachCoresCounters) {
    orvane::OrvaneDSP dsp;
    dsp.impl().circuits.envCore.rescuedCount = 2;
    dsp.impl().circuits.vcaCore.nonconvergedCount = 5;
    dsp.impl().circuits.vcfCore.nonconvergedCount = 1;
    testing::internal::CaptureStderr();
    dsp.profileReport();
    std::string text = testing::internal::GetCapturedStderr();
    EXPECT_EQ(text,
              "KQ-Orvane graph profile:\n"
              "  env   rescued 2, non-converged 0\n"
              "  vcf   rescued 0, non-converged 1\n"
              "  vca   rescued 0, non-converged 5\n");
    // The totals add up the three cores: 0 + 1 + 5 non-converged and 2 + 0 + 0 rescued.
    EXPECT_EQ(dsp.nonconverged(), 6);
    EXPECT_EQ(dsp.rescued(), 2);
}

// The rounds mix what could tempt the engine to allocate: changing block sizes, notes in
// mid-block, releases of keys that were never pressed (round 5 releases 52), factor changes at
// rounds 10 and 20, and a power-off in round 20. No block exceeds the prepared 512 frames, since a
// longer one grows the buffers.
TEST(OrvaneDSP, ProcessNeverAllocatesWithinThePreparedBlockSize) {
    EngineHost host(48000.0, 512);
    host.block(512);  // first block after prepare
    uint64_t allocations = 0;
    const uint32_t sizes[] = {512, 1, 37, 256, 511};
    for (int round = 0; round < 30; ++round) {
        uint32_t frames = sizes[round % 5];
        if (round % 3 == 0) host.noteOn(48 + round, frames / 2);
        if (round % 4 == 1) host.noteOff(48 + round - 1);
        host.set(orvane::kTune, 0.3f + 0.01f * round);
        host.set(orvane::kVoice2Level, 0.02f * round);
        host.set(orvane::kOversample, static_cast<float>(round / 10));
        host.set(orvane::kUnison, static_cast<float>(round % 2));
        host.set(orvane::kPower, round == 20 ? 0.0f : 1.0f);
        host.set(orvane::kLfoWave, static_cast<float>(round % 4));
        zr::test::AllocCounter counter;  // only the engine's own work
        host.block(frames);
        allocations += counter.count();
    }
    EXPECT_EQ(allocations, 0u);
}

// Calls nodeBus on hand-made tone buffers. The 0.5 in the other three would lift the result above
// 0.2221 if any of them reached the bus. With no level knob moving, one conductance holds for the
// block and goes to the filter as a fixed parameter.
TEST(OrvaneDSP, BusOfTheInitPanelCarriesAFifthOfVoiceOne) {
    EngineHost host;
    auto& d = host.d;
    host.block(8);
    for (uint32_t i = 0; i < 8; ++i) {
        d.toneBuf1[i] = 1.0;
        d.toneBuf2[i] = d.toneBuf3[i] = d.toneBuf4[i] = 0.5;
    }
    d.nodeBus(0, 8);
    EXPECT_FALSE(d.busConductanceVaries);
    EXPECT_NEAR(d.busConductanceBuf[0], 3.8874e-4, 1e-8);
    EXPECT_NEAR(d.mixBuf[3], 0.2221, 1e-4);  // voices 2, 3 and unison are off or at 0
    EXPECT_EQ(d.circuits.vcfCore.param[orvane::VoiceCircuits::kVcfInputConductanceSlot], d.busConductanceBuf[0]);
}

TEST(OrvaneDSP, BusLoadsWithEverySourceEvenWhenSwitchedOff) {
    EngineHost host;
    auto& d = host.d;
    host.block(8);
    d.smoother.current[orvane::kVoice1Level] = 0.0;
    for (uint32_t i = 0; i < 8; ++i) d.toneBuf1[i] = d.toneBuf2[i] = d.toneBuf3[i] = d.toneBuf4[i] = 1.0;
    d.nodeBus(0, 8);
    EXPECT_EQ(d.mixBuf[0], 0.0);
    // Voice 1 at level 0 loads the bus most: the total is 4e-4 here, against 3.8874e-4 with the
    // knob where the init panel has it.
    EXPECT_NEAR(d.busConductanceBuf[0], 4e-4, 1e-15);
    // Turning up a switched-off voice raises its resistance to the bus, so
    // the others come through a little louder.
    d.smoother.current[orvane::kVoice1Level] = 1.0;
    d.nodeBus(0, 1);
    double alone = d.mixBuf[0];
    d.smoother.current[orvane::kVoice2Level] = 1.0;
    d.nodeBus(0, 1);
    EXPECT_GT(d.mixBuf[0], alone);
    // toneBuf2 carries a full 1.0, so a voice 2 that was really mixed in would raise the bus far
    // more; the bound separates that from the small gain through lighter loading.
    EXPECT_LT(d.mixBuf[0], alone * 1.5);
}

TEST(OrvaneDSP, MovingLevelKnobMakesTheBusConductanceVaryPerSample) {
    EngineHost host;
    host.block(64);
    host.set(orvane::kVoice2Level, 1.0f);
    host.block(64);
    auto& d = host.d;
    EXPECT_TRUE(d.busConductanceVaries);
    EXPECT_NE(d.busConductanceBuf[0], d.busConductanceBuf[63]);
    // While the knob moves, the filter's fixed input conductance is left
    // for the filter node to follow per sample.
    d.circuits.vcfCore.param[orvane::VoiceCircuits::kVcfInputConductanceSlot] = -1.0;
    d.nodeBus(0, 64);
    EXPECT_EQ(d.circuits.vcfCore.param[orvane::VoiceCircuits::kVcfInputConductanceSlot], -1.0);
}

} // namespace
