#include "app_process.h"
#include "driver_files.h"
#include "support/bounded_wait.h"
#include "window_probe.h"
#include "x_server.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

// The widget guide's example in its own process on the test's Xvfb: its
// dial of a class of its own, made from resource text that the program
// reads from the folder beside it, driven and read through the GUI driver
// and through the X server's input and pixels.

namespace {

using orvane::e2e::AppProcess;
using orvane::e2e::DriverFiles;
using orvane::e2e::ScratchFolder;
using orvane::e2e::WindowProbe;

constexpr const char* kTitle = "Dial";
// What window.css asks for.
constexpr uint32_t kBackground = 0x1D2430, kValueInk = 0xE09A2C, kHoveredInk = 0xF0B860, kPressedInk = 0xFFFFFF,
                   kTrack = 0x3C4656;
// The dial's place in the window (window.zr2: 120 by 120 in the middle of
// a 240 wide window, below the 20 pixels of padding), its centre and the
// radius of its ring's middle: half the size less half the ring's width,
// a tenth of the size.
constexpr int kDialX = 60, kDialY = 20, kDialSize = 120;
constexpr int kCentreX = kDialX + kDialSize / 2, kCentreY = kDialY + kDialSize / 2;
constexpr float kRingRadius = (kDialSize - kDialSize * 0.1f) / 2.0f;

bool within20s(const std::function<bool()>& done) {
    return zrtest::within(std::chrono::seconds(20), done);
}

std::string at(int x, int y) {
    return std::to_string(x) + " " + std::to_string(y);
}

// The point of the ring at `share` of the way from its minimum, which is at
// the lower left, clockwise over three quarters of a turn.
void ringPoint(double share, int& x, int& y) {
    const double angle = 0.75 * std::numbers::pi + share * 1.5 * std::numbers::pi;
    x = kCentreX + int(std::lround(kRingRadius * std::cos(angle)));
    y = kCentreY + int(std::lround(kRingRadius * std::sin(angle)));
}

class DialExample : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(detached::test::XServer::shared().isRunning());
        std::vector<std::string> env = driver.env();
        env.insert(env.end(), {"LP_NUM_THREADS=2", "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"});
        app = std::make_unique<AppProcess>(std::vector<std::string>{DIAL_PROGRAM}, env, scratch.path() + "/dial.log");
        ASSERT_TRUE(app->isRunning());
        // The driver clears its files as it starts, with the first frame:
        // commands go once the window shows.
        ASSERT_TRUE(within20s([&] {
            shot = probe.capture(kTitle);
            return shot.width > 0 && orvane::e2e::nearColour(shot.at(2, 2), kBackground, 2);
        })) << "windows: " << probe.describeWindows() << "\nlog: " << app->log();
        const std::string tree = driver.send("QUERY_TREE");
        ASSERT_NE(tree.find("Dial"), std::string::npos) << tree << "\nlog: " << app->log();
        // The driver's own pointer mark would cover pixels near the pointer.
        ASSERT_EQ(driver.send("CURSOR hide").rfind("OK", 0), 0u);
    }

    // A failing test leaves the frame it judged last beside its output.
    void TearDown() override {
        if (HasFailure() && shot.width > 0) {
            const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
            orvane::e2e::writePng(std::string(DIAL_TEST_OUTPUT "/") + test->test_suite_name() + "." + test->name() +
                                      ".failed.png",
                                  shot);
        }
        if (app && app->isRunning()) {
            EXPECT_EQ(app->stop(), 0) << "SIGTERM ends it with 0\n" << app->log();
        }
    }

    // Waits for the dial's value and the label's text to read so.
    void expectReads(int value, const std::string& text) {
        const std::string wantValue = "OK value=" + std::to_string(value) + "\n";
        const std::string wantText = "OK text=\"" + text + "\"\n";
        EXPECT_TRUE(within20s([&] { return driver.send("QUERY_VALUE level") == wantValue; }))
            << driver.send("QUERY_VALUE level") << " for " << value;
        EXPECT_TRUE(within20s([&] { return driver.send("QUERY_TEXT readout") == wantText; }))
            << driver.send("QUERY_TEXT readout") << " for " << text;
    }

    // Waits for the ring to show `ink` at `share` of its way.
    bool ringShows(double share, uint32_t ink) {
        int x = 0, y = 0;
        ringPoint(share, x, y);
        return within20s([&] {
            shot = probe.capture(kTitle);
            return orvane::e2e::nearColour(shot.at(x, y), ink, 8);
        });
    }

    ScratchFolder scratch{"dial"};
    DriverFiles driver{scratch.path()};
    WindowProbe probe;
    std::unique_ptr<AppProcess> app;
    WindowProbe::Shot shot;
};

// The class registered before the text was read: the text's "Dial" made
// one, with its own keyword (the range) and the value within it.
TEST_F(DialExample, ResourceTextMakesTheRegisteredClassWithItsKeywords) {
    const std::string widget = driver.send("QUERY_WIDGET level");
    EXPECT_EQ(widget.rfind("OK type=Dial ", 0), 0u) << widget;
    EXPECT_NE(widget.find("rect=" + std::to_string(kDialX) + "," + std::to_string(kDialY) + ",120,120"),
              std::string::npos)
        << widget;
    expectReads(30, "Level 30");
    EXPECT_EQ(app->log().find("dial: "), std::string::npos) << app->log();
}

// The dial holds the pointer from the press to the release: moves beyond
// it, and beyond the window, still turn it. The label hears each Changed,
// in progress while the button is held, and the last without.
TEST_F(DialExample, ADragTurnsItWhileThePointerIsHeldAndEndsWithAFinalChange) {
    driver.send("MOUSE_MOVE " + at(kCentreX, kCentreY));
    driver.send("MOUSE_DOWN " + at(kCentreX, kCentreY));
    // 200 pixels of drag go over the range of 100.
    driver.send("MOUSE_MOVE " + at(kCentreX, kCentreY - 40));
    expectReads(50, "Level 50 (dragging)");
    driver.send("MOUSE_MOVE " + at(kCentreX, -300));
    expectReads(100, "Level 100 (dragging)");
    driver.send("MOUSE_UP " + at(kCentreX, -300));
    expectReads(100, "Level 100");

    const std::string events = driver.send("EVENTS");
    EXPECT_NE(events.find("\"type\":\"Changed\""), std::string::npos) << events;
    EXPECT_NE(events.find("\"widget_class\":\"Dial\""), std::string::npos) << events;
}

// The same through the X server: XTest's press and moves reach the dial as
// a user's do, past the window's lower edge too; so do its wheel steps up
// and, the dial focused by the press, its keys.
TEST_F(DialExample, ARealDragWheelAndKeysThroughTheXServerTurnIt) {
    const int x = shot.x + kCentreX, y = shot.y + kCentreY;
    probe.pressAndMove(x, y, x, y - 60);
    expectReads(60, "Level 60 (dragging)");
    probe.movePointer(x, y + 240);
    expectReads(0, "Level 0 (dragging)");
    probe.release();
    expectReads(0, "Level 0");
    probe.wheel(x, y, true, 2);
    expectReads(2, "Level 2");
    probe.pressKey("Page_Up");
    expectReads(12, "Level 12");
}

// A click gives the dial the focus and turns nothing; then each key and
// wheel step turns it by its share of the range, up to its ends.
TEST_F(DialExample, KeysAndTheWheelTurnItByStepsOfTheRange) {
    driver.send("MOUSE_CLICK " + at(kCentreX, kCentreY));
    EXPECT_TRUE(within20s([&] { return driver.send("QUERY_FOCUSED").find("type=Dial ") != std::string::npos; }))
        << driver.send("QUERY_FOCUSED");
    expectReads(30, "Level 30");
    struct Step {
        std::string command;
        int value;
    };
    const Step steps[] = {
        {"KEY_PRESS up", 31},
        {"KEY_PRESS right", 32},
        {"KEY_PRESS pagedown", 22},
        {"KEY_PRESS down", 21},
        {"KEY_PRESS left", 20},
        {"MOUSE_WHEEL " + at(kCentreX, kCentreY) + " 0 -1", 21},
        {"MOUSE_WHEEL " + at(kCentreX, kCentreY) + " 0 1", 20},
        {"KEY_PRESS end", 100},
        {"KEY_PRESS pageup", 100},
        {"KEY_PRESS home", 0},
        {"KEY_PRESS down", 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.command);
        EXPECT_EQ(driver.send(step.command).rfind("OK", 0), 0u);
        expectReads(step.value, "Level " + std::to_string(step.value));
    }
}

// Its own painting in the sheet's colours, read back from the X server: the
// value's part of the ring in its color for each state the framework keeps
// (plain, hovered, pressed), the rest in the custom property --dial-track.
TEST_F(DialExample, PaintsItsValueInTheColourOfItsStateAndTheTrackInTheCustomProperty) {
    // At 30 of 0 to 100 the value's part ends at 0.3 of the way.
    EXPECT_TRUE(ringShows(0.15, kValueInk));
    EXPECT_TRUE(ringShows(0.6, kTrack));
    driver.send("MOUSE_MOVE " + at(kCentreX, kCentreY));
    EXPECT_TRUE(ringShows(0.15, kHoveredInk)) << "hovered";
    driver.send("MOUSE_DOWN " + at(kCentreX, kCentreY));
    EXPECT_TRUE(ringShows(0.15, kPressedInk)) << "pressed";
    EXPECT_TRUE(ringShows(0.6, kTrack)) << "pressed";
    driver.send("MOUSE_UP " + at(kCentreX, kCentreY));
    EXPECT_TRUE(ringShows(0.15, kHoveredInk)) << "released";
    driver.send("MOUSE_MOVE 5 5");
    EXPECT_TRUE(ringShows(0.15, kValueInk)) << "left";
    // Turned to 80, the value's part reaches past 0.6.
    driver.send("MOUSE_CLICK " + at(kCentreX, kCentreY));
    driver.send("KEY_PRESS end");
    driver.send("MOUSE_MOVE 5 5");
    driver.send("KEY_PRESS pagedown");
    driver.send("KEY_PRESS pagedown");
    expectReads(80, "Level 80");
    EXPECT_TRUE(ringShows(0.6, kValueInk));
    EXPECT_TRUE(ringShows(0.95, kTrack));
}

} // namespace
