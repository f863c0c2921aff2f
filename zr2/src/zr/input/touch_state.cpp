/*
 * Tracks the live touch contacts of one context and which widget holds each. Ids live in a sparse
 * set: the first count entries of dense are the ids in use, the rest are free, and sparse maps an
 * id back to its place. A touch gets its id and widget in allocTouchInfo, may move between widgets
 * through setCapturedWidget, and gives the id back in freeTouchID. Along the way the kHasTouches
 * flag and pressed state of the widgets are kept in step.
 */
#include "zr/input/touch_state.h"

#include "zr/input/input_state.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_context_state.h"
#include "zr/widget/zr_widget.h"

#include <cmath>

namespace zr {

TouchState::TouchState() {
    for (uint16_t i = 0; i < kCapacity; ++i) {
        dense[i] = i;
        sparse[i] = kNone;
    }
}

// Returns kNone when all ids are taken or there is no widget. Only the first touch on a widget
// owns its pressed state, so the flag must be read before it is set. A touch becomes primary only
// when it is the sole one.
uint16_t TouchState::allocTouchInfo(uint64_t nativeId, ZRWidget* widget) {
    if (count >= kCapacity || widget == nullptr) return kNone;
    const uint16_t id = dense[count];
    sparse[id] = count++;
    TouchInfo& t = touches[id];
    t = TouchInfo{};
    t.id = id;
    t.nativeId = nativeId;
    t.widget = widget;
    t.ownsPressedState = !widget->getFlag(wflag::kHasTouches);
    widget->setFlag(wflag::kHasTouches, true);
    if (count == 1) primaryTouch = id;
    return id;
}

void TouchState::freeTouchID(uint16_t id) {
    if (!isValid(id)) return;
    // Must run while the id is still valid, as it does nothing otherwise; it lets the old widget
    // drop its pressed state.
    setCapturedWidget(id, nullptr);
    touches[id] = TouchInfo{};
    // Swap the last used id into the freed place.
    const uint16_t at = sparse[id];
    // With dense 0, 1, 2 in use, freeing 0 gives 2, 1, 0 and a count of 2, so id 0 is the next one
    // handed out.
    const uint16_t lastId = dense[--count];
    dense[at] = lastId;
    sparse[lastId] = at;
    dense[count] = id;
    sparse[id] = count;
    if (primaryTouch == id) primaryTouch = kNone;
}

void TouchState::freeTouchesForWidget(ZRWidget* widget) {
    if (widget == nullptr) return;
    // Walks backwards because each free moves the last id into the gap, and that id has then
    // already been looked at.
    for (int i = int(count) - 1; i >= 0; --i) {
        const uint16_t id = dense[i];
        if (touches[id].widget != widget) continue;
        // Clearing the widget first makes the release inside freeTouchID return early, so the
        // widget gets no capture callback.
        touches[id].widget = nullptr;
        freeTouchID(id);
    }
    widget->setFlag(wflag::kHasTouches, false);
}

void TouchState::setCapturedWidget(uint16_t id, ZRWidget* widget) {
    if (!isValid(id)) return;
    if (widget != nullptr && widget->hasState(WidgetState::Disabled)) widget = nullptr;
    TouchInfo& t = touches[id];
    ZRWidget* old = t.widget;
    if (old == widget) return;
    if (old != nullptr) {
        // Counted while this touch still points at old, so a result below 2 means no other touch
        // holds it.
        const int holders = getTouchCountForWidget(old);
        if (t.ownsPressedState) old->releaseScrollerPanning();
        t.widget = widget;
        if (holders < 2) old->setFlag(wflag::kHasTouches, false);
        ZRWidget::invalidatePressedState(old);
        old->onCaptureChanged(false);
    }
    t.widget = widget;
    if (widget != nullptr) {
        t.ownsPressedState = !widget->getFlag(wflag::kHasTouches);
        widget->setFlag(wflag::kHasTouches, true);
        if (old != nullptr) {
            // Keep the contact where it is, seen from the new widget.
            const qk::Vec2T<int> now = widget->convertFromRoot(t.rootPos);
            // Moving the down point by the same shift keeps the distance dragged: a contact at x
            // 10 pressed at 4 becomes 30 pressed at 24.
            const qk::Vec2T<int> shift{now.x - t.widgetPos.x, now.y - t.widgetPos.y};
            t.widgetPos = now;
            t.widgetDownPos = {t.widgetDownPos.x + shift.x, t.widgetDownPos.y + shift.y};
            t.rootPos = widget->convertToRoot(t.widgetPos);
            t.rootDownPos = widget->convertToRoot(t.widgetDownPos);
        } else {
            t.widgetPos = {};
            t.widgetDownPos = {};
        }
        if (t.ownsPressedState) {
            ZRWidget::invalidatePressedState(widget);
            widget->onCaptureChanged(true);
        }
    }
    if (id == primaryTouch && old != nullptr && old == ZRWidget::getCapturedWidget())
        ZRWidget::setCapturedWidget(widget, MouseButton::Left, false);
}

uint16_t TouchState::getTouchIdFromNative(uint64_t nativeId) const {
    for (uint16_t i = 0; i < count; ++i)
        if (touches[dense[i]].nativeId == nativeId) return dense[i];
    return kNone;
}

void TouchState::getTouchIdsForWidget(TouchesForWidget& out, const ZRWidget* widget) const {
    for (uint16_t i = 0; i < count && out.count < 16; ++i)
        if (touches[dense[i]].widget == widget) out.ids[out.count++] = dense[i];
}

int TouchState::getTouchCountForWidget(const ZRWidget* widget) const {
    if (widget == nullptr) return 0;
    int n = 0;
    for (uint16_t i = 0; i < count; ++i)
        n += touches[dense[i]].widget == widget;
    return n;
}

int TouchState::getDownCounter(qk::Vec2T<int> position, ZRWidget* widget) {
    const double now = ZRSystem::getTime();
    const ContextOptions& options = ZRSystem::getOptions();
    const int dpi = widget ? int(std::lround(widget->childUIScale() * 96.0f)) : 96;
    // The limit scales with the widget: a distance of 20 at scale 1.5 allows 30 pixels.
    const int64_t limit = int64_t(options.touchDoubleClickMaxDistance) * dpi / 96;
    const int64_t dx = position.x - lastDownPos.x, dy = position.y - lastDownPos.y;
    const bool continues = now < lastDownTime + options.touchMultiClickTime && widget == lastDownWidget &&
                           dx * dx + dy * dy <= limit * limit;
    downCounter = continues ? downCounter + 1 : 1;
    lastDownPos = position;
    lastDownTime = now;
    lastDownWidget = widget;
    return downCounter;
}

} // namespace zr
