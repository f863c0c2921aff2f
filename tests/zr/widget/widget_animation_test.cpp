/*
 * Drives the opacity, rect, value and render transform animations through the context's
 * AnimationManager, with the clock set by hand in at(). An animation that is to remove its widget
 * only queues it; deletePendingWidgets() on the WidgetAnimationManager does the removal, so those
 * tests call it after the clock has passed the end. Other tests use that queue directly, or delete
 * a widget while its animations are alive, from outside or from its own event handler.
 */
#include "widget_fixture.h"
#include "zr/runtime/context.h"
#include "zr/widget/widget_animation.h"
#include "zr/widget/widget_animation_manager.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

// Counts the startAnimationsAdded() calls that adding the widget to a parent brings about.
class CountingAddWidget : public LogWidget {
public:
    using LogWidget::LogWidget;
    bool startAnimationsAdded() override {
        ++added;
        return false;
    }
    int added = 0;
};

class WidgetAnimationTest : public WidgetFixture {
protected:
    AnimationManager& animations() { return context->animations; }
    WidgetAnimationManager& widgetAnimations() { return context->widgetAnimations; }
    // The time is absolute, not a step: an animation started when the clock stands at 1.0 and
    // lasting one second ends at at(2.0).
    void at(double seconds) {
        context->renderTime = seconds;
        animations().update();
    }
};

TEST_F(WidgetAnimationTest, FadeOutWithDeletionRemovesTheWidgetAtTheNextSafePoint) {
    LogWidget parent("p");
    auto* w = new LogWidget("w");
    parent.addChildRelative(w, WidgetZRel::Before, nullptr);
    // Turns null when the widget is deleted, so it can still be asked once w itself is dangling.
    WidgetSafePtr watch(w);
    animations().startAnimation(new WidgetAnimationOpacity(w, 1.0f, 0.001f, true), qk::Easing::Linear, 1.0);
    at(0.5);
    // Halfway from 1 to 0.001 is 0.5005, well inside the tolerance.
    EXPECT_NEAR(w->getOpacity(), 0.5f, 0.01f);
    at(1.0);
    ASSERT_EQ(watch.get(), w) << "stays in its parent until the safe point";
    widgetAnimations().deletePendingWidgets();
    EXPECT_EQ(watch.get(), nullptr);
    EXPECT_EQ(parent.getChildCount(), 0);

    auto* kept = new LogWidget("kept");
    parent.addChildRelative(kept, WidgetZRel::Before, nullptr);
    // Asks for deletion like the first fade, but is aborted before it ends, so the widget must
    // never enter the queue.
    auto* fade = new WidgetAnimationOpacity(kept, 1.0f, 0.0f, true);
    animations().startAnimation(fade, qk::Easing::Linear, 1.0);
    animations().abortAnimation(fade, true);
    widgetAnimations().deletePendingWidgets();
    EXPECT_EQ(parent.getChildCount(), 1) << "an aborted fade does not delete";
}

TEST_F(WidgetAnimationTest, RectModes) {
    LogWidget w("w");
    struct Case {
        const char* name;
        // A factory, so that each animation is built only when its case runs, after the widget is
        // back at its starting rect.
        std::function<WidgetAnimationRect*()> make;
        double probe;
        qk::RectT<int> atProbe, atEnd;
    };
    // The first two cases add offsets to the widget's rect {10, 10, 20, 20}. The offset {0, -50,
    // 0, 0} starts at y = 10 - 50 = -40 and comes home; {30, 0, 10, 0} is halfway at x = 10 + 15 =
    // 25 and width 20 + 5 = 25.
    const Case cases[] = {
        {"from offset", [&] { return new WidgetAnimationRect(&w, {0, -50, 0, 0}, WidgetAnimationRect::Mode::FromOffset); },
         0.0, {10, -40, 20, 20}, {10, 10, 20, 20}},
        {"to offset", [&] { return new WidgetAnimationRect(&w, {30, 0, 10, 0}, WidgetAnimationRect::Mode::ToOffset); },
         0.5, {25, 10, 25, 20}, {40, 10, 30, 20}},
        {"centre", [&] {
             auto* a = new WidgetAnimationRect(&w, {0, 0, 10, 10}, {0, 0, 20, 20});
             // The plain midpoint of the sizes 10 and 20 is 15, but this mode is expected to give
             // 16 at the probe.
             a->mode = WidgetAnimationRect::Mode::Center;
             return a;
         },
         0.5, {0, 0, 16, 16}, {0, 0, 20, 20}},
    };
    for (const Case& c : cases) {
        // The case before left the widget at its own end rect, so the base of the offsets is set
        // again.
        w.setRect(10, 10, 20, 20);
        context->renderTime = 0;
        animations().startAnimation(c.make(), qk::Easing::Linear, 1.0);
        at(c.probe);
        EXPECT_EQ(w.getRect(), c.atProbe) << c.name;
        at(1.0);
        EXPECT_EQ(w.getRect(), c.atEnd) << c.name;
        EXPECT_FALSE(animations().hasRunningAnimations()) << c.name;
    }
}

TEST_F(WidgetAnimationTest, OffsetAnimationOnAnUnplacedWidgetEndsItself) {
    LogWidget w("w");
    // The widget never got a rect, so there is no place to count the offset from. At half the
    // duration the animation would still be running had it not ended itself.
    animations().startAnimation(new WidgetAnimationRect(&w, {0, 10, 0, 0}, WidgetAnimationRect::Mode::ToOffset),
                                qk::Easing::Linear, 1.0);
    at(0.5);
    EXPECT_FALSE(animations().hasRunningAnimations());
    EXPECT_EQ(w.getRect(), (qk::RectT<int>{0, 0, 0, 0}));
}

TEST_F(WidgetAnimationTest, AbortedEdgesAnimationStillEndsAtItsTarget) {
    LogWidget w("w");
    auto* a = new WidgetAnimationRect(&w, {0, 0, 10, 10}, {100, 0, 10, 10});
    animations().startAnimation(a, qk::Easing::Linear, 1.0);
    at(0.3);
    // The abort comes at x of about 30, yet the rect goes to x = 100: this animation finishes the
    // move where an aborted fade or value simply stops.
    animations().abortAnimation(a, true);
    EXPECT_EQ(w.getRect(), (qk::RectT<int>{100, 0, 10, 10}));
}

TEST_F(WidgetAnimationTest, ValueDeltaKeepsChangesMadeMeanwhile) {
    LogWidget w("w");
    animations().startAnimation(new WidgetAnimationValueDelta(&w, 10.0), qk::Easing::Linear, 1.0);
    at(0.5);
    EXPECT_EQ(w.getValue(), 5);
    // Each step adds only what is still missing from the delta. 5 of 10 are in by now, so the end
    // adds 5 to the 105 set here and gives 110, not 10.
    w.setValue(105);
    at(1.0);
    EXPECT_EQ(w.getValue(), 110);
}

TEST_F(WidgetAnimationTest, TransformAnimationCanHideOrQueueAtTheEnd) {
    LogWidget parent("p");
    auto* w = new LogWidget("w");
    parent.addChildRelative(w, WidgetZRel::Before, nullptr);
    RenderTransform from, to;
    from.scale = -1.0f;
    to.scale = 0.5f;
    // With true as the last argument the widget is hidden at the end; it stays in its parent and
    // keeps the final transform.
    animations().startAnimation(new WidgetAnimationRenderTransform(w, from, to, true), qk::Easing::Linear, 1.0);
    // Read before any update, so the start itself has to apply the first transform.
    EXPECT_EQ(w->getRenderTransform()->scale, 0.0f) << "scale raised to 0";
    at(1.0);
    EXPECT_EQ(w->getVisibility(), Visibility::Gone);
    EXPECT_EQ(w->getRenderTransform()->scale, 0.5f);

    auto* out = new WidgetAnimationRenderTransform(w, to, from, false);
    // This run queues the widget for deletion at its end. The clock still stands at 1.0, so the
    // end is at 2.0.
    out->deleteWhenDone = true;
    animations().startAnimation(out, qk::Easing::Linear, 1.0);
    at(2.0);
    widgetAnimations().deletePendingWidgets();
    EXPECT_EQ(parent.getChildCount(), 0);
}

TEST_F(WidgetAnimationTest, AddedAnimationsStartExceptForInternalMoves) {
    LogWidget parent("p");
    auto* w = new CountingAddWidget("w");
    parent.addChildRelative(w, WidgetZRel::Before, nullptr);
    EXPECT_EQ(w->added, 1);
    // Removing does not delete the widget, so the same object can be added again; the Internal add
    // must not count as a new appearance.
    parent.removeChild(w, InvokeInfo::Internal);
    parent.addChildRelative(w, WidgetZRel::Before, nullptr, InvokeInfo::Internal);
    EXPECT_EQ(w->added, 1);
}

TEST_F(WidgetAnimationTest, QueuedTwiceIsDeletedOnceAndDeletedWidgetsAreSkipped) {
    LogWidget parent("p");
    auto* a = new LogWidget("a");
    auto* b = new LogWidget("b");
    parent.addChildRelative(a, WidgetZRel::Before, nullptr);
    parent.addChildRelative(b, WidgetZRel::Before, nullptr);
    widgetAnimations().queueWidgetForDeletion(a);
    widgetAnimations().queueWidgetForDeletion(a);
    widgetAnimations().queueWidgetForDeletion(b);
    // The widget dies while it is still queued; the queue must then skip its entry and not delete
    // it a second time.
    delete b;
    widgetAnimations().deletePendingWidgets();
    EXPECT_EQ(parent.getChildCount(), 0);
    EXPECT_TRUE(widgetAnimations().deleteQueue.empty());
}

TEST_F(WidgetAnimationTest, UnparentingKeepsTheWidget) {
    LogWidget parent("p");
    // Lives on the stack, so the queue may only detach it; deleting it would free memory that
    // never came from the heap.
    LogWidget child("c");
    parent.addChildRelative(&child, WidgetZRel::Before, nullptr);
    widgetAnimations().queueWidgetForUnparenting(&child);
    widgetAnimations().deletePendingWidgets();
    EXPECT_EQ(child.getParent(), nullptr);
}

TEST_F(WidgetAnimationTest, DeletingTheWidgetAbortsItsAnimations) {
    auto* w = new LogWidget("w");
    animations().startAnimation(new WidgetAnimationOpacity(w, 0.0f, 1.0f, false), qk::Easing::Linear, 1.0);
    // Construction alone registers the animation with the manager, which can then find it by
    // widget and type although it is never started.
    auto* pending = new WidgetAnimationValueDelta(w, 1.0);
    EXPECT_EQ(widgetAnimations().getFirstWidgetAnimation(w, WidgetAnimationValueDelta::staticTypeId()), pending);
    delete w;
    EXPECT_FALSE(animations().hasRunningAnimations());
    EXPECT_EQ(widgetAnimations().animations.getCount(), 0) << "never-started animations go too";
    // One more update, to show that nothing left in the manager still reaches for the deleted
    // widget.
    at(1.0);
}

TEST_F(WidgetAnimationTest, WidgetHearsTheStopAndMayDeleteItselfThere) {
    LogWidget parent("p");
    auto* w = new LogWidget("w");
    parent.addChildRelative(w, WidgetZRel::Before, nullptr);
    int stops = 0;
    w->addEventHandler(
        [&](ZRWidget* self, const WidgetEvent& e) {
            if (e.type != EventType::AnimationStop) return false;
            ++stops;
            EXPECT_FALSE(static_cast<const WidgetEventAnimationStop&>(e).aborted);
            // The widget goes away inside its own handler, so neither the handler nor the code
            // that sent the event may touch it afterwards.
            delete self;
            return true;
        },
        1);
    animations().startAnimation(new WidgetAnimationOpacity(w, 0.0f, 1.0f, false), qk::Easing::Linear, 1.0);
    // Lasts two seconds, so it is still running when the handler deletes the widget at 1.0. Its
    // end must not reach the handler as a second stop.
    animations().startAnimation(new WidgetAnimationValueDelta(w, 3.0), qk::Easing::Linear, 2.0);
    at(1.0);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(parent.getChildCount(), 0);
    EXPECT_FALSE(animations().hasRunningAnimations()) << "the widget's other animation went with it";
    // Past the end the second animation would have had at 2.0.
    at(3.0);
}

} // namespace
} // namespace zr::test
