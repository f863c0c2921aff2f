#include "editor_window.h"
#include "support/bounded_wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

// orvane-app's preset browser after Xft.dpi changed while it was open,
// against the browser of a program started at the new scale, both running
// side by side on servers of their own: the same window size, the same
// rows in the preset list at the same pitch, and the same pixels.

namespace orvane::e2e {
namespace {

// "/resources/orvane/preset_manager.css": the face of the browser.
constexpr uint32_t kFace = 0x1B1B1A;

bool isFace(uint32_t p) { return nearColour(p, kFace, 1); }
// Text of the lists: their ink, muted and highlighted colours all stand
// well above the wells, the hover and the selection.
bool isInk(uint32_t p) { return std::max({(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF}) > 0x60; }

// The rows of text the preset list shows: how many, and their pitch (the
// most common distance between the tops of neighbouring rows' first
// characters, which are digits or capitals of one height).
struct ListRows {
    int count = 0, pitch = 0;
    bool found() const { return count > 1; }
};

// The preset list's well: the second long run of pixels other than the
// face along a line through the lists (two fifths down the window, inside
// them at every size here), as high as it goes at its right end (no text
// reaches there).
struct Well {
    int left = 0, right = 0, top = 0, bottom = 0;
};

bool findListWell(const WindowProbe::Shot& shot, double scale, Well& well) {
    const int y = shot.height * 2 / 5;
    int runs = 0;
    for (int x = 0; x < shot.width && runs < 2;) {
        if (isFace(shot.at(x, y))) {
            ++x;
            continue;
        }
        int end = x;
        while (end < shot.width && !isFace(shot.at(end, y))) ++end;
        if (end - x > int(150 * scale) && ++runs == 2) {
            well.left = x;
            well.right = end - 1;
        }
        x = end;
    }
    if (runs < 2) return false;
    const int edge = well.right - int(4 * scale);
    well.top = well.bottom = y;
    while (well.top > 0 && !isFace(shot.at(edge, well.top - 1))) --well.top;
    while (well.bottom + 1 < shot.height && !isFace(shot.at(edge, well.bottom + 1))) ++well.bottom;
    return true;
}

ListRows presetListRows(const WindowProbe::Shot& shot, double scale) {
    ListRows rows;
    Well well;
    if (!findListWell(shot, scale, well)) return rows;
    // Inside the border, over the first two characters.
    const int inset = int(std::ceil(2 * scale)), left = well.left + inset, right = well.left + int(20 * scale);
    std::vector<int> tops;
    bool inText = false;
    for (int y = well.top + inset; y <= well.bottom - inset; ++y) {
        bool ink = false;
        for (int x = left; x < right && !ink; ++x) ink = isInk(shot.at(x, y));
        if (ink && !inText) tops.push_back(y);
        inText = ink;
    }
    rows.count = int(tops.size());
    std::vector<int> steps;
    for (size_t i = 1; i < tops.size(); ++i) steps.push_back(tops[i] - tops[i - 1]);
    int best = 0;
    for (int s : steps) {
        const auto n = std::count(steps.begin(), steps.end(), s);
        if (n > best) {
            best = int(n);
            rows.pitch = s;
        }
    }
    return rows;
}

// Pixels further apart than two levels a channel: the pictures of icons
// are packed into atlases in the order they were made, and where a scaled
// icon's edge samples its neighbours the two windows may differ by that.
size_t differingPixels(const WindowProbe::Shot& a, const WindowProbe::Shot& b) {
    if (a.width != b.width || a.height != b.height) return size_t(-1);
    size_t n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) n += !nearColour(a.pixels[i], b.pixels[i], 2);
    return n;
}

// The program at `dpi` with its preset browser open, the pointer taken off
// its window so that nothing shows hover.
testing::AssertionResult openBrowser(EditorWindow& editor, int dpi) {
    const testing::AssertionResult started = editor.start(dpi);
    if (!started) return started;
    const StripGeometry strip = findStrip(editor.shot);
    if (!strip.found()) return testing::AssertionFailure() << "no strip at dpi " << dpi;
    editor.probe.tap(editor.shot.x + strip.x(50), editor.shot.y + strip.y(32));
    editor.probe.movePointer(9999, 9999);
    return testing::AssertionSuccess();
}

struct Change {
    int from, to;
    const char* screen = "3200x2000x24";
};

void PrintTo(const Change& c, std::ostream* os) { *os << c.from << " to " << c.to << " on " << c.screen; }

class OrvaneAppBrowserRescale : public testing::TestWithParam<Change> {};

// The window after the change is the size a first window at the new scale
// has on that screen (on the small one shrunk to fit it at 192), so nothing
// of the window may differ.
TEST_P(OrvaneAppBrowserRescale, AfterALiveScaleChangeTheBrowserLooksAsInAProgramStartedAtThatScale) {
    const Change change = GetParam();
    const std::string tag = "rescale-" + std::to_string(change.from) + "-" + std::to_string(change.to) + "-" +
                            std::string(change.screen).substr(0, 4);
    EditorWindow fresh((tag + "-fresh").c_str(), change.screen), live((tag + "-live").c_str(), change.screen);
    ASSERT_TRUE(openBrowser(fresh, change.to));
    ASSERT_TRUE(openBrowser(live, change.from));
    // The browser shown at the old scale first, its rows laid out there.
    const double before = change.from / 96.0, after = change.to / 96.0;
    WindowProbe::Shot shot;
    ASSERT_TRUE(zrtest::within(std::chrono::seconds(30), [&] {
        shot = live.probe.capture(live.name);
        return presetListRows(shot, before).found();
    })) << "no preset list at dpi " << change.from;
    live.probe.setXftDpi(change.to);

    // Both windows are compared as they are drawn, until they agree: the
    // browser fades in, and the search field's caret blinks in each.
    WindowProbe::Shot expected, seen;
    const bool same = zrtest::within(std::chrono::seconds(30), [&] {
        expected = fresh.probe.capture(fresh.name);
        seen = live.probe.capture(live.name);
        return !expected.pixels.empty() && differingPixels(expected, seen) == 0;
    });
    const ListRows want = presetListRows(expected, after), got = presetListRows(seen, after);
    EXPECT_TRUE(want.found()) << "no preset list in the fresh window at dpi " << change.to;
    EXPECT_EQ(got.pitch, want.pitch) << "row pitch after the change";
    EXPECT_EQ(got.count, want.count) << "rows shown after the change";
    EXPECT_EQ(seen.windowWidth, expected.windowWidth);
    EXPECT_EQ(seen.windowHeight, expected.windowHeight);
    EXPECT_TRUE(same) << differingPixels(expected, seen) << " pixels differ; frames in " << ORVANE_E2E_OUTPUT "/orvane-app-"
                      << tag << "-*.png";
    if (!same || !want.found()) {
        const std::string base = std::string(ORVANE_E2E_OUTPUT "/orvane-app-") + tag;
        writePng(base + "-live.png", seen);
        writePng(base + "-fresh.png", expected);
    }
    EXPECT_EQ(fresh.session.app->stop(), 0) << fresh.session.app->log();
    EXPECT_EQ(live.session.app->stop(), 0) << live.session.app->log();
}

INSTANTIATE_TEST_SUITE_P(Changes, OrvaneAppBrowserRescale,
                         testing::Values(Change{96, 192}, Change{192, 96}, Change{96, 144}, Change{144, 96},
                                         Change{144, 192}, Change{96, 192, "1920x1080x24"},
                                         Change{192, 96, "1920x1080x24"}),
                         [](const testing::TestParamInfo<Change>& info) {
                             return std::to_string(info.param.from) + "To" + std::to_string(info.param.to) + "On" +
                                    std::string(info.param.screen).substr(0, 4);
                         });

} // namespace
} // namespace orvane::e2e
