/*
 * Sets up three widgets that differ in how their look depends on the hover, then moves the hover
 * onto each and watches the root's paint count. The check rests on a settled window staying
 * unpainted in a frame unless the hover change asked for a paint.
 */
#include "styled_frame_fixture.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

// Paints the same whether hovered or not, as a fader's cap does.
class StillWidget : public FrameWidget {
public:
    using FrameWidget::FrameWidget;
    bool paintsPointerState() const override { return false; }
};

class WidgetHoverRepaintTest : public StyledFrameFixture {
protected:
    void SetUp() override {
        StyledFrameFixture::SetUp();
        useSheet(".styled:hover { background-color: #ff0000 }");
        reading = addStyled(root, "reading", {0, 0, 40, 20});
        still = addStyled<StillWidget>(root, "still", {50, 0, 40, 20});
        styled = addStyled<StillWidget>(root, "styled", {100, 0, 40, 20});
        settle();
    }
    // Whether hovering the widget, from nothing hovered, paints the window.
    bool hoverPaints(ZRWidget* w) {
        // The hover is cleared and settled before the count is read, so a repaint caused by
        // clearing it is already included and is not mistaken for one caused by hovering w.
        ZRWidget::setHoveredWidget(nullptr, false);
        settle();
        const int before = root->painted;
        ZRWidget::setHoveredWidget(w, false);
        runFrame();
        return root->painted != before;
    }

    FrameWidget* reading = nullptr;
    FrameWidget* still = nullptr;
    FrameWidget* styled = nullptr;
};

TEST_F(WidgetHoverRepaintTest, OnlyALookThatFollowsTheHoverIsPaintedAgain) {
    EXPECT_TRUE(hoverPaints(reading)) << "a widget may read the hover in its own paint";
    EXPECT_FALSE(hoverPaints(still)) << "nothing of it changes";
    EXPECT_TRUE(hoverPaints(styled)) << "its style has a hovered variant";
}

} // namespace
} // namespace zr::test
