#include "driver_files.h"
#include "driver_session.h"
#include "editor_window.h"
#include "jack_server.h"
#include "program_ports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// orvane-app through restarts of its JACK server while libjack, on its
// client's notification thread, takes note that the server's own client
// "system" went: it unmaps that client's wake-up object under a lock of the
// whole library (slowed here to four seconds, as on a loaded machine), after
// the server told its clients of its end. A close of that client then
// cancelled the thread with the lock held, and from then on every open and
// close of the program waited for ever: no ports and no sound until the
// program was started again. Each time the ports come back on the next
// server, and the title never says that JACK is not answering.

namespace orvane::e2e {
namespace {

TEST(OrvaneAppJackLock, ARestartWhileTheClientTakesNoteThatSystemWentBringsThePortsBackEachTime) {
    EditorWindow window("jacklock");
    zrtest::JackServer& server = window.session.server;
    clientsTo(server);
    if (!window.session.startServer()) GTEST_SKIP() << "jackd could not be started";
    DriverFiles driver(window.session.home.path());
    zrtest::SynchroSlow slow(window.session.home.path());
    const std::vector<std::string> env = preloadedJackEnv(driver, server, {slow.env()});
    ASSERT_TRUE(window.start(96, env));
    const AppProcess& app = *window.session.app;
    ASSERT_TRUE(programPortsOn(server, 20)) << app.log();

    // The program's one client, whose ports are the audio's and the MIDI
    // input's, unmaps "system"'s object as the server ends.
    for (int restart = 1; restart <= 3; ++restart) {
        SCOPED_TRACE("restart " + std::to_string(restart));
        slow.on(window.name, "_system", 4000, 500);
        server.stop();
        ASSERT_TRUE(zrtest::eventually([&] { return slow.slowed() == restart; }))
            << "the client's thread unmaps it, slowly\n" << app.log();
        slow.off();
        clientsTo(server);
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(programPortsOn(server, 30)) << "the ports come back\n" << app.log();
        EXPECT_EQ(window.probe.titleStartingWith(window.name), window.name) << app.log();
    }
    EXPECT_EQ(window.session.app->stop(), 0) << app.log();
}

} // namespace
} // namespace orvane::e2e
