/*
 * Feeds drags and wheel deltas into turn(), which adds whole detents to the running total,
 * refreshes the knob's displayed value and then tells the owner. dragTurn and the wheel branch of
 * onEvent each keep their own fraction until it makes a full detent. Push state goes through
 * setPressed from both button release and capture loss, so its check for a change keeps one
 * release from being reported twice.
 */
#include "zraudio/widgets/zr_encoder.h"

#include "zr/resource/property/property_detail.h"

#include <algorithm>
#include <cmath>

namespace zr {

ZREncoder::ZREncoder() {
    setProcedural(true);
    setDragTooltip(false);
    setValueRange({0, 1});
    setDetentsPerTurn(perTurn);
}

// At least 2, because showTotal divides by perTurn - 1. The sweep stops one detent short of a
// circle (24 detents give 345 degrees), so the last position doesn't land on the first.
void ZREncoder::setDetentsPerTurn(int n) {
    perTurn = std::max(n, 2);
    setProceduralSweep(-90.0f, float(perTurn - 1) * 360.0f / float(perTurn));
    showTotal();
}

void ZREncoder::setDipsPerDetent(double d) { dipsPerStep = std::max(d, 0.1); }

void ZREncoder::showTotal() {
    int64_t k = total % perTurn;
    // The remainder of a negative total is negative: -1 with 24 detents becomes 23, shown as 1.0.
    if (k < 0) k += perTurn;
    setNormalizedValue(double(k) / double(perTurn - 1));
}

void ZREncoder::turn(int detents) {
    total += detents;
    showTotal();
    if (detents != 0 && onTurn != nullptr) onTurn(turnUser, this, detents);
}

void ZREncoder::setPressed(bool p) {
    if (p == isPressed) return;
    isPressed = p;
    setState(WidgetState::Active, p);
    if (onPush != nullptr) onPush(pushUser, this, p);
}

double ZREncoder::pixelsPerDetent(bool fine) const {
    const double dips = dipsPerStep * (fine ? 4 : 1);
    return dimConv().scaleDouble(dips) / std::max(double(speed()), 0.0001);
}

void ZREncoder::dragTurn(const WidgetEvent& e) {
    if (consumeStaleFirstDragMove(e)) return;
    const qk::Vec2T<int> moved = getPointerMovedDistance(e);
    resetPointerMovedDistance(e);
    // Right and up both count as positive.
    dragRest += double(moved.x - moved.y);
    const double u = pixelsPerDetent((e.modifierKeys & modifier::kSuper) != 0);
    const int d = int(std::trunc(dragRest / u));
    if (d == 0) return;
    // At 6 pixels per detent, 15 pixels turn 2 detents and leave 3 pixels for the next move.
    dragRest -= d * u;
    turn(d);
}

bool ZREncoder::onEvent(const WidgetEvent& e) {
    if (e.target != this) return false;
    if (e.type == EventType::MouseDown || e.type == EventType::TouchDown) {
        if (!isLeftPress(e)) return false;
        dragRest = 0;
        // Every push modifier must be held; an empty mask turns pushing off.
        if (pushModifiers != 0 && (e.modifierKeys & pushModifiers) == pushModifiers) setPressed(true);
        return true;
    }
    if ((e.type == EventType::MouseUp && e.button == MouseButton::Left) || e.type == EventType::TouchUp) {
        setPressed(false);
        return true;
    }
    if (e.type == EventType::MouseUp) return false;
    if (isSwallowedTouchMove(e)) return true;
    if (isDragMove(e)) {
        dragTurn(e);
        return true;
    }
    if (e.type == EventType::Wheel && e.wheelDeltaY != 0) {
        // Three deltas of 0.4 give one detent and leave 0.2.
        wheelRest += e.wheelDeltaY;
        const int d = int(std::trunc(wheelRest));
        if (d != 0) {
            wheelRest -= d;
            turn(d);
        }
        return true;
    }
    return false;
}

void ZREncoder::onCaptureChanged(bool captured) {
    ZRKnob::onCaptureChanged(captured);
    if (!captured) setPressed(false);
}

WidgetTypeProperties& ZREncoder::staticTypeProperties() {
    static WidgetTypeProperties properties = [] {
        constexpr const char* kOwner = "ZREncoder";
        WidgetTypeProperties built(ZRKnob::staticTypeProperties());
        static auto dips =
            makeProperty("dips-per-detent", &ZREncoder::setDipsPerDetent, &ZREncoder::dipsPerDetent, kOwner);
        static auto perTurnProp =
            makeProperty("detents-per-turn", &ZREncoder::setDetentsPerTurn, &ZREncoder::detentsPerTurn, kOwner);
        dips.displayName = qk::ImmutableString("Dips Per Detent");
        perTurnProp.displayName = qk::ImmutableString("Detents Per Turn");
        built.add(dips);
        built.add(perTurnProp);
        return built;
    }();
    return properties;
}

} // namespace zr
