/*
 * Feeds wheel and mouse events straight to a box's onEvent() and checks what it consumes and what
 * it changes. The box is 100 wide without spacing, and each test adds children and validates the
 * layout before the first event, because the scroll range and the gap positions come from that
 * pass. Scroll animations and gap highlights live in state kept per context, so the tests drive
 * the scrollers by hand and TearDown() drops that state.
 */
#include "zr/animation/scroller_manager.h"
#include "zr/layout/gap_drag_state.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/widget/widget_context_state.h"
#include "zr/widget/widget_fixture.h"

#include "box_child.h"

#include <gtest/gtest.h>

namespace zr {
namespace {

using test::LogWidget;

class BoxEventsTest : public test::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        box = new ZRBoxLayout();
        box->setSpacing(0);
        box->setRect(0, 0, 100, 20);
    }
    void TearDown() override {
        // The box goes first, while the context and its scroller and gap states still exist.
        delete box;
        ScrollerManager::forget(context);
        GapDragState::forget(context);
        WidgetFixture::TearDown();
    }
    LogWidget* addChild(int min, int pref, int max, int gravity = 15) {
        return test::addSizedChild(box, min, pref, max, gravity);
    }
    static WidgetEvent wheel(float dx, float dy, ModifierKeys modifiers) {
        WidgetEvent e(EventType::Wheel);
        e.wheelDeltaX = dx;
        e.wheelDeltaY = dy;
        e.modifierKeys = modifiers;
        return e;
    }
    WidgetEvent pointer(EventType type, int x) {
        WidgetEvent e(type);
        e.target = box;
        e.targetX = x;
        e.targetY = 5;
        return e;
    }
    void settleScrollers() {
        // Each round moves the clock on by 1/60 s. The limit of 500 rounds, about 8.3 s, ends the
        // loop even if a scroller never finishes.
        for (int i = 0; i < 500 && ScrollerManager::current()->getCount() > 0; ++i) {
            backend.time += 1.0 / 60;
            ScrollerManager::current()->update();
        }
    }

    ZRBoxLayout* box = nullptr;
};

TEST_F(BoxEventsTest, WheelScrollsOnlyWhereTheBoxCanMove) {
    addChild(300, 300, 300, 0); // 200 past the end
    box->validateLayout();
    ASSERT_EQ(box->getOverflowRange(), 200);

    EXPECT_FALSE(box->onEvent(wheel(0, 1, modifier::kCtrl)));
    EXPECT_FALSE(box->onEvent(wheel(0, 1, modifier::kNone))); // vertical: nothing to scroll
    EXPECT_FALSE(box->onEvent(wheel(-1, 0, modifier::kNone))); // already at the start
    EXPECT_TRUE(box->onEvent(wheel(0, 1, modifier::kShift)));  // Shift turns the wheel sideways
    // The scroll is animated, so the position is checked once the animation has run.
    settleScrollers();
    EXPECT_GT(box->getOverflowScroll(), 0);

    box->setOverflowScroll(200, true);
    EXPECT_FALSE(box->onEvent(wheel(1, 0, modifier::kNone))); // at the end: left to the parent
}

TEST_F(BoxEventsTest, PressOnAGapDragsItAndReleaseRelightsIt) {
    box->setGapDragMode(LayoutGapDrag::Fixed);
    LogWidget* a = addChild(10, 50, 10000);
    addChild(10, 50, 10000);
    // The preferred sizes 50 + 50 fill the box exactly, which puts the gap at x = 50.
    box->validateLayout();
    // The events go directly to onEvent(), so the test sets the capture that the drag relies on
    // itself.
    WidgetContextState::current()->captured = box;

    EXPECT_FALSE(box->onEvent(pointer(EventType::MouseDown, 20))); // not on a gap
    EXPECT_TRUE(box->onEvent(pointer(EventType::MouseDown, 50)));
    EXPECT_TRUE(box->isGapDragOwner());
    EXPECT_TRUE(box->onEvent(pointer(EventType::MouseMove, 70)));
    // The drag from 50 to 70 adds 20 to a; this pass writes the new width to the child.
    box->validateLayout();
    EXPECT_EQ(a->getRect().w, 70);
    EXPECT_TRUE(box->onEvent(pointer(EventType::MouseUp, 70)));
    EXPECT_FALSE(box->isGapDragOwner());
    EXPECT_TRUE(box->isHotGapOwner()); // the pointer still rests on the gap
    WidgetContextState::current()->captured = nullptr;

    // Without capture a move only lights the gap under the pointer.
    EXPECT_FALSE(box->onEvent(pointer(EventType::MouseMove, 20)));
    EXPECT_FALSE(GapDragState::current()->highlight.armed);
}

} // namespace
} // namespace zr
