#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <memory>
#include <tuple>
#include <vector>

#include "engine_fixture.h"
#include "voice_phrase.h"

namespace {

using voicetest::programValues;
using voicetest::renderPhrase;

// With no key held the voice is closed, and what still leaks through the
// amplifier stays below 2.5e-4 for every program. 1e-3 (-60 dBFS) is the
// level the JACK tests call quiet: a click at start-up lies far above it.
constexpr double kIdleFloor = 1e-3;

struct StartCase {
    double rateHz;
    uint32_t blockFrames;
    int oversampleChoice;
};

// Every rate, block size and oversampling factor appears; each row pairs
// them differently so a fault tied to one of them still shows.
const StartCase kStartCases[] = {
    {44100.0, 32, 2},
    {48000.0, 256, 1},
    {96000.0, 1024, 1},
    {48000.0, 1024, 0},
};

double peakOf(const std::vector<float>& out) {
    double peak = 0.0;
    for (float v : out) peak = std::max(peak, std::isfinite(v) ? double(std::fabs(v)) : HUGE_VAL);
    return peak;
}

// One program on one row of the table above.
class PowerOn : public testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(PowerOn, FirstSecondWithoutNotesStaysUnderTheIdleFloor) {
    const int program = std::get<0>(GetParam());
    const StartCase& c = kStartCases[std::get<1>(GetParam())];
    SCOPED_TRACE(testing::Message() << orvane::factoryPresets()[program].name << " at " << c.rateHz
                                    << " Hz, blocks of " << c.blockFrames << ", oversample choice "
                                    << c.oversampleChoice);
    auto dsp = std::make_unique<orvane::OrvaneDSP>();
    const voicetest::Render r =
        renderPhrase(*dsp, programValues(program, c.oversampleChoice), c.rateHz, {}, 1.0, c.blockFrames);
    EXPECT_LT(peakOf(r.left), kIdleFloor);
}

INSTANTIATE_TEST_SUITE_P(Factory, PowerOn,
                         testing::Combine(testing::Range(0, orvane::kNumFactoryPresets),
                                          testing::Range(0, int(std::size(kStartCases)))));

// A stream that restarts (a new server or period) prepares the engine again
// while a note may still sound; the restarted stream must start as quietly
// as a first one, through the host's smoothing records.
TEST(PowerOnAfterRestart, PreparingAgainWhileANoteSoundsStartsSilent) {
    for (uint32_t restartBlock : {256u, 512u}) {
        SCOPED_TRACE(testing::Message() << "restarted with blocks of " << restartBlock);
        auto host = std::make_unique<orvane::test::EngineHost>(48000.0, 256);
        host->noteOn(60);
        std::vector<double> playing;
        for (int b = 0; b < 60; ++b) host->block(256, &playing);
        double playingPeak = 0.0;
        for (double v : playing) playingPeak = std::max(playingPeak, std::fabs(v));
        ASSERT_GT(playingPeak, 0.05) << "the note sounds before the restart";

        zra::ProcessSetup setup;
        setup.sampleRate = 48000.0;
        setup.maxBlockFrames = restartBlock;
        host->dsp.prepare(setup);
        std::vector<double> after;
        for (int b = 0; b < int(48000 / restartBlock); ++b) host->block(restartBlock, &after);
        double peak = 0.0;
        for (double v : after) peak = std::max(peak, std::isfinite(v) ? std::fabs(v) : HUGE_VAL);
        EXPECT_LT(peak, kIdleFloor);
    }
}

} // namespace
