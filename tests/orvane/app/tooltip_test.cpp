#include "editor_window.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

// A control's tooltip, in its own popup window, shows its text: glyph
// pixels stand out against the box's background, and at scale 1 and 2 the
// whole text lies inside the box with the sheet's padding around it. Once
// it goes, the part of the editor it covered shows the panel again.

namespace orvane::e2e {
namespace {

uint32_t commonest(const WindowProbe::Shot& shot) {
    std::map<uint32_t, long> counts;
    for (uint32_t p : shot.pixels)
        ++counts[p];
    uint32_t best = 0;
    long most = -1;
    for (const auto& [colour, n] : counts)
        if (n > most) best = colour, most = n;
    return best;
}

// The tooltip's background in "/resources/orvane/orvane.css".
constexpr uint32_t kTipFace = 0x2A2925;

int channelDistance(uint32_t a, uint32_t b) {
    int most = 0;
    for (int shift : {0, 8, 16})
        most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return most;
}

// Pixels far from the box's background: the text's glyphs.
PixelBox glyphBox(const WindowProbe::Shot& shot, long* count) {
    PixelBox box;
    *count = 0;
    if (shot.pixels.empty()) return box;
    const uint32_t background = commonest(shot);
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (channelDistance(shot.at(x, y), background) > 96) {
                box.add(x, y);
                ++*count;
            }
    return box;
}

// The range cap's tooltip as the program shows it at `dpi`.
struct ShownTip {
    int width = 0, height = 0;
    PixelBox glyphs;
    long glyphPixels = 0;
    // With the pointer gone and the tooltip closed, the pixels of the part
    // it covered unlike the whole picture shown again; -1 when not asked
    // for or not closed.
    long leftBehind = -1;
};

// The window with the pointer away from it, once two captures agree and,
// when given, `drawn` holds.
WindowProbe::Shot settledWindow(EditorWindow& editor, int screenWidth, int screenHeight,
                                const std::function<bool(const WindowProbe::Shot&)>& drawn = {}) {
    editor.probe.movePointer(screenWidth - 1, screenHeight - 1);
    WindowProbe::Shot last, now;
    zrtest::eventually([&] {
        last = now;
        now = editor.probe.capture(editor.name);
        return !now.pixels.empty() && now.pixels == last.pixels && (!drawn || drawn(now));
    });
    return now;
}

// Whether any pixel of the box (x, y, width, height of the screen) in the
// window's capture is other than the window's own black, which the server
// shows where the program has not drawn since the box was uncovered.
bool drawnInto(const WindowProbe::Shot& window, int x, int y, int width, int height) {
    for (int py = std::max(y - window.y, 0); py < std::min(y - window.y + height, window.height); ++py)
        for (int px = std::max(x - window.x, 0); px < std::min(x - window.x + width, window.width); ++px)
            if (window.at(px, py) != 0) return true;
    return false;
}

// The pointer leaves the window and the tooltip closes; then the window is
// taken off the screen and shown again, which loses all its pixels and so
// shows all of the picture the program keeps. The pixels of the part the
// tooltip covered that the two captures do not share.
long leftBehindByTheTip(EditorWindow& editor, const WindowProbe::Shot& tip, int screenWidth, int screenHeight) {
    WindowProbe& probe = editor.probe;
    probe.movePointer(screenWidth - 1, screenHeight - 1);
    if (!zrtest::eventually([&] { return probe.capturePopup(editor.name).pixels.empty(); })) return -1;
    // The box the tooltip covered stays black until the program's frame
    // for it comes, however many captures agree on it meanwhile; a box the
    // program leaves black for good is found when the wait runs out.
    const WindowProbe::Shot shown = settledWindow(editor, screenWidth, screenHeight, [&](const WindowProbe::Shot& s) {
        return drawnInto(s, tip.x, tip.y, tip.width, tip.height);
    });
    if (!probe.unmap(editor.name) || !probe.mapAgain()) return -1;
    // Shown again, the window stays black until the program's next frame,
    // however many captures agree on it meanwhile: the strip and its cap
    // show that frame.
    WindowProbe::Shot drawn;
    int capX = 0, capY = 0;
    if (!waitForEditor(probe, editor.name, drawn, capX, capY)) return -1;
    const WindowProbe::Shot whole = settledWindow(editor, screenWidth, screenHeight);
    const int left = tip.x - shown.x, top = tip.y - shown.y;
    long differing = 0;
    for (int y = std::max(top, 0); y < std::min(top + tip.height, shown.height); ++y)
        for (int x = std::max(left, 0); x < std::min(left + tip.width, shown.width); ++x)
            if (shown.at(x, y) != whole.at(x, y)) ++differing;
    if (differing != 0) {
        const std::string base = std::string(ORVANE_E2E_OUTPUT "/orvane-app-tooltip-left-") + std::to_string(tip.width);
        writePng(base + "-shown.png", shown);
        writePng(base + "-whole.png", whole);
    }
    return differing;
}

// Shown and faded in: the box has its sheet's own colour, no longer
// darkened by the fade (two captures may fall in one frame of it), and the
// glyph count holds still between captures. `accept` may ask more of it.
bool waitForTip(WindowProbe& probe, const std::string& name, WindowProbe::Shot& tip, ShownTip& seen,
                const std::function<bool(const WindowProbe::Shot&)>& accept = {}) {
    long last = -1;
    const bool shown = zrtest::eventually([&] {
        tip = probe.capturePopup(name);
        const long before = last;
        seen.glyphs = glyphBox(tip, &last);
        return last >= 30 && last == before && !tip.pixels.empty() && nearColour(commonest(tip), kTipFace, 2) &&
               (!accept || accept(tip));
    });
    seen.width = tip.width;
    seen.height = tip.height;
    seen.glyphPixels = last;
    return shown;
}

ShownTip hoverTheRangeCap(int dpi, bool thenLeave = false) {
    ShownTip seen;
    EditorWindow editor(dpi == 96 ? "tooltip1" : "tooltip2", "3200x2000x24");
    constexpr int kScreenWidth = 3200, kScreenHeight = 2000;
    EXPECT_TRUE(editor.start(dpi));
    if (editor.shot.pixels.empty()) return seen;
    WindowProbe& probe = editor.probe;
    const WindowProbe::Shot& shot = editor.shot;
    const int capX = editor.capX, capY = editor.capY;
    const std::string& name = editor.name;
    probe.movePointer(shot.x + capX - 20, shot.y + capY);
    probe.movePointer(shot.x + capX, shot.y + capY);
    WindowProbe::Shot tip;
    const bool shown = waitForTip(probe, name, tip, seen);
    EXPECT_TRUE(shown) << "tooltip " << tip.width << "x" << tip.height << ", " << seen.glyphPixels
                       << " glyph pixels; windows: " << probe.describeWindows();
    if (shown && thenLeave) seen.leftBehind = leftBehindByTheTip(editor, tip, kScreenWidth, kScreenHeight);
    if (!shown || ::testing::Test::HasFailure()) {
        const std::string base = std::string(ORVANE_E2E_OUTPUT "/orvane-app-tooltip-") + std::to_string(dpi);
        writePng(base + "-editor.png", shot);
        writePng(base + "-hovered.png", probe.capture(name));
        if (!tip.pixels.empty()) writePng(base + "-tip.png", tip);
    }
    EXPECT_EQ(editor.session.app->stop(), 0) << editor.session.app->log();
    return seen;
}

TEST(OrvaneAppTooltip, AHoveredCapsTooltipShowsItsWholeTextInsideItsBoxAtScaleOneAndTwo) {
    // "/resources/orvane/orvane.css" pads the box 5 by 8 points.
    constexpr int kPadX = 8, kPadY = 5;
    ShownTip at[2];
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        ShownTip& tip = at[scale - 1];
        tip = hoverTheRangeCap(96 * scale);
        ASSERT_FALSE(tip.glyphs.empty());
        EXPECT_GE(tip.glyphs.left, kPadX * scale - 1);
        EXPECT_GE(tip.glyphs.top, kPadY * scale - 1);
        EXPECT_LE(tip.glyphs.right, tip.width - kPadX * scale);
        EXPECT_LE(tip.glyphs.bottom, tip.height - kPadY * scale);
    }
    // Twice the scale draws the same lines twice as large: the text's
    // extent doubles (hinting aside) and its ink grows about fourfold (its
    // thin strokes a little more), none of it cut off.
    const auto extent = [](const PixelBox& b, bool across) {
        return across ? b.right - b.left + 1 : b.bottom - b.top + 1;
    };
    for (bool across : {true, false})
        EXPECT_NEAR(extent(at[1].glyphs, across), 2 * extent(at[0].glyphs, across), 0.1 * extent(at[1].glyphs, across))
            << (across ? "width" : "height");
    const double inkRatio = double(at[1].glyphPixels) / double(std::max(at[0].glyphPixels, 1L));
    EXPECT_GT(inkRatio, 3.0);
    EXPECT_LT(inkRatio, 6.0);
}

// When the popup goes, the editor shows what it covered as before: kept by
// the server where it keeps them, else drawn again from the program's own
// picture.
TEST(OrvaneAppTooltip, WhatAClosedTooltipCoveredShowsThePanelAgainAtScaleOneAndTwo) {
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        const ShownTip tip = hoverTheRangeCap(96 * scale, true);
        EXPECT_EQ(tip.leftBehind, 0) << "pixels of the tooltip's " << tip.width << "x" << tip.height
                                     << " box unlike the panel";
    }
}

// The pointer moves a little on the cap: its tooltip's window goes along,
// as large as before and still showing its text, and the strip of the
// editor it uncovered shows the panel, not the server's black.
TEST(OrvaneAppTooltip, FollowingThePointerTheTooltipTakesItsTextAlongAndThePanelShowsWhereItWas) {
    EditorWindow editor("tooltip-follow");
    ASSERT_TRUE(editor.start(96));
    WindowProbe& probe = editor.probe;
    const WindowProbe::Shot& shot = editor.shot;
    const std::string& name = editor.name;
    probe.movePointer(shot.x + editor.capX - 20, shot.y + editor.capY);
    probe.movePointer(shot.x + editor.capX, shot.y + editor.capY);
    WindowProbe::Shot first;
    ShownTip seen;
    ASSERT_TRUE(waitForTip(probe, name, first, seen)) << "no tooltip; windows: " << probe.describeWindows();
    const PixelBox glyphs = seen.glyphs;

    // Two moves: the first after its window was made sends the window its
    // whole place, a later one only its new position.
    constexpr int kLeft = 6, kDown = 4;
    WindowProbe::Shot moved;
    for (int step : {1, 2}) {
        const int left = kLeft * step / 2, down = kDown * step / 2;
        probe.movePointer(shot.x + editor.capX - left, shot.y + editor.capY + down);
        const bool followed = waitForTip(probe, name, moved, seen, [&](const WindowProbe::Shot& tip) {
            return tip.x == first.x - left && tip.y == first.y + down;
        });
        EXPECT_TRUE(followed) << "move " << step << ": the tooltip at " << moved.x << "," << moved.y
                              << ", first at " << first.x << "," << first.y;
    }
    EXPECT_EQ(moved.width, first.width);
    EXPECT_EQ(moved.height, first.height);
    // The same lines where they were in the box (glyph edges aside).
    EXPECT_NEAR(seen.glyphs.left, glyphs.left, 1);
    EXPECT_NEAR(seen.glyphs.top, glyphs.top, 1);
    EXPECT_NEAR(seen.glyphs.right, glyphs.right, 1);
    EXPECT_NEAR(seen.glyphs.bottom, glyphs.bottom, 1);
    // The right strip of the first box, uncovered by the move.
    const bool uncovered = zrtest::eventually([&] {
        return drawnInto(probe.capture(name), first.x + first.width - kLeft, first.y, kLeft, first.height);
    });
    EXPECT_TRUE(uncovered) << "the strip the tooltip left is black";
    if (::testing::Test::HasFailure()) {
        writePng(ORVANE_E2E_OUTPUT "/orvane-app-tooltip-follow-editor.png", probe.capture(name));
        if (!moved.pixels.empty()) writePng(ORVANE_E2E_OUTPUT "/orvane-app-tooltip-follow-tip.png", moved);
    }
    EXPECT_EQ(editor.session.app->stop(), 0) << editor.session.app->log();
}

// The rows of the capture above the status strip: the panel.
std::vector<uint32_t> panelPixels(const WindowProbe::Shot& shot, const StripGeometry& strip) {
    const size_t end = std::min(size_t(strip.top) * size_t(shot.width), shot.pixels.size());
    return std::vector<uint32_t>(shot.pixels.begin(), shot.pixels.begin() + long(end));
}

// The pointer across the row of caps, over caps and the panel between them,
// and away: once the tooltip has gone the panel shows the very pixels it
// showed before, no cap left looking hovered and none left undrawn. The
// strip below, which the sweep does not pass, is left out: its status text
// changes on its own (the missing server is said a while after the start).
TEST(OrvaneAppTooltip, AcrossTheCapsAndAwayThePanelIsAsItWas) {
    EditorWindow editor("hover-sweep");
    ASSERT_TRUE(editor.start(96));
    WindowProbe& probe = editor.probe;
    constexpr int kScreenWidth = 1600, kScreenHeight = 1000;
    const WindowProbe::Shot before = settledWindow(editor, kScreenWidth, kScreenHeight);
    ASSERT_FALSE(before.pixels.empty());
    const StripGeometry strip = findStrip(before);
    ASSERT_TRUE(strip.found());
    ASSERT_GT(strip.y(0), editor.capY) << "the caps' row is not above the strip";
    const int y = before.y + editor.capY;
    // A user's pace, a move each 10 ms, resting on the range cap until its
    // help tooltip comes, which then goes along. Whether a sweep alone brings
    // one depends on which moves the program's frames see: only a step from
    // one control straight onto the next shows it at once.
    bool rested = false, tipSeen = false;
    for (int x = before.x + 4; x < before.x + before.width - 4; x += 7) {
        probe.movePointer(x, y);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (rested || x < before.x + editor.capX) continue;
        rested = true;
        tipSeen = zrtest::eventually([&] { return !probe.capturePopup(editor.name).pixels.empty(); });
    }
    EXPECT_TRUE(tipSeen) << "no tooltip on the way: the caps were not hovered";
    probe.movePointer(kScreenWidth - 1, kScreenHeight - 1);
    ASSERT_TRUE(zrtest::eventually([&] { return probe.capturePopup(editor.name).pixels.empty(); }))
        << "the tooltip stays";
    WindowProbe::Shot after;
    const bool same = zrtest::eventually([&] {
        after = probe.capture(editor.name);
        return after.width == before.width && after.height == before.height &&
               panelPixels(after, strip) == panelPixels(before, strip);
    });
    EXPECT_TRUE(same) << "the panel differs from before the sweep";
    if (!same) {
        writePng(ORVANE_E2E_OUTPUT "/orvane-app-hover-sweep-before.png", before);
        writePng(ORVANE_E2E_OUTPUT "/orvane-app-hover-sweep-after.png", after);
    }
    EXPECT_EQ(editor.session.app->stop(), 0) << editor.session.app->log();
}

// Under a window manager (openbox) the tooltip says what it is and is left
// to the program: no frame goes around it and the editor keeps the focus,
// as with the toolkits' tooltips.
TEST(OrvaneAppTooltip, UnderAWindowManagerTheTooltipIsUnframedTypedAndTheFocusStaysInTheEditor) {
    EditorWindow editor("tooltip-wm");
    if (!editor.server.startWindowManager()) GTEST_SKIP() << "no openbox";
    ASSERT_TRUE(editor.start(96));
    WindowProbe& probe = editor.probe;
    const std::string& name = editor.name;
    const detached::test::WindowHolding main = probe.holding(name);
    EXPECT_TRUE(main.framed) << "the manager frames the editor";
    EXPECT_EQ(main.type, "_NET_WM_WINDOW_TYPE_NORMAL");
    ASSERT_TRUE(zrtest::eventually([&] { return probe.hasFocus(name); })) << "the manager focuses the new window";

    const WindowProbe::Shot& shot = editor.shot;
    probe.movePointer(shot.x + editor.capX - 20, shot.y + editor.capY);
    probe.movePointer(shot.x + editor.capX, shot.y + editor.capY);
    ASSERT_TRUE(zrtest::eventually([&] { return !probe.capturePopup(name).pixels.empty(); }))
        << "no tooltip; windows: " << probe.describeWindows();
    const detached::test::WindowHolding tip = probe.popupHolding(name);
    EXPECT_EQ(tip.type, "_NET_WM_WINDOW_TYPE_TOOLTIP");
    EXPECT_TRUE(tip.overrideRedirect) << "left to the program";
    EXPECT_FALSE(tip.framed) << "a frame went around the tooltip";
    EXPECT_TRUE(probe.hasFocus(name)) << "the focus left the editor";
    EXPECT_EQ(editor.session.app->stop(), 0) << editor.session.app->log();
}

} // namespace
} // namespace orvane::e2e

namespace orvane::e2e {
namespace {

// Two monitors side by side on one 3840 x 1080 screen: with the range cap
// just left of the left monitor's right edge, and then just left of the
// screen's, its tooltip lies inside the monitor under the pointer, flipped
// to the pointer's left where it does not fit on its right, as GTK's menus
// flip.
TEST(OrvaneAppTooltip, NearAMonitorsEdgeTheTooltipFlipsToStayInsideTheMonitorUnderThePointer) {
    struct Edge {
        const char* what;
        int right; // the monitor's right edge
        int left;
    };
    for (const Edge& edge : {Edge{"left monitor", 1920, 0}, Edge{"right monitor", 3840, 1920}}) {
        SCOPED_TRACE(edge.what);
        EditorWindow editor("tooltip-monitors", "3840x1080x24");
        if (!editor.server.startWindowManager()) GTEST_SKIP() << "no openbox";
        ASSERT_TRUE(editor.xrandr("--setmonitor LEFT 1920/508x1080/286+0+0 none"));
        ASSERT_TRUE(editor.xrandr("--setmonitor RIGHT 1920/508x1080/286+1920+0 none"));
        ASSERT_TRUE(editor.start(96));
        WindowProbe& probe = editor.probe;
        const std::string& name = editor.name;
        WindowProbe::Shot shot;
        int capX = 0, capY = 0;
        ASSERT_TRUE(waitForEditor(probe, name, shot, capX, capY));
        probe.move(name, edge.right - 12 - capX, 300);
        // Where the manager let the window go; the cap within the tooltip's
        // width of the monitor's edge, or the test shows nothing.
        int pointerX = 0, pointerY = 0;
        ASSERT_TRUE(zrtest::eventually([&] {
            const WindowProbe::Geometry g = probe.geometry(name);
            pointerX = g.x + capX;
            pointerY = g.y + capY;
            return pointerX > edge.right - 60 && pointerX < edge.right;
        })) << "the window is not where it was moved: " << probe.describeWindows();
        probe.movePointer(pointerX - 20, pointerY);
        probe.movePointer(pointerX, pointerY);
        WindowProbe::Geometry tip;
        const bool shown = zrtest::eventually([&] {
            tip = probe.geometry(name, true);
            return tip.width > 0;
        });
        ASSERT_TRUE(shown) << "no tooltip; windows: " << probe.describeWindows();
        EXPECT_GE(tip.x, edge.left);
        EXPECT_LE(tip.x + tip.width, edge.right) << "tooltip at " << tip.x << ", " << tip.width << " wide";
        EXPECT_LE(tip.x + tip.width, pointerX) << "flipped to the pointer's left";
        EXPECT_GE(tip.y, 0);
        EXPECT_LE(tip.y + tip.height, 1080);
        EXPECT_EQ(editor.session.app->stop(), 0) << editor.session.app->log();
    }
}

} // namespace
} // namespace orvane::e2e
