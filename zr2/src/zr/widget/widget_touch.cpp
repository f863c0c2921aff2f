/*
 * Turns native touches into widget events and answers pointer queries for mouse and touch events
 * alike. A down event allocates a touch record keyed by the native id, moves and ups find it again
 * through that id, and an up or a cancel ends by freeing it. The primary touch is also fed through
 * the mouse functions, while other touches get touch events and a click made on release. Event
 * handlers may end a touch while a call is still running, so the code fetches the record by id
 * again instead of trusting an earlier pointer.
 */
#include "zr/input/input_state.h"
#include "zr/input/widget_scroller_i.h"
#include "zr/widget/widget_context_state.h"
#include "zr/widget/zr_widget.h"

#include <algorithm>
#include <cstdlib>

namespace zr {

namespace {

using V2 = qk::Vec2T<int>;

// Takes pos in the receiving widget's own coordinates, so callers convert from root coordinates
// first.
WidgetEvent touchEvent(EventType type, V2 pos, ModifierKeys modifiers, uint16_t id) {
    WidgetEvent e = WidgetEvent::at(type, pos.x, pos.y, modifiers);
    e.touchId = id;
    e.touch = true;
    return e;
}

// A release over the widget clicks however far the finger travelled; elsewhere it must end near
// the down point. With a scaled limit of 10, a release 6 right and 8 down gives 36 + 64 = 100 and
// clicks, while 7 and 8 give 113 and do not.
bool canInvokeTouchClick(const TouchInfo& t, V2 rootPos) {
    ZRWidget* w = t.widget;
    const InputState* input = InputState::current();
    if (w == nullptr || input == nullptr) return false;
    if (w->getHitStatus(w->convertFromRoot(rootPos), true) != HitStatus::None) return true;
    const int limit = w->dimConv().scaleInt(input->options.touchClickMaxDistance);
    const int64_t dx = rootPos.x - t.rootDownPos.x, dy = rootPos.y - t.rootDownPos.y;
    return dx * dx + dy * dy <= int64_t(limit) * limit;
}

// The touch record of a touch event, null for other events or unknown ids.
TouchInfo* touchOf(const WidgetEvent& event) {
    if (!isTouchEventType(event.type)) return nullptr;
    InputState* input = InputState::current();
    return input ? input->touches.get(uint16_t(event.touchId)) : nullptr;
}

} // namespace

bool ZRWidget::invokeTouchDown(ZRWidget* self, qk::Vec2T<int> pos, uint64_t nativeId, ModifierKeys modifiers) {
    InputState* input = InputState::current();
    if (input == nullptr || self == nullptr) return false;
    TouchState& touches = input->touches;
    // A native id that is still mapped belongs to a touch whose end was not seen. Cancelling it
    // tells its widget and frees the record before a new one is allocated.
    if (touches.getTouchIdFromNative(nativeId) != TouchState::kNone) invokeTouchCancel(self, nativeId);
    ZRWidget* top = self->getParentRoot();
    ZRWidget* hit = top->getWidgetAt(top == self ? pos : self->convertToRoot(pos), true, nullptr);
    if (hit == nullptr) return false;
    const uint16_t id = touches.allocTouchInfo(nativeId, hit);
    if (id == TouchState::kNone) {
        invalidatePressedState(hit);
        return false;
    }
    const int taps = touches.getDownCounter(pos, hit);
    bool result = false;
    if (id == touches.getPrimaryTouch())
        result = invokeMouseDown(self, pos, hit, MouseButton::Left, taps, modifiers, true);
    else
        invalidatePressedState(hit);
    // The mouse press above can run handlers that end this touch, so the record is fetched only
    // now.
    TouchInfo* t = touches.get(id);
    if (t == nullptr) return result;
    // rootDownPos stays put for the click and pan distances, rootPos follows the finger, and
    // movedRef is the origin that resetPointerMovedDistance() shifts.
    t->rootDownPos = t->rootPos = t->movedRef = pos;
    t->maxMovedAbs = {};
    if (WidgetScrollerI* scrollers = input->scrollers) {
        // Only the closest started scroller on the way up is stopped; those further out keep
        // running.
        for (ZRWidget* w = t->widget; w; w = w->getParent()) {
            const int state = scrollers->startedState(w);
            if (state == WidgetScrollerI::kNone) continue;
            scrollers->freeScroller(w);
            // A tap that stops a fling must not click.
            if (state == WidgetScrollerI::kAnimating) input->pointer.cancelClick = true;
            break;
        }
    }
    ZRWidget* w = t->widget;
    if (w == nullptr) return result;
    t->widgetDownPos = t->widgetPos = w->convertFromRoot(pos);
    WidgetEvent e = touchEvent(EventType::TouchDown, t->widgetPos, modifiers, id);
    e.count = taps;
    return w->invokeEvent(e) || result;
}

bool ZRWidget::invokeTouchMove(ZRWidget* self, qk::Vec2T<int> pos, uint64_t nativeId, ModifierKeys modifiers) {
    InputState* input = InputState::current();
    if (input == nullptr || self == nullptr) return false;
    TouchState& touches = input->touches;
    const uint16_t id = touches.getTouchIdFromNative(nativeId);
    if (!touches.isValid(id)) return false;
    bool mouse = false;
    if (id == touches.getPrimaryTouch()) mouse = invokeMouseMove(self, pos, modifiers, true);
    TouchInfo* t = touches.get(id);
    if (t == nullptr || t->widget == nullptr) return mouse;
    ZRWidget* w = t->widget;
    const V2 local = w->convertFromRoot(pos);
    const V2 delta{pos.x - t->rootPos.x, pos.y - t->rootPos.y};
    t->rootPos = pos;
    t->widgetPos = local;
    // Keeps the furthest distance from the down point per axis, not the current one. Going from x
    // 100 to 110 and then 105 gives deltas of 10 and -5, but the maximum stays 10.
    t->maxMovedAbs = {std::max(t->maxMovedAbs.x, std::abs(pos.x - t->rootDownPos.x)),
                      std::max(t->maxMovedAbs.y, std::abs(pos.y - t->rootDownPos.y))};
    WidgetEvent e = touchEvent(EventType::TouchMove, local, modifiers, id);
    e.deltaX = delta.x;
    e.deltaY = delta.y;
    const bool moved = w->invokeEvent(e);
    t = touches.get(id);
    // Panning is the last resort: neither the mouse path nor a handler took the move, and the
    // record still names the same widget.
    if (!mouse && !moved && t != nullptr && t->widget == w && t->panEnabled == 1 &&
        (delta.x != 0 || delta.y != 0) &&
        handlePanningOnMove(w, delta, t->maxMovedAbs, PanningSource::Touch)) {
        // This mark later keeps invokeTouchUp() from making a click out of the pan.
        if ((t = touches.get(id)) != nullptr) t->panning = true;
    }
    return mouse || moved;
}

bool ZRWidget::invokeTouchUp(ZRWidget* self, qk::Vec2T<int> pos, uint64_t nativeId, ModifierKeys modifiers) {
    InputState* input = InputState::current();
    if (input == nullptr || self == nullptr) return false;
    TouchState& touches = input->touches;
    const uint16_t id = touches.getTouchIdFromNative(nativeId);
    if (!touches.isValid(id)) return false;
    bool result = false;
    TouchInfo* t = touches.get(id);
    // Read before the handlers run, because they may change which touch is primary.
    const bool primary = id == touches.getPrimaryTouch();
    if (ZRWidget* w = t->widget) {
        WidgetSafePtr alive(w);
        t->widgetPos = w->convertFromRoot(pos);
        t->rootPos = pos;
        WidgetEvent up = touchEvent(EventType::TouchUp, t->widgetPos, modifiers, id);
        result = w->invokeEvent(up);
        if (!alive) return true;
        t = touches.get(id);
        if (t != nullptr && !primary && !t->panning && canInvokeTouchClick(*t, pos)) {
            WidgetEvent click = touchEvent(EventType::Click, t->widgetPos, modifiers, id);
            click.button = MouseButton::Left;
            result |= w->invokeEvent(click);
            if (!alive) return true;
        }
    }
    if (primary) result |= invokeMouseUp(self, pos, MouseButton::Left, modifiers, true);
    // Freed last, so that handlers of the up and click events can still query the touch by its id.
    touches.freeTouchID(id);
    return result;
}

void ZRWidget::invokeTouchCancel(ZRWidget* self, uint64_t nativeId) {
    InputState* input = InputState::current();
    if (input == nullptr) return;
    TouchState& touches = input->touches;
    const uint16_t id = touches.getTouchIdFromNative(nativeId);
    if (!touches.isValid(id)) return;
    if (id == touches.getPrimaryTouch()) invokeMouseCancel(self);
    if (TouchInfo* t = touches.get(id); t && t->widget) {
        WidgetEvent e(EventType::TouchCancel);
        e.touchId = id;
        t->widget->invokeEvent(e);
    }
    touches.freeTouchID(id);
}

// ---- Event-aware pointer queries -------------------------------------------------------

bool ZRWidget::isPointerHeld(const WidgetEvent& event) const {
    if (isTouchEventType(event.type)) {
        const TouchInfo* t = touchOf(event);
        return t != nullptr && t->widget == this;
    }
    return getCapturedWidget() == this;
}

bool ZRWidget::isExtraTouchEvent(const WidgetEvent& event) {
    if (!isTouchEventType(event.type)) return false;
    const InputState* input = InputState::current();
    // A touch event whose record is gone counts as extra too. A record found by touchOf() implies
    // a current InputState, so input is not null when it is read.
    return !(touchOf(event) != nullptr && input->touches.getPrimaryTouch() == event.touchId);
}

qk::Vec2T<int> ZRWidget::getPointerMovedDistance(const WidgetEvent& event) {
    if (isTouchEventType(event.type)) {
        const TouchInfo* t = touchOf(event);
        return t ? V2{t->rootPos.x - t->movedRef.x, t->rootPos.y - t->movedRef.y} : V2{};
    }
    return getMouseMovedDistance();
}

void ZRWidget::resetPointerMovedDistance(const WidgetEvent& event) {
    if (!isTouchEventType(event.type)) return resetMouseMovedDistance();
    // Leaves rootDownPos alone, so a reset does not alter the click distance.
    if (TouchInfo* t = touchOf(event)) t->movedRef = t->rootPos;
}

} // namespace zr
