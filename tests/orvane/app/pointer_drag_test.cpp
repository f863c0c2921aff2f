#include "app_session.h"
#include "driver_session.h"
#include "window_probe.h"
#include "x_server.h"
#include "zra/core/plugin_entry.h"

#include <gtest/gtest.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Slider drags on orvane-app's editor, the pointer moved through XTest the
// way a mouse tells of motion (steps) and the way a tablet, a VNC server or
// a remote desktop does (positions); the sliders' values read back through
// the automation driver.

namespace orvane::e2e {
namespace {

using Path = std::vector<std::pair<int, int>>;
using Motion = WindowProbe::Motion;

// A PICK answer's "value", NaN when it has none.
double valueIn(const std::string& pick) {
    const std::string key = "\"value\":";
    const size_t at = pick.find(key);
    double value = std::nan("");
    if (at != std::string::npos) std::from_chars(pick.data() + at + key.size(), pick.data() + pick.size(), value);
    return value;
}

Path reversed(const Path& path) {
    Path back;
    for (auto it = path.rbegin(); it != path.rend(); ++it) back.emplace_back(-it->first, -it->second);
    return back;
}

Path repeated(std::pair<int, int> step, int times) {
    return Path(size_t(times), step);
}

class OrvaneAppPointerDrag : public ::testing::Test {
protected:
    OrvaneAppPointerDrag() : session("pointer-drag"), driver(session), probe(displayName()) {}

    // The shared Xvfb, unless a suite starts a server of its own.
    static detached::test::XServer* ownServer;
    static const char* displayName() { return ownServer != nullptr ? ownServer->display() : nullptr; }

    void SetUp() override {
        ASSERT_TRUE(ownServer != nullptr ? ownServer->isRunning() : detached::test::XServer::shared().isRunning())
            << "Xvfb did not start";
        ASSERT_FALSE(session.home.path().empty());
        ASSERT_TRUE(session.startApp(displayName())) << "the program did not start";
        ASSERT_TRUE(probe.waitForTitle(name, name)) << session.app->log();
        ASSERT_TRUE(waitForSettledLayout(driver, probe, name)) << session.app->log();
    }
    void TearDown() override {
        if (session.app && session.app->isRunning()) {
            EXPECT_EQ(session.app->stop(), 0) << session.app->log();
        }
    }

    std::string pickSlider(const std::string& id) { return driver.send("PICK by=id val=" + id); }
    double valueOf(const std::string& id) { return valueIn(pickSlider(id)); }
    // The slider's middle on the screen.
    void sliderCentre(const std::string& id, int& x, int& y) {
        screenCentre(pickSlider(id), probe.capture(name), x, y);
    }
    // How the driver's events name the slider's widget.
    std::string hashOf(const std::string& id) {
        const std::string slider = pickSlider(id);
        EXPECT_EQ(slider.rfind("OK {\"type\":\"OrvSlider\"", 0), 0u) << slider;
        const size_t at = slider.find("\"id_hash\":");
        return "\"widget_id_hash\":" + std::to_string(std::strtoul(slider.c_str() + at + 10, nullptr, 10)) + ",";
    }
    int nextEvent() { return number(driver.send("EVENTS max=1"), "\"next_seq\":"); }
    // Waits (bounded) until the driver's events since `since` hold `count`
    // of that type for the slider after the first one of `after` (any place
    // when empty).
    bool waitForEvent(int since, const std::string& hash, const std::string& type, const std::string& after = "",
                      int count = 1) {
        std::string events;
        const bool seen = zrtest::eventually([&] {
            events = driver.send("EVENTS since=" + std::to_string(since));
            size_t from = 0;
            if (!after.empty()) {
                from = events.find("\"type\":\"" + after + "\"," + hash);
                if (from == std::string::npos) return false;
            }
            const std::string wanted = "\"type\":\"" + type + "\"," + hash;
            int found = 0;
            for (from = events.find(wanted, from); from != std::string::npos; from = events.find(wanted, from + 1))
                ++found;
            return found >= count;
        });
        EXPECT_TRUE(seen) << count << " " << type << " after " << after << ": " << events.substr(0, 600);
        return seen;
    }

    // Presses the slider at its middle and waits until the press has locked
    // the pointer, which the lock tells by a move where the drag stands.
    // `locked` false: as a hand that moves at once, without waiting.
    void pressSlider(const std::string& id, int& x, int& y, bool locked) {
        const std::string hash = hashOf(id);
        const int since = nextEvent();
        sliderCentre(id, x, y);
        probe.press(x, y);
        if (locked) waitForEvent(since, hash, "MouseMove", "MouseDown");
    }
    // Lets go: the slider's value once the program has taken the release.
    double releaseSlider(const std::string& id, int since) {
        probe.release();
        return released(id, since, 1);
    }
    // Waits until the program has taken the `releases`-th release since
    // `since`, which comes after every motion: the slider's value then.
    double released(const std::string& id, int since, int releases) {
        waitForEvent(since, hashOf(id), "MouseUp", "", releases);
        // Past the double-click time (0.4 s) since the program took the
        // release: the next press is a new click.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        return valueOf(id);
    }
    // Presses the slider, follows the path and lets go: the slider's value.
    double drag(const std::string& id, const Path& path, Motion motion, bool locked = true) {
        const int since = nextEvent();
        int x = 0, y = 0;
        pressSlider(id, x, y, locked);
        probe.follow(x, y, path, motion);
        return releaseSlider(id, since);
    }
    // Moves the window to the screen's top, until the slider's middle is
    // less than `below` pixels from it (at `y`), and drags the slider up by
    // 50 pixels in moves of 10 from `start`, by `shortMove`. The lock in
    // place, the first move of a drag counts as every other.
    void atTheTop(const std::string& id, int below, int& y, double& start, double& shortMove) {
        probe.move(name, 40, 0);
        int x = 0;
        ASSERT_TRUE(zrtest::eventually([&] {
            sliderCentre(id, x, y);
            return y < below;
        })) << "the slider's middle is " << y << " pixels below the screen's top";
        start = valueOf(id);
        ASSERT_FALSE(std::isnan(start)) << pickSlider(id);
        shortMove = drag(id, repeated({0, -10}, 5), Motion::Steps) - start;
        ASSERT_GT(shortMove, 0.0);
    }
    // Back to the slider's default value by a double click.
    void resetSlider(const std::string& id) {
        const int since = nextEvent();
        int x = 0, y = 0;
        sliderCentre(id, x, y);
        probe.tap(x, y);
        probe.tap(x, y);
        released(id, since, 2);
    }

    const std::string name = zra::thisPlugin().descriptor().name;
    AppSession session;
    DriverSession driver;
    WindowProbe probe;
};

detached::test::XServer* OrvaneAppPointerDrag::ownServer = nullptr;

// The same path of the hand moves a slider as far whether the device tells
// of it by steps or by positions. Each slider is dragged along its path
// by positions, back by steps, then along the path by steps again: the two
// drags along the path move it alike.
TEST_F(OrvaneAppPointerDrag, ADragByPositionsMovesASliderAsADragBySteps) {
    const struct {
        const char* id;
        Path path;
    } cases[] = {
        // RATE: 40 pixels up in ten moves.
        {"lfo-rate", repeated({0, -4}, 10)},
        // Voice 1's level, from the top: moves of 2 to 6 pixels down.
        {"voice-1-level", {{0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}, {0, 2}, {0, 4}, {0, 6}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const double start = valueOf(c.id);
        ASSERT_FALSE(std::isnan(start)) << pickSlider(c.id);
        const double byPositions = drag(c.id, c.path, Motion::Positions);
        const double back = drag(c.id, reversed(c.path), Motion::Steps);
        const double bySteps = drag(c.id, c.path, Motion::Steps);
        EXPECT_NE(bySteps, back) << "the drag moves the slider";
        for (const double v : {byPositions, bySteps}) {
            EXPECT_GT(v, 0.0) << "within the travel";
            EXPECT_LT(v, 1.0) << "within the travel";
        }
        EXPECT_NEAR(byPositions - start, bySteps - back, 1e-6)
            << "by positions from " << start << " to " << byPositions << ", by steps from " << back << " to "
            << bySteps;
    }
}

// A mouse's drag goes on past the edge of the screen: the window at the
// screen's top, the filter range (at the bottom of its travel) dragged up
// by steps by more than lies between its middle and the screen's top moves
// by all of it, as far as a short drag's pixels over the whole travel say.
TEST_F(OrvaneAppPointerDrag, ADragByStepsGoesOnPastTheScreensEdge) {
    const std::string id = "filter-range";
    int y = 0;
    double start = 0, shortMove = 0;
    ASSERT_NO_FATAL_FAILURE(atTheTop(id, 300, y, start, shortMove));
    const double perPixel = shortMove / 50;
    const int steps = y / 10 + 7;
    const double expected = double(steps) * 10 * perPixel;
    ASSERT_LT(start + shortMove + expected, 1.0) << "the test's drag stays within the travel";
    const double moved = drag(id, repeated({0, -10}, steps), Motion::Steps) - start - shortMove;
    EXPECT_NEAR(moved, expected, 1e-6) << steps << " moves of 10 pixels from " << y
                                       << " pixels below the screen's top";
}


// On a screen of 1600 x 1000, as a new user's: the editor's locked drags
// read as the hand moved, whatever the hand does between the press and the
// release, and wherever the window is.
class OrvaneAppLockedDrag : public OrvaneAppPointerDrag {
protected:
    static void SetUpTestSuite() { ownServer = new detached::test::XServer("1600x1000x24"); }
    static void TearDownTestSuite() {
        delete ownServer;
        ownServer = nullptr;
    }

    // A drag of VOICE 3 TUNE from its default (0.5).
    double tuneDrag(const Path& path) {
        resetSlider(kTune);
        EXPECT_DOUBLE_EQ(valueOf(kTune), 0.5) << "the default";
        return drag(kTune, path, Motion::Steps);
    }
    // Up by `pixels` as a steady hand moves, 2 pixels a motion, the first
    // motion 1 pixel for an odd number. The slider counts a drag from its
    // first motion past 2 pixels: such a drag of K + 1 pixels counts K, as
    // one of a pixel and then K does, and one motion of K.
    static Path steadyUp(int pixels) {
        Path path = repeated({0, -2}, pixels / 2);
        if (pixels % 2 != 0) path.insert(path.begin(), {0, -1});
        return path;
    }

    const std::string kTune = "tune-3";
};

// A hand that stands all but still (1 pixel up) and then flicks up by K
// pixels in one motion ends where a steady hand going as far does, and so
// does one whose only motion after the press is the flick (whose first
// motion the slider used to lose).
TEST_F(OrvaneAppLockedDrag, AFlickAfterAPauseOrRightAfterThePressEndsWhereASteadyDragDoes) {
    for (const int flick : {100, 120, 150}) {
        SCOPED_TRACE("a flick of " + std::to_string(flick));
        const double steady = tuneDrag(steadyUp(flick + 1));
        EXPECT_GT(steady, 0.5) << "the drag moves the slider";
        EXPECT_DOUBLE_EQ(tuneDrag({{0, -1}, {0, -flick}}), steady) << "a pause then the flick";
    }
    for (const int flick : {30, 60, 100}) {
        SCOPED_TRACE("a press and one motion of " + std::to_string(flick));
        const double steady = tuneDrag(steadyUp(flick + 1));
        EXPECT_GT(steady, 0.5) << "the drag moves the slider";
        EXPECT_DOUBLE_EQ(tuneDrag({{0, -flick}}), steady);
    }
}

// Another client warps the pointer by 60 pixels during the hand's drag of
// 80 pixels: the slider ends where the hand's drag alone takes it.
TEST_F(OrvaneAppLockedDrag, AnotherClientsWarpDuringADragMovesNothing) {
    const double hand = tuneDrag(repeated({0, -10}, 8));
    EXPECT_GT(hand, 0.5) << "the drag moves the slider";
    resetSlider(kTune);
    const int since = nextEvent();
    int x = 0, y = 0;
    pressSlider(kTune, x, y, true);
    probe.follow(x, y, repeated({0, -10}, 4), Motion::Steps);
    probe.warpPointerBy(0, -60);
    probe.follow(x, y - 40, repeated({0, -10}, 4), Motion::Steps);
    EXPECT_DOUBLE_EQ(releaseSlider(kTune, since), hand);
}

// The window partly below the screen's bottom edge, its middle off the
// screen: VOICE 1 TUNE's drags of 40 and 60 pixels end where they do with
// the window on the screen.
TEST_F(OrvaneAppLockedDrag, AWindowPartlyOffTheScreenDragsAsOneOnIt) {
    const std::string id = "tune-1";
    std::vector<double> onScreen;
    for (const int pixels : {40, 60}) {
        resetSlider(id);
        onScreen.push_back(drag(id, steadyUp(pixels), Motion::Steps));
        EXPECT_GT(onScreen.back(), 0.5) << "the drag moves the slider";
    }
    probe.move(name, 100, 800);
    int x = 0, y = 0;
    ASSERT_TRUE(zrtest::eventually([&] {
        sliderCentre(id, x, y);
        return y > 800;
    })) << "the slider's middle is at " << y;
    ASSERT_LT(y, 1000) << "on the screen";
    for (const int pixels : {40, 60}) {
        resetSlider(id);
        EXPECT_DOUBLE_EQ(drag(id, steadyUp(pixels), Motion::Steps), onScreen[pixels == 40 ? 0 : 1])
            << "a drag of " << pixels << " pixels";
    }
}

// A drag long enough for the hidden pointer to be brought back from near
// the screen's edge at least twice (a third of the screen's height from the
// top, to its middle): the filter range moves by every pixel, there and
// back.
TEST_F(OrvaneAppLockedDrag, ADragThatWrapsTwiceMovesByEveryPixel) {
    const std::string id = "filter-range";
    int y = 0;
    double start = 0, shortMove = 0;
    ASSERT_NO_FATAL_FAILURE(atTheTop(id, 1000 / 3 + 200, y, start, shortMove));
    const double perPixel = shortMove / 50;
    // From the middle of the slider up to the wrap line, then twice from
    // the screen's middle to it, and on.
    const int pixels = (y - 1000 / 3) + 2 * (500 - 1000 / 3) + 40;
    const Path up = repeated({0, -10}, pixels / 10 + 1);
    ASSERT_LT(start + shortMove + double(up.size()) * 10 * perPixel, 1.0) << "the drag stays within the travel";
    const double bySteps = drag(id, up, Motion::Steps);
    EXPECT_NEAR(bySteps - start - shortMove, double(up.size()) * 10 * perPixel, 1e-6);
    const double back = drag(id, reversed(up), Motion::Steps);
    EXPECT_NEAR(back, start + shortMove, 1e-6);
}

} // namespace
} // namespace orvane::e2e
