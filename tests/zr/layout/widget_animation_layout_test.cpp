/*
 * Runs layout animations through a real box and its children, from the call on the box to the
 * whole-pixel rectangles after each frame. The fixture sets render time by hand, and a frame moves
 * the clock, updates the animation manager and validates the layout, in that order. The box holds
 * an animation layout with one slot per child while it is needed, and gap drag values move between
 * the slots and the children as that object comes and goes. Widgets whose contraction ends in
 * deletion wait in the widget animation manager until a test flushes them.
 */
#include "zr/layout/widget_animation_layout.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/context.h"
#include "zr/widget/widget_animation_manager.h"
#include "zr/widget/widget_fixture.h"

#include "box_child.h"

#include <gtest/gtest.h>

#include <vector>

namespace zr {
namespace {

using test::LogWidget;
using qk::Easing;

// A horizontal box 300 wide without spacing and a frame clock.
class AnimatedBoxTest : public test::WidgetFixture {
protected:
    void SetUp() override {
        // The base comes first because it provides the context used on the next line; TearDown
        // goes the other way and deletes the box while the base is still set up.
        WidgetFixture::SetUp();
        context->renderTime = 10.0;
        box = new ZRBoxLayout();
        box->setSpacing(0);
        box->setRect(0, 0, 300, 20);
    }
    void TearDown() override {
        delete box;
        WidgetFixture::TearDown();
    }
    // The default gravity sets both sides on both axes, so a child grows unless a test passes 0.
    LogWidget* addChild(int min, int pref, int max, int gravity = 15) {
        return test::addSizedChild(box, min, pref, max, gravity);
    }
    // Advances render time to t, runs the animations and lays the box out.
    void frame(double t) {
        // Time has to be set before the update and the update has to run before the layout, or the
        // rectangles would show an earlier frame.
        context->renderTime = t;
        AnimationManager::current().update();
        box->validateLayout();
    }
    // Gives -1 for a gone child, to tell it from a visible one that is 0 wide at the start of an
    // expansion.
    std::vector<int> widths() const {
        std::vector<int> out;
        for (ZRWidget* c = box->getFirstChild(); c != nullptr; c = c->getNextSibling())
            out.push_back(c->getVisibility() == Visibility::Gone ? -1 : c->getRect().w);
        return out;
    }

    ZRBoxLayout* box = nullptr;
};

TEST_F(AnimatedBoxTest, ExpandingChildSampledFrameByFrame) {
    box->setMainAxisDistribution(LayoutDistribution::Available);
    addChild(0, 50, 10000);
    addChild(0, 50, 10000);
    LogWidget* grower = addChild(0, 50, 10000);
    box->validateLayout();
    ASSERT_EQ(widths(), (std::vector<int>{100, 100, 100}));

    box->animateChildExpand(grower, true, Easing::Linear, 1.0);
    EXPECT_TRUE(box->isChildAnimating(grower));
    // One row per quarter second. The static children share what the grower leaves: at 25 that is
    // 275, or 137.5 each, rounded to 138 and 137 so that the row still adds up to 300.
    const std::vector<std::vector<int>> expected = {
        {150, 150, 0}, {138, 137, 25}, {125, 125, 50}, {113, 112, 75}, {100, 100, 100}};
    for (size_t i = 0; i < expected.size(); ++i) {
        frame(10.0 + 0.25 * double(i));
        EXPECT_EQ(widths(), expected[i]) << "frame " << i;
        // The right edge stays put in each frame, so rounding leaves no gap at the end.
        EXPECT_EQ(grower->getRect().x + grower->getRect().w, 300);
    }
    EXPECT_FALSE(box->isChildAnimating(grower));
    // The pass that found nothing running dropped the animation layout.
    EXPECT_EQ(box->getAnimationLayout(), nullptr);
}

TEST_F(AnimatedBoxTest, ContractionEndsWithItsAction) {
    LogWidget* keep = addChild(0, 50, 10000);
    auto* doomed = addChild(0, 50, 10000);
    box->validateLayout();
    box->animateChildContract(doomed, ContractEndAction::Delete, Easing::Linear, 0.5);
    frame(10.0);
    frame(10.25);
    // Half of the 0.5 seconds has passed: the child is at half of its 150 and the other one has
    // taken up the difference.
    EXPECT_EQ(widths(), (std::vector<int>{225, 75}));
    bool contracting = false;
    double expansion = 0;
    EXPECT_TRUE(box->isChildAnimating(doomed, contracting, expansion));
    EXPECT_TRUE(contracting);
    EXPECT_DOUBLE_EQ(expansion, 0.5);
    frame(10.5);
    // At the end the child is only gone and queued, so the pointer can still be read. The flush
    // below deletes it, and after that it must not be used.
    EXPECT_EQ(doomed->getVisibility(), Visibility::Gone);
    EXPECT_EQ(keep->getRect().w, 300);
    WidgetAnimationManager& widgets = *WidgetAnimationManager::current();
    ASSERT_TRUE(widgets.hasPendingWidgets());
    widgets.deletePendingWidgets();
    EXPECT_EQ(box->getChildCount(), 1);
}

TEST_F(AnimatedBoxTest, BlockedAnimationsApplyTheEndAtOnce) {
    addChild(0, 50, 10000);
    auto* doomed = addChild(0, 50, 10000);
    {
        // The block lasts for this scope only. The contraction is applied inside it without a
        // frame or a layout pass, yet the deletion still waits for the flush.
        AnimationBlocker blocker(true);
        box->animateChildContract(doomed, ContractEndAction::Delete, Easing::Linear, 0.5);
    }
    EXPECT_EQ(doomed->getVisibility(), Visibility::Gone);
    EXPECT_EQ(box->getAnimationLayout(), nullptr);
    WidgetAnimationManager::current()->deletePendingWidgets();
    EXPECT_EQ(box->getChildCount(), 1);
}

TEST_F(AnimatedBoxTest, RemovedSlotIsReusedAndReplacementKeepsItsPlace) {
    box->setGapDragMode(LayoutGapDrag::Fixed);
    LogWidget* a = addChild(0, 50, 10000);
    LogWidget* b = addChild(0, 50, 10000);
    box->setGapDragScale(a, 80);
    box->validateLayout();
    box->animateChildResize(b, Easing::Linear, 1.0);
    // This pointer is used up to the end of the test, so no layout pass may run in between: one
    // that finds nothing running drops the object.
    WidgetAnimationLayout* layout = box->getAnimationLayout();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->getGapDragScale(a), 80); // moved into the slot
    const int32_t slotB = layout->getWidgetSlot(b);

    box->removeChild(b);
    EXPECT_EQ(layout->getWidgetSlot(b), -1);
    EXPECT_EQ(layout->getNumAnimations(), 0);
    LogWidget* c = addChild(0, 50, 10000);
    EXPECT_EQ(layout->getWidgetSlot(c), slotB);
    // The slot is used again, but the size of the removed child must not carry over to the new
    // one.
    EXPECT_EQ(layout->processor.sizes[size_t(slotB)], 0);
    delete b;

    auto* d = new LogWidget("d");
    box->replaceChild(d, a);
    // The replacement takes over both the slot and the value dragged for the old child. Removed
    // and replaced children are no longer the box's, so the test deletes them.
    EXPECT_EQ(layout->getGapDragScale(d), 80);
    EXPECT_EQ(layout->getWidgetSlot(d), 0);
    delete a;
    // When the layout goes, the values go back into the children.
    box->deleteAnimationObject();
    EXPECT_EQ(d->getLayoutData().getDouble(), 80);
    EXPECT_EQ(box->getGapDragScale(d), 80);
}

TEST_F(AnimatedBoxTest, FrozenAnimationResumesWhereItStood) {
    // Gravity 0 and a max equal to the preference keep both children from growing, so the widths
    // below come from the animation alone.
    addChild(0, 100, 100, 0);
    LogWidget* grower = addChild(0, 100, 100, 0);
    box->validateLayout();
    box->animateChildExpand(grower, true, Easing::Linear, 0.4);
    frame(10.0);
    frame(10.2);
    EXPECT_EQ(grower->getRect().w, 50);
    box->freezeUnfreezeLayoutAnimation(true);
    frame(11.2);
    frame(12.2);
    bool frozen = false;
    EXPECT_TRUE(box->hasChildAnimations(frozen));
    EXPECT_TRUE(frozen);
    EXPECT_EQ(grower->getRect().w, 50);
    // Render time is 12.2 here, and the two seconds since 10.2 do not count. At 12.3 the animation
    // is 0.3 into its 0.4, which gives 75.
    box->freezeUnfreezeLayoutAnimation(false);
    frame(12.3);
    EXPECT_EQ(grower->getRect().w, 75);
    frame(12.4);
    EXPECT_EQ(grower->getRect().w, 100);
    EXPECT_FALSE(box->isChildAnimating(grower));
}

TEST_F(AnimatedBoxTest, PreferredSizeFollowsTheExpansion) {
    box->setMainAxisDistribution(LayoutDistribution::Preferred);
    LogWidget* grower = addChild(0, 80, 10000, 0);
    grower->contentSize.prefHeight = 30;
    box->validateLayout();
    box->animateChildExpand(grower, true, Easing::Linear, 1.0);
    frame(10.0);
    frame(10.25);
    const PreferredSize quarter = box->getPreferredSize(SizeConstraints{});
    // The expansion of 0.25 scales both directions: 80 * 0.25 = 20, and 30 * 0.25 = 7.5, rounded
    // to 8.
    EXPECT_EQ(quarter.prefWidth, 20);
    EXPECT_EQ(quarter.prefHeight, 8); // from no static child towards 30
    frame(10.75);
    EXPECT_EQ(box->getPreferredSize(SizeConstraints{}).prefWidth, 60);
}

TEST_F(AnimatedBoxTest, StateOfAChildThatDoesNotAnimate) {
    LogWidget* still = addChild(0, 50, 10000);
    LogWidget* moving = addChild(0, 50, 10000);
    box->validateLayout();
    box->animateChildResize(moving, Easing::Linear, 1.0);
    WidgetAnimationLayout::WidgetState state;
    box->getAnimationLayout()->getWidgetAnimationState(still, state);
    EXPECT_FALSE(state.animating);
    // A child at rest reports itself as fully expanded, with its laid out size of 150 and no start
    // or target.
    EXPECT_EQ(state.expansion, 1.0);
    EXPECT_EQ(state.currentSize, 150);
    EXPECT_EQ(state.startSize, WidgetAnimationLayout::kUnset);
    EXPECT_EQ(state.targetSize, WidgetAnimationLayout::kUnset);
    // The same state object is filled again, so the second call has to overwrite what the first
    // one left.
    box->getAnimationLayout()->getWidgetAnimationState(moving, state);
    EXPECT_TRUE(state.animating);
    EXPECT_EQ(state.duration, 1.0);
}

TEST_F(AnimatedBoxTest, GapDragValueShapesTheMeasure) {
    struct Case {
        LayoutGapDrag mode;
        double value;
        double min, pref, max;
    };
    // A child of min 20, pref 40, max 100 under "preferred".
    const Case cases[] = {
        {LayoutGapDrag::Adaptive, 1.5, 60, 60, 100}, {LayoutGapDrag::Adaptive, 1.0, 20, 40, 100},
        {LayoutGapDrag::Adaptive, 3.0, 100, 100, 100}, {LayoutGapDrag::Fixed, 0, 20, 40, 100},
        {LayoutGapDrag::Fixed, 120, 100, 100, 100},   {LayoutGapDrag::Fixed, 10, 20, 20, 20},
    };
    LogWidget* child = addChild(20, 40, 100, 0);
    for (const Case& c : cases) {
        LayoutProcessor::Params params = box->makeParams();
        // Growing children are not scaled in the measure, so the distribution is fixed here and
        // the child has gravity 0.
        params.distribution = LayoutDistribution::Preferred;
        params.gapDrag = c.mode;
        LayoutAnimationProcessor::PrefSizeGravity out;
        // Adaptive 1.5 turns 40 into 60 and raises the minimum with it, and 3.0 stops at the max
        // of 100. A fixed value sets all three to the clamped length, so 10 becomes 20, while 0
        // leaves the measure alone.
        WidgetAnimationLayout::calcPreferredSizeGravity(out, child, c.value, params);
        EXPECT_EQ(out.min, c.min);
        EXPECT_EQ(out.pref, c.pref);
        EXPECT_EQ(out.max, c.max);
    }
}

TEST_F(AnimatedBoxTest, AdaptiveValuesShareTheAnimatedLengths) {
    box->setRect(0, 0, 400, 20);
    box->setMainAxisDistribution(LayoutDistribution::Available);
    box->setGapDragMode(LayoutGapDrag::Adaptive);
    LogWidget* a = addChild(0, 200, 10000);
    LogWidget* b = addChild(0, 200, 10000);
    // Creates the animation layout before any animation, so the value set next goes straight into
    // a slot.
    box->addAnimationOject();
    box->setGapDragScale(b, 3.0);
    LogWidget* c = addChild(0, 50, 10000, 0);
    box->animateChildResize(c, Easing::Linear, 1.0);
    // A gone child takes no room even though its resize was started, so the two others share all
    // 400. With weights 200 * 1 and 200 * 3 that gives 100 and 300; the child without a value
    // counts as 1.
    c->setVisibility(Visibility::Gone);
    frame(10.0);
    EXPECT_EQ(a->getRect(), qk::RectT<int>(0, 0, 100, 20));
    EXPECT_EQ(b->getRect(), qk::RectT<int>(100, 0, 300, 20));
}

} // namespace
} // namespace zr
