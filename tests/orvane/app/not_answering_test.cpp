#include "driver_files.h"
#include "driver_session.h"
#include "editor_window.h"
#include "jack_server.h"
#include "program_ports.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

// orvane-app with one of its calls into libjack held for ever (the
// preloaded test library holds it inside libjack): the next open, the
// activation, a port listing, a connection or a close, with the stream
// playing or stopped, and with the server started again meanwhile. Each
// time, once the call has lasted long enough, the title, the status strip
// and the audio settings say that JACK is not answering, standard error
// says so once naming the call, and SIGTERM ends the program, which says
// that its clients are left behind. The held call does not keep the JACK
// clients' turn from our other programs.

namespace orvane::e2e {
namespace {

using Clock = std::chrono::steady_clock;

const char* const kNotAnswering = "JACK is not answering; restart Orvane to get the sound back";


int occurrences(const std::string& text, const std::string& part) {
    int found = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++found;
    return found;
}

// How the held call is brought about.
enum class Way {
    ListingWhilePlaying,   // a client comes while the stream plays
    ListingThenRestart,    // the same, then the server is started again
    ServerEndWhilePlaying, // the server ends while the stream plays
    ServerBack,            // the server ends, the stream stops, the server comes back
};

struct HeldCall {
    const char* function;
    Way way;
    const char* label;
};

std::ostream& operator<<(std::ostream& out, const HeldCall& held) { return out << held.label; }

class OrvaneAppNotAnswering : public testing::TestWithParam<HeldCall> {};

TEST_P(OrvaneAppNotAnswering, TheTitleTheStripAndTheSettingsSayItStandardErrorNamesTheCallOnceAndTheEndSaysWhatIsLeft) {
    const HeldCall& held = GetParam();
    EditorWindow window("notanswering");
    zrtest::JackServer& server = window.session.server;
    clientsTo(server);
    if (!window.session.startServer()) GTEST_SKIP() << "jackd could not be started";
    DriverFiles driver(window.session.home.path());
    zrtest::CallHold hold(window.session.home.path());
    const std::vector<std::string> env = preloadedJackEnv(driver, server, {hold.env()});
    ASSERT_TRUE(window.start(96, env));
    const AppProcess& app = *window.session.app;
    ASSERT_TRUE(programPortsOn(server, 20)) << app.log();
    auto title = [&] { return window.probe.titleStartingWith(window.name); };
    ASSERT_TRUE(zrtest::eventually([&] { return title() == window.name; })) << title();

    // The audio settings stay open from here on.
    std::string button = driver.send("PICK by=type val=AudioSettingsButton");
    int x = 0, y = 0;
    screenCentre(button, window.probe.capture(window.name), x, y);
    window.probe.click(x, y);
    auto settingsStatus = [&] {
        const std::string picked = driver.send("PICK by=id val=driver_status");
        return picked.find("\"visible\":true") != std::string::npos ? textOf(picked) : std::string();
    };
    ASSERT_TRUE(zrtest::eventually(
        [&] { return driver.send("PICK by=id val=out_device_select").find("\"visible\":true") != std::string::npos; }))
        << "the audio settings open";

    jack_client_t* newcomer = nullptr;
    switch (held.way) {
    case Way::ListingWhilePlaying:
    case Way::ListingThenRestart:
        hold.arm(held.function);
        newcomer = zrtest::openTestClient("zrnewcomer");
        ASSERT_NE(newcomer, nullptr);
        ASSERT_TRUE(hold.taken()) << "a listing is held\n" << app.log();
        if (held.way == Way::ListingThenRestart) {
            zrtest::closeTestClient(newcomer);
            newcomer = nullptr;
            server.stop();
            clientsTo(server);
            ASSERT_TRUE(server.start());
        }
        break;
    case Way::ServerEndWhilePlaying:
        hold.arm(held.function);
        server.stop();
        ASSERT_TRUE(hold.taken()) << "a close is held\n" << app.log();
        break;
    case Way::ServerBack:
        server.stop();
        ASSERT_TRUE(window.probe.waitForTitle(window.name, "No JACK server is running")) << title();
        hold.arm(held.function);
        clientsTo(server);
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(hold.taken()) << held.function << " is held\n" << app.log();
        break;
    }
    const auto heldAt = Clock::now();
    // The held call keeps no other program of ours from its JACK clients'
    // turn: an open held inside the listing of devices too.
    EXPECT_TRUE(zrtest::eventually([&] { return !zrtest::turnHeldBy(app.processId()); })) << app.log();

    std::string seen;
    EXPECT_TRUE(window.probe.waitForTitle(window.name, kNotAnswering, &seen)) << seen << "\n" << app.log();
    RecordProperty("title_ms", int(std::chrono::duration<double>(Clock::now() - heldAt).count() * 1000));
    std::string strip;
    EXPECT_TRUE(zrtest::eventually([&] {
        strip = textOf(driver.send("PICK by=type val=CpuMeter"));
        return strip == kNotAnswering;
    })) << "the strip reads \"" << strip << "\"";
    std::string settings;
    EXPECT_TRUE(zrtest::eventually([&] {
        settings = settingsStatus();
        return settings == kNotAnswering;
    })) << "the audio settings read \"" << settings << "\"";
    const std::string line = std::string("JACK: ") + held.function + " has not returned for 8 s; JACK is not answering";
    EXPECT_TRUE(window.session.app->waitForOutput(line, 10)) << app.log();
    EXPECT_EQ(occurrences(app.log(), "has not returned"), 1) << app.log();

    EXPECT_EQ(window.session.app->stop(), 0) << "SIGTERM ends the program\n" << app.log();
    EXPECT_EQ(occurrences(app.log(), "JACK: a client did not close before the program ended; it is left behind"), 1)
        << app.log();
    EXPECT_EQ(occurrences(app.log(), "has not returned"), 1) << app.log();
    if (newcomer != nullptr) zrtest::closeTestClient(newcomer);
}

INSTANTIATE_TEST_SUITE_P(
    EachCall, OrvaneAppNotAnswering,
    testing::Values(HeldCall{"jack_get_ports", Way::ListingWhilePlaying, "ListingWhilePlaying"},
                    HeldCall{"jack_get_ports", Way::ListingThenRestart, "ListingThenRestart"},
                    HeldCall{"jack_client_close", Way::ServerEndWhilePlaying, "CloseAtTheServersEnd"},
                    HeldCall{"jack_client_open", Way::ServerBack, "OpenOnTheNextServer"},
                    HeldCall{"jack_activate", Way::ServerBack, "ActivateOnTheNextServer"},
                    HeldCall{"jack_connect", Way::ServerBack, "ConnectOnTheNextServer"},
                    HeldCall{"jack_get_ports", Way::ServerBack, "ListingOnTheNextServer"}),
    [](const testing::TestParamInfo<HeldCall>& info) { return std::string(info.param.label); });

} // namespace
} // namespace orvane::e2e
