#include "styled_scene.h"
#include "zr/widget/zr_widget.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

// Real input on the styled window: XTest plays the user, the native layer
// and the backend hand the events to the framework, and the effect is read
// back from the screen.

namespace e2e {
namespace {

using InputWindowConcurrent = StyledWindow;

int channel(uint32_t colour, int shift) { return int((colour >> shift) & 0xFF); }

TEST_F(InputWindowConcurrent, HoverRunsTheChipsTransitionOnTheClock) {
    ASSERT_TRUE(nearColour(centreOf("chip1"), 0xC0C000)) << std::hex << centreOf("chip1");
    pointerToCentreOf("chip1");
    settle(2);
    ASSERT_EQ(zr::ZRWidget::getHoveredWidget(), widget("chip1"));
    // Half of the linear second: red on its way down, blue on its way up.
    step(0.5);
    shot = capture();
    const uint32_t halfway = centreOf("chip1");
    EXPECT_GT(channel(halfway, 16), 0x20) << std::hex << halfway;
    EXPECT_LT(channel(halfway, 16), 0xA0) << std::hex << halfway;
    EXPECT_GT(channel(halfway, 0), 0x20) << std::hex << halfway;
    EXPECT_LT(channel(halfway, 0), 0xA0) << std::hex << halfway;
    step(0.6);
    settle(1);
    shot = capture();
    EXPECT_TRUE(nearColour(centreOf("chip1"), 0x00C0C0)) << std::hex << centreOf("chip1");
    // The chip beside it never changed.
    EXPECT_TRUE(nearColour(centreOf("chip2"), 0xC0C000)) << std::hex << centreOf("chip2");
}

TEST_F(InputWindowConcurrent, ClickFocusesAndTabMovesFocusInDocumentOrder) {
    const qk::RectT<int> chip2 = windowRect("chip2");
    click(chip2.x + chip2.w / 2, chip2.y + chip2.h / 2);
    settle(2);
    EXPECT_EQ(zr::ZRWidget::getFocusedWidget(), widget("chip2"));
    // Away from the chips, so only the focus colours them.
    pointerTo(5, kHeight - 2);
    settle(2);
    shot = capture();
    EXPECT_TRUE(nearColour(centreOf("chip2"), 0xFF00FF)) << std::hex << centreOf("chip2");

    tapKey(XK_Tab);
    settle(2);
    EXPECT_EQ(zr::ZRWidget::getFocusedWidget(), widget("chip3"));
    shot = capture();
    EXPECT_TRUE(nearColour(centreOf("chip3"), 0xFF00FF)) << std::hex << centreOf("chip3");
    EXPECT_TRUE(nearColour(centreOf("chip2"), 0xC0C000)) << std::hex << centreOf("chip2");
}

// A press on the gap between the panel's border and the column, dragged 30
// pixels on: the panel grows by 30, the column gives the width up.
TEST_F(InputWindowConcurrent, DraggingTheGapOfTheRowResizesItsNeighbours) {
    const qk::RectT<int> panel = windowRect("panel"), inner = windowRect("inner");
    // The middle of the 10 pixel gap between the bordered panel and the column.
    const int gapX = panel.x + panel.w + 4 + 5;
    pointerTo(gapX, 50);
    settle(2);
    button(1, true);
    settle(2);
    for (int dx = 5; dx <= 30; dx += 5) {
        pointerTo(gapX + dx, 50);
        settle(1);
    }
    button(1, false);
    settle(4);
    const qk::RectT<int> panelAfter = windowRect("panel"), innerAfter = windowRect("inner");
    EXPECT_EQ(panelAfter.w, panel.w + 30);
    EXPECT_EQ(innerAfter.x, inner.x + 30);
    EXPECT_EQ(innerAfter.w, inner.w - 30);
    shot = capture();
    EXPECT_TRUE(nearColour(shot.at(panel.x + panel.w + 20, 50), 0x3060C0)) << "the panel's fill moved with the gap";
}

} // namespace
} // namespace e2e
