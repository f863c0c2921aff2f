#include "app_session.h"
#include "jack_server.h"
#include "note_timing.h"
#include "window_probe.h"
#include "x_server.h"
#include "zra/core/plugin_entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

// orvane-app on a server without playback ports, so with no stream, while
// the test plays seconds of dense MIDI into its input and lets every key
// go; then a sound card comes and the stream starts on it. Nothing played
// before sounds late, no key hangs, and a note played then sounds and ends.

namespace orvane::e2e {
namespace {

using zrtest::kSilent;
using zrtest::kSounding;

constexpr uint32_t kRate = 48000;

// 7.5 s of playing as a keyboard player's dense passage: a note every
// millisecond, each held for five on keys that walk up five octaves, pitch
// bend every 2 ms and two controllers every 5 ms: over 20,000 messages, far
// more than the input's queue holds, every key let go at the end.
std::vector<TimedMidi> densePassage() {
    constexpr uint32_t kFrames = kRate * 15 / 2, kNoteStep = kRate / 1000, kHeld = 5 * kNoteStep;
    std::vector<TimedMidi> events;
    for (uint32_t at = 0, n = 0; at + kHeld < kFrames; at += kNoteStep, ++n) {
        const uint8_t key = uint8_t(36 + n % 61);
        events.push_back({at, {0x90, key, uint8_t(40 + n % 80)}});
        events.push_back({at + kHeld, {0x80, key, 0}});
    }
    for (uint32_t at = 0, n = 0; at < kFrames; at += 2 * kNoteStep, ++n) {
        const uint16_t bend = uint16_t(8192 + 4000 * std::sin(double(n) / 50.0));
        events.push_back({at, {0xE0, uint8_t(bend & 0x7F), uint8_t(bend >> 7)}});
    }
    for (uint32_t at = 0, n = 0; at < kFrames; at += 5 * kNoteStep, ++n) {
        events.push_back({at, {0xB0, 1, uint8_t(n % 128)}});
        events.push_back({at, {0xB0, 74, uint8_t(127 - n % 128)}});
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const TimedMidi& a, const TimedMidi& b) { return a.frame < b.frame; });
    return events;
}

float peakOf(const std::vector<float>& samples, size_t from, size_t to) {
    float peak = 0.0f;
    for (size_t i = from; i < std::min(to, samples.size()); ++i) peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}

class OrvaneAppMidiBeforeAStream : public ::testing::TestWithParam<unsigned> {
protected:
    const std::string name = zra::thisPlugin().descriptor().name;
};

TEST_P(OrvaneAppMidiBeforeAStream, NothingPlayedBeforeACardCameSoundsAndNoKeyHangs) {
    ASSERT_TRUE(detached::test::XServer::shared().isRunning()) << "Xvfb did not start";
    AppSession session("midibefore");
    ASSERT_FALSE(session.home.path().empty());
    if (!session.server.start(GetParam(), 0)) GTEST_SKIP() << "jackd could not be started";
    ASSERT_TRUE(session.startApp());
    WindowProbe window;
    ASSERT_TRUE(window.isOpen());
    ASSERT_TRUE(window.waitForTitle(name, name)) << session.app->log();
    session.take = std::make_unique<TakeClient>();
    ASSERT_TRUE(session.take->isOpen());
    const std::string midiIn = name + ":midi_in";
    ASSERT_TRUE(zrtest::eventually([&] { return session.take->connectMidiTo(midiIn); }))
        << "the program's MIDI input is there with no stream\n" << session.app->log();

    // Freewheeling: the program's client runs every cycle of the passage on
    // a loaded machine too.
    const std::vector<TimedMidi> passage = densePassage();
    ASSERT_GT(passage.size(), 20000u);
    ASSERT_TRUE(session.record(passage, passage.back().frame + 4 * GetParam()));

    zrtest::PortByPortCard card;
    ASSERT_TRUE(card.isOpen());
    ASSERT_TRUE(card.addPort());
    ASSERT_TRUE(card.addPort());
    // Only the program joins the card.
    ASSERT_TRUE(zrtest::eventually([&] { return !card.connections(0).empty() && !card.connections(1).empty(); }))
        << "the stream starts on the card\n" << session.app->log();
    // Half a second of the stream by the server's clock.
    const uint64_t start = session.take->frameNow();
    ASSERT_TRUE(zrtest::eventually([&] { return session.take->frameNow() - start > kRate / 2; }));
    EXPECT_LT(card.peak(0), kSounding) << "the card has heard nothing since it came";
    EXPECT_LT(card.peak(1), kSounding);

    // The stream plays what is played now, and the note ends: its release
    // has gone below -100 dBFS within two seconds.
    ASSERT_TRUE(session.take->connectTo(midiIn, {name + ":out_1", name + ":out_2"}));
    const std::vector<TimedMidi> note{{0, {0x90, 69, 127}}, {kRate / 5, {0x80, 69, 0}}};
    ASSERT_TRUE(session.recordUntilHeard(note, 3 * kRate)) << "a note played with the stream sounds";
    for (int c = 0; c < 2; ++c) {
        const std::vector<float>& take = session.take->channel(c);
        EXPECT_LT(peakOf(take, 5 * kRate / 2, 3 * kRate), kSilent) << "channel " << c << ": no key is left sounding";
    }
    EXPECT_EQ(session.app->stop(), 0) << session.app->log();
}

INSTANTIATE_TEST_SUITE_P(Periods, OrvaneAppMidiBeforeAStream, ::testing::Values(64u, 256u),
                         [](const ::testing::TestParamInfo<unsigned>& info) {
                             return std::to_string(info.param) + "frames";
                         });

} // namespace
} // namespace orvane::e2e
