#include "app_session.h"
#include "editor_window.h"
#include "engine/param_table.h"
#include "strip_geometry.h"
#include "window_probe.h"
#include "x_server.h"
#include "zra/core/plugin_entry.h"
#include "zra/core/plugin_instance.h"
#include "zra/formats/standalone/settings_files.h"
#include "zra/core/window_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

// orvane-app's editor at scale 1 and at scale 2 (Xft.dpi 192) on a screen
// large enough that neither window is shrunk to fit it: at scale 2 the
// window is twice as large, and the preset name and a slider cap placed by
// the program's value are at twice the coordinates.

namespace orvane::e2e {
namespace {

constexpr uint32_t kCapRed = 0xA33F45;
constexpr double kDesignWidth = 2652.0;
// The filter range slider: its column, and the cap centre's travel (design
// y at values 1 and 0).
constexpr double kRangeLeft = 1885.0, kRangeRight = 1945.0, kRangeTop = 100.0, kRangeBottom = 320.0;
constexpr int kProgram = 2;

struct Look {
    WindowProbe::Shot shot;
    double capX = 0, capY = 0;
    PixelBox name;
};

double designScale(const WindowProbe::Shot& shot) { return double(shot.windowWidth) / kDesignWidth; }

bool findRangeCap(Look& look) {
    const WindowProbe::Shot& shot = look.shot;
    const double k = designScale(shot);
    long sumX = 0, sumY = 0, count = 0;
    for (int py = 0; py < shot.height; ++py)
        for (int px = int(kRangeLeft * k); px <= int(kRangeRight * k); ++px)
            if (nearColour(shot.at(px, py), kCapRed, 14)) {
                sumX += px;
                sumY += py;
                ++count;
            }
    if (count < 4) return false;
    look.capX = double(sumX) / double(count);
    look.capY = double(sumY) / double(count);
    return true;
}

bool findPresetName(Look& look) {
    look.name = presetNameBox(look.shot, findStrip(look.shot));
    return !look.name.empty();
}

// A size another client asks for, and the width the window ends up with.
struct Resize {
    int width, height, expectedWidth;
};

// orvane-app with the program's state, at `dpi` on `server`, captured once
// its first frames show the cap and the name; then resized from outside
// through `resizes`; quits cleanly.
void open(const detached::test::XServer& server, int dpi, const char* png, Look& look,
          std::initializer_list<Resize> resizes) {
    const std::string name = zra::thisPlugin().descriptor().name;
    AppSession session("scale");
    ASSERT_FALSE(session.home.path().empty());
    useHomeFolders(session.home.path());
    {
        zra::PluginInstance preset;
        ASSERT_TRUE(preset.init(zra::thisPlugin()));
        ASSERT_TRUE(preset.loadPreset(kProgram));
        ASSERT_TRUE(zra::saveStateFile(preset));
    }
    WindowProbe probe(server.display());
    ASSERT_TRUE(probe.isOpen());
    probe.setXftDpi(dpi);
    ASSERT_TRUE(session.startApp(server.display()));
    ASSERT_TRUE(probe.waitForTitle(name, name)) << session.app->log();
    const bool shown = zrtest::eventually([&] {
        look.shot = probe.capture(name);
        return findRangeCap(look) && findPresetName(look);
    });
    ASSERT_TRUE(writePng(std::string(ORVANE_E2E_OUTPUT "/") + png, look.shot));
    ASSERT_TRUE(shown) << "no range cap or preset name at dpi " << dpi << "; frame in " << png;
    // The editor's limits are points: the window's, in pixels, scale with it.
    for (const Resize& r : resizes) {
        probe.resize(name, r.width, r.height);
        int width = 0, height = 0;
        EXPECT_TRUE(zrtest::eventually([&] {
            probe.windowSize(name, width, height);
            return std::abs(width - r.expectedWidth) <= 4; // the aspect ratio rounds
        })) << "asked for " << r.width << " at dpi " << dpi << ", got " << width << "x" << height;
    }
    EXPECT_EQ(session.app->stop(), 0) << session.app->log();
}

TEST(OrvaneAppEditorScale, AtScaleTwoTheWindowIsTwiceAsLargeItsNamedPointsAtTwiceTheCoordinatesAndItsLimitsTwiceAsWide) {
    detached::test::XServer large("3200x2000x24");
    ASSERT_TRUE(large.isRunning()) << "Xvfb did not start";
    zra::PluginInstance program;
    ASSERT_TRUE(program.init(zra::thisPlugin()));
    ASSERT_TRUE(program.loadPreset(kProgram));
    const double range = program.params.normalizedValue(orvane::kFilterRange);
    ASSERT_GT(range, 0.2) << "a program whose range cap is away from both ends";
    ASSERT_LT(range, 0.8);

    Look one, two;
    // The editor is 900 to 4000 points wide.
    ASSERT_NO_FATAL_FAILURE(open(large, 96, "orvane-app-scale1.png", one, {{5000, 1604, 4000}, {1000, 321, 1000}}));
    ASSERT_NO_FATAL_FAILURE(open(large, 192, "orvane-app-scale2.png", two, {{5000, 1604, 5000}, {1000, 321, 1800}}));

    const zra::PluginDescriptor& d = zra::thisPlugin().descriptor();
    EXPECT_EQ(one.shot.windowWidth, d.editorWidth) << "scale 1 keeps the editor's own size";
    EXPECT_NEAR(two.shot.windowWidth, 2 * one.shot.windowWidth, 2);
    EXPECT_NEAR(two.shot.windowHeight, 2 * one.shot.windowHeight, 2);

    // The cap sits where the program's value puts it along its travel
    // (within 8 design units, under 4 % of the travel: the red centroid
    // leaves out the cap's shaded edge).
    for (const Look* look : {&one, &two}) {
        const double k = designScale(look->shot);
        const double expectedY = (kRangeBottom - range * (kRangeBottom - kRangeTop)) * k;
        EXPECT_NEAR(look->capY, expectedY, 8.0 * k)
            << "window " << look->shot.windowWidth << " wide";
    }
    // Each scale rounds to its own pixels: two scale-1 pixels at most.
    EXPECT_NEAR(two.capX, 2 * one.capX, 4.0);
    EXPECT_NEAR(two.capY, 2 * one.capY, 4.0);

    // The preset name's text: same place, twice the size, within the three
    // scale-1 pixels that glyphs hinted at each size may move by.
    EXPECT_GT(one.name.right - one.name.left, 40) << "the program's name is written out";
    EXPECT_NEAR(two.name.left, 2 * one.name.left, 6);
    EXPECT_NEAR(two.name.right, 2 * one.name.right, 10);
    EXPECT_NEAR(two.name.top, 2 * one.name.top, 6);
    EXPECT_NEAR(two.name.bottom, 2 * one.name.bottom, 6);
}

// A first start on a 3000 x 1600 screen at each scale: the editor's size in
// points times the scale, shrunk to 90 % of the screen where that is too
// small for it (at scale 2 the 2800 pixels of width). The placement's own
// rule in points gives the size expected, in pixels at the scale.
TEST(OrvaneAppEditorScale, AFirstStartOpensAtTheEditorsSizeTimesTheScaleFittedToTheScreen) {
    constexpr int kScreenW = 3000, kScreenH = 1600;
    zra::PluginInstance program;
    ASSERT_TRUE(program.init(zra::thisPlugin()));
    for (int dpi : {96, 144, 192}) {
        SCOPED_TRACE(dpi);
        const double scale = dpi / 96.0;
        const qk::RectT<int> area{0, 0, int(kScreenW / scale), int(kScreenH / scale)};
        const zra::MainWindowPlacement placed = zra::placeMainWindow(program, &area);
        ASSERT_TRUE(placed.hasSize);
        const zra::PluginDescriptor& d = *program.descriptor;
        const int expectedW = int(std::lround(placed.width * scale));
        const int expectedH = int(std::lround(double(expectedW) * d.editorHeight / d.editorWidth));
        EXPECT_LE(expectedW, kScreenW * 9 / 10);
        EditorWindow editor(dpi == 96 ? "first1" : dpi == 144 ? "first15" : "first2", "3000x1600x24");
        ASSERT_TRUE(editor.start(dpi));
        int width = 0, height = 0;
        // The editor's aspect ratio, rounded to pixels.
        EXPECT_TRUE(zrtest::eventually([&] {
            editor.probe.windowSize(editor.name, width, height);
            return std::abs(width - expectedW) <= 2 && std::abs(height - expectedH) <= 2;
        })) << "opened at " << width << "x" << height << ", expected " << expectedW << "x" << expectedH;
        EXPECT_EQ(editor.session.app->stop(), 0) << editor.session.app->log();
    }
    program.shutdown();
}

} // namespace
} // namespace orvane::e2e
