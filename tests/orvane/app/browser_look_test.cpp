#include "editor_window.h"

#include <gtest/gtest.h>
#include <string>

// The preset browser and the save dialog of orvane-app are opaque: at named
// points their pixels are the colours of their style sheet, not the panel
// behind them, at scale 1 and at scale 2.

namespace orvane::e2e {
namespace {

// "/resources/orvane/preset_manager.css": the face of both and the wells of
// the browser's columns.
constexpr uint32_t kFace = 0x1B1B1A, kWell = 0x121211;

struct NamedPoint {
    const char* name;
    double x, y; // in points of the editor, from its top left corner
    uint32_t colour;
};

// The window at `dpi` on its own server: the control tapped in the strip
// (in strip units) opens the panel whose named points are checked.
void checkPanel(int dpi, const char* tag, double stripX, std::initializer_list<NamedPoint> points) {
    EditorWindow editor(tag, "3200x2000x24");
    ASSERT_TRUE(editor.start(dpi));
    WindowProbe& probe = editor.probe;
    const std::string& name = editor.name;
    const WindowProbe::Shot& shot = editor.shot;
    const StripGeometry strip = findStrip(shot);
    const double scale = dpi / 96.0;
    probe.tap(shot.x + strip.x(stripX), shot.y + strip.y(32));
    WindowProbe::Shot open;
    const bool shown = zrtest::eventually([&] {
        open = probe.capture(name);
        for (const NamedPoint& p : points)
            if (!nearColour(open.at(int(p.x * scale), int(p.y * scale)), p.colour, 2)) return false;
        return true;
    });
    const std::string base = std::string(ORVANE_E2E_OUTPUT "/orvane-app-") + tag;
    for (const NamedPoint& p : points)
        EXPECT_TRUE(nearColour(open.at(int(p.x * scale), int(p.y * scale)), p.colour, 2))
            << p.name << " at dpi " << dpi << ": " << std::hex << open.at(int(p.x * scale), int(p.y * scale));
    if (!shown) {
        writePng(base + "-before.png", shot);
        writePng(base + "-open.png", open);
    }
    EXPECT_EQ(editor.session.app->stop(), 0) << editor.session.app->log();
}

// The browser spans the editor less 12 points on each side above the strip;
// its bank column stays empty below its four rows.
TEST(OrvaneAppBrowserLook, TheBrowsersFaceAndWellsAreItsSheetsColoursAtScaleOneAndTwo) {
    for (int dpi : {96, 192}) {
        SCOPED_TRACE(dpi);
        checkPanel(dpi, dpi == 96 ? "browser1" : "browser2", 50,
                   {{"face left of the bank column", 16, 160, kFace}, {"empty bank well", 150, 200, kWell}});
    }
}

// The save dialog's panel between its rating row and its folder row.
TEST(OrvaneAppBrowserLook, TheSaveDialogsFaceIsItsSheetsColourAtScaleOneAndTwo) {
    for (int dpi : {96, 192}) {
        SCOPED_TRACE(dpi);
        checkPanel(dpi, dpi == 96 ? "dialog1" : "dialog2", 626, {{"dialog face", 700, 316, kFace}});
    }
}

} // namespace
} // namespace orvane::e2e
