#include "editor_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

// orvane-app zoomed in by Ctrl+wheel and fitted again by its reset chip: at
// scale 1 and 2 the window is pixel for pixel what it showed before.

namespace orvane::e2e {
namespace {

long differingPixels(const WindowProbe::Shot& a, const WindowProbe::Shot& b) {
    if (a.width != b.width || a.height != b.height) return long(std::max(a.pixels.size(), b.pixels.size()));
    long n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
    return n;
}

// The window once it has held still for a third of a second (bounded).
WindowProbe::Shot settled(WindowProbe& probe, const std::string& name) {
    WindowProbe::Shot last = probe.capture(name);
    int still = 0;
    zrtest::eventually([&] {
        const WindowProbe::Shot now = probe.capture(name);
        still = differingPixels(now, last) == 0 ? still + 1 : 0;
        last = now;
        return still >= 30;
    });
    return last;
}

TEST(OrvaneAppZoomReset, ZoomedInAndResetByTheChipTheEditorIsAsBeforeAtScaleOneAndTwo) {
    for (int dpi : {96, 192}) {
        SCOPED_TRACE(dpi);
        EditorWindow editor(dpi == 96 ? "zoom1" : "zoom2", "3200x2000x24");
        ASSERT_TRUE(editor.start(dpi));
        WindowProbe& probe = editor.probe;
        const std::string& name = editor.name;
        const WindowProbe::Shot& shot = editor.shot;
        const double k = dpi / 96.0;
        // A resting place for the pointer over the panel, away from controls.
        const int restX = shot.x + int(shot.width * 0.47), restY = shot.y + int(6 * k);
        probe.movePointer(restX, restY);
        // The strip tells the devices' state once they have started, which
        // may be well after the editor is first drawn, and the picture may
        // hold still meanwhile. The test starts no JACK server, so the title
        // says there is none by then.
        ASSERT_TRUE(probe.waitForTitle(name, "No JACK server is running"));
        const WindowProbe::Shot before = settled(probe, name);

        probe.ctrlWheel(shot.x + shot.width / 3, shot.y + shot.height / 3, true, 4);
        const WindowProbe::Shot zoomed = settled(probe, name);
        ASSERT_GT(differingPixels(before, zoomed), long(before.pixels.size() / 4)) << "the wheel zooms in";

        // The chip in the panel's top right corner: its side a twelfth of
        // the shorter side, within 28 to 44 points, a quarter side in.
        const int side = std::clamp(std::min(shot.width, shot.height) / 12, int(28 * k), int(44 * k));
        probe.click(shot.x + shot.width - side - side / 4 + side / 2, shot.y + side / 4 + side / 2);
        probe.movePointer(restX, restY);
        // The fit may come in steps on a loaded machine; a picture that
        // never comes back stays different to the end.
        WindowProbe::Shot back = settled(probe, name);
        zrtest::eventually([&] {
            back = probe.capture(name);
            return differingPixels(before, back) == 0;
        });
        const long differ = differingPixels(before, back);
        EXPECT_EQ(differ, 0) << "of " << before.pixels.size() << " pixels; before " << before.width << "x"
                             << before.height << ", after " << back.width << "x" << back.height;
        if (differ != 0) {
            const std::string base = std::string(ORVANE_E2E_OUTPUT "/orvane-app-zoom-") + std::to_string(dpi);
            writePng(base + "-before.png", before);
            writePng(base + "-zoomed.png", zoomed);
            writePng(base + "-back.png", back);
        }
        EXPECT_EQ(editor.session.app->stop(), 0) << editor.session.app->log();
    }
}

} // namespace
} // namespace orvane::e2e
