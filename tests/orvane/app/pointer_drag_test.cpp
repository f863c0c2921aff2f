#include "app_session.h"
#include "driver_session.h"
#include "slider_drags.h"
#include "window_probe.h"
#include "x_server.h"
#include "xwayland_desktop.h"
#include "zra/core/plugin_entry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Slider drags on orvane-app's editor, the pointer moved through XTest the
// way a mouse tells of motion (steps) and the way a tablet, a VNC server or
// a remote desktop does (positions); the sliders' values read back through
// the automation driver.

namespace orvane::e2e {
namespace {

using Path = SliderDrags::Path;
using Motion = SliderDrags::Motion;


Path reversed(const Path& path) {
    Path back;
    for (auto it = path.rbegin(); it != path.rend(); ++it) back.emplace_back(-it->first, -it->second);
    return back;
}

Path repeated(std::pair<int, int> step, int times) {
    return Path(size_t(times), step);
}

// One copy of the program on an X server (the shared one when null): its
// driver, a probe there, and the drags of its sliders.
struct StandaloneEditor {
    StandaloneEditor(const char* tag, const char* display)
        : session(tag), driver(session), probe(display), where(display) {}
    // Starts the program and waits until its editor is laid out.
    testing::AssertionResult start() {
        if (session.home.path().empty()) return testing::AssertionFailure() << "no home folder";
        if (!session.startApp(where)) return testing::AssertionFailure() << "the program did not start";
        if (!probe.waitForTitle(name, name)) return testing::AssertionFailure() << session.app->log();
        if (!waitForSettledLayout(driver, probe, name)) return testing::AssertionFailure() << session.app->log();
        return testing::AssertionSuccess();
    }
    void stop() {
        if (session.app && session.app->isRunning()) {
            EXPECT_EQ(session.app->stop(), 0) << session.app->log();
        }
    }

    const std::string name = zra::thisPlugin().descriptor().name;
    AppSession session;
    DriverSession driver;
    WindowProbe probe;
    const char* where;
};

class EditorDrags : public StandaloneEditor, public SliderDrags {
public:
    EditorDrags(const char* tag, const char* display)
        : StandaloneEditor(tag, display), SliderDrags(driver, probe, [this] {
              const WindowProbe::Shot shot = probe.capture(name);
              return std::make_pair(shot.x, shot.y);
          }) {}
};

class OrvaneAppPointerDrag : public ::testing::Test, protected EditorDrags {
protected:
    OrvaneAppPointerDrag() : EditorDrags("pointer-drag", displayName()) {}

    // The shared Xvfb, unless a suite starts a server of its own.
    static detached::test::XServer* ownServer;
    static const char* displayName() { return ownServer != nullptr ? ownServer->display() : nullptr; }

    void SetUp() override {
        ASSERT_TRUE(ownServer != nullptr ? ownServer->isRunning() : detached::test::XServer::shared().isRunning())
            << "Xvfb did not start";
        ASSERT_TRUE(start());
    }
    void TearDown() override { stop(); }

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
    // motion 1 pixel for an odd number. Once past its 2 pixels the slider
    // counts the drag from the press: such a drag of K pixels counts K, as
    // one of a pixel and then K - 1 does, and one motion of K.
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
        const double steady = tuneDrag(steadyUp(flick));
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

// The editor's locked drags on a Wayland desktop, as GNOME and KDE run X
// programs: on Xwayland under weston, the pointer moved by weston's seat
// (XTest on the Xvfb weston's X11 back end runs on), as a user's mouse moves
// it there. Beside them the same drags by XTest straight to Xwayland, and
// on a plain Xvfb of the output's size, where the window has the same size.
class OrvaneAppXwaylandDrag : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        desktop = new detached::test::XwaylandDesktop(1600, 1000);
        plain = new detached::test::XServer("1600x1000x24");
    }
    static void TearDownTestSuite() {
        delete desktop;
        desktop = nullptr;
        delete plain;
        plain = nullptr;
    }
    void SetUp() override {
        if (!desktop->isRunning()) GTEST_SKIP() << "no Wayland desktop here: " << desktop->whyNot();
        ASSERT_TRUE(plain->isRunning()) << "Xvfb did not start";
        // One after the other: a driver's files reach the program it
        // starts through the test's environment.
        onPlain = std::make_unique<EditorDrags>("xwayland-drag-plain", plain->display());
        ASSERT_TRUE(onPlain->start());
        onXwayland = std::make_unique<EditorDrags>("xwayland-drag", desktop->display());
        ASSERT_TRUE(onXwayland->start()) << desktop->log();
        seat = std::make_unique<WindowProbe>(desktop->seatDisplay());
        const WindowProbe::Shot a = onPlain->probe.capture(onPlain->name);
        const WindowProbe::Shot b = onXwayland->probe.capture(onXwayland->name);
        ASSERT_EQ(std::make_pair(a.windowWidth, a.windowHeight), std::make_pair(b.windowWidth, b.windowHeight))
            << "the window's size on either server";
    }
    void TearDown() override {
        for (EditorDrags* editor : {onPlain.get(), onXwayland.get()})
            if (editor) editor->stop();
    }

    static detached::test::XwaylandDesktop* desktop;
    static detached::test::XServer* plain;
    std::unique_ptr<EditorDrags> onPlain, onXwayland;
    std::unique_ptr<WindowProbe> seat;
};

detached::test::XwaylandDesktop* OrvaneAppXwaylandDrag::desktop = nullptr;
detached::test::XServer* OrvaneAppXwaylandDrag::plain = nullptr;

// Sliders by each of the window's four edges and in its middle, dragged
// slowly (2 pixels a motion) and quickly: through weston's seat, by XTest
// on Xwayland and on plain X, each from the slider's default, the same
// drag ends at the same value, and the pointer is shown again at the same
// place in the window.
TEST_F(OrvaneAppXwaylandDrag, ADragThroughTheCompositorsSeatEndsWhereItDoesOnPlainX) {
    // Slow drags start with a motion past the slider's dead zone of 2
    // pixels: it counts the same however the motions after it are grouped
    // when read.
    const auto slowly = [](int dirX, int dirY, int motions) {
        Path path{{3 * dirX, 3 * dirY}};
        path.insert(path.end(), size_t(motions - 1), {2 * dirX, 2 * dirY});
        return path;
    };
    const struct {
        const char* what;
        const char* id;
        Path path;
    } cases[] = {
        {"LFO RATE, by the left edge: 7 pixels up, slowly", "lfo-rate", slowly(0, -1, 3)},
        {"LFO RATE: 72 pixels up, slowly", "lfo-rate", {{0, -3}, {0, -3}, {0, -6}, {0, -6}, {0, -6}, {0, -6},
                                                        {0, -6}, {0, -6}, {0, -6}, {0, -6}, {0, -6}, {0, -6}, {0, -6}}},
        {"LFO RATE: 90 pixels up, quickly", "lfo-rate", repeated({0, -30}, 3)},
        {"LOUD LEV, by the right edge: 41 pixels down, slowly", "amp-level", slowly(0, 1, 20)},
        {"LOUD LEV: 80 pixels down, quickly", "amp-level", repeated({0, 40}, 2)},
        {"VOICE 1 LEVEL, by the top edge: 31 pixels down, slowly", "voice-1-level", slowly(0, 1, 15)},
        {"VOICE 1 LEVEL: 100 pixels down in one motion", "voice-1-level", {{0, 100}}},
        {"TUNE, by the bottom left: 41 pixels right, slowly", "tune", slowly(1, 0, 20)},
        {"TUNE: 120 pixels left, quickly", "tune", repeated({-40, 0}, 3)},
        {"VOLUME, by the bottom right: 41 pixels down, slowly", "volume", slowly(0, 1, 20)},
        {"VOLUME: 90 pixels down, quickly", "volume", repeated({0, 45}, 2)},
        {"VOICE 3 TUNE, in the middle: 61 pixels up, slowly", "tune-3", slowly(0, -1, 30)},
        {"VOICE 3 TUNE: 100 pixels up in one motion", "tune-3", {{0, -100}}},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        onPlain->resetSlider(c.id);
        const double start = onPlain->valueOf(c.id);
        const double onX = onPlain->drag(c.id, c.path, Motion::Steps);
        EXPECT_NE(onX, start) << "the drag moves the slider";
        const std::pair<int, int> shownOnX = onPlain->shownPointer();
        onXwayland->moveThrough(nullptr, nullptr);
        onXwayland->resetSlider(c.id);
        EXPECT_NEAR(onXwayland->drag(c.id, c.path, Motion::Steps), onX, 1e-9) << "by XTest on Xwayland";
        onXwayland->moveThrough(desktop, seat.get());
        onXwayland->resetSlider(c.id);
        EXPECT_NEAR(onXwayland->drag(c.id, c.path, Motion::Steps), onX, 1e-9) << "through weston's seat";
        EXPECT_EQ(onXwayland->shownPointer(), shownOnX) << "where the pointer is shown after the release";
    }
}

} // namespace
} // namespace orvane::e2e
