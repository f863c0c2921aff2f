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
    OrvaneAppPointerDrag() : session("pointer-drag"), driver(session) {}

    void SetUp() override {
        ASSERT_TRUE(detached::test::XServer::shared().isRunning()) << "Xvfb did not start";
        ASSERT_FALSE(session.home.path().empty());
        ASSERT_TRUE(session.startApp()) << "the program did not start";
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

    // Presses the slider at its middle, follows the path and lets go; waits
    // (bounded) until the program has taken the release, which comes after
    // every motion. The slider's value then.
    double drag(const std::string& id, const Path& path, Motion motion) {
        const std::string slider = pickSlider(id);
        EXPECT_EQ(slider.rfind("OK {\"type\":\"OrvSlider\"", 0), 0u) << slider;
        const size_t at = slider.find("\"id_hash\":");
        const std::string hash =
            "\"widget_id_hash\":" + std::to_string(std::strtoul(slider.c_str() + at + 10, nullptr, 10)) + ",";
        const int since = number(driver.send("EVENTS max=1"), "\"next_seq\":");
        int x = 0, y = 0;
        screenCentre(slider, probe.capture(name), x, y);
        probe.pressAndFollow(x, y, path, motion);
        probe.release();
        std::string events;
        EXPECT_TRUE(zrtest::eventually([&] {
            events = driver.send("EVENTS since=" + std::to_string(since));
            return events.find("\"type\":\"MouseUp\"," + hash) != std::string::npos;
        })) << "the release reached " << id << ": " << events.substr(0, 600);
        // Past the double-click time (0.4 s) since the program took the
        // release: the next press is a new click.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        return valueOf(id);
    }

    const std::string name = zra::thisPlugin().descriptor().name;
    AppSession session;
    DriverSession driver;
    WindowProbe probe;
};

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
    probe.move(name, 40, 0);
    int x = 0, y = 0;
    ASSERT_TRUE(zrtest::eventually([&] {
        screenCentre(pickSlider(id), probe.capture(name), x, y);
        return y < 300;
    })) << "the slider's middle is " << y << " pixels below the screen's top";
    const double start = valueOf(id);
    ASSERT_FALSE(std::isnan(start)) << pickSlider(id);
    // The first move of a drag only starts it.
    const double shortMove = drag(id, repeated({0, -10}, 5), Motion::Steps) - start;
    ASSERT_GT(shortMove, 0.0);
    const double perPixel = shortMove / 40;
    const int steps = y / 10 + 8;
    const double expected = double(steps - 1) * 10 * perPixel;
    ASSERT_LT(start + shortMove + expected, 1.0) << "the test's drag stays within the travel";
    const double moved = drag(id, repeated({0, -10}, steps), Motion::Steps) - start - shortMove;
    EXPECT_NEAR(moved, expected, 1e-6) << steps << " moves of 10 pixels from " << y
                                       << " pixels below the screen's top";
}

} // namespace
} // namespace orvane::e2e
