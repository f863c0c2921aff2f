#include "editor_window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <string>

// The developer tools over the instrument, opened with the keys a user
// presses: the render statistics (Ctrl+Shift+S) and "Debug Info"
// (Ctrl+Shift+I) draw faces of their own from the framework's theme, so the
// panel does not show through them and their text stands out.

namespace orvane::e2e {
namespace {

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};

int channelDistance(uint32_t a, uint32_t b) {
    int most = 0;
    for (int shift : {0, 8, 16})
        most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return most;
}

// Where two shots of the window differ: the window that opened over it.
Box changed(const WindowProbe::Shot& before, const WindowProbe::Shot& after) {
    int left = after.width, top = after.height, right = -1, bottom = -1;
    for (int y = 0; y < after.height; ++y)
        for (int x = 0; x < after.width; ++x)
            if (channelDistance(before.at(x, y), after.at(x, y)) > 8) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    return right < 0 ? Box{} : Box{left, top, right - left + 1, bottom - top + 1};
}

double luminance(uint32_t rgb) {
    auto linear = [](uint32_t c) {
        const double v = double(c & 0xFF) / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(rgb >> 16) + 0.7152 * linear(rgb >> 8) + 0.0722 * linear(rgb);
}

// What a window opened over the panel shows in its box: how much of the
// panel still shows through unchanged, how much of the box its face colour
// covers (a see-through window over a busy panel has no such colour), and
// how many pixels stand out from that face as legible text does
// (contrast 4.5).
struct Face {
    double panelShowing = 1;
    double faceShare = 0;
    long legible = 0;
};

Face faceOf(const WindowProbe::Shot& before, const WindowProbe::Shot& after, const Box& b) {
    std::map<uint32_t, long> counts;
    long same = 0, all = 0;
    for (int y = b.y; y < b.y + b.h; ++y)
        for (int x = b.x; x < b.x + b.w; ++x) {
            ++counts[after.at(x, y)];
            same += channelDistance(before.at(x, y), after.at(x, y)) <= 8 ? 1 : 0;
            ++all;
        }
    uint32_t face = 0;
    long most = -1;
    for (const auto& [colour, n] : counts)
        if (n > most) face = colour, most = n;
    Face result;
    result.panelShowing = all > 0 ? double(same) / double(all) : 1;
    result.faceShare = all > 0 ? double(most) / double(all) : 0;
    const double lf = luminance(face);
    for (const auto& [colour, n] : counts) {
        const double lc = luminance(colour);
        if ((std::max(lf, lc) + 0.05) / (std::min(lf, lc) + 0.05) >= 4.5) result.legible += n;
    }
    return result;
}

std::string describe(const Face& f) {
    return std::to_string(int(f.panelShowing * 100)) + " % of the panel showing, a face over " +
           std::to_string(int(f.faceShare * 100)) + " %, " + std::to_string(f.legible) + " legible pixels";
}

// Presses a shortcut over the editor and waits (bounded) until the window
// it opens has faded in: a face of its own hides the panel behind it and
// its text stands on it. The shot with it open and what that shows.
bool openOver(EditorWindow& editor, std::initializer_list<const char*> keys, const WindowProbe::Shot& before,
              WindowProbe::Shot& after, Face& face) {
    editor.probe.pressChord(keys);
    // Faded in once the picture holds still over several looks, while only
    // the figures of the statistics keep changing.
    int still = 0;
    Face last;
    Box lastBox;
    return zrtest::eventually([&] {
        after = editor.probe.capture(editor.name);
        const Box box = changed(before, after);
        if (box.w <= 40 || box.h <= 40) return false;
        face = faceOf(before, after, box);
        const bool same =
            std::abs(face.faceShare - last.faceShare) < 0.01 && box.w == lastBox.w && box.h == lastBox.h;
        still = same ? still + 1 : 0;
        last = face;
        lastBox = box;
        return still >= 5 && face.panelShowing < 0.1 && face.faceShare > 0.3 && face.legible > 200;
    });
}

// The window once its devices have started and it holds still: the strip
// tells the devices' state only then, which may be well after the editor
// is first drawn, and the picture may hold still meanwhile. The test starts
// no JACK server, so the title says there is none by then.
WindowProbe::Shot settledShot(EditorWindow& editor) {
    EXPECT_TRUE(editor.probe.waitForTitle(editor.name, "No JACK server is running"));
    WindowProbe::Shot last = editor.probe.capture(editor.name);
    int still = 0;
    zrtest::eventually([&] {
        WindowProbe::Shot now = editor.probe.capture(editor.name);
        still = changed(last, now).w == 0 ? still + 1 : 0;
        last = std::move(now);
        return still >= 5;
    });
    return last;
}

TEST(OrvaneAppDevTools, RenderStatisticsAndDebugInfoDrawTheirOwnFacesOverThePanel) {
    EditorWindow editor("devtools");
    ASSERT_TRUE(editor.start(96));
    const WindowProbe::Shot panel = settledShot(editor);
    // Keys go to the window under the pointer.
    editor.probe.movePointer(panel.x + panel.width / 2, panel.y + panel.height / 2);
    const std::string out = ORVANE_E2E_OUTPUT "/orvane-app-devtools";

    WindowProbe::Shot withStats;
    Face stats;
    EXPECT_TRUE(openOver(editor, {"Control_L", "Shift_L", "s"}, panel, withStats, stats))
        << "Ctrl+Shift+S opens the render statistics over the panel: " << describe(stats) << "; "
        << (writePng(out + "-stats.png", withStats) ? "frame saved" : "");
    editor.probe.pressChord({"Control_L", "Shift_L", "s"});

    WindowProbe::Shot closed;
    ASSERT_TRUE(zrtest::eventually([&] {
        closed = editor.probe.capture(editor.name);
        return changed(panel, closed).w == 0;
    })) << "the statistics close again";
    WindowProbe::Shot withDebug;
    Face debug;
    EXPECT_TRUE(openOver(editor, {"Control_L", "Shift_L", "i"}, closed, withDebug, debug))
        << "Ctrl+Shift+I opens Debug Info over the panel: " << describe(debug) << "; "
        << (writePng(out + "-debug.png", withDebug) ? "frame saved" : "");
    EXPECT_EQ(editor.session.app->stop(), 0) << editor.session.app->log();
}

} // namespace
} // namespace orvane::e2e
