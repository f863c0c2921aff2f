#include "app_session.h"
#include "window_probe.h"
#include "x_server.h"
#include "zra/core/plugin_entry.h"

#include <gtest/gtest.h>

// orvane-app started before any JACK server: it opens its window, says in
// its title that there is no server, and plays once one starts.

namespace orvane::e2e {
namespace {

TEST(OrvaneAppNoServer, ShowsItsWindowSaysSoAndPlaysOnceAServerStartsWithoutARestart) {
    ASSERT_TRUE(detached::test::XServer::shared().isRunning()) << "Xvfb did not start";
    const std::string name = zra::thisPlugin().descriptor().name;
    AppSession session("noserver");
    ASSERT_FALSE(session.home.path().empty());
    ASSERT_TRUE(session.startApp());
    WindowProbe probe;
    ASSERT_TRUE(probe.isOpen());
    std::string title;
    EXPECT_TRUE(probe.waitForTitle(name, "no JACK server", &title)) << "title: " << title << "\n"
                                                                   << session.app->log();

    if (!session.startServer()) GTEST_SKIP() << "jackd could not be started";
    ASSERT_TRUE(session.joinTake()) << "the program's ports appear on the new server\n" << session.app->log();
    EXPECT_TRUE(zrtest::eventually([&] {
        title = probe.titleStartingWith(name);
        return title == name;
    })) << "the status leaves the title once the new server is reached: " << title;

    // The status leaves the title once the new server is reached, which on
    // a busy machine may be well before the stream starts; a note played
    // meanwhile waits and sounds late. Notes are played until one sounds,
    // then, once the instrument is quiet again, one is timed.
    std::vector<TimedMidi> notes{{0, {0x90, 60, 127}}, {9600, {0x80, 60, 0}}};
    ASSERT_TRUE(session.recordUntilHeard(notes, 24000)) << "the note sounds\n" << session.app->log();
    ASSERT_TRUE(session.waitUntilIdle());
    ASSERT_TRUE(session.record(notes, 24000));
    const long start = firstSound(session.take->channel(0));
    EXPECT_GE(start, 0) << "the note sounds";
    EXPECT_LE(start, 1024) << "within a few periods of the frame it was sent at";
    EXPECT_EQ(session.app->stop(), 0) << session.app->log();
}

} // namespace
} // namespace orvane::e2e
