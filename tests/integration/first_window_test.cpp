#include "styled_scene.h"
#include "window_app.h"
#include "zr/widget/zr_widget.h"

#include <gtest/gtest.h>

#include <string>

// A resource text and a style sheet become a window on the screen: nested
// box layouts, a grid and a wrapping flex container, laid out, styled and
// drawn through the GL renderer into a real X window, read back from the
// server.

namespace e2e {
namespace {

using FirstWindowConcurrent = StyledWindow;

TEST_F(FirstWindowConcurrent, BoxesAreLaidOutWhereTheResourcePutsThem) {
    // 10 of spacing and 200 for the inner column. Rectangles are inside the
    // borders.
    const qk::RectT<int> top = windowRect("top");
    EXPECT_EQ(top, (qk::RectT<int>{(kWidth - 338) / 2, 0, 338, 100}));
    EXPECT_EQ(windowRect("panel"), (qk::RectT<int>{top.x + 4, 4, 120, 92}));
    EXPECT_EQ(windowRect("inner"), (qk::RectT<int>{top.x + 138, 0, 200, 100}));
    EXPECT_EQ(windowRect("gradient"), (qk::RectT<int>{top.x + 138, 0, 200, 50}));
    // Its 6 pixel transparent border lies outside the framed box's rectangle.
    EXPECT_EQ(windowRect("framed"), (qk::RectT<int>{top.x + 144, 56, 188, 50}));
    // Below it, after the root's default spacing, the grid's 2 x 2 tracks.
    const qk::RectT<int> grid = windowRect("grid");
    EXPECT_EQ(grid.h, 80);
    EXPECT_GT(grid.y, 100);
    EXPECT_EQ(windowRect("cellA"), (qk::RectT<int>{grid.x, grid.y, 60, 40}));
    EXPECT_EQ(windowRect("cellB"), (qk::RectT<int>{grid.x + 60, grid.y, 60, 40}));
    EXPECT_EQ(windowRect("cellC"), (qk::RectT<int>{grid.x, grid.y + 40, 60, 40}));
    // Two chips fill a line of 400 pixels, the third wraps onto the second
    // line; the two lines share the container's 100 pixels.
    const qk::RectT<int> flex = windowRect("flex");
    EXPECT_EQ(windowRect("chip1"), (qk::RectT<int>{flex.x, flex.y, 150, 30}));
    EXPECT_EQ(windowRect("chip2"), (qk::RectT<int>{flex.x + 150, flex.y, 150, 30}));
    EXPECT_EQ(windowRect("chip3"), (qk::RectT<int>{flex.x, flex.y + 50, 150, 30}));
}

TEST_F(FirstWindowConcurrent, BackgroundsAndGradientStopsShowOnScreen) {
    struct Point {
        const char* name;
        int x, y;
        uint32_t colour;
        int tolerance;
    };
    const qk::RectT<int> gradient = windowRect("gradient");
    const qk::RectT<int> panel = windowRect("panel");
    const Point points[] = {
        {"panel fill", panel.x + 60, 50, 0x3060C0, 2},
        {"panel rounded corner, outside the curve", panel.x - 4, 0, 0x202020, 2},
        {"gradient start stop", gradient.x + 1, gradient.y + 25, 0xFF0000, 12},
        {"gradient end stop", gradient.x + gradient.w - 2, gradient.y + 25, 0x0000FF, 12},
        {"gradient middle", gradient.x + gradient.w / 2, gradient.y + 25, 0x800080, 12},
        {"root background below the flex lines", 399, 299, 0x202020, 2},
    };
    for (const Point& p : points)
        EXPECT_TRUE(nearColour(shot.at(p.x, p.y), p.colour, p.tolerance))
            << p.name << " at " << p.x << "," << p.y << ": " << std::hex << shot.at(p.x, p.y);
    EXPECT_TRUE(nearColour(centreOf("cellA"), 0x00A000)) << std::hex << centreOf("cellA");
    EXPECT_TRUE(nearColour(centreOf("cellB"), 0xA000A0)) << std::hex << centreOf("cellB");
    EXPECT_TRUE(nearColour(centreOf("chip3"), 0xC0C000)) << std::hex << centreOf("chip3");
}

TEST_F(FirstWindowConcurrent, BordersWithRadiiAndShadowsDrawAroundTheLaidOutBox) {
    // Borders are laid out outside the widget's rectangle, so they are
    // painted there too: the fill reaches the rectangle's corner, the
    // border ring lies around it and the rounded outer corner leaves the
    // root's colour.
    const qk::RectT<int> panel = windowRect("panel");
    const uint32_t leftEdge = shot.at(panel.x - 2, panel.y + 40), topEdge = shot.at(panel.x + 60, panel.y - 2);
    EXPECT_TRUE(nearColour(leftEdge, 0xFF8000)) << std::hex << leftEdge;
    EXPECT_TRUE(nearColour(topEdge, 0xFF8000)) << std::hex << topEdge;
    EXPECT_TRUE(nearColour(shot.at(panel.x + 2, panel.y + 40), 0x3060C0)) << std::hex << shot.at(panel.x + 2, panel.y + 40);
    EXPECT_TRUE(nearColour(shot.at(panel.x - 4, panel.y - 4), 0x202020, 2));
    // The shadow falls 4 pixels lower, darker than the root below the box.
    const uint32_t belowPanel = shot.at(panel.x + 60, panel.y + panel.h + 5);
    EXPECT_LT(belowPanel & 0xFF, 0x1Cu) << std::hex << belowPanel;
}

// Border images need an image registered with the style context, and the
// paint pass does not draw ::before boxes yet.
TEST_F(FirstWindowConcurrent, DISABLED_BorderImageAndBeforeGlyphAreDrawn) {
    const qk::RectT<int> framed = windowRect("framed");
    EXPECT_TRUE(nearColour(shot.at(framed.x + framed.w / 2, framed.y - 3), 0xFFFFFF, 8))
        << std::hex << shot.at(framed.x + framed.w / 2, framed.y - 3);
    int glyphPixels = 0;
    for (int py = framed.y; py < framed.y + framed.h; ++py)
        for (int px = framed.x; px < framed.x + framed.w; ++px)
            glyphPixels += (shot.at(px, py) & 0xFF) > 0x80;
    EXPECT_GT(glyphPixels, 20);
}

TEST_F(FirstWindowConcurrent, PassingRunLeavesAPictureToLookAt) {
    if (HasFailure()) return;
    EXPECT_FALSE(saveLastFrame("first-window.png").empty());
}

} // namespace
} // namespace e2e
