/*
 * Checks when tooltips appear, switch, fade and close, and where they are placed. The tests move
 * the pointer, advance the clock and look at the window the tooltip manager currently shows.
 * Delays are tested in pairs of advances, one ending just before the limit and one just after it,
 * so changing a delay means changing both. Moving to a point over the background alone counts as
 * leaving, since that widget has no tooltip text.
 */
#include "tooltip_fixture.h"

using namespace zr;
using V2 = qk::Vec2T<int>;

namespace {

// A widget that hands over a tooltip of its own each time one is asked for.
class CustomTipWidget : public zr::test::RecWidget {
public:
    using RecWidget::RecWidget;
    // With null content the caller just learns that there is a tooltip. The count goes up when one
    // is really built, so a test can tell the two kinds of call apart.
    bool getTooltip(TooltipContent* content) const override {
        if (content != nullptr) {
            content->custom = new ZRTooltip(const_cast<CustomTipWidget*>(this));
            content->custom->setContentText(qk::ImmutableString("custom"));
            ++made;
        }
        return true;
    }
    // Mutable because getTooltip() is const.
    mutable int made = 0;
};

using TooltipTest = zr::test::TooltipFixture;

} // namespace

TEST_F(TooltipTest, ShowsAfterTheDelaySwitchesQuicklyAndHidesAfterLeaving) {
    move({50, 30});
    advance(0.99);
    EXPECT_EQ(shown(), nullptr);
    advance(0.02);
    ASSERT_NE(shown(), nullptr);
    ZRTooltip* first = shown();
    EXPECT_EQ(first->getTarget(), a);
    EXPECT_EQ(first->getText(), "alpha");
    // The offset is (20, 25): (50, 30) becomes (70, 55).
    EXPECT_EQ(first->getRect().getPosition(), (V2{70, 55})) << "at the pointer plus the offset";

    move({250, 30});
    // With a tooltip already open, the next widget needs about a hundredth of a second instead of
    // the full second.
    advance(0.011);
    ASSERT_EQ(shown(), first) << "the open window is reused";
    EXPECT_EQ(first->getTarget(), b);
    EXPECT_EQ(first->getText(), "beta");

    move({250, 200});
    // The hide delay lies between 0.14 and 0.16 s after leaving.
    advance(0.14);
    EXPECT_NE(shown(), nullptr);
    advance(0.02);
    EXPECT_EQ(shown(), nullptr);
}

TEST_F(TooltipTest, APressClosesItUntilThePointerLeavesAndReturns) {
    move({50, 30});
    advance(1.01);
    ASSERT_NE(shown(), nullptr);
    click({50, 30});
    EXPECT_EQ(shown(), nullptr);
    // Still over A, so this movement must not bring the tooltip back.
    move({52, 31});
    advance(0.1);
    EXPECT_EQ(shown(), nullptr);
    // Leaving A and returning lifts the block that the press set.
    move({50, 200});
    move({50, 30});
    advance(0.02);
    EXPECT_NE(shown(), nullptr) << "coming back within the grace time needs only the switch delay";
    // Later than that, the full delay applies again.
    click({50, 30});
    move({50, 200});
    // A second away is longer than the grace time, so 0.5 s is too short and 0.5 + 0.51 = 1.01 s
    // is enough.
    advance(1.0);
    move({50, 30});
    advance(0.5);
    EXPECT_EQ(shown(), nullptr);
    advance(0.51);
    EXPECT_NE(shown(), nullptr);
}

TEST_F(TooltipTest, ItClosesByItselfAfterTheShowDuration) {
    move({50, 30});
    advance(1.01);
    ASSERT_NE(shown(), nullptr);
    // Still open after 6 s, and closed by 7.01 s, with the pointer at rest throughout.
    for (int i = 0; i < 6; ++i)
        advance(1.0);
    EXPECT_NE(shown(), nullptr);
    advance(1.01);
    EXPECT_EQ(shown(), nullptr);
}

TEST_F(TooltipTest, PlacementStaysInsideTheRoot) {
    add("C", {10, 250, 100, 50})->setTooltipText(qk::ImmutableString("gamma"));
    // Below the pointer the tooltip would start at 290 + 25 = 315, past the bottom of the root, so
    // it is turned over and ends at 290 - 25 = 265.
    move({50, 290});
    advance(1.01);
    ASSERT_NE(shown(), nullptr);
    const qk::RectT<int> near = shown()->getRect();
    EXPECT_EQ(near.y + near.h, 290 - 25) << "above the pointer when there is no room below";
    // A long text wraps at about sixty characters and never leaves the root.
    std::string text(300, 'x');
    shown()->setContentText(qk::ImmutableString(text));
    const qk::RectT<int> wide = shown()->getAlignedRect(V2{390, 10});
    EXPECT_LE(wide.w, 60 * 8);
    EXPECT_GT(wide.h, 16);
    EXPECT_LE(wide.x + wide.w, 400);
    // The rectangle starts at y = 10, too little room above it, so the other side is used: 10 + 50
    // + 3 = 63.
    const qk::RectT<int> against = shown()->getAlignedRect({10, 10, 100, 50}, TooltipPlacement::Above, -1);
    EXPECT_EQ(against.y, 10 + 50 + 3) << "no room above: below the rectangle after the gap";
}

TEST_F(TooltipTest, WithoutFollowingThePointerItClosesAtOnceOnLeaving) {
    input->options.tooltipFollowMouse = false;
    move({50, 30});
    advance(1.01);
    ASSERT_NE(shown(), nullptr);
    const V2 at = shown()->getRect().getPosition();
    move({60, 35});
    EXPECT_EQ(shown()->getRect().getPosition(), at);
    // No time is advanced after this move: in this mode the hide delay does not apply.
    move({50, 200});
    EXPECT_EQ(shown(), nullptr);
}

TEST_F(TooltipTest, ManualTooltipsIgnoreHoverAndClicks) {
    ZRTooltip* t = tips->showManualTooltip(a, {10, 10, 100, 50}, qk::ImmutableString("12 dB"), TooltipPlacement::Below, 0);
    ASSERT_NE(t, nullptr);
    // The last argument is a gap of 0, so the tooltip touches the rectangle's bottom at 10 + 50 =
    // 60.
    EXPECT_EQ(t->getRect().y, 60);
    move({250, 30});
    click({250, 30});
    advance(10.0);
    EXPECT_EQ(shown(), t);
    // A second call replaces the text in the open window and returns the same pointer.
    EXPECT_EQ(tips->showManualTooltip(a, {10, 10, 100, 50}, qk::ImmutableString("13 dB"), TooltipPlacement::Below, 0), t);
    EXPECT_EQ(t->getText(), "13 dB");
    tips->killTooltipWithTarget(b);
    EXPECT_EQ(shown(), t);
    tips->killTooltipWithTarget(a);
    EXPECT_EQ(shown(), nullptr);
}

TEST_F(TooltipTest, ItFadesInWhenShownAndOutBeforeItGoes) {
    for (const bool blocked : {false, true}) {
        SCOPED_TRACE(blocked ? "animations blocked" : "animations on");
        AnimationBlocker blocker(blocked);
        // Leaves A first, so each round starts with a new hover.
        move({50, 200});
        move({50, 30});
        advance(1.01);
        ASSERT_NE(shown(), nullptr);
        // Turns empty when the widget is deleted, which lets the test follow the window after the
        // manager has let go of it.
        WidgetSafePtr tip(shown());
        frame();
        if (!blocked) {
            EXPECT_LT(tip->getOpacity(), 0.5f) << "the fade starts at the first update";
        }
        advance(0.11);
        frame();
        EXPECT_FLOAT_EQ(tip->getOpacity(), 1.0f);

        tips->killTooltips();
        // The manager reports no tooltip at once, even while the old window is still fading out.
        EXPECT_EQ(shown(), nullptr);
        EXPECT_EQ(bool(tip), !blocked) << "without animations it goes at once";
        frame();
        advance(0.05);
        frame();
        if (!blocked) {
            ASSERT_TRUE(tip) << "still fading out";
            EXPECT_LT(tip->getOpacity(), 1.0f);
        }
        advance(0.06);
        frame();
        frame();
        EXPECT_FALSE(tip);
    }
}

TEST_F(TooltipTest, ATargetThatMovesAwayFromThePointerLosesItsTooltip) {
    move({50, 30});
    advance(1.01);
    ASSERT_NE(shown(), nullptr);
    EXPECT_TRUE(tips->isFrameCheckOn());
    frame();
    EXPECT_NE(shown(), nullptr) << "the pointer still lies over the target";
    // No mouse event follows. A now covers y 100 to 149 and the pointer stays at y = 30, so it is
    // the check made in each frame that has to notice.
    a->setRect(10, 100, 100, 50);
    frame();
    advance(0.14);
    EXPECT_NE(shown(), nullptr);
    advance(0.02);
    EXPECT_EQ(shown(), nullptr) << "hidden after the hide delay";
    EXPECT_FALSE(tips->isFrameCheckOn());
}

TEST_F(TooltipTest, AWidgetsOwnTooltipIsShownAndReplacedByAPlainOne) {
    auto* c = new CustomTipWidget("C", &log, {10, 100, 100, 50});
    panel->addChildRelative(c, WidgetZRel::Before, nullptr);
    move({50, 120});
    advance(1.01);
    ASSERT_NE(shown(), nullptr);
    EXPECT_TRUE(shown()->custom);
    EXPECT_EQ(shown()->getText(), "custom");
    // One window was built for the whole hover, delay included.
    EXPECT_EQ(c->made, 1);
    WidgetSafePtr first(shown());

    // The next widget's plain tooltip needs a window of its own.
    move({50, 30});
    // The short switch delay applies here too, although the window can't be reused.
    advance(0.011);
    ASSERT_NE(shown(), nullptr);
    EXPECT_NE(shown(), first.get());
    EXPECT_FALSE(shown()->custom);
    EXPECT_EQ(shown()->getText(), "alpha");
}
