/*
 * Feeds touchpad pan and pinch events into the input state and checks whether they come out as
 * scroller pans, pinch zooms or plain wheel events. A test queues events through io(), calls
 * frame() to have them processed, and then reads input->touchpad, the last event a widget got and
 * what the fake scroller wrote down. Checks on bufferedEvents() come before frame(), while the
 * merged events are still queued. FakeScrollers stands in for the real scrollers through
 * input->scrollers, and the two area widgets report the scroll or zoom ranges that make them
 * eligible targets.
 */
#include "input_fixture.h"

#include "zr/input/widget_scroller_i.h"

using namespace zr;
using V2 = qk::Vec2T<int>;

namespace {

// A scroller per widget that takes pan steps until it is told to refuse.
class FakeScrollers : public WidgetScrollerI {
public:
    // Answers from the panning pointer alone, so the state follows what panMove, panRelease and
    // freeScroller did last.
    int startedState(ZRWidget* w) override { return w == panning ? kPanning : kNone; }
    bool stopAnimation(ZRWidget*) override { return true; }
    void freeScroller(ZRWidget* w) override {
        // The comma keeps both effects under the one condition, so freeing a widget that is not
        // panning counts nothing.
        if (w == panning) panning = nullptr, ++freed;
    }
    // A refusal returns before anything is recorded, so an empty steps list shows that no pan was
    // taken. Otherwise the step is recorded and accepted even when no ancestor can scroll.
    bool panMove(ZRWidget* w, V2 step, PanningSource source) override {
        if (refuse) return false;
        // The walk does not stop at the first match: with nested scrollable widgets, the outermost
        // one ends up in panning.
        for (ZRWidget* s = w; s; s = s->getParent())
            if (s->getScrollInfo().y.isScrollable()) panning = s;
        steps.push_back(step);
        sources.push_back(source);
        return true;
    }
    // Ignores the velocity and counts only a release that names the panning widget, so a stray or
    // repeated release leaves released unchanged.
    void panRelease(ZRWidget* w, float) override {
        if (w == panning) panning = nullptr, ++released;
    }

    // Starts at the widget itself, then climbs; only the x axis is asked. A null widget gives
    // null.
    ZRWidget* findZoomable(ZRWidget* w) override {
        for (; w; w = w->getParent())
            if (w->getZoomInfo().x.isZoomable()) return w;
        return nullptr;
    }
    // Turns the anchor back into a root position: for the zoom area at x 250 and a pinch starting
    // at 270, the anchor is 20 and 270 is stored.
    bool startPinchZoom(ZRWidget* w, V2 anchor) override {
        pinches.push_back(w->getRect().x + anchor.x);
        zooming = w;
        return true;
    }
    bool pinchZoomMove(ZRWidget* w, double factor, V2 centre) override {
        // Steps for a widget other than the one whose pinch was started are refused and leave no
        // record.
        if (w != zooming) return false;
        factors.push_back(factor);
        centres.push_back(centre);
        return true;
    }
    bool pinchZoomRelease(ZRWidget* w, double bounce) override {
        if (w != zooming) return false;
        bounces.push_back(bounce);
        // Forgetting the widget makes a second release return false.
        zooming = nullptr;
        return true;
    }

    ZRWidget* panning = nullptr;
    ZRWidget* zooming = nullptr;
    // Root x of each pinch start, the steps' factors and centres, the
    // releases' bounce scales.
    std::vector<int> pinches;
    std::vector<double> factors, bounces;
    std::vector<V2> centres;
    bool refuse = false;
    int freed = 0, released = 0;
    std::vector<V2> steps;
    std::vector<PanningSource> sources;
};

// Reports a vertical range of 500, which is what makes panMove choose it as the panning widget.
class ScrollArea : public zr::test::RecWidget {
public:
    using RecWidget::RecWidget;
    ScrollInfo getScrollInfo() const override {
        ScrollInfo s;
        s.y.max = 500;
        return s;
    }
    ScrollOptions getScrollOptions() const override {
        ScrollOptions o;
        o.optionFlags = optionFlags;
        return o;
    }
    // Handed out through getScrollOptions; a test sets it before the gesture starts to change how
    // the area takes pans.
    uint16_t optionFlags = 0;
};

// A range of 0.5 to 4 on both axes makes findZoomable accept this widget.
class ZoomArea : public zr::test::RecWidget {
public:
    using RecWidget::RecWidget;
    ZoomInfo getZoomInfo() const override {
        ZoomInfo z;
        z.x.min = z.y.min = 0.5;
        z.x.max = z.y.max = 4.0;
        return z;
    }
};

// Lays out targets that do not overlap: the scroll area at x 0 to 200, y 100 to 300, the plain
// widget at x 250 to 350, y 0 to 100, and the zoom area below that at y 150 to 250. The inner
// widget sits at (10, 10) in the zoom area, so it covers x 260 to 310, y 160 to 210 of the panel.
class TouchpadGestureTest : public zr::test::InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        input->scrollers = &scrollers;
        area = new ScrollArea("S", &log, {0, 100, 200, 200});
        panel->addChildRelative(area, WidgetZRel::Before, nullptr);
        plain = add("P", {250, 0, 100, 100});
        zoom = new ZoomArea("Z", &log, {250, 150, 100, 100});
        panel->addChildRelative(zoom, WidgetZRel::Before, nullptr);
        inner = add("I", {10, 10, 50, 50}, zoom);
    }
    void TearDown() override {
        // Unhooked before the base class tears down, so that nothing done there can reach the
        // fake.
        input->scrollers = nullptr;
        InputFixture::TearDown();
    }
    FakeScrollers scrollers;
    ScrollArea* area = nullptr;
    zr::test::RecWidget* plain = nullptr;
    ZoomArea* zoom = nullptr;
    zr::test::RecWidget* inner = nullptr;
};

} // namespace

// With Ctrl held the scroller is not asked at all. The start (300, 50) lies in the plain widget at
// x 250, hence the target x of 50.
TEST_F(TouchpadGestureTest, APanWithAModifierBecomesWheelStepsAtItsStart) {
    io().invokeTouchpadGesturePanStart(vp, {300, 50}, modifier::kCtrl);
    io().invokeTouchpadGesturePanMove(vp, {0, 10}, modifier::kCtrl);
    io().invokeTouchpadGesturePanMove(vp, {0, 15}, modifier::kCtrl);
    // One start and one move: the second move was added to the first, 10 + 15 = 25.
    ASSERT_EQ(io().bufferedEvents().size(), 2u) << "pan moves merge";
    frame();
    EXPECT_EQ(plain->last.type, EventType::Wheel);
    // The sign is reversed and the distance scaled: -25 * 12 / 300 = -1.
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
    // The scroller gets the reverse of the finger's delta: -8 becomes 8.
    EXPECT_EQ(scrollers.steps[0], (V2{0, 8}));
    EXPECT_EQ(scrollers.sources[0], PanningSource::Touchpad);
    EXPECT_EQ(input->touchpad.mode, TouchpadGestureState::kPan);
    EXPECT_NE(area->last.type, EventType::Wheel);
}

// The refused step is not lost: the same frame delivers it as a wheel event, 6 * 12 / 300 = 0.24.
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
    EXPECT_EQ(input->flags & InputState::kTouchpadGesture, 0u) << "a gesture that ended as wheel steps is over";
    // A flag left set after the gesture would suppress the context menu, so the click checks the
    // effect as well as the bit.
    click({300, 50}, MouseButton::Right);
    EXPECT_EQ(plain->last.type, EventType::ContextMenu) << "right clicks open context menus again";
}

// Start, move and release all go through one frame, so the events must be handled in order for the
// release to find a panning widget.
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
    // The gesture must begin with a captured pointer, or the later check for a lost capture would
    // prove nothing.
    ASSERT_EQ(ZRWidget::getCapturedWidget(), plain);
    io().invokeTouchpadGestureZoomStart(vp, {300, 50});
    io().invokeTouchpadGestureZoomBy(vp, 1.1f, {1, 1});
    io().invokeTouchpadGestureZoomBy(vp, 1.2f, {2, 2});
    ASSERT_EQ(io().bufferedEvents().size(), 2u);
    // Merged zoom steps multiply their factors, 1.1 * 1.2 = 1.32, while the centre is replaced by
    // the latest one, not summed.
    EXPECT_FLOAT_EQ(io().bufferedEvents()[1].factor, 1.32f);
    EXPECT_EQ(io().bufferedEvents()[1].delta.x, 2.0f);
    io().invokeTouchpadGestureZoomRelease(vp);
    frame();
    EXPECT_EQ(ZRWidget::getCapturedWidget(), nullptr);
    EXPECT_FALSE(input->mouse.anyButtonDown());
    EXPECT_EQ(input->flags & InputState::kTouchpadGesture, 0u);
}

// The point (270, 170) hits the inner widget, which cannot zoom, so the target has to be found by
// climbing to its parent.
TEST_F(TouchpadGestureTest, APinchZoomsTheZoomableWidgetUnderIt) {
    io().invokeTouchpadGestureZoomStart(vp, {270, 170});
    frame();
    ASSERT_EQ(scrollers.pinches, (std::vector<int>{270})) << "the anchor is the start point in the zoomable's frame";
    EXPECT_EQ(input->touchpad.mode, TouchpadGestureState::kZoom);
    EXPECT_EQ(input->touchpad.target.get(), zoom) << "the zoomable ancestor of the widget hit takes the pinch";
    EXPECT_EQ(ZRWidget::getHoveredWidget(), zoom);
    EXPECT_EQ(input->flags & InputState::kTouchpadGesture, InputState::kTouchpadGesture);
    io().invokeTouchpadGestureZoomBy(vp, 1.1f, {290.0f, 180.0f});
    io().invokeTouchpadGestureZoomBy(vp, 1.2f, {300.0f, 190.0f});
    frame();
    ASSERT_EQ(scrollers.factors.size(), 1u) << "the steps merged";
    EXPECT_NEAR(scrollers.factors[0], 1.32, 1e-6);
    // The zoom area lies at (250, 150), so (300, 190) becomes (50, 40).
    EXPECT_EQ(scrollers.centres[0], (V2{50, 40})) << "the last centre, in the zoomable's coordinates";
    io().invokeTouchpadGestureZoomRelease(vp);
    frame();
    EXPECT_EQ(scrollers.bounces, (std::vector<double>{1.4}));
    EXPECT_EQ(input->touchpad.mode, TouchpadGestureState::kNone);
    EXPECT_EQ(input->touchpad.target.get(), nullptr);
    EXPECT_EQ(input->flags & InputState::kTouchpadGesture, 0u);
}

// The cases share one fixture, and the one that deletes the zoom area must stay last.
TEST_F(TouchpadGestureTest, APinchWithoutAZoomableTargetZoomsNothing) {
    struct Case {
        const char* name;
        V2 start;
        bool deleteTarget;
    };
    for (const Case& c : {Case{"over a plain widget", {300, 50}, false}, Case{"over nothing", {390, 290}, false},
                          Case{"target deleted mid-pinch", {270, 170}, true}}) {
        SCOPED_TRACE(c.name);
        // Only factors is cleared; bounces has to stay empty through all three cases.
        scrollers.factors.clear();
        io().invokeTouchpadGestureZoomStart(vp, c.start);
        frame();
        if (c.deleteTarget) {
            delete zoom;
            // Drops the fixture's pointer along with the widget; the later steps must find the
            // target gone by themselves.
            zoom = nullptr;
        }
        io().invokeTouchpadGestureZoomBy(vp, 2.0f, {270.0f, 170.0f});
        frame();
        EXPECT_TRUE(scrollers.factors.empty());
        EXPECT_EQ(input->touchpad.mode, TouchpadGestureState::kNone);
        io().invokeTouchpadGestureZoomRelease(vp);
        frame();
        EXPECT_TRUE(scrollers.bounces.empty());
        EXPECT_EQ(input->flags & InputState::kTouchpadGesture, 0u) << "the release ends the gesture";
    }
}

// Here refuse stays false, so the fake would have recorded any step offered to it. The empty list
// shows that the area's option alone keeps the scroller from being asked.
TEST_F(TouchpadGestureTest, AnAreaThatRefusesTouchpadPansGetsWheelSteps) {
    area->optionFlags = 1;
    io().invokeTouchpadGesturePanStart(vp, {50, 150}, 0);
    io().invokeTouchpadGesturePanMove(vp, {0, -6}, 0);
    frame();
    EXPECT_TRUE(scrollers.steps.empty());
    EXPECT_EQ(input->touchpad.mode, TouchpadGestureState::kWheel);
    EXPECT_EQ(area->last.type, EventType::Wheel);
}
