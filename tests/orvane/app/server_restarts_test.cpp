#include "app_session.h"
#include "driver_files.h"
#include "driver_session.h"
#include "editor_window.h"
#include "jack_server.h"
#include "program_ports.h"
#include "strip_geometry.h"
#include "take_client.h"
#include "window_probe.h"
#include "x_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sys/stat.h>
#include <string>
#include <thread>
#include <vector>

// orvane-app while its JACK server is stopped and started again a hundred
// times, its client closes slowed at several stretches past every wait the
// program has (every third close waits 3 s before it goes into libjack, as
// on a loaded machine): the window keeps drawing and answers a click after
// each restart, the program's ports come back on every new server and its
// title never says JACK is not answering. Then a close held for ever: the
// title says so, the program lets the JACK clients' turn go, so a second
// program on a server of its own is not held up, and SIGTERM and the
// window's close each end the program by itself, without the held close,
// with its state saved and the GUI driver's entry gone. How long each took
// is recorded, not checked: on a busy machine a program's start and end
// take what the machine gives them.

namespace orvane::e2e {
namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The stretches of restarts whose closes are slowed.
struct SlowStretch {
    int first, last;
};

const char* const kNotAnswering = "JACK is not answering; restart Orvane to get the sound back";

std::string registryEntryOf(const AppProcess& app) {
    return "/tmp/zr2_apps/" + std::to_string(app.processId()) + ".json";
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

TEST(OrvaneAppServerRestarts, AHundredRestartsWithSlowClosesBringThePortsBackEachTimeAndACloseHeldForEverIsSaidSo) {
    const auto testStart = Clock::now();
    EditorWindow window("restarts");
    AppSession other("restarts-other"); // on a server of its own
    clientsTo(window.session.server);
    if (!window.session.startServer()) GTEST_SKIP() << "jackd could not be started";
    clientsTo(other.server);
    if (!other.startServer()) GTEST_SKIP() << "a second jackd could not be started";
    zrtest::JackServer& server = window.session.server;
    clientsTo(server);

    DriverFiles driver(window.session.home.path());
    zrtest::CloseHold hold(window.session.home.path());
    // The program's closes as they come back: in a stretch, a close that
    // returned unslowed is not waited for as if slowed.
    zrtest::JackCallLog calls(window.session.home.path());
    auto closesReturned = [&] {
        int returned = 0;
        for (const std::string& line : calls.lines()) returned += line.rfind("< jack_client_close", 0) == 0;
        return returned;
    };
    std::vector<std::string> env = preloadedJackEnv(driver, server, {hold.env(), hold.slowEnv()});
    ASSERT_TRUE(window.start(96, env));
    const AppProcess& app = *window.session.app; // the first run
    ASSERT_TRUE(programPortsOn(server, 20)) << app.log();
    const StripGeometry strip = findStrip(window.shot);
    ASSERT_TRUE(strip.found());
    int previousX = 0, previousY = 0;
    previousPresetCap(strip, previousX, previousY);
    auto frames = [&] { return number(driver.send("FRAMES query"), "\"frames\":"); };
    int framesSeen = frames();
    ASSERT_GT(framesSeen, 0);
    auto title = [&] { return window.probe.titleStartingWith(window.name); };

    const SlowStretch slow[] = {{8, 14}, {45, 51}, {85, 91}};
    constexpr int kRestarts = 100;
    for (int restart = 1; restart <= kRestarts; ++restart) {
        SCOPED_TRACE("restart " + std::to_string(restart));
        bool slowed = false;
        for (const SlowStretch& stretch : slow) {
            if (restart == stretch.first) hold.slowOn(3, 3000);
            if (restart == stretch.last + 1) hold.slowOff();
            slowed = slowed || (restart >= stretch.first && restart <= stretch.last);
        }
        const int slowedBefore = hold.slowed();
        const int returnedBefore = closesReturned();
        server.stop();
        // The frames go on while a slowed close is inside libjack. A close
        // notes its slowing before it returns: once one returned, the
        // count of slowed ones says whether it was.
        if (slowed && zrtest::eventually([&] {
                return hold.slowed() > slowedBefore || closesReturned() > returnedBefore;
            }) && hold.slowed() > slowedBefore) {
            const int now = frames();
            ASSERT_GT(now, framesSeen) << "frames while a close is slowed\n" << app.log();
            framesSeen = now;
        }
        clientsTo(server);
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(programPortsOn(server, 20)) << "the ports come back\n" << app.log();
        const std::vector<uint32_t> before = presetWellPixels(window.probe.capture(window.name), strip);
        window.probe.click(window.shot.x + previousX, window.shot.y + previousY);
        WindowProbe::Shot shot;
        ASSERT_TRUE(zrtest::eventually([&] {
            shot = window.probe.capture(window.name);
            return presetWellPixels(shot, strip) != before;
        })) << "the click on the previous preset is answered\n"
            << (writePng(ORVANE_E2E_OUTPUT "/orvane-app-restarts-click.png", shot) ? "frame saved" : "");
        const int now = frames();
        EXPECT_GT(now, framesSeen);
        framesSeen = now;
        EXPECT_EQ(title().find("not answering"), std::string::npos) << title() << "\n" << app.log();
        ASSERT_TRUE(zrtest::eventually([&] { return title() == window.name; }))
            << "the title tells no trouble once the ports are back: " << title();
    }
    hold.slowOff();
    // The program's one client closes once a restart: 21 closes in the
    // stretches, every third slowed.
    EXPECT_GE(hold.slowed(), 6) << "closes were slowed";
    RecordProperty("slowed_closes", hold.slowed());
    RecordProperty("restarts_ms", int(secondsSince(testStart) * 1000));

    // A close held for ever: the program says so, draws on, and holds up
    // no other program: the turn our programs open and close their clients
    // in is let go, and a second program gets its ports and ends.
    hold.arm(-1);
    server.stop();
    ASSERT_TRUE(hold.allTaken()) << app.log();
    clientsTo(server);
    ASSERT_TRUE(server.start());
    std::string seen;
    EXPECT_TRUE(window.probe.waitForTitle(window.name, kNotAnswering, &seen)) << seen << "\n" << app.log();
    EXPECT_GT(frames(), framesSeen) << "frames while the close is held";
    EXPECT_TRUE(zrtest::eventually([&] { return !zrtest::turnHeldBy(app.processId()); }))
        << "the held close keeps the JACK clients' turn\n"
        << app.log();
    auto start = Clock::now();
    ASSERT_TRUE(other.startApp(nullptr, {"JACK_DEFAULT_SERVER=" + other.server.name()}));
    ASSERT_TRUE(programPortsOn(other.server, 30)) << other.app->log();
    const double otherPortsSeconds = secondsSince(start);
    start = Clock::now();
    EXPECT_EQ(other.app->stop(), 0) << "the second program's end, while the first held a close\n"
                                    << other.app->log();
    const double otherEndSeconds = secondsSince(start);
    RecordProperty("other_ports_ms", int(otherPortsSeconds * 1000));
    RecordProperty("other_end_ms", int(otherEndSeconds * 1000));
    clientsTo(server);

    // SIGTERM while the program is held so; then SIGTERM and the window's
    // close, each while the program's next close is held for ever. Each
    // time the state is saved (the program started again shows the preset
    // it showed as it was ended) and the GUI driver's registry entry goes.
    std::vector<uint32_t> shown = presetWellPixels(window.probe.capture(window.name), strip);
    for (const bool byWindow : {false, false, true}) {
        SCOPED_TRACE(byWindow ? "the window's close" : "SIGTERM");
        if (window.session.app.get() != &app) hold.arm(-1);
        const std::string entry = registryEntryOf(*window.session.app);
        EXPECT_TRUE(exists(entry));
        const auto quit = Clock::now();
        // The held close never returns: a program that ends at all did not
        // wait for it.
        if (byWindow) window.probe.requestClose(window.name);
        else ::kill(window.session.app->processId(), SIGTERM);
        const int status = window.session.app->waitExit(20);
        const double quitSeconds = secondsSince(quit);
        EXPECT_EQ(status, 0) << window.session.app->log();
        EXPECT_TRUE(hold.allTaken()) << "the end met a held close";
        EXPECT_FALSE(exists(entry)) << "the GUI driver's entry goes with the program";
        RecordProperty(byWindow ? "window_close_ms" : "sigterm_ms", int(quitSeconds * 1000));

        ASSERT_TRUE(window.session.startApp(window.server.display(), env));
        ASSERT_TRUE(window.probe.waitForTitle(window.name, window.name));
        WindowProbe::Shot shot;
        EXPECT_TRUE(zrtest::eventually([&] {
            shot = window.probe.capture(window.name);
            return presetWellPixels(shot, findStrip(shot)) == shown;
        })) << (writePng(ORVANE_E2E_OUTPUT "/orvane-app-restarts-saved.png", shot) ? "frame saved" : "");
        ASSERT_TRUE(programPortsOn(server, 10)) << window.session.app->log();
        // Another preset for the next end to save.
        window.probe.click(shot.x + previousX, shot.y + previousY);
        ASSERT_TRUE(zrtest::eventually([&] {
            shot = window.probe.capture(window.name);
            return presetWellPixels(shot, strip) != shown;
        }));
        shown = presetWellPixels(shot, strip);
    }
    EXPECT_EQ(window.session.app->stop(), 0) << window.session.app->log();
    RecordProperty("test_ms", int(secondsSince(testStart) * 1000));
}

} // namespace
} // namespace orvane::e2e
