/*
 * Feeds touch events to the gesture decoder and checks how several fingers turn into a pinch on a
 * zoomable target. The tracker test covers the four slots that hold touch ids. In the gesture
 * tests a finger's position is written to the shared touch state and the event carries just its
 * id, so the position must be set before the event is sent. The decoder then zooms through the
 * target's scroller and reports each move and the end through callbacks, which the fixture
 * records.
 */
#include "scroll_target.h"
#include "zr/animation/scroller_manager.h"
#include "zr/animation/touch_gesture_decoder.h"
#include "zr/animation/widget_scrolling.h"
#include "zr/input/input_state.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zr {
namespace {

using test::ScrollTarget;

TEST(WigetTouchTracker, FourSlotsAtMost) {
    WigetTouchTracker t;
    EXPECT_EQ(t.getNextTrackedIndex(WigetTouchTracker::kNoIndex), WigetTouchTracker::kNoIndex);
    for (uint16_t id : {3, 7, 1, 12})
        EXPECT_NE(t.addTrackedTouchId(id), WigetTouchTracker::kNoIndex);
    EXPECT_EQ(t.addTrackedTouchId(5), WigetTouchTracker::kNoIndex);
    // Ids take slots in the order they were added, so 3, 7, 1, 12 fill 0 to 3 and id 1 sits in
    // slot 2.
    EXPECT_EQ(t.findTrackIndex(1), 2);
    EXPECT_EQ(t.findTrackIndex(16), WigetTouchTracker::kNoIndex);
    t.removeTrackedIndex(0);
    t.removeTrackedIndex(0); // already free: no change
    EXPECT_EQ(t.count, 3);
    // Starting from kNoIndex asks for the first slot in use; slot 0 was just freed, so the search
    // passes over it.
    EXPECT_EQ(t.getNextTrackedIndex(WigetTouchTracker::kNoIndex), 1);
    EXPECT_EQ(t.addTrackedTouchId(5), 0); // the first free slot again
    t.clearTrackedTouches();
    EXPECT_EQ(t.count, 0);
}

// A zoomable target at scale 1 and touches the test places in root coordinates.
class GestureTest : public test::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        target.zoom.x = {0.25, 8.0, 1.0};
        target.zoom.y = {0.25, 8.0, 1.0};
        target.zoom.uniform = false;
        decoder.setTargetWidget(&target);
        // The centre is ignored; the latest scale and delta are kept for the checks, and each
        // later move overwrites them.
        decoder.onPinchMove = [this](qk::Vec2T<int>, qk::Vec2T<int> delta, double scale) {
            lastScale = scale;
            lastDelta = delta;
        };
        decoder.onPinchEnd = [this] { ++ends; };
    }
    void TearDown() override {
        ScrollerManager::forget(context);
        WidgetFixture::TearDown();
    }
    uint16_t down(qk::Vec2T<int> at, bool& handled) {
        // Every finger gets a fresh native id, so separate touches are never taken for the same
        // one.
        const uint16_t id = touches().allocTouchInfo(nextNative++, &target);
        touches().get(id)->rootPos = at;
        handled = decoder.handleEvent(touchEvent(EventType::TouchDown, id));
        return id;
    }
    bool move(uint16_t id, qk::Vec2T<int> to) {
        touches().get(id)->rootPos = to;
        return decoder.handleEvent(touchEvent(EventType::TouchMove, id));
    }
    bool up(uint16_t id) {
        // The event goes out before the id is freed, so the touch can still be looked up while the
        // release is handled.
        const bool handled = decoder.handleEvent(touchEvent(EventType::TouchUp, id));
        touches().freeTouchID(id);
        return handled;
    }
    static TouchState& touches() { return InputState::current()->touches; }
    WidgetEvent touchEvent(EventType type, uint16_t id) {
        WidgetEvent e(type);
        e.target = &target;
        e.touch = true;
        e.touchId = id;
        return e;
    }

    ScrollTarget target{1000, 1000};
    TouchGestureDecoder decoder;
    double lastScale = 0;
    qk::Vec2T<int> lastDelta;
    int ends = 0;
    uint64_t nextNative = 1;
};

TEST_F(GestureTest, SpreadingFingersZoomsByTheirSpan) {
    bool handled = true;
    const uint16_t a = down({100, 300}, handled);
    EXPECT_FALSE(handled); // one finger pans as usual
    EXPECT_FALSE(move(a, {100, 300}));
    const uint16_t b = down({300, 300}, handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(decoder.getState(), TouchGestureDecoder::Pinching);
    EXPECT_EQ(getScroller(&target)->getState(), ScrollerState::PinchZooming);

    // 200 apart to 400 apart along x; y spans are held at 100.
    EXPECT_TRUE(move(b, {500, 300}));
    // The fingers are level, so the vertical span counts as 100 before and after and gives a
    // factor of 1, while x gives 400 / 200 = 2.
    EXPECT_DOUBLE_EQ(target.zoom.x.current, 2.0);
    EXPECT_DOUBLE_EQ(target.zoom.y.current, 1.0);
    EXPECT_DOUBLE_EQ(lastScale, std::hypot(400.0, 100.0) / std::hypot(200.0, 100.0));
    // The delta is the movement of the centre, from x = 200 to x = 300, not that of the finger,
    // which moved 200.
    EXPECT_EQ(lastDelta, qk::Vec2T<int>(100, 0));

    // Close fingers do not zoom until they pass the minimum span.
    EXPECT_TRUE(move(b, {150, 330}));
    const double zoomed = target.zoom.x.current;
    // Spans of 50 by 30 and then 60 by 40 both count as 100 by 100. The scale compares one move
    // with the one before, so it is exactly 1.
    EXPECT_TRUE(move(b, {160, 340}));
    EXPECT_DOUBLE_EQ(target.zoom.x.current, zoomed);
    EXPECT_DOUBLE_EQ(lastScale, 1.0);
}

TEST_F(GestureTest, ThirdFingerKeepsTheGestureAndTheLastReleaseEndsIt) {
    bool handled = false;
    const uint16_t a = down({100, 100}, handled);
    const uint16_t b = down({300, 100}, handled);
    const uint16_t c = down({200, 300}, handled);
    const uint16_t d = down({200, 400}, handled);
    const uint16_t e = down({250, 250}, handled);
    EXPECT_FALSE(handled); // a fifth finger is refused
    // Two or more tracked fingers remain after each of these releases, so the pinch goes on and
    // both are handled.
    EXPECT_TRUE(up(c));
    EXPECT_TRUE(up(d));
    EXPECT_EQ(decoder.getState(), TouchGestureDecoder::Pinching);
    EXPECT_EQ(ends, 0);
    EXPECT_FALSE(up(b)); // one finger left: the gesture ends with a release
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(decoder.getState(), TouchGestureDecoder::Ended);
    EXPECT_EQ(getScroller(&target)->getState(), ScrollerState::Flinging);
    EXPECT_FALSE(up(a));
    EXPECT_EQ(decoder.getState(), TouchGestureDecoder::Idle);
    // The refused finger was never tracked by the decoder, so its id is returned directly without
    // a release event.
    touches().freeTouchID(e);
}

} // namespace
} // namespace zr
