#include "app_session.h"
#include "driver_session.h"
#include "jack_server.h"
#include "window_probe.h"
#include "x_server.h"
#include "zra/core/plugin_entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

// orvane-app whose MIDI client the JACK server stops running while it runs
// the sound (the test's preloaded shim stops that client's process thread
// inside its cycle, once): the program notices, says so in its status strip
// and on standard error, opens the MIDI input again with the connections it
// had, and a note sent to it sounds again. A note it was holding when it
// stopped ends, since its note-off went with the stopped client.

namespace orvane::e2e {
namespace {

constexpr const char* kRestarted = "The MIDI input had stopped; it was opened again";

const std::vector<TimedMidi> kNote{{0, {0x90, 60, 127}}, {9600, {0x80, 60, 0}}};
const std::vector<TimedMidi> kHeldNote{{0, {0x90, 60, 127}}};

// The loudest sample from `from` on.
float peakFrom(const std::vector<float>& samples, size_t from) {
    float peak = 0.0f;
    for (size_t i = from; i < samples.size(); ++i) peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}

TEST(OrvaneAppMidiStall, AMidiInputTheServerStopsRunningIsSaidOpenedAgainAndPlaysAgain) {
    ASSERT_TRUE(detached::test::XServer::shared().isRunning()) << "Xvfb did not start";
    const std::string name = zra::thisPlugin().descriptor().name;
    AppSession session("midistall");
    ASSERT_FALSE(session.home.path().empty());
    DriverSession driver(session);
    if (!session.startServer()) GTEST_SKIP() << "jackd could not be started";
    // The MIDI output the program joins by itself as it opens; the take's
    // own is joined by the test.
    zrtest::MidiSource first;
    ASSERT_TRUE(first.open());
    zrtest::ProcessStall stall(session.home.path(), name + " MIDI");
    std::vector<std::string> env = stall.env();
    env.push_back("LD_PRELOAD=" ZRTEST_JACK_CLOSE_HOLD_LIB);
    // A preloaded library comes before the sanitizer's runtime in a
    // sanitized tree; every check stays on.
    env.push_back("ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:verify_asan_link_order=0");
    ASSERT_TRUE(session.startApp(nullptr, env));
    WindowProbe probe;
    ASSERT_TRUE(probe.isOpen());
    ASSERT_TRUE(probe.waitForTitle(name, name)) << session.app->log();
    ASSERT_TRUE(session.joinTake()) << session.app->log();
    ASSERT_TRUE(session.recordUntilHeard(kHeldNote, 24000)) << "a note sounds before the stop\n" << session.app->log();

    stall.arm();
    ASSERT_TRUE(zrtest::eventually([&] { return stall.taken() == 1; })) << "the shim stopped the MIDI client";
    // The musician lets the key go while the client is stopped: the
    // note-off goes nowhere.
    ASSERT_TRUE(session.record({{0, {0x80, 60, 0}}}, 4800, false)) << session.app->log();
    std::string meter;
    EXPECT_TRUE(zrtest::eventually([&] {
        meter = textOf(driver.send("PICK by=type val=CpuMeter"));
        return meter == kRestarted;
    })) << "the status strip reads \"" << meter << "\"\n" << session.app->log();
    EXPECT_TRUE(session.app->waitForOutput("MIDI: the input's JACK client has not run for 2 s while the sound "
                                           "played; it was opened again",
                                           10))
        << session.app->log();
    ASSERT_TRUE(session.record({}, 4 * 48000)) << session.app->log();
    EXPECT_LT(peakFrom(session.take->channel(0), 3 * 48000), 1e-3f) << "the held note ended with the restart";
    EXPECT_TRUE(session.recordUntilHeard(kNote, 24000)) << "a note sounds again, the take still joined\n" << session.app->log();
    EXPECT_EQ(stall.taken(), 1);
    EXPECT_EQ(session.app->stop(), 0) << session.app->log();
}

} // namespace
} // namespace orvane::e2e
