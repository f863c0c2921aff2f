/*
 * Checks how keyboard focus and touchpad pinches drive a scrolling view through a real scroller
 * manager. Input is queued and takes effect in frame(), which may start a scroller that moves the
 * view over later frames. Tests therefore look at the view right after the input and again once
 * settle() has let it come to rest.
 */
#include "input_fixture.h"

#include "zr/animation/scroll_target.h"
#include "zr/animation/scroller_manager.h"
#include "zr/animation/widget_scrolling.h"

using namespace zr;
using zr::test::ScrollTarget;
using V2 = qk::Vec2T<int>;

namespace {

// Input over a real scroller manager: a 400 x 400 view scrolling 1000 down
// and zooming from 0.5 to 4, with a focusable field above it and one far
// down its content.
class ScrollingInputTest : public zr::test::InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        ASSERT_NE(ScrollerManager::instance(context), nullptr);
        top = add("top", {0, 0, 400, 20});
        top->setIsFocusable(true);
        view = new ScrollTarget(0, 1000);
        view->setRect(0, 20, 400, 400);
        view->zoom.x.min = view->zoom.y.min = 0.5;
        view->zoom.x.max = view->zoom.y.max = 4.0;
        panel->addChildRelative(view, WidgetZRel::Before, nullptr);
        // Placed in the view's content: it spans y 700 to 750, below the 400 units the view shows
        // at position 0.
        far = add("far", {0, 700, 100, 50}, view);
        far->setIsFocusable(true);
    }
    void TearDown() override {
        ScrollerManager::forget(context);
        InputFixture::TearDown();
    }
    // Frames 60 Hz apart, as the platform runs them, until every scroller
    // has come to rest.
    void settle() {
        // The limit of 500 frames, about 8.3 seconds, makes a scroller that never rests fail the
        // check below instead of hanging the test.
        for (int i = 0; i < 500 && ScrollerManager::current()->getCount() > 0; ++i) {
            backend.time += 1.0 / 60;
            frame();
        }
        EXPECT_EQ(ScrollerManager::current()->getCount(), 0) << "still scrolling";
    }

    zr::test::RecWidget* top = nullptr;
    ScrollTarget* view = nullptr;
    zr::test::RecWidget* far = nullptr;
};

} // namespace

TEST_F(ScrollingInputTest, TabToAWidgetOutOfViewScrollsItIn) {
    ZRWidget::setFocusedWidget(top, 2);
    io().invokeKey(vp, Key::Tab, false, 0, true, 0, 0, Key::None);
    frame();
    ASSERT_EQ(ZRWidget::getFocusedWidget(), far);
    EXPECT_LT(view->pos().y, 350) << "the view glides there";
    settle();
    EXPECT_EQ(view->pos().y, 750 - 400) << "the field's bottom at the view's bottom";

    // Focus taken by a press does not scroll.
    view->info.y.position = 0;
    // Focus goes back to top first, so that giving it to far is a real change.
    ZRWidget::setFocusedWidget(top, 2);
    ZRWidget::setFocusedWidget(far, 2);
    settle();
    EXPECT_EQ(view->pos().y, 0);
}

TEST_F(ScrollingInputTest, APinchZoomsTheViewAroundTheFingers) {
    io().invokeTouchpadGestureZoomStart(vp, {100, 120});
    io().invokeTouchpadGestureZoomBy(vp, 1.5f, {100.0f, 120.0f});
    // Both steps fall in one frame and must multiply: 1.5 * 1.5 = 2.25. The view lies 20 below the
    // top, so the anchor's y becomes 120 - 20 = 100.
    io().invokeTouchpadGestureZoomBy(vp, 1.5f, {100.0f, 120.0f});
    frame();
    EXPECT_DOUBLE_EQ(view->zoom.x.current, 2.25);
    EXPECT_EQ(view->lastAnchor, (V2{100, 100})) << "the start point in the view's coordinates";
    Scroller* scroller = getScroller(view);
    ASSERT_NE(scroller, nullptr);
    EXPECT_EQ(scroller->getState(), ScrollerState::PinchZooming);
    // 2.25 * 4 would be 9, beyond the maximum of 4.
    io().invokeTouchpadGestureZoomBy(vp, 4.0f, {100.0f, 120.0f});
    frame();
    EXPECT_DOUBLE_EQ(view->zoom.x.current, 4.0) << "limited to the view's range";
    io().invokeTouchpadGestureZoomRelease(vp);
    frame();
    EXPECT_NE(scroller->getState(), ScrollerState::PinchZooming);
    EXPECT_EQ(input->touchpad.mode, TouchpadGestureState::kNone);
}
