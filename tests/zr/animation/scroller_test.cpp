/*
 * Drives one scroller against a fake target and checks where the content ends up after pans,
 * flings, bounces, wheel steps, scrolling into view and zooming. Input calls change the scroller's
 * state, and repeated updates then move the target until the state is Idle. The fixture's clock
 * and the step passed to update advance together, because release speed depends on the time
 * between moves. Tests set the target's position directly to choose a starting point, and read it
 * back as the result. The last test leaves the scroller out and passes a delta from a child target
 * up to its parent.
 */
#include "scroll_target.h"
#include "zr/animation/scroller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace zr {
namespace {

using test::ScrollContainer;
using test::ScrollTarget;

// A target 400 x 400 over content 0..1000 on both axes, and a frame clock.
class ScrollerTest : public test::WidgetFixture {
protected:
    // The scroller is attached last, once the target exists, so every test starts with an idle
    // scroller bound to content at its origin.
    void SetUp() override {
        WidgetFixture::SetUp();
        target = std::make_unique<ScrollTarget>(1000, 1000);
        scroller = std::make_unique<Scroller>();
        scroller->reset(target.get());
    }
    void TearDown() override {
        // The scroller goes before the target because it still refers to it.
        scroller.reset();
        target.reset();
        WidgetFixture::TearDown();
    }

    void wait(double seconds) { backend.time += seconds; }
    // Moves the clock before updating and by the same amount as the step, so code that reads the
    // time and code that uses dt agree.
    bool frame(double dt = 1.0 / 60) {
        wait(dt);
        return scroller->update(dt);
    }
    // Runs frames until the scroller rests; the number of frames it took.
    int runToRest(int limit = 2000) {
        // A result equal to limit means the scroller may still be moving. Reaching the limit is
        // not a failure by itself, so callers check the position, the state or the count.
        int n = 0;
        while (n < limit && scroller->getState() != ScrollerState::Idle) {
            frame();
            ++n;
        }
        return n;
    }
    // A steady pan of steps moves along y, 10 ms apart.
    void panY(int step, int steps) {
        for (int i = 0; i < steps; ++i) {
            // Waiting before the move, not after it, leaves the clock at the moment of the last
            // move. A caller's own wait is then exactly the rest before release.
            wait(0.01);
            scroller->onPanMove({0, step}, PanningSource::Touch);
        }
    }

    std::unique_ptr<ScrollTarget> target;
    std::unique_ptr<Scroller> scroller;
};

TEST_F(ScrollerTest, ResetTakesTheTargetAndItsSensitivity) {
    EXPECT_TRUE(target->getFlag(wflag::kHasScroller));
    scroller->reset(nullptr);
    EXPECT_FALSE(target->getFlag(wflag::kHasScroller));
    // Changed while the scroller has no target, so the reset that follows is what brings it in: a
    // step of 30 at sensitivity 2.0 travels 60.
    target->options.wheelSensitivity = 2.0;
    scroller->reset(target.get());
    scroller->onScrollBy(0, 30, true);
    runToRest();
    EXPECT_EQ(target->pos().y, 60);
}

TEST_F(ScrollerTest, PanPastTheTopStretchesAndComesBackToTheEdge) {
    scroller->onPanMove({0, -100}, PanningSource::Touch);
    EXPECT_EQ(scroller->getState(), ScrollerState::Panning);
    EXPECT_EQ(target->pos().y, -40); // the rubber band of a 400-unit view
    // The way back is measured in what is shown, not in the raw pull: 40 units undo the visible
    // 40, although the finger had travelled 100. The next 25 then move the content one to one,
    // with no stretch left over.
    scroller->onPanMove({0, 40}, PanningSource::Touch);
    EXPECT_EQ(target->pos().y, 0);
    scroller->onPanMove({0, 25}, PanningSource::Touch);
    EXPECT_EQ(target->pos().y, 25);

    // Without overscroll the content stops at the edge.
    target->options.optionFlags = ScrollOptions::kNoOverscroll;
    // From 25, a move of -100 would reach -75; with overscroll off it ends at 0.
    scroller->onPanMove({0, -100}, PanningSource::Touch);
    EXPECT_EQ(target->pos().y, 0);
}

TEST_F(ScrollerTest, DominantAxisLockKeepsAPanOnOneAxis) {
    target->info.x.position = target->info.y.position = 500;
    target->options.lockFlags = ScrollOptions::kLockDominantAxis;
    // The first move is mostly vertical and picks y. The second is mostly horizontal but stays
    // locked: x keeps 500 and y gets 10 + 5.
    scroller->onPanMove({3, 10}, PanningSource::Touch);
    scroller->onPanMove({30, 5}, PanningSource::Touch);
    EXPECT_EQ(target->pos(), qk::Vec2T<int64_t>(500, 515));
}

TEST_F(ScrollerTest, ReleaseFlingsOnlyAfterRecentMovement) {
    struct Case {
        const char* name;
        double rest;
        bool flings;
    };
    const Case cases[] = {{"released at once", 0.01, true}, {"released after a rest", 0.2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target->info.y.position = 100;
        // Clears the state and motion left by the previous case before the new pan begins.
        scroller->stop();
        // Ten moves of 20 take the content from 100 to 300, so a fling shows as a position beyond
        // that.
        panY(20, 10); // 2000 units per second
        ASSERT_EQ(target->pos().y, 300);
        wait(c.rest);
        scroller->onPanReleased(0.8);
        // Both cases enter Flinging, also the one released after a rest. That one has no speed
        // left, so it comes to rest at 300 where the finger left it.
        EXPECT_EQ(scroller->getState(), ScrollerState::Flinging);
        runToRest();
        EXPECT_EQ(scroller->getState(), ScrollerState::Idle);
        if (c.flings)
            EXPECT_GT(target->pos().y, 500);
        else
            EXPECT_EQ(target->pos().y, 300);
    }
}

TEST_F(ScrollerTest, FlingIntoAnEdgeBouncesAndSettlesOnIt) {
    struct Case {
        const char* name;
        int64_t start;
        double velocity;
        int64_t edge;
    };
    const Case cases[] = {{"down into the end", 900, 3000, 1000}, {"up into the start", 100, -3000, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target->info.y.position = c.start;
        scroller->scroll(0, c.velocity);
        int64_t furthest = c.start;
        for (int i = 0; i < 2000 && scroller->getState() != ScrollerState::Idle; ++i) {
            frame();
            const int64_t y = target->pos().y;
            // Keeps the extreme position in the direction of the fling. The final position is
            // included, so furthest reaches at least the edge, and differing from the edge means
            // it went beyond.
            furthest = c.velocity > 0 ? std::max(furthest, y) : std::min(furthest, y);
        }
        EXPECT_EQ(scroller->getState(), ScrollerState::Idle);
        EXPECT_EQ(target->pos().y, c.edge);
        EXPECT_NE(furthest, c.edge); // it swung past the edge first
    }
}

TEST_F(ScrollerTest, FlingWithoutOverscrollStopsAtTheEdge) {
    target->options.optionFlags = ScrollOptions::kNoOverscroll;
    target->info.y.position = 900;
    scroller->scroll(0, 3000);
    for (int i = 0; i < 2000 && scroller->getState() != ScrollerState::Idle; ++i) {
        frame();
        // Checked on every frame, since an excursion past the end that came back would not show in
        // the final position.
        ASSERT_LE(target->pos().y, 1000);
    }
    EXPECT_EQ(target->pos().y, 1000);
}

TEST_F(ScrollerTest, ReleasedPastAnEdgeSpringsBack) {
    scroller->onPanMove({0, -100}, PanningSource::Touch);
    wait(0.01);
    scroller->onPanReleased(0.8);
    // Release does not snap the content back: the axis is still in overscroll here, and the frames
    // that follow bring it to 0.
    EXPECT_TRUE(scroller->getAxis(true).inOverscroll);
    runToRest();
    EXPECT_EQ(target->pos().y, 0);
}

TEST_F(ScrollerTest, StopAnimatedLetsOnlyABounceFinish) {
    target->info.y.position = 500;
    scroller->scroll(0, 2000);
    frame();
    // In mid-content there is nothing to spring back from, so the fling ends at once, without
    // another frame.
    scroller->stopAnimated();
    EXPECT_EQ(scroller->getState(), ScrollerState::Idle);

    // A pan held past the top: the pan is released and the spring runs on.
    target->info.y.position = 0;
    scroller->onPanMove({0, -100}, PanningSource::Touch);
    ASSERT_EQ(target->pos().y, -40);
    scroller->stopAnimated();
    EXPECT_EQ(scroller->getState(), ScrollerState::Flinging);
    runToRest();
    EXPECT_EQ(target->pos().y, 0);
}

TEST_F(ScrollerTest, WheelStepsAddUpAndScrollToReplacesTheTarget) {
    target->info.y.position = 100;
    scroller->onScrollBy(0, 40, true);
    frame();
    // Arrives while the first step is still under way. It adds to the pending target, not to the
    // position shown after one frame: 100 + 40 + 40 = 180.
    scroller->onScrollBy(0, 40, true);
    runToRest();
    EXPECT_EQ(target->pos().y, 180);

    scroller->onScrollBy(0, 300, true);
    frame();
    // The pending target is 180 + 300 = 480. An absolute request discards it and turns the scroll
    // round towards 50.
    scroller->onScrollTo(0, 50);
    runToRest();
    EXPECT_EQ(target->pos().y, 50);

    // Blocked at the end: it stops there.
    scroller->onScrollBy(0, 5000, true);
    // The target of 50 + 5000 cannot be reached, so the scroll must end because the content
    // stopped moving; staying under the limit proves that it did.
    EXPECT_LT(runToRest(), 2000);
    EXPECT_EQ(target->pos().y, 1000);
}

TEST_F(ScrollerTest, ScrollIntoViewTracksTheDescendant) {
    struct Case {
        const char* name;
        ScrollIntoViewAlign align;
        int childY;
        int64_t expected;
    };
    // View 400 high; the child is 50 high; 15 units of margin.
    const Case cases[] = {
        // Start brings the end in unless that pushes the start out.
        {"start", ScrollIntoViewAlign::Start, 600, 600 + 50 + 15 - 400},
        {"end", ScrollIntoViewAlign::End, 600, 600 + 50 + 15 - 400},
        {"center", ScrollIntoViewAlign::Center, 600, 600 - 15 + (80 - 400) / 2},
        {"nearest, already in view", ScrollIntoViewAlign::Nearest, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZRWidget root;
        root.setRect(0, 0, 800, 800);
        auto* container = new ScrollContainer(0, 1000);
        root.addChildRelative(container, WidgetZRel::After, nullptr);
        auto* child = new ZRWidget();
        child->setRect(0, c.childY, 100, 50);
        container->addChildRelative(child, WidgetZRel::After, nullptr);
        Scroller s;
        s.reset(container);
        s.scrollIntoView(child, ScrollIntoViewAlign::None, c.align, 1.0);
        for (int i = 0; i < 1000 && s.getState() != ScrollerState::Idle; ++i) {
            // This scroller is local, so the fixture's frame helper does not reach it; clock and
            // step are advanced together by hand.
            wait(1.0 / 60);
            s.update(1.0 / 60);
        }
        EXPECT_EQ(s.getState(), ScrollerState::Idle);
        EXPECT_EQ(container->pos().y, c.expected);
        EXPECT_EQ(container->pos().x, 0);
        // Detaches while the container still exists.
        s.reset(nullptr);
    }
}

TEST_F(ScrollerTest, ZoomKeepsToItsRange) {
    target->zoom.x = {0.5, 4.0, 1.0};
    target->zoom.y = {0.5, 4.0, 1.0};
    scroller->onSmoothZoomTo({8.0, 2.0}, {10, 20});
    // The limit is applied when the zoom is requested, before any frame: x asks for 8 and gets 4,
    // y asks for 2 and keeps it.
    EXPECT_EQ(scroller->getZoomTarget(), qk::Vec2T<double>(4.0, 2.0));
    runToRest();
    EXPECT_EQ(target->zoom.x.current, 4.0);
    EXPECT_EQ(target->zoom.y.current, 2.0);
    EXPECT_EQ(target->lastAnchor, qk::Vec2T<int>(10, 20));

    // A pinch at the maximum stays there.
    scroller->onPinchZoomMove(2.0, {2.0, 2.0}, {100, 100});
    EXPECT_EQ(scroller->getState(), ScrollerState::PinchZooming);
    EXPECT_EQ(target->zoom.x.current, 4.0);
}

TEST_F(ScrollerTest, PinchKeepsTheContentUnderTheFingers) {
    target->zoom.x = {0.5, 4.0, 1.0};
    target->zoom.y = {0.5, 4.0, 1.0};
    target->info.x.position = target->info.y.position = 300;
    scroller->startPinchZoom({100, 100});
    scroller->onPinchZoomMove(1.5, {1.5, 1.5}, {100, 100});
    EXPECT_DOUBLE_EQ(target->zoom.x.current, 1.5);
    // The centre has not moved, so the scroller adds no scrolling of its own to the zoom.
    EXPECT_EQ(target->pos(), qk::Vec2T<int64_t>(300, 300));
    // The fingers' centre moves by (10, -20): the content follows it.
    scroller->onPinchZoomMove(1.0, {1.0, 1.0}, {110, 80});
    // Content that follows the fingers moves the scroll position the opposite way: 300 - 10 = 290
    // and 300 + 20 = 320.
    EXPECT_EQ(target->pos(), qk::Vec2T<int64_t>(290, 320));
}

// scrollByRecursive: a child scroller inside a parent scroller.
TEST_F(ScrollerTest, ScrollDeltaClimbsToTheParentAtALimit) {
    // The delta is passed by reference and is reduced to what nobody used; left is what must
    // remain in it.
    struct Case {
        const char* name;
        int64_t childStart;
        qk::Vec2T<int> delta;
        int64_t childEnd, parentEnd;
        qk::Vec2T<int> left;
    };
    // The child scrolls 0 to 100 and the parent 0 to 500, both on y alone. In the second case the
    // child moves 20 to its end and the parent still receives the full 50, not the remaining 30.
    const Case cases[] = {
        {"the child takes it all", 20, {0, 50}, 70, 0, {0, 0}},
        {"a child reaching its end hands all of it on", 80, {0, 50}, 100, 50, {0, 0}},
        {"a child at its end hands it on", 100, {0, 30}, 100, 30, {0, 0}},
        {"nobody can take it", 0, {0, -30}, 0, 0, {0, -30}},
        {"the other axis is nobody's", 20, {7, 0}, 20, 0, {7, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollTarget parent(0, 500);
        auto* child = new ScrollTarget(0, 100);
        parent.addChildRelative(child, WidgetZRel::After, nullptr);
        child->info.y.position = c.childStart;
        qk::Vec2T<int> delta = c.delta;
        child->scrollByRecursive(delta);
        EXPECT_EQ(child->pos().y, c.childEnd);
        EXPECT_EQ(parent.pos().y, c.parentEnd);
        EXPECT_EQ(delta, c.left);
    }
}

} // namespace
} // namespace zr
