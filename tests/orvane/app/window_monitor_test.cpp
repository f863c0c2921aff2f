#include "editor_window.h"
#include "zra/core/plugin_entry.h"
#include "zra/core/plugin_instance.h"
#include "zra/core/window_fit.h"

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

// xrandr's arguments for a 1920 x 1080 monitor named `name` at `dpi` (its
// physical size made to match), its left edge at `x`.
std::string monitorAt(const char* name, int dpi, int x) {
    const int mmWide = int(std::lround(1920 * 25.4 / dpi)), mmHigh = int(std::lround(1080 * 25.4 / dpi));
    return std::string("--setmonitor ") + name + " 1920/" + std::to_string(mmWide) + "x1080/" +
           std::to_string(mmHigh) + "+" + std::to_string(x) + "+0 none";
}

// The width in pixels of a first window at `scale` on a screen of that size.
int firstWidth(int screenWidth, int screenHeight, double scale) {
    zra::PluginInstance program;
    if (!program.init(zra::thisPlugin())) return 0;
    const qk::RectT<int> area{0, 0, int(screenWidth / scale), int(screenHeight / scale)};
    const int width = pixels(zra::placeMainWindow(program, &area).width, scale);
    program.shutdown();
    return width;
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
        for (const std::string& monitor : monitors) EXPECT_TRUE(editor->xrandr(monitor)) << monitor;
        const testing::AssertionResult started = editor->start(dpi);
        EXPECT_TRUE(started);
        return started;
    }
    // A 3840 x 1080 screen split by `monitors`, the program started at the
    // monitors' own densities and its window moved to (x, y) inside `area`,
    // where it is the editor's own size; false when that did not come about.
    bool openSplit(const char* tag, const std::vector<std::string>& monitors, int x, int y, const Area& area) {
        if (!open(tag, "3840x1080x24", 0, monitors)) {
            if (!HasFailure()) skipWithoutWindowManager();
            return false;
        }
        editor->probe.move(editor->name, x, y);
        const testing::AssertionResult settled = settlesAt(editor->probe, editor->name, descriptor().editorWidth, area);
        EXPECT_TRUE(settled);
        return settled;
    }
    static void skipWithoutWindowManager() { GTEST_SKIP() << "no openbox"; }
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

    for (int dpi : {192, 144}) {
        SCOPED_TRACE(dpi);
        const double scale = dpi / 96.0;
        probe.setXftDpi(dpi);
        // What a first window at this scale on this screen would be.
        const int expected = firstWidth(1920, 1080, scale);
        EXPECT_LE(expected, 1920);
        EXPECT_TRUE(settlesAt(probe, name, expected, screen));
        EXPECT_TRUE(limitsAtScale(probe, name, scale, &limits)) << "min " << limits.minWidth << " max " << limits.maxWidth;
    }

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
    const Area left{0, 0, 1920, 1080}, right{1920, 0, 1920, 1080};
    if (!openSplit("monitor-move", {monitorAt("LEFT", 96, 0), monitorAt("RIGHT", 192, 1920)}, 200, 200, left)) return;
    WindowProbe& probe = editor->probe;
    const std::string& name = editor->name;
    const zra::PluginDescriptor& d = descriptor();

    const int onRight = firstWidth(1920, 1080, 2.0);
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
    if (!openSplit("monitor-undock", {monitorAt("PANEL", 192, 0), monitorAt("OUTER", 96, 1920)}, 2200, 300,
                   Area{1920, 0, 1920, 1080}))
        return;
    WindowProbe& probe = editor->probe;
    const std::string& name = editor->name;

    ASSERT_TRUE(editor->xrandr("--delmonitor OUTER"));
    editor->xrandr("--fb 1920x1080"); // says it failed though the screen shrinks
    const int onPanel = firstWidth(1920, 1080, 2.0);
    EXPECT_TRUE(settlesAt(probe, name, onPanel, Area{0, 0, 1920, 1080}));
    WindowProbe::SizeLimits limits;
    EXPECT_TRUE(limitsAtScale(probe, name, 2.0, &limits)) << "min " << limits.minWidth;
    double x = 0, y = 0;
    EXPECT_TRUE(rangeCapInUnits(*editor, x, y)) << "the editor is drawn";
}

// The monitor the window is on is set anew at another density while the
// program runs, the screen's size unchanged (as a desktop does when its
// scale for that monitor changes): the window takes that monitor's scale.
TEST_F(OrvaneAppWindowMonitor, AMonitorSetAnewAtAnotherDensityGivesTheWindowItsScale) {
    const Area right{1920, 0, 1920, 1080};
    if (!openSplit("monitor-reset", {monitorAt("LEFT", 96, 0), monitorAt("RIGHT", 96, 1920)}, 2200, 300, right))
        return;
    WindowProbe& probe = editor->probe;
    const std::string& name = editor->name;

    ASSERT_TRUE(editor->xrandr("--delmonitor RIGHT"));
    ASSERT_TRUE(editor->xrandr(monitorAt("RIGHT", 192, 1920)));
    EXPECT_TRUE(settlesAt(probe, name, firstWidth(1920, 1080, 2.0), right));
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
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " at " + std::to_string(c.dpi));
        if (!open("monitor-first", c.screen, c.dpi)) GTEST_SKIP() << "no openbox";
        const int expected = firstWidth(c.width, c.height, c.scale);
        EXPECT_TRUE(settlesAt(editor->probe, editor->name, expected, Area{0, 0, c.width, c.height}));
        WindowProbe::SizeLimits limits;
        EXPECT_TRUE(limitsAtScale(editor->probe, editor->name, c.scale, &limits)) << "min " << limits.minWidth;
        EXPECT_EQ(editor->session.app->stop(), 0) << editor->session.app->log();
        editor.reset();
    }
}

} // namespace
} // namespace orvane::e2e
