#include "window_app.h"
#include "zr/runtime/platform_io.h"
#include "zr/runtime/zr_system.h"
#include "zra/widgets/zoom_panel.h"
#include "zra/widgets/zoom_strip.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cmath>

// The zoom panel in a real window on Xvfb, set up as the instrument's
// editor sets it up: fitted to the window with a strip pinned at the
// bottom, zoomed by Ctrl+wheel (the design's Super+wheel) and by two
// touches, and fitted again by its reset chip. A failing test leaves its
// frame as a PNG.

namespace e2e {
namespace {

const char* const kSheet = "#root { background-color: #000000 }"
                           ".art { background-color: #2060c0 }"
                           ".mark { background-color: #ff0000 }"
                           ".strip { background-color: #30c030 }";

constexpr double kDesignW = 2618;
constexpr double kStripDesignH = 64 * 0.8674618952948973;
const double kDesignH = 785 + kStripDesignH;

class ZoomPanelWindowConcurrent : public WindowApp {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Pixel sizes below are at scale 1, whatever the server was left with.
        setXftDpi(96);
    }
    void TearDown() override {
        WindowApp::TearDown();
        setXftDpi(0);
    }
    // The editor's configuration of the panel, in a window of w x h.
    void openPanel(int w, int h) {
        const std::string resource = "ZRWidget\n\tid host\n\tlp\n\t\twidth " + std::to_string(w) +
                                     "\n\t\theight " + std::to_string(h) + "\n";
        hostResource = resource;
        open(w, h, hostResource.c_str(), kSheet);
        if (HasFatalFailure()) return;
        // The host laid out first: the panel's gravity keeps its distances
        // to the host's edges from the rectangle it is given.
        settle();
        panel = new kvui::ZoomPanel();
        panel->setFitWidth(true);
        panel->getCanvas().setScaleToWidth(true);
        art = new zr::ZRWidget();
        art->addCSSClass(zr::makeZRID("art"));
        panel->getCanvas().addChildRelative(art, zr::WidgetZRel::Before, nullptr);
        mark = new zr::ZRWidget();
        mark->addCSSClass(zr::makeZRID("mark"));
        panel->getCanvas().addChildRelative(mark, zr::WidgetZRel::Before, nullptr);
        strip = new kvui::ZoomStrip();
        strip->addCSSClass(zr::makeZRID("strip"));
        panel->addChildRelative(strip, zr::WidgetZRel::Before, &panel->getResetButton());
        panel->setDesignSize(kDesignW, kDesignH);
        panel->getCanvas().setDesignSize(kDesignW, kDesignH);
        panel->getCanvas().setChildBaseRect(art, {0, 0, kDesignW, kDesignH});
        // A small mark in the middle of the design.
        panel->getCanvas().setChildBaseRect(mark, {1259, 370, 100, 100});
        panel->setStrip(strip);
        panel->setStripDesignHeight(kStripDesignH);
        widget("host")->addChildRelative(panel, zr::WidgetZRel::Before, nullptr);
        panel->setRect({0, 0, w, h});
        panel->placeStrip();
        settle();
    }
    void wheel(bool up, int times) {
        for (int i = 0; i < times; ++i) {
            button(up ? 4 : 5, true);
            button(up ? 4 : 5, false);
            settle(1);
        }
    }
    // Frames of the process clock until animations and smoothing end.
    void run(double seconds) {
        for (double t = 0; t < seconds; t += 0.02) step(0.02);
        settle(2);
    }

    // Zooms in off the middle and back to the fit by the wheel or the chip.
    void backAtTheFit(bool byChip);

    std::string hostResource;
    kvui::ZoomPanel* panel = nullptr;
    zr::ZRWidget* art = nullptr;
    zr::ZRWidget* mark = nullptr;
    kvui::ZoomStrip* strip = nullptr;
};

TEST_F(ZoomPanelWindowConcurrent, FitsTheDesignAndPinsTheStripAcrossTheBottom) {
    struct Case {
        const char* name;
        int w, h;
        bool widthLed;
    };
    // 257 is the design's own aspect at 800 wide; 250 is within 6 % short,
    // so the width still leads; 230 is not.
    const Case cases[] = {{"own aspect", 800, 257, true}, {"slightly short", 800, 250, true},
                          {"too short", 800, 230, false}};
    openPanel(800, 257);
    if (HasFatalFailure()) return;
    for (const Case& c : cases) {
        // The panel's own size decides the fit; the window stays.
        panel->setRect({0, 0, c.w, c.h});
        settle(2);
        const double s = panel->fitScale();
        EXPECT_NEAR(s, c.widthLed ? c.w / kDesignW : c.h / kDesignH, 1e-9) << c.name;
        const int stripH = int(std::lround(s * kStripDesignH));
        const qk::RectT<int> r = panel->lastStripRect();
        EXPECT_EQ(r.h, stripH) << c.name;
        EXPECT_EQ(r.y + r.h, c.h) << c.name << ": at the bottom of the visible panel";
        EXPECT_EQ(r.w, std::min(c.w, int(std::lround(s * kDesignW)))) << c.name;
        EXPECT_EQ(r.x, (c.w - r.w) / 2) << c.name << ": centred";
        EXPECT_FLOAT_EQ(strip->getStripScale(), float(s)) << c.name;
        const Screenshot shot = capture();
        EXPECT_TRUE(nearColour(shot.at(r.x + r.w / 2, r.y + r.h / 2), 0x30C030, 4))
            << c.name << " " << std::hex << shot.at(r.x + r.w / 2, r.y + r.h / 2) << " " << saveLastFrame(c.name);
        if (!c.widthLed) {
            EXPECT_TRUE(nearColour(shot.at(3, c.h / 3), 0x000000, 4)) << c.name << ": side margins " << saveLastFrame();
        }
        EXPECT_FALSE(panel->isResetShown());
    }
}

TEST_F(ZoomPanelWindowConcurrent, CtrlWheelZoomsUpToFourTimesAndTheChipFitsAgain) {
    openPanel(800, 257);
    if (HasFatalFailure()) return;
    const int stripH = panel->lastStripRect().h;
    pointerTo(400, 128);
    settle(1);
    // Plain and Shift wheels scroll; nothing to scroll at the fit, so no zoom.
    wheel(true, 2);
    holdKey(XK_Shift_L, true);
    holdKey(XK_Control_L, true);
    wheel(true, 2);
    holdKey(XK_Control_L, false);
    holdKey(XK_Shift_L, false);
    run(0.5);
    EXPECT_DOUBLE_EQ(panel->getZoom(), 1.0) << "only Super alone zooms";

    holdKey(XK_Control_L, true);
    wheel(true, 3);
    holdKey(XK_Control_L, false);
    run(1.0);
    const double zoomed = panel->getZoom();
    EXPECT_GT(zoomed, 1.001);
    EXPECT_LE(zoomed, 4.0);
    EXPECT_TRUE(panel->isResetShown());
    EXPECT_FLOAT_EQ(panel->getResetButton().getOpacity(), 1.0f) << "faded in after 0.18 s";
    EXPECT_EQ(panel->lastStripRect().h, stripH) << "the strip keeps its size";
    EXPECT_EQ(panel->lastStripRect().y + stripH, 257);
    // The mark under the pointer stays under it while it grows.
    Screenshot shot = capture();
    EXPECT_TRUE(nearColour(shot.at(400, 128), 0xFF0000, 4)) << std::hex << shot.at(400, 128) << " " << saveLastFrame("zoomed");

    // Each step zooms from where the smoothing has got to, so the clock runs.
    holdKey(XK_Control_L, true);
    for (int i = 0; i < 30; ++i) {
        wheel(true, 1);
        run(0.1);
    }
    holdKey(XK_Control_L, false);
    run(1.0);
    EXPECT_DOUBLE_EQ(panel->getZoom(), 4.0) << "clamped at four";

    // Scrolled to its end, the zoomed panel stops where its own strip area
    // meets the pinned strip, which stays at the bottom edge.
    const double s = panel->fitScale();
    const int extra = int(std::lround(s * kStripDesignH * 4)) - int(std::lround(s * kStripDesignH));
    const int contentH = int(std::lround(kDesignH * s * 4));
    panel->scrollTo({0, 1 << 30}, true);
    settle(2);
    EXPECT_EQ(panel->getScrollInfo().y.max, contentH - 257 - extra);
    EXPECT_EQ(panel->getScrollInfo().y.position, panel->getScrollInfo().y.max);
    EXPECT_EQ(panel->lastStripRect().y + panel->lastStripRect().h, 257);
    EXPECT_EQ(panel->lastStripRect().h, stripH);

    // Arrow keys and Page Down do not scroll the panel.
    const zr::ScrollInfo before = panel->getScrollInfo();
    tapKey(XK_Down);
    tapKey(XK_Next);
    run(0.3);
    EXPECT_EQ(panel->getScrollInfo().y.position, before.y.position);

    // The chip sits in the top-right corner; a click animates back to 1.
    const qk::RectT<int> chip = panel->getResetButton().getRectInRoot();
    EXPECT_GT(chip.x, 800 / 2);
    EXPECT_LT(chip.y, 257 / 4);
    click(chip.x + chip.w / 2, chip.y + chip.h / 2);
    run(0.1);
    EXPECT_GT(panel->getZoom(), 1.0) << "still on its way";
    run(0.5);
    EXPECT_DOUBLE_EQ(panel->getZoom(), 1.0);
    EXPECT_FALSE(panel->isResetShown());
    EXPECT_FLOAT_EQ(panel->getResetButton().getOpacity(), 0.0f);
    shot = capture();
    EXPECT_TRUE(nearColour(shot.at(400, 257 - stripH / 2), 0x30C030, 4)) << saveLastFrame("fitted");
}

// Pixels of the two frames that differ.
long differences(const Screenshot& a, const Screenshot& b) {
    if (a.width != b.width || a.height != b.height) return long(a.width) * a.height + 1;
    long n = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i)
        if (!nearColour(a.rgb[i], b.rgb[i], 4)) ++n;
    return n;
}

// Zoomed in away from the middle, then back to the fit by the wheel or by
// the chip: the window is pixel for pixel what it was before the zoom.
TEST_F(ZoomPanelWindowConcurrent, BackAtTheFitByTheWheelThePanelIsAsBefore) {
    backAtTheFit(false);
}

TEST_F(ZoomPanelWindowConcurrent, BackAtTheFitByTheChipThePanelIsAsBefore) {
    backAtTheFit(true);
}

void ZoomPanelWindowConcurrent::backAtTheFit(bool byChip) {
    {
        openPanel(800, 257);
        if (HasFatalFailure()) return;
        pointerTo(150, 60);
        settle(1);
        const Screenshot fitted = capture();
        holdKey(XK_Control_L, true);
        wheel(true, 4);
        holdKey(XK_Control_L, false);
        run(1.0);
        ASSERT_GT(panel->getZoom(), 1.001);
        if (byChip) {
            const qk::RectT<int> chip = panel->getResetButton().getRectInRoot();
            click(chip.x + chip.w / 2, chip.y + chip.h / 2);
            pointerTo(150, 60);
        } else {
            holdKey(XK_Control_L, true);
            for (int i = 0; i < 12 && panel->getZoom() > 1.0; ++i) {
                wheel(false, 1);
                run(0.3);
            }
            holdKey(XK_Control_L, false);
        }
        run(1.0);
        ASSERT_DOUBLE_EQ(panel->getZoom(), 1.0);
        const Screenshot back = capture();
        const long differ = differences(fitted, back);
        EXPECT_EQ(differ, 0) << "scroll " << panel->getScrollInfo().x.position << ","
                             << panel->getScrollInfo().y.position << " "
                             << saveLastFrame(byChip ? "chip-after" : "wheel-after");
        if (differ != 0) fitted.writePng(std::string(byChip ? "chip" : "wheel") + "-before.png");
    }
}

TEST_F(ZoomPanelWindowConcurrent, TwoTouchesArmThenPinchPastTheThresholdAndLiftingEnds) {
    openPanel(800, 257);
    if (HasFatalFailure()) return;
    zr::PlatformIO& io = zr::ZRSystem::getIO();
    zr::Viewport* vp = eventTarget();
    io.invokeTouchDown(vp, {300, 120}, 1, 0);
    settle(1);
    io.invokeTouchDown(vp, {500, 120}, 2, 0);
    settle(1);
    EXPECT_EQ(panel->trackedTouchCount(), 2);
    EXPECT_TRUE(panel->isArmed());
    EXPECT_FALSE(panel->isPinching());
    // Ten pixels is under the threshold of 20: no pinch yet.
    io.invokeTouchMove(vp, {295, 120}, 1, 0);
    io.invokeTouchMove(vp, {505, 120}, 2, 0);
    settle(2);
    EXPECT_FALSE(panel->isPinching());
    EXPECT_DOUBLE_EQ(panel->getZoom(), 1.0);
    // Spread to twice the span.
    for (int i = 1; i <= 10; ++i) {
        io.invokeTouchMove(vp, {295 - 10 * i, 120}, 1, 0);
        io.invokeTouchMove(vp, {505 + 10 * i, 120}, 2, 0);
        settle(1);
    }
    EXPECT_TRUE(panel->isPinching());
    EXPECT_GT(panel->getZoom(), 1.2);
    io.invokeTouchUp(vp, {195, 120}, 1, 0);
    settle(2);
    EXPECT_FALSE(panel->isPinching());
    EXPECT_FALSE(panel->isArmed());
    io.invokeTouchUp(vp, {605, 120}, 2, 0);
    settle(2);
    EXPECT_EQ(panel->trackedTouchCount(), 0);
}

} // namespace
} // namespace e2e
