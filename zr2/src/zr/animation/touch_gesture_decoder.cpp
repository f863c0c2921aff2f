/*
 * Turns the touch events of a target widget into a pinch that drives its scroller and the optional
 * callbacks. The tracker keeps each finger's id and last stored root position; the second finger
 * starts the gesture, moves compare live positions with stored ones, and falling below two fingers
 * ends it. Positions are stored again after each step, so the factors passed on are relative to
 * the previous step, not to the start of the pinch. A target must be set first, as handleEvent
 * rejects everything without one.
 */
#include "zr/animation/touch_gesture_decoder.h"

#include "zr/animation/widget_scrolling.h"
#include "zr/input/input_state.h"
#include "zr/widget/widget_event.h"
#include "zr/widget/zr_widget.h"

#include <cmath>
#include <cstdlib>

namespace zr {

namespace {

// Below this span (100 pixels at scale 1) fingers count as that far apart,
// so that a pinch of close fingers does not jump.
constexpr int kMinSpanUnits = 100;
constexpr double kReleaseTimeScale = 1.4;
constexpr uint16_t kMaxTouchId = 15;

TouchState* touchState() {
    InputState* input = InputState::current();
    return input != nullptr ? &input->touches : nullptr;
}

TouchInfo* liveTouch(uint16_t id) {
    TouchState* touches = touchState();
    return touches != nullptr ? touches->get(id) : nullptr;
}

} // namespace

// ---- Tracker -------------------------------------------------------------------

uint8_t WigetTouchTracker::findTrackIndex(uint16_t id) const {
    if (id > kMaxTouchId) return kNoIndex;
    for (uint8_t i = 0; i < kSlots; ++i)
        if (slots[i].touchId == id) return i;
    return kNoIndex;
}

// Takes the first free slot without checking whether the id is already tracked. Callers look it up
// with findTrackIndex first, or one touch could occupy two slots.
uint8_t WigetTouchTracker::addTrackedTouchId(uint16_t id) {
    for (uint8_t i = 0; i < kSlots; ++i) {
        if (slots[i].touchId != kFree) continue;
        slots[i].touchId = id;
        ++count;
        return i;
    }
    return kNoIndex;
}

void WigetTouchTracker::removeTrackedIndex(uint8_t index) {
    // Skipping a slot that is already free keeps count equal to the number of occupied slots.
    if (index >= kSlots || slots[index].touchId == kFree) return;
    slots[index].touchId = kFree;
    --count;
}

void WigetTouchTracker::clearTrackedTouches() {
    for (Slot& slot : slots)
        slot.touchId = kFree;
    count = 0;
}

uint8_t WigetTouchTracker::getNextTrackedIndex(uint8_t index) const {
    // kNoIndex starts the walk at the first slot. Passing each result back in visits the occupied
    // slots in order until kNoIndex returns.
    for (int i = index == kNoIndex ? 0 : index + 1; i < kSlots; ++i)
        if (slots[i].touchId != kFree) return uint8_t(i);
    return kNoIndex;
}

// ---- Decoder -------------------------------------------------------------------

void TouchGestureDecoder::setTargetWidget(ZRWidget* widget) {
    // Setting the same widget again leaves a running pinch alone.
    if (widget == target) return;
    if (target != nullptr) tracker.clearTrackedTouches();
    target = widget;
    state = Idle;
}

// Uses the stored positions, not the live ones, so updatePinchZoom can ask for the centre before
// and after it overwrites the slots. With fewer than two fingers the result is a default vector.
qk::Vec2T<int> TouchGestureDecoder::getCenter() const {
    const uint8_t a = tracker.getNextTrackedIndex(WigetTouchTracker::kNoIndex);
    // b must not be searched from a missing a, since kNoIndex would restart the walk at the first
    // slot.
    const uint8_t b = a == WigetTouchTracker::kNoIndex ? a : tracker.getNextTrackedIndex(a);
    if (target == nullptr || b == WigetTouchTracker::kNoIndex) return {};
    const qk::Vec2T<int> pa = tracker.slots[a].position, pb = tracker.slots[b].position;
    const qk::Vec2T<int> mid((pa.x + pb.x) / 2, (pa.y + pb.y) / 2);
    ZRWidget* root = target->getScrollRoot();
    return root != nullptr ? root->convertFromRoot(mid) : mid;
}

bool TouchGestureDecoder::handleEvent(const WidgetEvent& event) {
    if (target == nullptr) return false;
    switch (event.type) {
    case EventType::TouchDown: return onTouchDown(event);
    case EventType::TouchUp:
    case EventType::TouchCancel: return onTouchUp(event);
    case EventType::TouchMove: return onTouchMove(event);
    default: return false;
    }
}

bool TouchGestureDecoder::onTouchDown(const WidgetEvent& event) {
    if (event.target == nullptr || !(target == event.target || target->isAncestorOf(event.target))) return false;
    if (tracker.count >= WigetTouchTracker::kSlots) return false;
    if (event.touchId > kMaxTouchId) return false;
    const uint16_t id = uint16_t(event.touchId);
    uint8_t index = tracker.findTrackIndex(id);
    // A repeated down of a tracked id reuses its slot and leaves count unchanged.
    if (index == WigetTouchTracker::kNoIndex) index = tracker.addTrackedTouchId(id);
    TouchInfo* touch = liveTouch(id);
    if (index == WigetTouchTracker::kNoIndex || touch == nullptr) return false;
    tracker.slots[index].position = touch->rootPos;
    // onTouchMove accepts only events addressed to target, so a touch that went down on a
    // descendant is captured for target too.
    touchState()->setCapturedWidget(id, target);
    // The first finger is only tracked, and a third joins without restarting the pinch.
    if (tracker.count != 2) return false;
    state = Pinching;
    onGestureStart();
    return true;
}

bool TouchGestureDecoder::onTouchUp(const WidgetEvent& event) {
    // The range is checked before narrowing: an id of 65536 would become 0 as uint16_t and match a
    // different touch.
    const uint8_t index = event.touchId > kMaxTouchId ? WigetTouchTracker::kNoIndex
                                                      : tracker.findTrackIndex(uint16_t(event.touchId));
    if (index == WigetTouchTracker::kNoIndex) return false;
    tracker.removeTrackedIndex(index);
    if (tracker.count > 1) return true; // the other two may go on pinching
    // Going from two fingers to one ends the pinch and informs the scroller; lifting the last
    // finger merely returns to Idle.
    if (tracker.count == 0) {
        state = Idle;
    } else if (state == Pinching) {
        state = Ended;
        onGestureEnded();
    }
    return false;
}

bool TouchGestureDecoder::onTouchMove(const WidgetEvent& event) {
    if (event.target != target) return false;
    const uint8_t index = event.touchId > kMaxTouchId ? WigetTouchTracker::kNoIndex
                                                      : tracker.findTrackIndex(uint16_t(event.touchId));
    if (index != WigetTouchTracker::kNoIndex) {
        if (state == Pinching) {
            updatePinchZoom();
            return true;
        }
        // Outside a pinch the stored position follows the finger, so a pinch that begins later
        // measures from where the finger is by then.
        if (TouchInfo* touch = liveTouch(uint16_t(event.touchId))) tracker.slots[index].position = touch->rootPos;
    }
    // After a pinch the state stays Ended until the last finger lifts, so moves of the remaining
    // finger still count as handled. A single finger before any pinch gives false.
    return state != Idle;
}

void TouchGestureDecoder::onGestureStart() {
    const qk::Vec2T<int> centre = getCenter();
    if (Scroller* started = findStartedScroller(target)) {
        if (started->getTarget() != target) {
            // A scroller already started for another widget is stopped first, and target then gets
            // one of its own for the pinch.
            if (ZRWidget* owner = started->getTarget()) owner->stopStartedScroller(true);
            started = getOrCreateScroller(target);
        }
        if (started != nullptr) started->startPinchZoom(centre);
    } else if (Scroller* own = getOrCreateScroller(target)) {
        own->startPinchZoom(centre);
    }
    if (onPinchStart) onPinchStart(centre);
}

void TouchGestureDecoder::updatePinchZoom() {
    if (target == nullptr || tracker.count < 2) return;
    const uint8_t a = tracker.getNextTrackedIndex(WigetTouchTracker::kNoIndex);
    // The count check above guarantees two occupied slots. Only the first two in slot order drive
    // the pinch; a further finger has no influence while both stay down.
    const uint8_t b = tracker.getNextTrackedIndex(a);
    const TouchInfo* ta = liveTouch(tracker.slots[a].touchId);
    const TouchInfo* tb = liveTouch(tracker.slots[b].touchId);
    // Leaving before the slots are written keeps the old positions, so the next successful step
    // covers the whole movement.
    if (ta == nullptr || tb == nullptr) return;

    const qk::DimensionConverter conv = target->dimConv();
    // A conversion from 2 to 3 gives 144 and a minimum span of 150. A source of 0 falls back to 96
    // instead of dividing by zero.
    const int dpi = conv.srcDpi == 0 ? 96 : int(std::lround(96.0 * conv.dstDpi / conv.srcDpi));
    const int minSpan = dpi * kMinSpanUnits / 96;
    const auto span = [minSpan](qk::Vec2T<int> p, qk::Vec2T<int> q) {
        // The minimum applies to each axis separately. With a minimum of 100, going from 40 to 80
        // apart gives a factor of 1, and from 80 to 150 gives 1.5.
        return qk::Vec2T<double>(std::max(std::abs(q.x - p.x), minSpan), std::max(std::abs(q.y - p.y), minSpan));
    };
    const qk::Vec2T<double> now = span(ta->rootPos, tb->rootPos);
    const qk::Vec2T<double> before = span(tracker.slots[a].position, tracker.slots[b].position);
    const qk::Vec2T<double> factors(now.x / before.x, now.y / before.y);
    // The common scale compares diagonals: spans going from 100 by 100 to 200 by 100 give factors
    // of 2 and 1 but a scale of about 1.58.
    const double scale = std::hypot(now.x, now.y) / std::hypot(before.x, before.y);

    // This has to be read before the slots are overwritten, or the centre's movement passed to
    // onPinchMove would be zero.
    const qk::Vec2T<int> oldCentre = getCenter();
    tracker.slots[a].position = ta->rootPos;
    tracker.slots[b].position = tb->rootPos;
    const qk::Vec2T<int> newCentre = getCenter();
    if (Scroller* scroller = getOrCreateScroller(target)) scroller->onPinchZoomMove(scale, factors, newCentre);
    if (onPinchMove) onPinchMove(newCentre, {newCentre.x - oldCentre.x, newCentre.y - oldCentre.y}, scale);
}

void TouchGestureDecoder::onGestureEnded() {
    if (onPinchEnd) onPinchEnd();
    // The lookup comes after the callback and creates nothing, so a pinch whose scroller is gone
    // by now ends without a new one.
    if (Scroller* scroller = getScroller(target)) scroller->onPinchZoomReleased(kReleaseTimeScale);
}

} // namespace zr
