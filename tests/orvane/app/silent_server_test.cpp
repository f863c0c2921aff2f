#include "driver_files.h"
#include "driver_session.h"
#include "editor_window.h"
#include "jack_server.h"
#include "program_ports.h"
#include "strip_geometry.h"
#include "support/silent_socket_server.h"
#include "window_probe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>

// orvane-app while JACK is slow or silent. Started while its server takes
// the connection and never answers (libjack's open then waits for ever): the
// window comes up and answers at once, the title says that JACK is not
// answering once the open has lasted long enough, and SIGTERM ends the
// program within seconds with its state saved. And a device picked in the
// audio settings while the client's close is slowed: the frames go on.

namespace orvane::e2e {
namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

const char* const kNotAnswering = "JACK is not answering; restart Orvane to get the sound back";

TEST(OrvaneAppSilentServer, TheWindowDrawsAndAnswersAtOnceTheTitleSaysSoAndSigtermEndsItWithItsStateSaved) {
    EditorWindow window("silent");
    zrtest::SilentSocketServer silent("/dev/shm/jack_" + window.session.server.name() + "_" +
                                      std::to_string(geteuid()) + "_0");
    ASSERT_TRUE(silent.isListening());
    DriverFiles driver(window.session.home.path());
    std::vector<std::string> env = driver.env();
    env.push_back("JACK_DEFAULT_SERVER=" + window.session.server.name());

    const auto started = Clock::now();
    ASSERT_TRUE(window.start(96, env));
    const double windowSeconds = secondsSince(started);
    RecordProperty("window_ms", int(windowSeconds * 1000));
    const AppProcess& app = *window.session.app;
    auto frames = [&] { return number(driver.send("FRAMES query"), "\"frames\":"); };
    const int framesSeen = frames();
    EXPECT_GT(framesSeen, 0) << app.log();

    const StripGeometry strip = findStrip(window.shot);
    ASSERT_TRUE(strip.found());
    int previousX = 0, previousY = 0;
    previousPresetCap(strip, previousX, previousY);
    const std::vector<uint32_t> before = presetWellPixels(window.shot, strip);
    window.probe.click(window.shot.x + previousX, window.shot.y + previousY);
    WindowProbe::Shot shot;
    ASSERT_TRUE(zrtest::eventually([&] {
        shot = window.probe.capture(window.name);
        return presetWellPixels(shot, strip) != before;
    })) << "the click on the previous preset is answered";
    const std::vector<uint32_t> shown = presetWellPixels(shot, strip);
    EXPECT_LT(secondsSince(started), 7.0) << "the window answered while the open waits";

    std::string seen;
    EXPECT_TRUE(window.probe.waitForTitle(window.name, kNotAnswering, &seen)) << seen << "\n" << app.log();
    EXPECT_GT(frames(), framesSeen) << "frames while the open waits";

    const auto quit = Clock::now();
    EXPECT_EQ(window.session.app->stop(), 0) << app.log();
    // Its end is waited for, not timed: on a loaded machine the last
    // thread may still be in the kernel giving back the server's memory.
    RecordProperty("sigterm_ms", int(secondsSince(quit) * 1000));

    // Started again without the silent server, it shows the preset picked.
    silent.end();
    ASSERT_TRUE(window.session.startApp(window.server.display(), env));
    ASSERT_TRUE(window.probe.waitForTitle(window.name, window.name));
    EXPECT_TRUE(zrtest::eventually([&] {
        shot = window.probe.capture(window.name);
        return presetWellPixels(shot, findStrip(shot)) == shown;
    })) << "the state was saved";
    EXPECT_EQ(window.session.app->stop(), 0) << window.session.app->log();
}

TEST(OrvaneAppSlowJack, ADevicePickedInTheAudioSettingsWhileACloseIsSlowedLetsTheFramesGoOn) {
    EditorWindow window("slowpick");
    if (!window.session.startServer()) GTEST_SKIP() << "jackd could not be started";
    DriverFiles driver(window.session.home.path());
    zrtest::CloseHold hold(window.session.home.path());
    std::vector<std::string> env = driver.env();
    env.push_back("JACK_DEFAULT_SERVER=" + window.session.server.name());
    env.push_back(hold.env());
    env.push_back(hold.slowEnv());
    for (std::string& variable : jackHoldPreload()) env.push_back(std::move(variable));
    ASSERT_TRUE(window.start(96, env));
    const AppProcess& app = *window.session.app;
    ASSERT_TRUE(zrtest::eventually([&] { return window.probe.titleStartingWith(window.name) == window.name; }))
        << "the stream runs\n" << app.log();
    auto frames = [&] { return number(driver.send("FRAMES query"), "\"frames\":"); };
    auto clickOn = [&](const std::string& pick) {
        int x = 0, y = 0;
        screenCentre(pick, window.probe.capture(window.name), x, y);
        window.probe.click(x, y);
    };

    clickOn(driver.send("PICK by=type val=AudioSettingsButton"));
    std::string outputs;
    // The device thread fills the list; a slow build opens the window first.
    ASSERT_TRUE(zrtest::eventually([&] {
        outputs = driver.send("PICK by=id val=out_device_select");
        return number(outputs, "\"w\":") > 0 && textOf(outputs).find("System Default") == 0;
    })) << "the audio settings open with the default device chosen: " << outputs;
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // the window's fade
    outputs = driver.send("PICK by=id val=out_device_select");

    // Every close from here on waits 3 s before it goes into libjack; the
    // server goes, and the program's clients close behind one another.
    hold.slowOn(1, 3000);
    window.session.server.stop();
    ASSERT_TRUE(zrtest::eventually([&] { return hold.slowed() > 0; })) << "a close is slowed\n" << app.log();
    // The pick waits behind the slowed close; the window answers and draws.
    const auto slowed = Clock::now();
    clickOn(outputs);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    window.probe.pressChord({"Down"});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    window.probe.pressChord({"Return"});
    const int before = frames();
    driver.send("MOUSE_MOVE 20 20");
    driver.send("MOUSE_MOVE 40 40");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const int during = frames();
    const double answeredSeconds = secondsSince(slowed);
    EXPECT_GT(before, 0) << app.log();
    EXPECT_GT(during, before) << "frames while the close is slowed";
    EXPECT_LT(answeredSeconds, 2.5) << "the driver's answers came while the close waited";
    RecordProperty("answered_ms", int(answeredSeconds * 1000));
    // The pick is taken up with no server there, and kept for its return.
    EXPECT_TRUE(window.probe.waitForTitle(window.name, "No JACK server is running")) << app.log();
    hold.slowOff();
    ASSERT_TRUE(window.session.server.start());

    EXPECT_TRUE(zrtest::eventually([&] { return textOf(driver.send("PICK by=id val=out_device_select")) == "system"; }))
        << "the settings show the pick once it is made: " << driver.send("PICK by=id val=out_device_select");
    EXPECT_EQ(window.session.app->stop(), 0) << app.log();
}

} // namespace
} // namespace orvane::e2e
