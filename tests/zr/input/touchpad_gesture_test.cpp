#include "input_fixture.h"

#include "zr/input/widget_scroller_i.h"

using namespace zr;
using V2 = qk::Vec2T<int>;

namespace {

// A scroller per widget that takes pan steps until it is told to refuse.
class FakeScrollers : public WidgetScrollerI {
public:
    int startedState(ZRWidget* w) override { return w == panning ? kPanning : kNone; }
    bool stopAnimation(ZRWidget*) override { return true; }
    void freeScroller(ZRWidget* w) override {
        if (w == panning) panning = nullptr, ++freed;
    }
    bool panMove(ZRWidget* w, V2 step, PanningSource source) override {
        if (refuse) return false;
        for (ZRWidget* s = w; s; s = s->getParent())
            if (s->getScrollInfo().y.isScrollable()) panning = s;
        steps.push_back(step);
        sources.push_back(source);
        return true;
    }
    void panRelease(ZRWidget* w, float) override {
        if (w == panning) panning = nullptr, ++released;
    }

    ZRWidget* panning = nullptr;
    bool refuse = false;
    int freed = 0, released = 0;
    std::vector<V2> steps;
    std::vector<PanningSource> sources;
};

class ScrollArea : public zr::test::RecWidget {
public:
    using RecWidget::RecWidget;
    ScrollInfo getScrollInfo() const override {
        ScrollInfo s;
        s.y.max = 500;
        return s;
    }
};

class TouchpadGestureTest : public zr::test::InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        input->scrollers = &scrollers;
        area = new ScrollArea("S", &log, {0, 100, 200, 200});
        panel->addChildRelative(area, WidgetZRel::Before, nullptr);
        plain = add("P", {250, 0, 100, 100});
    }
    void TearDown() override {
        input->scrollers = nullptr;
        InputFixture::TearDown();
    }
    FakeScrollers scrollers;
    ScrollArea* area = nullptr;
    zr::test::RecWidget* plain = nullptr;
};

} // namespace

TEST_F(TouchpadGestureTest, APanWithAModifierBecomesWheelStepsAtItsStart) {
    io().invokeTouchpadGesturePanStart(vp, {300, 50}, modifier::kCtrl);
    io().invokeTouchpadGesturePanMove(vp, {0, 10}, modifier::kCtrl);
    io().invokeTouchpadGesturePanMove(vp, {0, 15}, modifier::kCtrl);
    ASSERT_EQ(io().bufferedEvents().size(), 2u) << "pan moves merge";
    frame();
    EXPECT_EQ(plain->last.type, EventType::Wheel);
    EXPECT_FLOAT_EQ(plain->last.wheelDeltaY, -25.0f * 12.0f / 300.0f);
    EXPECT_EQ(plain->last.targetX, 50);
    EXPECT_EQ(input->touchpad.mode, TouchpadGestureState::kWheel);
    EXPECT_TRUE(scrollers.steps.empty());
}

TEST_F(TouchpadGestureTest, APanOverAScrollableAreaPansItsScroller) {
    io().invokeTouchpadGesturePanStart(vp, {50, 150}, 0);
    io().invokeTouchpadGesturePanMove(vp, {0, -8}, 0);
    frame();
    ASSERT_EQ(scrollers.steps.size(), 1u);
    EXPECT_EQ(scrollers.steps[0], (V2{0, 8}));
    EXPECT_EQ(scrollers.sources[0], PanningSource::Touchpad);
    EXPECT_EQ(input->touchpad.mode, TouchpadGestureState::kPan);
    EXPECT_NE(area->last.type, EventType::Wheel);
}

TEST_F(TouchpadGestureTest, WhenTheScrollerRefusesTheGestureBecomesWheelSteps) {
    scrollers.refuse = true;
    io().invokeTouchpadGesturePanStart(vp, {50, 150}, 0);
    io().invokeTouchpadGesturePanMove(vp, {0, -6}, 0);
    frame();
    EXPECT_EQ(input->touchpad.mode, TouchpadGestureState::kWheel);
    EXPECT_EQ(area->last.type, EventType::Wheel);
    EXPECT_FLOAT_EQ(area->last.wheelDeltaY, 6.0f * 12.0f / 300.0f);
    io().invokeTouchpadGesturePanRelease(vp);
    frame();
    EXPECT_EQ(input->flags & InputState::kTouchpadGesture, InputState::kTouchpadGesture)
        << "a gesture that ended as wheel steps keeps the gesture flag";
}

TEST_F(TouchpadGestureTest, ReleasingAPanLetsTheScrollerGoAndClearsTheFlag) {
    io().invokeTouchpadGesturePanStart(vp, {50, 150}, 0);
    io().invokeTouchpadGesturePanMove(vp, {0, -8}, 0);
    io().invokeTouchpadGesturePanRelease(vp);
    frame();
    EXPECT_EQ(scrollers.released, 1);
    EXPECT_EQ(input->touchpad.mode, TouchpadGestureState::kNone);
    EXPECT_EQ(input->flags & InputState::kTouchpadGesture, 0u);
    EXPECT_FALSE(area->getFlag(wflag::kPanInProgress));
}

TEST_F(TouchpadGestureTest, GesturesEndThePointerAndZoomStepsMerge) {
    io().invokeMouseButton(vp, {300, 50}, MouseButton::Left, true, 0);
    frame();
    ASSERT_EQ(ZRWidget::getCapturedWidget(), plain);
    io().invokeTouchpadGestureZoomStart(vp, {300, 50});
    io().invokeTouchpadGestureZoomBy(vp, 1.1f, {1, 1});
    io().invokeTouchpadGestureZoomBy(vp, 1.2f, {2, 2});
    ASSERT_EQ(io().bufferedEvents().size(), 2u);
    EXPECT_FLOAT_EQ(io().bufferedEvents()[1].factor, 1.32f);
    EXPECT_EQ(io().bufferedEvents()[1].delta.x, 2.0f);
    io().invokeTouchpadGestureZoomRelease(vp);
    frame();
    EXPECT_EQ(ZRWidget::getCapturedWidget(), nullptr);
    EXPECT_FALSE(input->mouse.anyButtonDown());
    EXPECT_EQ(input->flags & InputState::kTouchpadGesture, 0u);
}
