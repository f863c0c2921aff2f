#include "app_session.h"
#include "strip_geometry.h"
#include "window_probe.h"
#include "x_server.h"
#include "zra/core/plugin_entry.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// orvane-app's controls tapped once each without moving (press and release
// at once, as xdotool clicks): the window keeps drawing, so the next preset
// chosen afterwards shows its name. A fader's readout, shown and hidden
// within a frame, once cost the main window its surface.

namespace orvane::e2e {
namespace {

constexpr double kDesignWidth = 2652.0;

TEST(OrvaneAppTap, EveryKindOfControlTappedInPlaceLeavesTheWindowDrawing) {
    ASSERT_TRUE(detached::test::XServer::shared().isRunning()) << "Xvfb did not start";
    const std::string name = zra::thisPlugin().descriptor().name;
    AppSession session("tap");
    ASSERT_TRUE(session.startApp());
    WindowProbe probe;
    ASSERT_TRUE(probe.waitForTitle(name, name));
    WindowProbe::Shot shot;
    int capX = 0, capY = 0;
    ASSERT_TRUE(waitForEditor(probe, name, shot, capX, capY))
        << (writePng(ORVANE_E2E_OUTPUT "/orvane-app-tap-start.png", shot) ? "frame saved" : "");
    const double perUnit = shot.windowWidth / kDesignWidth;
    struct Control {
        const char* kind;
        double x, y; // in the panel's design units; negative: the range cap found
    };
    const Control controls[] = {
        {"vertical fader cap", -1, -1}, {"horizontal fader cap", 175, 592},
        {"footage selector", 670, 80},  {"waveform chip", 587, 191},
        {"switch", 707, 302},           {"power button", 2539, 587},
        {"keyboard key", 391, 737},     {"panel background", 1190, 20},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.kind);
        const int x = c.x < 0 ? capX : int(c.x * perUnit), y = c.y < 0 ? capY : int(c.y * perUnit);
        probe.tap(shot.x + x, shot.y + y);
        // Far from the control, so no double click; the next preset's name
        // must be drawn.
        WindowProbe::Shot before = probe.capture(name);
        const StripGeometry strip = findStrip(before);
        ASSERT_TRUE(strip.found());
        int nextX = 0, nextY = 0;
        nextPresetCap(strip, nextX, nextY);
        const std::vector<uint32_t> well = presetWellPixels(before, strip);
        probe.tap(before.x + nextX, before.y + nextY);
        WindowProbe::Shot after;
        EXPECT_TRUE(zrtest::eventually([&] {
            after = probe.capture(name);
            return presetWellPixels(after, strip) != well;
        })) << "the next preset's name is drawn; "
            << (writePng(ORVANE_E2E_OUTPUT "/orvane-app-tap-before.png", before) &&
                        writePng(ORVANE_E2E_OUTPUT "/orvane-app-tap-after.png", after)
                    ? "frames saved"
                    : "");
        if (HasFailure()) break;
    }
    ASSERT_EQ(session.app->stop(), 0) << session.app->log();
}

} // namespace
} // namespace orvane::e2e
