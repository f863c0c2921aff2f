#include "app_session.h"
#include "jack_server.h"
#include "window_probe.h"
#include "x_server.h"
#include "zra/core/plugin_entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

// orvane-app on a JACK server without playback ports of its own when a
// sound card comes whose playback ports register one after the other: the
// program ends up with both outputs joined to the card, and a note sounds
// on both of its ports.

namespace orvane::e2e {
namespace {

class OrvaneAppPortByPort : public ::testing::TestWithParam<int> {
protected:
    // Whether the program's output `channel` (from 1) feeds the card's port
    // of the same number.
    bool joined(const zrtest::PortByPortCard& card, int channel) const {
        const std::vector<std::string> c = card.connections(unsigned(channel - 1));
        return std::find(c.begin(), c.end(), name + ":out_" + std::to_string(channel)) != c.end();
    }

    const std::string name = zra::thisPlugin().descriptor().name;
};

TEST_P(OrvaneAppPortByPort, ACardWhosePortsComeApartGetsBothOutputs) {
    const int apartMs = GetParam();
    ASSERT_TRUE(detached::test::XServer::shared().isRunning()) << "Xvfb did not start";
    AppSession session("portbyport");
    ASSERT_FALSE(session.home.path().empty());
    if (!session.server.start(256, 0)) GTEST_SKIP() << "jackd could not be started";
    ASSERT_TRUE(session.startApp());
    WindowProbe window;
    ASSERT_TRUE(window.isOpen());
    ASSERT_TRUE(window.waitForTitle(name, name)) << session.app->log();
    zrtest::PortByPortCard card;
    ASSERT_TRUE(card.isOpen());
    ASSERT_TRUE(zrtest::eventually([&] { return card.sees(name + ":midi_in"); }))
        << "the program is up\n" << session.app->log();
    ASSERT_TRUE(card.addPort());
    if (apartMs > 0) {
        ASSERT_TRUE(zrtest::eventually([&] { return joined(card, 1); }))
            << "the program plays to the card's first port\n" << session.app->log();
        std::this_thread::sleep_for(std::chrono::milliseconds(apartMs));
    }
    ASSERT_TRUE(card.addPort());
    const auto second = std::chrono::steady_clock::now();
    EXPECT_TRUE(zrtest::eventually([&] { return joined(card, 1) && joined(card, 2); }))
        << "out_1 and out_2 on the card's two ports\n" << session.app->log();
    RecordProperty("both_joined_ms", int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                             std::chrono::steady_clock::now() - second)
                                             .count()));

    ASSERT_TRUE(session.joinTake()) << session.app->log();
    const std::vector<TimedMidi> note{{0, {0x90, 60, 127}}, {9600, {0x80, 60, 0}}};
    EXPECT_TRUE(session.recordUntilHeard(note, 24000)) << "the note sounds on out_1";
    EXPECT_GE(firstSound(session.take->channel(1)), 0) << "and on out_2";
    EXPECT_GT(card.peak(0), 1e-3f) << "the card's first port hears it";
    EXPECT_GT(card.peak(1), 1e-3f) << "and its second";
    EXPECT_EQ(session.app->stop(), 0) << session.app->log();
}

INSTANTIATE_TEST_SUITE_P(PortsApart, OrvaneAppPortByPort, ::testing::Values(0, 1000, 3000),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "ms"; });

} // namespace
} // namespace orvane::e2e
