#include "driver_files.h"
#include "driver_session.h"
#include "editor_window.h"
#include "jack_server.h"
#include "take_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

// orvane-app through restarts of its JACK server while libjack, on its MIDI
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

// The test's own JACK clients go to this server from here on.
void clientsTo(const zrtest::JackServer& server) {
    ::setenv("JACK_DEFAULT_SERVER", server.name().c_str(), 1);
}

// Waits (bounded) until a client of the test sees the program's stereo
// output and MIDI input; the client is closed again.
bool programPortsOn(const zrtest::JackServer& server, int seconds) {
    clientsTo(server);
    TakeClient probe;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (probe.isOpen() && std::chrono::steady_clock::now() < until) {
        if (probe.foreignPorts(JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, ":out_2").size() == 1 &&
            probe.foreignPorts(JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, ":midi_in").size() == 1)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(OrvaneAppJackLock, ARestartWhileTheMidiClientTakesNoteThatSystemWentBringsThePortsBackEachTime) {
    EditorWindow window("jacklock");
    zrtest::JackServer& server = window.session.server;
    clientsTo(server);
    if (!window.session.startServer()) GTEST_SKIP() << "jackd could not be started";
    DriverFiles driver(window.session.home.path());
    zrtest::SynchroSlow slow(window.session.home.path());
    std::vector<std::string> env = driver.env();
    env.push_back("JACK_DEFAULT_SERVER=" + server.name());
    env.push_back("LD_PRELOAD=" ZRTEST_JACK_CLOSE_HOLD_LIB);
    env.push_back(slow.env());
    // A preloaded library comes before the sanitizer's runtime in a
    // sanitized tree; every check stays on.
    env.push_back("ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:verify_asan_link_order=0");
    ASSERT_TRUE(window.start(96, env));
    const AppProcess& app = *window.session.app;
    ASSERT_TRUE(programPortsOn(server, 20)) << app.log();

    // Either client's thread may be the one to unmap it, whichever comes
    // first; the restarts go on until the MIDI client's has done so twice.
    slow.on("MIDI", "_system", 4000);
    int restarts = 0;
    while (slow.slowed() < 2 && restarts < 30) {
        SCOPED_TRACE("restart " + std::to_string(++restarts));
        server.stop();
        clientsTo(server);
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(programPortsOn(server, 30)) << "the ports come back\n" << app.log();
        EXPECT_EQ(window.probe.titleStartingWith(window.name), window.name) << app.log();
    }
    EXPECT_EQ(slow.slowed(), 2) << "the MIDI client's thread unmapped it, slowly, in " << restarts << " restarts";
    RecordProperty("restarts", restarts);
    slow.off();
    EXPECT_EQ(window.session.app->stop(), 0) << app.log();
}

} // namespace
} // namespace orvane::e2e
