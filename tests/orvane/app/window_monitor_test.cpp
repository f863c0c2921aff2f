#include "editor_window.h"
#include "zra/core/plugin_entry.h"
#include "zra/core/plugin_instance.h"
#include "zra/formats/standalone/window_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

// orvane-app's window against its monitor under openbox while the scale
// changes: by Xft.dpi while it runs, by a move to a monitor of another
// density (xrandr --setmonitor on one Xvfb screen), by the outer monitor
// going away; and the first window on a small dense screen. What is checked
// is what the server holds: the window's place and size, its size hints,
// and the editor drawn in it.

namespace orvane::e2e {
namespace {

using Geometry = WindowProbe::Geometry;

const zra::PluginDescriptor& descriptor() { return zra::thisPlugin().descriptor(); }

int pixels(int points, double scale) { return int(std::lround(points * scale)); }

// xrandr run on the test's server as a user runs it; false when it failed.
bool xrandr(const EditorWindow& editor, const std::string& arguments) {
    const std::string command = "DISPLAY=" + std::string(editor.server.display()) + " xrandr " + arguments + " 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

// A monitor of `widthPixels` at `dpi` (its physical width made to match).
std::string monitorGeometry(int widthPixels, int heightPixels, int dpi, int x) {
    const int mmWide = int(std::lround(widthPixels * 25.4 / dpi));
    const int mmHigh = int(std::lround(heightPixels * 25.4 / dpi));
    return std::to_string(widthPixels) + "/" + std::to_string(mmWide) + "x" + std::to_string(heightPixels) + "/" +
           std::to_string(mmHigh) + "+" + std::to_string(x) + "+0";
}

struct Area {
    int x, y, width, height;
};

bool inside(const Geometry& g, const Area& a) {
    return g.width > 0 && g.x >= a.x && g.y >= a.y && g.x + g.width <= a.x + a.width &&
           g.y + g.height <= a.y + a.height;
}

std::string describe(const Geometry& g) {
    return std::to_string(g.width) + "x" + std::to_string(g.height) + " at " + std::to_string(g.x) + "," +
           std::to_string(g.y);
}

// The editor's limits at `scale` are the window manager's.
bool limitsAtScale(WindowProbe& probe, const std::string& name, double scale, WindowProbe::SizeLimits* seen) {
    const zra::PluginDescriptor& d = descriptor();
    return zrtest::eventually([&] {
        *seen = probe.sizeLimits(name);
        return seen->minWidth == pixels(d.editorMinWidth, scale) && seen->minHeight == pixels(d.editorMinHeight, scale) &&
               seen->maxWidth == pixels(d.editorMaxWidth, scale) && seen->maxHeight == pixels(d.editorMaxHeight, scale);
    });
}

// Waits (bounded) until the window is `width` wide (within the aspect
// ratio's rounding) and lies inside `area`, and has held so for a while.
testing::AssertionResult settlesAt(WindowProbe& probe, const std::string& name, int width, const Area& area) {
    Geometry g;
    int held = 0;
    const bool settled = zrtest::eventually([&] {
        g = probe.geometry(name);
        held = std::abs(g.width - width) <= 2 && inside(g, area) ? held + 1 : 0;
        return held >= 20;
    });
    if (settled) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "window " << describe(g) << ", expected " << width << " wide inside "
                                       << area.width << "x" << area.height << "+" << area.x << "+" << area.y;
}

// The window drawn: the strip and the range cap, whose centre in the
// editor's own units (the window's width is the scale) comes back.
bool rangeCapInUnits(EditorWindow& editor, double& x, double& y) {
    int capX = 0, capY = 0;
    WindowProbe::Shot shot;
    if (!waitForEditor(editor.probe, editor.name, shot, capX, capY)) return false;
    x = capX * 1000.0 / shot.windowWidth;
    y = capY * 1000.0 / shot.windowWidth;
    return true;
}

class OrvaneAppWindowMonitor : public testing::Test {
protected:
    // With `monitors` (xrandr's arguments, one call each) set up first.
    bool open(const char* tag, const char* screen, int dpi, const std::vector<std::string>& monitors = {}) {
        editor = std::make_unique<EditorWindow>(tag, screen);
        if (!editor->server.startWindowManager()) return false;
        for (const std::string& monitor : monitors) EXPECT_TRUE(xrandr(*editor, monitor)) << monitor;
        const testing::AssertionResult started = editor->start(dpi);
        EXPECT_TRUE(started);
        return started;
    }
    void TearDown() override {
        if (editor && editor->session.app) {
            EXPECT_EQ(editor->session.app->stop(), 0) << editor->session.app->log();
        }
    }
    std::unique_ptr<EditorWindow> editor;
};

// 1920 x 1080 under openbox: the window at 96 is the editor's own size;
// Xft.dpi 144 and 192 set while it runs fit it to the screen, as the first
// window at that scale would be, with the window manager's limits of that
// scale; back at 96 it has its size and the editor its state again, and
// takes sizes the editor allows at 96; at 192 again, the program snaps a
// smaller size to the limit the window manager has.
TEST_F(OrvaneAppWindowMonitor, ALiveScaleChangeFitsTheScreenWithLimitsOfThatScaleAndBackKeepsSizeAndState) {
    if (!open("monitor-live", "1920x1080x24", 96)) GTEST_SKIP() << "no openbox";
    WindowProbe& probe = editor->probe;
    const std::string& name = editor->name;
    const zra::PluginDescriptor& d = descriptor();
    const Area screen{0, 0, 1920, 1080};
    ASSERT_TRUE(settlesAt(probe, name, d.editorWidth, screen));
    WindowProbe::SizeLimits limits;
    EXPECT_TRUE(limitsAtScale(probe, name, 1.0, &limits)) << "min " << limits.minWidth << " max " << limits.maxWidth;

    // The editor's state: the range cap where its value puts it.
    double capX = 0, capY = 0;
    ASSERT_TRUE(rangeCapInUnits(*editor, capX, capY));

    zra::PluginInstance program;
    ASSERT_TRUE(program.init(zra::thisPlugin()));
    for (int dpi : {192, 144}) {
        SCOPED_TRACE(dpi);
        const double scale = dpi / 96.0;
        probe.setXftDpi(dpi);
        // What a first window at this scale on this screen would be.
        const qk::RectT<int> area{0, 0, int(1920 / scale), int(1080 / scale)};
        const zra::MainWindowPlacement first = zra::placeMainWindow(program, &area);
        const int expected = pixels(first.width, scale);
        EXPECT_LE(expected, 1920);
        EXPECT_TRUE(settlesAt(probe, name, expected, screen));
        EXPECT_TRUE(limitsAtScale(probe, name, scale, &limits)) << "min " << limits.minWidth << " max " << limits.maxWidth;
    }
    program.shutdown();

    probe.setXftDpi(96);
    EXPECT_TRUE(settlesAt(probe, name, d.editorWidth, screen)) << "the size in points from before the changes";
    EXPECT_TRUE(limitsAtScale(probe, name, 1.0, &limits)) << "min " << limits.minWidth << " max " << limits.maxWidth;
    double againX = 0, againY = 0;
    ASSERT_TRUE(rangeCapInUnits(*editor, againX, againY));
    EXPECT_NEAR(againX, capX, 2.0);
    EXPECT_NEAR(againY, capY, 2.0) << "the cap's value went with a scale change";
    probe.resize(name, 1000, 321);
    EXPECT_TRUE(settlesAt(probe, name, 1000, screen)) << "at 96 the editor allows 1000 wide";

    // At 192 a size asked from outside below the minimum is snapped to the
    // minimum the window manager is told of.
    probe.setXftDpi(192);
    EXPECT_TRUE(limitsAtScale(probe, name, 2.0, &limits)) << "min " << limits.minWidth << " max " << limits.maxWidth;
    EXPECT_TRUE(settlesAt(probe, name, pixels(d.editorMinWidth, 2.0), screen));
    probe.resize(name, 1000, 321);
    EXPECT_TRUE(settlesAt(probe, name, pixels(d.editorMinWidth, 2.0), screen));
}

// Two monitors on one 3840 x 1080 screen, the left at 96 dpi and the right
// at 192: moved onto the right one the window takes its scale and fits it,
// moved to the right one's far edge it stays on it whole, and moved back it
// is its old size again.
TEST_F(OrvaneAppWindowMonitor, MovedBetweenMonitorsOfTwoDensitiesTheWindowFitsTheOneItIsOnAndStaysOnIt) {
    if (!open("monitor-move", "3840x1080x24", 0,
              {"--setmonitor LEFT " + monitorGeometry(1920, 1080, 96, 0) + " none",
               "--setmonitor RIGHT " + monitorGeometry(1920, 1080, 192, 1920) + " none"}))
        GTEST_SKIP() << "no openbox";
    WindowProbe& probe = editor->probe;
    const std::string& name = editor->name;
    const zra::PluginDescriptor& d = descriptor();
    const Area left{0, 0, 1920, 1080}, right{1920, 0, 1920, 1080};
    probe.move(name, 200, 200);
    ASSERT_TRUE(settlesAt(probe, name, d.editorWidth, left));

    zra::PluginInstance program;
    ASSERT_TRUE(program.init(zra::thisPlugin()));
    const qk::RectT<int> halfArea{0, 0, 960, 540};
    const int onRight = pixels(zra::placeMainWindow(program, &halfArea).width, 2.0);
    program.shutdown();
    struct Move {
        const char* what;
        int x;
        Area area;
        int width;
        double scale;
    };
    const Move moves[] = {
        {"onto the right monitor", 2000, right, onRight, 2.0},
        {"back to the left", 300, left, d.editorWidth, 1.0},
        // Most of it on the right monitor, its right part past the screen.
        {"to the right monitor's far edge", 3840 - 1300, right, onRight, 2.0},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.what);
        probe.move(name, m.x, 200);
        EXPECT_TRUE(settlesAt(probe, name, m.width, m.area));
        WindowProbe::SizeLimits limits;
        EXPECT_TRUE(limitsAtScale(probe, name, m.scale, &limits)) << "min " << limits.minWidth;
        double x = 0, y = 0;
        EXPECT_TRUE(rangeCapInUnits(*editor, x, y)) << "the editor is drawn";
    }
}

// Docked, the window is on the outer 96-dpi monitor right of a 192-dpi
// panel; undocked, the outer monitor and its part of the screen go, and the
// window is on the panel, fitted to it at its scale.
TEST_F(OrvaneAppWindowMonitor, UndockedTheWindowLandsOnThePanelFittedToItAtItsScale) {
    if (!open("monitor-undock", "3840x1080x24", 0,
              {"--setmonitor PANEL " + monitorGeometry(1920, 1080, 192, 0) + " none",
               "--setmonitor OUTER " + monitorGeometry(1920, 1080, 96, 1920) + " none"}))
        GTEST_SKIP() << "no openbox";
    WindowProbe& probe = editor->probe;
    const std::string& name = editor->name;
    const zra::PluginDescriptor& d = descriptor();
    probe.move(name, 2200, 300);
    ASSERT_TRUE(settlesAt(probe, name, d.editorWidth, Area{1920, 0, 1920, 1080}));

    ASSERT_TRUE(xrandr(*editor, "--delmonitor OUTER"));
    xrandr(*editor, "--fb 1920x1080"); // says it failed though the screen shrinks
    zra::PluginInstance program;
    ASSERT_TRUE(program.init(zra::thisPlugin()));
    const qk::RectT<int> halfArea{0, 0, 960, 540};
    const int onPanel = pixels(zra::placeMainWindow(program, &halfArea).width, 2.0);
    program.shutdown();
    EXPECT_TRUE(settlesAt(probe, name, onPanel, Area{0, 0, 1920, 1080}));
    WindowProbe::SizeLimits limits;
    EXPECT_TRUE(limitsAtScale(probe, name, 2.0, &limits)) << "min " << limits.minWidth;
    double x = 0, y = 0;
    EXPECT_TRUE(rangeCapInUnits(*editor, x, y)) << "the editor is drawn";
}

// A first start on a small and a large screen at 96, 144 and 192 dpi: the
// window lies on the screen whole, at the desktop's scale where the
// editor's minimum fits there, else at the largest quarter step that fits
// (192 dpi on 1366 x 768: 1.5).
TEST_F(OrvaneAppWindowMonitor, AFirstWindowLiesOnTheScreenAtTheLargestScaleItsMinimumFits) {
    struct Case {
        const char* screen;
        int width, height, dpi;
        double scale;
    };
    const Case cases[] = {
        {"1366x768x24", 1366, 768, 96, 1.0},  {"1366x768x24", 1366, 768, 144, 1.5},
        {"1366x768x24", 1366, 768, 192, 1.5}, {"2560x1440x24", 2560, 1440, 96, 1.0},
        {"2560x1440x24", 2560, 1440, 144, 1.5}, {"2560x1440x24", 2560, 1440, 192, 2.0},
    };
    zra::PluginInstance program;
    ASSERT_TRUE(program.init(zra::thisPlugin()));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " at " + std::to_string(c.dpi));
        if (!open("monitor-first", c.screen, c.dpi)) GTEST_SKIP() << "no openbox";
        const qk::RectT<int> area{0, 0, int(c.width / c.scale), int(c.height / c.scale)};
        const int expected = pixels(zra::placeMainWindow(program, &area).width, c.scale);
        EXPECT_TRUE(settlesAt(editor->probe, editor->name, expected, Area{0, 0, c.width, c.height}));
        WindowProbe::SizeLimits limits;
        EXPECT_TRUE(limitsAtScale(editor->probe, editor->name, c.scale, &limits)) << "min " << limits.minWidth;
        EXPECT_EQ(editor->session.app->stop(), 0) << editor->session.app->log();
        editor.reset();
    }
    program.shutdown();
}

} // namespace
} // namespace orvane::e2e
