#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/tone.h"
#include "support/spectrum.h"

namespace {

constexpr double kClockHz = 5716480.0;
constexpr double kLevelStep = 0.15217391304347827;

// The frequency of counter bit `bit` for a key at 0 V: the master clock
// through the note's divisor and octave, then 2^bit clock periods per cycle.
double bitFrequency(int key, int bit) {
    int n = key - 5;
    int note = ((n % 12) + 12) % 12;
    int octave = (n - note) / 12;
    return kClockHz * std::ldexp(1.0, octave - 6) / orv::kDivisor[note] / std::ldexp(1.0, bit);
}

std::vector<double> render(orv::Tone& tone, int key, const orv::Tone::Panel& panel, int samples, int output = 0,
                           double volts = 0.0) {
    std::vector<double> out(samples);
    const double pitch[3] = {volts, volts, volts};
    double o[4];
    for (int i = 0; i < samples; ++i) {
        tone.tick(key, panel, pitch, o);
        out[i] = o[output];
    }
    return out;
}

// Mean period from rising crossings of the level half way up the wave.
double measuredFrequency(const std::vector<double>& x, double rate, double mid) {
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t i = 1; i < x.size(); ++i) {
        if (x[i - 1] < mid && x[i] >= mid) {
            double t = (i - 1) + (mid - x[i - 1]) / (x[i] - x[i - 1]);
            if (first < 0) first = t;
            last = t;
            ++crossings;
        }
    }
    if (crossings < 3) return 0.0;
    return rate * (crossings - 1) / (last - first);
}

TEST(BlepChannel, StepAtAnyPositionFollowsTheBandLimitedStepFourSamplesLate) {
    // Position 0 happens when an edge is already due as the sample starts,
    // e.g. after legato from a high key shortened the even counter states.
    const double positions[] = {0.0, 1e-9, 0.25, 0.5, 1.0};
    const kvdsp::MinBlepTable& table = kvdsp::MinBlepTable::instance();
    const double height = 0.6;
    for (double position : positions) {
        SCOPED_TRACE(position);
        kvdsp::BlepChannelT channel;
        channel.reset(0.0);
        channel.insertStep(height, position);
        for (int t = 0; t < 70; ++t) {
            double expected = height * table.stepAt((t + 1 - position) * 64.0);
            ASSERT_NEAR(channel.output(height), expected, 1e-12) << t;
        }
    }
}

// Wherever the ring stands when a step comes (each of its 65 slots, the
// wrap included), the output is the same sequence to the bit.
TEST(BlepChannel, AStepSoundsTheSameAtEveryRingPosition) {
    std::vector<double> first;
    for (int advance = 0; advance < kvdsp::BlepChannelT::kSize; ++advance) {
        SCOPED_TRACE(advance);
        kvdsp::BlepChannelT channel;
        channel.reset(0.0);
        for (int i = 0; i < advance; ++i) channel.output(0.0);
        channel.insertStep(0.6, 0.3);
        channel.insertStep(-0.2, 0.9);
        std::vector<double> out;
        for (int t = 0; t < 2 * kvdsp::BlepChannelT::kSize; ++t) out.push_back(channel.output(0.4));
        if (advance == 0)
            first = out;
        else
            ASSERT_EQ(out, first);
    }
}

TEST(Tone, EveryRegisterSoundsAtItsCounterBitForEveryKey) {
    const double rate = 48000.0;
    int measured = 0;
    for (int reg = 0; reg <= 4; ++reg) {
        for (int key = 0; key <= 127; ++key) {
            double expected = bitFrequency(key, 6 - reg);  // 32' = bit 6 ... 2' = bit 2
            if (expected > rate / 8) continue;  // too few samples per cycle to time reliably
            orv::Tone tone;
            tone.rate = rate;
            orv::Tone::Panel panel;
            panel.reg[0] = reg;
            int samples = static_cast<int>(std::max(8 * rate / expected, 9600.0)) + 256;
            double f = measuredFrequency(render(tone, key, panel, samples), rate, 2 * kLevelStep);
            ASSERT_NEAR(f / expected, 1.0, 2e-4) << "reg " << reg << " key " << key;
            ++measured;
        }
    }
    EXPECT_GT(measured, 500);
}

TEST(Tone, ConcertAPitchAndOctaveSwitch) {
    struct Case {
        int reg;
        double volts;
        double hz;
    };
    const Case cases[] = {{2, 0.0, 440.0}, {1, 0.0, 220.0}, {3, 0.0, 880.0}, {2, 1.0, 880.0}, {2, -0.5, 440.0 / std::sqrt(2.0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hz);
        orv::Tone tone;
        tone.rate = 48000.0;
        orv::Tone::Panel panel;
        panel.reg[0] = c.reg;
        auto x = render(tone, 69, panel, 48000, 0, c.volts);
        EXPECT_NEAR(measuredFrequency(x, 48000.0, 2 * kLevelStep), c.hz, c.hz * 1e-4);
    }
}

TEST(Tone, DivisorAndOctaveFollowTheKeyBelowAndAboveTheTable) {
    // Keys 5 and 17 share divisor 512 an octave apart; key 4 wraps to 271 an
    // octave lower.
    EXPECT_NEAR(bitFrequency(17, 4) / bitFrequency(5, 4), 2.0, 1e-12);
    for (int key : {4, 5, 17}) {
        orv::Tone tone;
        tone.rate = 48000.0;
        orv::Tone::Panel panel;
        panel.reg[0] = 4;
        auto x = render(tone, key, panel, 48000);
        EXPECT_NEAR(measuredFrequency(x, 48000.0, 2 * kLevelStep), bitFrequency(key, 2), 0.05) << key;
    }
}

TEST(Tone, HighOctavesShortenTheEvenCounterStates) {
    // From octave 6 on (key 77 up) even states last 256 / d of a clock
    // period; below, even and odd states split the period evenly.
    struct Case {
        int key;
        double evenShare;
    };
    const Case cases[] = {{76, 0.5}, {77, 256.0 / 512}, {78, 256.0 / 483}, {88, 256.0 / 271}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        orv::Tone tone;
        tone.rate = 48000.0 * 64;  // many samples per counter state
        orv::Tone::Panel panel;
        double o[4];
        const double pitch[3] = {0, 0, 0};
        int even = 0;
        const int samples = 200000;
        for (int i = 0; i < samples; ++i) {
            tone.tick(c.key, panel, pitch, o);
            even += (tone.counter[0] & 1) == 0;
        }
        EXPECT_NEAR(static_cast<double>(even) / samples, c.evenShare, 0.005);
    }
}

TEST(Tone, IncrementIsCappedAtEightClockPeriodsPerSample) {
    orv::Tone tone;
    tone.rate = 48000.0;
    orv::Tone::Panel panel;
    const double pitch[3] = {12.0, 12.0, 12.0};
    double o[4];
    uint64_t states = 0;
    uint32_t last = tone.counter[0];
    for (int i = 0; i < 1000; ++i) {
        tone.tick(100, panel, pitch, o);
        states += (tone.counter[0] - last) & 127;
        last = tone.counter[0];
    }
    EXPECT_NEAR(static_cast<double>(states), 16000.0, 2.0);  // two states per clock period
}

TEST(Tone, NonFinitePitchHoldsTheVoiceInsteadOfPoisoningIt) {
    orv::Tone tone;
    tone.rate = 48000.0;
    orv::Tone::Panel panel;
    const double bad[3] = {std::nan(""), 0.0, 0.0};
    double o[4];
    for (int i = 0; i < 10; ++i) tone.tick(69, panel, bad, o);
    EXPECT_TRUE(std::isfinite(tone.phase[0]));
    auto x = render(tone, 69, panel, 48000);
    EXPECT_NEAR(measuredFrequency(x, 48000.0, 2 * kLevelStep), 440.0, 0.1);
}

TEST(Tone, WaveShapesHaveTheirLevels) {
    struct Case {
        int wave;
        std::vector<double> levels;
    };
    const Case cases[] = {
        {0, {0.0, 4 * kLevelStep}},
        {1, {0.0, 4 * kLevelStep}},
        {2, {0, kLevelStep, 2 * kLevelStep, 3 * kLevelStep, 4 * kLevelStep, 5 * kLevelStep, 6 * kLevelStep, 7 * kLevelStep}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wave);
        orv::Tone tone;
        tone.rate = 48000.0;
        orv::Tone::Panel panel;
        panel.reg[0] = 0;
        panel.wave[0] = c.wave;
        // Key 0 at 32': about 2 Hz, so each level holds for thousands of samples.
        auto x = render(tone, 0, panel, 48000);
        std::vector<double> seen;
        for (size_t i = 100; i < x.size(); i += 50) {
            bool plateau = std::fabs(x[i] - x[i - 60]) < 1e-9;
            if (!plateau) continue;
            bool known = false;
            for (double s : seen) known = known || std::fabs(s - x[i]) < 1e-9;
            if (!known) seen.push_back(x[i]);
        }
        std::sort(seen.begin(), seen.end());
        ASSERT_EQ(seen.size(), c.levels.size());
        for (size_t k = 0; k < seen.size(); ++k) EXPECT_NEAR(seen[k], c.levels[k], 1e-9);
    }
}

TEST(Tone, PulseIsHighForSevenEighthsOfTheCycle) {
    orv::Tone tone;
    tone.rate = 48000.0;
    orv::Tone::Panel panel;
    panel.wave[0] = 1;
    auto x = render(tone, 57, panel, 48000 * 2);
    double mean = 0;
    for (double v : x) mean += v;
    mean /= x.size();
    EXPECT_NEAR(mean / (4 * kLevelStep), 7.0 / 8.0, 0.01);
}

TEST(Tone, OutputsStaySilentUntilTheFirstTransition) {
    orv::Tone tone;
    tone.rate = 48000.0;
    orv::Tone::Panel panel;
    double o[4];
    const double pitch[3] = {0, 0, 0};
    // Key 0 at 8': the first counter edge of any voice is hundreds of
    // samples away.
    for (int i = 0; i < 200; ++i) {
        tone.tick(0, panel, pitch, o);
        for (double v : o) ASSERT_EQ(v, 0.0) << i;
    }
}

TEST(Tone, UnisonTakesFourOctavesOfSevenEighthsPulsesFromAllCounters) {
    orv::Tone tone;
    tone.rate = 96000.0;
    orv::Tone::Panel panel;
    panel.unison = true;
    const double levels[4] = {0.6086956521739131, 0.6086956521739131, 0.6086956521739131, 1.1666666666666667};
    for (int g = 0; g < 4; ++g) {
        SCOPED_TRACE(g);
        // Counters in step, so the three voices add up to one pulse of 3 a_g.
        tone.reset();
        tone.counter[1] = tone.counter[2] = 0;
        auto x = render(tone, 45, panel, 96000, g);
        double top = 0;
        for (size_t i = 1000; i + 200 < x.size(); ++i) {
            if (std::fabs(x[i] - x[i + 100]) < 1e-12) top = std::max(top, x[i]);
        }
        EXPECT_NEAR(top, 3 * levels[g], 1e-9);
        double f = bitFrequency(45, g + 2);
        EXPECT_NEAR(measuredFrequency(x, 96000.0, 1.5 * levels[g]), f, f * 1e-3);
        double mean = 0;
        for (size_t i = 0; i < x.size(); ++i) mean += x[i];
        EXPECT_NEAR(mean / x.size() / (3 * levels[g]), 7.0 / 8.0, 0.01);
    }
    double o[4];
    const double pitch[3] = {0, 0, 0};
    tone.tick(45, panel, pitch, o);
    EXPECT_NE(o[3], 0.0);
}

TEST(Tone, HighNoteIsBandLimited) {
    // Key 96 at 4': 4.19 kHz at 48 kHz; a naive square would fold dozens of
    // harmonics back below 20 kHz.
    const double rate = 48000.0;
    orv::Tone tone;
    tone.rate = rate;
    orv::Tone::Panel panel;
    panel.reg[0] = 3;
    auto x = render(tone, 96, panel, 65536 + 2000);
    x.erase(x.begin(), x.begin() + 2000);
    double f0 = bitFrequency(96, 3);
    auto s = zr::test::powerSpectrum(x, rate);
    double harmonic = 0, alias = 0;
    for (size_t k = 1; k < s.power.size(); ++k) {
        double hz = k * s.binHz;
        if (hz < 30.0 || hz > 19000.0) continue;
        double h = hz / f0;
        bool nearHarmonic = std::fabs(h - std::round(h)) * f0 < 6 * s.binHz;
        (nearHarmonic ? harmonic : alias) += s.power[k];
    }
    double aliasDb = 10 * std::log10(alias / harmonic);
    EXPECT_LT(aliasDb, -60.0);
}

} // namespace
