#include "styled_scene.h"
#include "zr/widget/zr_widget.h"

#include <gtest/gtest.h>

#include <string>

// The styled tree at UI scale 2: the user's Xft.dpi of 192 gives the window
// a scale of 2 and the tree is laid out and drawn twice as large.

namespace e2e {
namespace {

class ScaledWindowConcurrent : public StyledWindow {
protected:
    // Twice the size, so the tree fits as it does at scale 1.
    void beforeOpen() override {
        setXftDpi(192);
        width = 2 * kWidth;
        height = 2 * kHeight;
    }
    void TearDown() override {
        StyledWindow::TearDown();
        setXftDpi(0);
    }
};

TEST_F(ScaledWindowConcurrent, TheTreeIsLaidOutAndDrawnAtTwiceTheSize) {
    EXPECT_FLOAT_EQ(viewport->dpiScale, 2.0f);
    const qk::RectT<int> panel = windowRect("panel");
    EXPECT_EQ(panel.w, 240);
    EXPECT_EQ(panel.h, 2 * 100 - 2 * 8);
    EXPECT_EQ(windowRect("chip1").h, 60);
    // The 8 pixel border ring and the fill inside it.
    const uint32_t ring = shot.at(panel.x - 4, panel.y + 80), fill = shot.at(panel.x + 4, panel.y + 80);
    EXPECT_TRUE(nearColour(ring, 0xFF8000)) << std::hex << ring;
    EXPECT_TRUE(nearColour(fill, 0x3060C0)) << std::hex << fill;
}

// The same tree after the user resizes the window to 500 x 360 design
// pixels, at UI scale 1 and 2: everything is laid out again for the new
// size, in window pixels `s` times the design size.
class ResizedWindowConcurrent : public StyledWindow, public ::testing::WithParamInterface<int> {
protected:
    void beforeOpen() override { setXftDpi(96 * GetParam()); }
    void TearDown() override {
        StyledWindow::TearDown();
        setXftDpi(0);
    }
};

TEST_P(ResizedWindowConcurrent, BoxesFollowTheNewSizeAndDrawWhereTheyAreLaidOut) {
    const int s = GetParam();
    ASSERT_FLOAT_EQ(viewport->dpiScale, float(s));
    native->resize(500 * s, 360 * s);
    settle(4);
    shot = capture();
    ASSERT_EQ(shot.width, 500 * s);
    ASSERT_EQ(shot.height, 360 * s);
    EXPECT_EQ(root->getRect(), (qk::RectT<int>{0, 0, 500 * s, 360 * s}));

    // The row of 338 design pixels is centred again; the panel's border lies
    // outside its rectangle, the column follows after the spacing.
    const qk::RectT<int> top = windowRect("top");
    EXPECT_EQ(top, (qk::RectT<int>{81 * s, 0, 338 * s, 100 * s}));
    const qk::RectT<int> panel = windowRect("panel");
    EXPECT_EQ(panel, (qk::RectT<int>{top.x + 4 * s, 4 * s, 120 * s, 92 * s}));
    EXPECT_EQ(windowRect("inner"), (qk::RectT<int>{top.x + 138 * s, 0, 200 * s, 100 * s}));
    const qk::RectT<int> gradient = windowRect("gradient");
    EXPECT_EQ(gradient, (qk::RectT<int>{top.x + 138 * s, 0, 200 * s, 50 * s}));
    // The wider flex line now holds all three chips side by side.
    const qk::RectT<int> flex = windowRect("flex");
    for (int i = 0; i < 3; ++i) {
        const std::string chip = "chip" + std::to_string(i + 1);
        EXPECT_EQ(windowRect(chip.c_str()), (qk::RectT<int>{flex.x + i * 150 * s, flex.y, 150 * s, 30 * s}))
            << chip;
    }

    struct Point {
        const char* name;
        int x, y;
        uint32_t colour;
        int tolerance;
    };
    const qk::RectT<int> chip3 = windowRect("chip3");
    const Point points[] = {
        {"panel fill", panel.x + panel.w / 2, panel.y + panel.h / 2, 0x3060C0, 2},
        {"panel border ring", panel.x - 2 * s, panel.y + panel.h / 2, 0xFF8000, 2},
        {"panel fill inside the ring", panel.x + 2 * s, panel.y + panel.h / 2, 0x3060C0, 2},
        {"root left of the row, clear of the shadow", top.x / 2, 50 * s, 0x202020, 2},
        {"root right of the row", top.x + top.w + 2 * s, 50 * s, 0x202020, 2},
        {"gradient start stop", gradient.x + 1, gradient.y + gradient.h / 2, 0xFF0000, 12},
        {"gradient end stop", gradient.x + gradient.w - 2, gradient.y + gradient.h / 2, 0x0000FF, 12},
        {"third chip on the first line", chip3.x + chip3.w / 2, chip3.y + chip3.h / 2, 0xC0C000, 2},
        {"root below the flex line", chip3.x + chip3.w / 2, chip3.y + chip3.h + 10 * s, 0x202020, 2},
        {"root in the new bottom right corner", 500 * s - 1, 360 * s - 1, 0x202020, 2},
    };
    for (const Point& p : points)
        EXPECT_TRUE(nearColour(shot.at(p.x, p.y), p.colour, p.tolerance))
            << p.name << " at " << p.x << "," << p.y << ": " << std::hex << shot.at(p.x, p.y);
    EXPECT_TRUE(nearColour(centreOf("cellB"), 0xA000A0)) << std::hex << centreOf("cellB");
}

INSTANTIATE_TEST_SUITE_P(UiScale, ResizedWindowConcurrent, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string("x").append(std::to_string(info.param)); });

} // namespace
} // namespace e2e
