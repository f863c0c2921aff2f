#include "editor_window.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

// A control's tooltip, in its own popup window, shows its text: glyph
// pixels stand out against the box's background.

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

int channelDistance(uint32_t a, uint32_t b) {
    int most = 0;
    for (int shift : {0, 8, 16})
        most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return most;
}

// Pixels far from the box's background: the text's glyphs.
long glyphPixels(const WindowProbe::Shot& shot) {
    if (shot.pixels.empty()) return 0;
    const uint32_t background = commonest(shot);
    long n = 0;
    for (uint32_t p : shot.pixels)
        if (channelDistance(p, background) > 96) ++n;
    return n;
}

TEST(OrvaneAppTooltip, AHoveredCapsTooltipShowsItsText) {
    EditorWindow editor("tooltip");
    ASSERT_TRUE(editor.start(96));
    WindowProbe& probe = editor.probe;
    const WindowProbe::Shot& shot = editor.shot;
    const int capX = editor.capX, capY = editor.capY;
    const std::string& name = editor.name;
    probe.movePointer(shot.x + capX - 20, shot.y + capY);
    probe.movePointer(shot.x + capX, shot.y + capY);
    WindowProbe::Shot tip;
    const bool shown = zrtest::eventually([&] {
        tip = probe.capturePopup(name);
        return glyphPixels(tip) >= 30;
    });
    EXPECT_TRUE(shown) << "tooltip " << tip.width << "x" << tip.height << ", " << glyphPixels(tip)
                       << " glyph pixels; windows: " << probe.describeWindows();
    if (!shown) {
        const std::string base = std::string(ORVANE_E2E_OUTPUT "/orvane-app-tooltip");
        writePng(base + "-editor.png", shot);
        writePng(base + "-hovered.png", probe.capture(name));
        if (!tip.pixels.empty()) writePng(base + "-tip.png", tip);
    }
    EXPECT_EQ(editor.session.app->stop(), 0) << editor.session.app->log();
}

} // namespace
} // namespace orvane::e2e
