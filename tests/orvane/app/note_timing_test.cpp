#include "app_session.h"
#include "jack_server.h"
#include "note_timing.h"
#include "window_probe.h"
#include "x_server.h"
#include "zra/core/plugin_entry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

// orvane-app between the test's MIDI player and a recorder of its sound on
// a real server: a note sounds in the period it was played in, at its
// offset, whatever order the server runs the clients in, and a short note
// across a change of that order ends.

namespace orvane::e2e {
namespace {

using zrtest::ClientOrder;
using zrtest::kFewFrames;
using zrtest::kQuietFrames;
using zrtest::kSilent;
using zrtest::kSounding;

// How many threads of the process bear each name.
std::map<std::string, int> threadNames(pid_t pid) {
    std::map<std::string, int> names;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name)) ++names[name];
    }
    return names;
}

class OrvaneAppNoteTiming : public ::testing::TestWithParam<unsigned> {
protected:
    // Frames from the note-on to the first sound after silence, or below 0.
    long probe(zrtest::NoteTiming& timing, uint32_t offset) { return long(timing.latency(offset, GetParam() / 2, 60)); }

    const std::string name = zra::thisPlugin().descriptor().name;
};

TEST_P(OrvaneAppNoteTiming, ANotePlaysInItsPeriodAtItsOffsetInEveryOrderAndAShortOneAcrossAFlipEnds) {
    ASSERT_TRUE(detached::test::XServer::shared().isRunning()) << "Xvfb did not start";
    const uint32_t period = GetParam();
    AppSession session("notetiming");
    ASSERT_FALSE(session.home.path().empty());
    if (!session.server.start(period)) GTEST_SKIP() << "jackd could not be started";
    ASSERT_TRUE(session.startApp());
    WindowProbe window;
    ASSERT_TRUE(window.isOpen());
    ASSERT_TRUE(window.waitForTitle(name, name)) << session.app->log();
    zrtest::NoteTiming timing;
    ASSERT_TRUE(timing.isOpen());
    std::string midiIn, out;
    ASSERT_TRUE(zrtest::eventually([&] {
        midiIn = timing.programPort(JACK_DEFAULT_MIDI_TYPE, JackPortIsInput);
        out = timing.programPort(JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
        return !midiIn.empty() && !out.empty();
    })) << session.app->log();
    EXPECT_EQ(midiIn, name + ":midi_in") << "the MIDI input is a port of the audio client";

    struct Case {
        ClientOrder order;
        long late; // a player run after the program is heard a period later, as by any synthesizer
    };
    const Case cases[] = {{ClientOrder::PlayerFirst, 0},
                          {ClientOrder::RecorderFirst, 0},
                          {ClientOrder::InputAfterSound, 0},
                          {ClientOrder::InputBeforeSound, 0},
                          {ClientOrder::PlayerAfterSound, long(period)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(zrtest::clientOrderName(c.order));
        ASSERT_TRUE(timing.join(c.order, midiIn, out));
        // The program's stream may start after its ports are there, and a
        // new join is used from a later period on.
        ASSERT_TRUE(zrtest::eventually([&] { return probe(timing, 0) >= 0; }))
            << "a first note sounds\n" << session.app->log();
        std::vector<long> latencies;
        for (uint32_t offset : zrtest::probeOffsets(period)) latencies.push_back(probe(timing, offset));
        for (long latency : latencies) {
            EXPECT_GE(latency, c.late) << "never before the note";
            EXPECT_LE(latency, c.late + kFewFrames) << "in the period it was played in, at its offset";
            EXPECT_LE(std::labs(latency - latencies[0]), 1) << "the same in every probe";
        }
    }

    // Short notes across the ends of periods, each on a key of its own,
    // while the order client comes and goes on either side of the program.
    ASSERT_TRUE(timing.join(ClientOrder::PlayerFirst, midiIn, out));
    const zrtest::FlipTake take = timing.flipTake(128 * 1024);
    ASSERT_TRUE(take.ended) << take.report;
    EXPECT_GE(take.flips, 4) << "the order changed while the notes played";
    EXPECT_TRUE(take.quiet) << "no note is left sounding: " << take.report;

    ASSERT_TRUE(timing.rest());
    const std::map<std::string, int> threads = threadNames(session.app->processId());
    EXPECT_EQ(threads.count("zr-jack-audio") ? threads.at("zr-jack-audio") : 0, 1) << "top -H tells the audio thread";
    EXPECT_EQ(threads.count("zr-jack-midi"), 0u) << "no MIDI client of its own";
    EXPECT_EQ(session.app->stop(), 0) << session.app->log();
}

INSTANTIATE_TEST_SUITE_P(Periods, OrvaneAppNoteTiming, ::testing::Values(64u, 256u),
                         [](const ::testing::TestParamInfo<unsigned>& info) {
                             return std::to_string(info.param) + "frames";
                         });

} // namespace
} // namespace orvane::e2e
