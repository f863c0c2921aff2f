/*
 * Runs the free functions that look up, create, start and delete scrollers against small widget
 * trees built by hand, with ranges and positions set as plain fields. An animated request leaves a
 * scroller with the current ScrollerManager, and a test carries it to its end by calling update
 * until the manager's count is zero. A request that has nothing to move, or that comes while
 * animations are blocked, must leave that count at zero. The manager belongs to the fixture's
 * context and is dropped after each test, so scrollers do not pass from one test to the next.
 */
#include "scroll_target.h"
#include "zr/animation/scroller_manager.h"
#include "zr/animation/widget_scrolling.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/context.h"

#include <gtest/gtest.h>

namespace zr {
namespace {

using test::ScrollTarget;

// A scroll container whose scrolled content is an inner widget; its scroll
// bar is a sibling of the content.
class ScrollView : public ScrollTarget {
public:
    // The view scrolls 1000 down and nothing across. Both widgets are its children, so only
    // getScrollRoot tells the scrolled content from the bar.
    ScrollView() : ScrollTarget(0, 1000) {
        content = new ZRWidget();
        bar = new ZRWidget();
        addChildRelative(content, WidgetZRel::After, nullptr);
        addChildRelative(bar, WidgetZRel::After, nullptr);
    }
    ZRWidget* getScrollRoot() override { return content; }
    // Returning true claims the correction without moving the view, which lets a test tell a
    // correction that was taken here from one applied as scrolling.
    bool onScrollCorrection(ZRWidget*, qk::Vec2T<int>) override { return acceptCorrections; }

    ZRWidget* content = nullptr;
    ZRWidget* bar = nullptr;
    bool acceptCorrections = false;
};

class WidgetScrollingTest : public test::WidgetFixture {
protected:
    void TearDown() override {
        // Goes before the base teardown, so that the manager is dropped while the fixture's
        // context is still set up.
        ScrollerManager::forget(context);
        WidgetFixture::TearDown();
    }
};

TEST_F(WidgetScrollingTest, ScrollableWidgetIsFoundOnlyFromItsContent) {
    ScrollTarget outer(0, 500);
    auto* view = new ScrollView();
    outer.addChildRelative(view, WidgetZRel::After, nullptr);
    auto* item = new ZRWidget();
    view->content->addChildRelative(item, WidgetZRel::After, nullptr);

    EXPECT_EQ(findScrollableWidget(item, true, true, false), view);
    // The search begins with the given widget itself, so the view is found although it does not
    // lie inside its own content.
    EXPECT_EQ(findScrollableWidget(view, true, true, false), view);
    // The scroll bar is not in the view's content: the outer widget scrolls.
    EXPECT_EQ(findScrollableWidget(view->bar, true, true, false), &outer);
    // Past a search barrier the view counts for its bar too.
    view->bar->setStateFlag(sflag::kScrollSearchStop, true);
    EXPECT_EQ(findScrollableWidget(view->bar, true, true, true), view);

    // Creates the scroller for the widget the search finds. getScroller then returns that same
    // object, so asking for a ready scroller does not make a second one.
    Scroller* ready = getReadyScroller(item, true, true, false);
    ASSERT_NE(ready, nullptr);
    EXPECT_EQ(ready->getTarget(), view);
    EXPECT_EQ(getScroller(view), ready);
    // Once started, the scroller is found from anywhere below.
    ready->startPan();
    EXPECT_EQ(findStartedScroller(item), ready);
    // The same search from the bar gave the outer widget before. A started scroller on the way up
    // now wins over the content rule.
    EXPECT_EQ(getReadyScroller(view->bar, true, true, false), ready);
    deleteScroller(view);
    EXPECT_EQ(getScroller(view), nullptr);
    EXPECT_FALSE(view->getFlag(wflag::kHasScroller));
}

TEST_F(WidgetScrollingTest, ScrollBySmoothKeepsToTheDominantAxis) {
    struct Case {
        qk::Vec2T<int> delta;
        qk::Vec2T<int64_t> end;
    };
    // All start at (100, 100). For {10, 3} the x part is larger, so y is dropped and the end is
    // (110, 100). The tie {5, 5} goes to y and ends at (100, 105).
    const Case cases[] = {{{10, 3}, {110, 100}}, {{3, 10}, {100, 110}}, {{5, 5}, {100, 105}}};
    for (const Case& c : cases) {
        ScrollTarget target(1000, 1000);
        target.info.x.position = target.info.y.position = 100;
        target.options.lockFlags = ScrollOptions::kLockDominantAxis;
        EXPECT_TRUE(scrollBySmooth(&target, c.delta, {0, 0}));
        // The cap of 500 updates turns a scroll that does not end into a failed position check
        // instead of a hang.
        for (int i = 0; i < 500 && ScrollerManager::current()->getCount() > 0; ++i)
            ScrollerManager::current()->update();
        EXPECT_EQ(target.pos(), c.end);
        deleteScroller(&target);
    }
}

TEST_F(WidgetScrollingTest, NoScrollerWhereNothingMoves) {
    ScrollTarget target(100, 100);
    target.info.y.position = 100;
    EXPECT_FALSE(scrollToSmooth(&target, {0, 100}));
    // 100 + 40 is past the range of 100, so the target is held at 100, which is where the widget
    // already is, and the call reports false.
    EXPECT_FALSE(scrollBySmooth(&target, {0, 40}, {0, 0})); // at the end already
    EXPECT_EQ(ScrollerManager::current()->getCount(), 0);
    EXPECT_TRUE(scrollToSmooth(&target, {0, 20}));
    EXPECT_EQ(getScroller(&target)->getState(), ScrollerState::SmoothScrolling);
    deleteScroller(&target);
}

TEST_F(WidgetScrollingTest, WidgetsTakeTheContextsWheelSensitivity) {
    context->options.wheelSensitivity = 2.5;
    ZRWidget plain;
    EXPECT_EQ(plain.getScrollOptions().wheelSensitivity, 2.5);
    EXPECT_EQ(plain.getScrollOptions().lockFlags, 0);
}

TEST_F(WidgetScrollingTest, BlockedAnimationsJumpAtOnce) {
    ScrollTarget target(0, 1000);
    AnimationBlocker blocker(true);
    EXPECT_TRUE(scrollToSmooth(&target, {0, 300}));
    // Read with no update in between: the position is already final, and true still tells the
    // caller that the widget moved. The second call adds to it, 300 + 50.
    EXPECT_EQ(target.pos().y, 300);
    EXPECT_TRUE(scrollBySmooth(&target, {0, 50}, {0, 0}));
    EXPECT_EQ(target.pos().y, 350);
    EXPECT_EQ(ScrollerManager::current()->getCount(), 0);
}

TEST_F(WidgetScrollingTest, ScrollCorrectionGoesToTheFirstAncestorThatTakesIt) {
    ScrollView view;
    auto* item = new ScrollTarget(0, 0);
    view.content->addChildRelative(item, WidgetZRel::After, nullptr);
    view.info.y.position = 500;
    view.acceptCorrections = true;
    // The view claims the correction, so nothing is left over and its position stays at 500.
    EXPECT_EQ(reportScrollCorrection(item, {0, 30}), qk::Vec2T<int>(0, 0));
    EXPECT_EQ(view.pos().y, 500);
    view.acceptCorrections = false;
    EXPECT_EQ(reportScrollCorrection(item, {0, 30}), qk::Vec2T<int>(0, 0));
    // Once refused, the correction is applied as a scroll instead: 500 + 30, again with nothing
    // left over.
    EXPECT_EQ(view.pos().y, 530);
    EXPECT_EQ(reportScrollCorrection(item, {12, 0}), qk::Vec2T<int>(12, 0)); // nobody scrolls across
}

TEST_F(WidgetScrollingTest, ZoomSmoothStopsAnotherWidgetsScroller) {
    ScrollTarget outer(0, 1000);
    auto* zoomable = new ScrollTarget(0, 0);
    outer.addChildRelative(zoomable, WidgetZRel::After, nullptr);
    zoomSmooth(zoomable, 2.0, {0, 0}); // not zoomable: nothing
    EXPECT_EQ(ScrollerManager::current()->getCount(), 0);

    zoomable->zoom.x = {0.5, 4.0, 1.0};
    zoomable->zoom.y = {0.5, 4.0, 1.0};
    Scroller* outerScroller = getOrCreateScroller(&outer);
    // Takes the outer scroller out of Idle, so that finding it Idle after zoomSmooth shows that
    // the zoom stopped it.
    outerScroller->startPan();
    zoomSmooth(zoomable, 8.0, {5, 5});
    EXPECT_EQ(outerScroller->getState(), ScrollerState::Idle);
    Scroller* own = getScroller(zoomable);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->getState(), ScrollerState::WheelZooming);
    // The request for 8.0 is cut to the upper limit of 4.0 on both axes.
    EXPECT_EQ(own->getZoomTarget(), qk::Vec2T<double>(4.0, 4.0));
    EXPECT_EQ(findZoomableWidget(zoomable), zoomable);
    // The search does not go down into children: the outer widget cannot zoom, and its zoomable
    // child does not count.
    EXPECT_EQ(findZoomableWidget(&outer), nullptr);
}

TEST_F(WidgetScrollingTest, ScrollIntoViewMovesOnlyWhenTheRectIsOutOfView) {
    struct Case {
        const char* name;
        // Given as x, y, width and height in the content. "below" spans 700 to 750, so its bottom
        // meets the view's bottom at scroll 750 - 400 = 350. A rect that begins above the view
        // puts its top at the view's top, hence 50 and 190.
        qk::RectT<int> rect;
        int64_t expected;
    };
    // View 400 high at scroll 200: content 200..600 shows.
    const Case cases[] = {
        {"visible", {0, 300, 10, 50}, 200},
        {"below", {0, 700, 10, 50}, 350},
        {"above", {0, 50, 10, 50}, 50},
        {"straddling the top", {0, 190, 10, 50}, 190},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollTarget target(0, 1000);
        target.info.y.position = 200;
        scrollIntoView(&target, c.rect, false);
        EXPECT_EQ(target.pos().y, c.expected);
        EXPECT_EQ(target.pos().x, 0); // x cannot scroll
    }
}

TEST_F(WidgetScrollingTest, RecursiveScrollReachesEveryScrollableAncestor) {
    // An item at y 700 inside an inner view at y 600 of an outer view; both
    // views show 400 and scroll 1000.
    ScrollTarget outer(0, 1000);
    auto* inner = new ScrollTarget(0, 1000);
    inner->setRect(0, 600, 400, 400);
    outer.addChildRelative(inner, WidgetZRel::After, nullptr);
    auto* item = new ZRWidget();
    item->setRect(0, 700, 50, 50);
    inner->addChildRelative(item, WidgetZRel::After, nullptr);
    scrollIntoViewRecursive(item);
    for (int i = 0; i < 500 && ScrollerManager::current()->getCount() > 0; ++i) {
        // The clock has to move with each update for the animations to progress.
        backend.time += 1.0 / 60;
        ScrollerManager::current()->update();
    }
    // Inner scroll is 700 + 50 - 400 = 350, which puts the item at 600 + 700 - 350 = 950 in the
    // outer content. The outer view ends at 950 and shows 950 to 1350, so the item is in sight.
    EXPECT_EQ(inner->pos().y, 350); // bottom of the item at the view's bottom
    // The outer view brings in the item's place in the inner view's content
    // (600 + 700, 50 high), which also keeps the scrolled item in sight.
    EXPECT_EQ(outer.pos().y, 600 + 700 + 50 - 400);
}

} // namespace
} // namespace zr
