/*
 * Holds a KnobControl inside a widget, turning pointer drags into a clamped value and painting the
 * knob in colours looked up from CSS. onEvent accepts the press, and later moves go through dragBy
 * to setValueDouble, which stores the value, repaints and reports Changed. Resizing passes the
 * control its position and radius, and onPaint refreshes the cached colours before it draws.
 */
#include "zraudio/widgets/zr_knob_control.h"

#include "zr/styling/css/style_context.h"

#include <algorithm>

namespace zr {

namespace {

const ZRID kAccentVar = makeZRID("--zr-knob-control-accent");
const ZRID kOuterArcVar = makeZRID("--zr-knob-control-outer-arc");
const ZRID kInnerRingVar = makeZRID("--zr-knob-control-inner-ring");
const ZRID kHandleVar = makeZRID("--zr-knob-control-handle");

qk::Color withAlphaByte(qk::Color c, uint8_t alpha) { return qk::Color((c.value & 0x00FFFFFFu) | uint32_t(alpha) << 24); }

} // namespace

void ZRKnobControl::setValueDouble(double v) {
    // The comparison is made in float, after clamping, so a double that rounds to the stored float
    // counts as no change and sends no event.
    const float lo = control.getMin(), hi = control.getMax();
    float f = float(v);
    f = f < lo ? lo : f > hi ? hi : f;
    if (f == control.getValue()) return;
    control.setValue(f);
    invalidate();
    WidgetEvent changed(EventType::Changed);
    invokeEvent(changed);
}

void ZRKnobControl::onResized(qk::Vec2T<int> oldSize) {
    ZRWidget::onResized(oldSize);
    const qk::RectT<int> box = getPaddingRect();
    control.setBounds(float(box.x), float(box.y));
    control.setRadius(float(std::min(box.w, box.h)) / 2);
}

void ZRKnobControl::dragBy(const WidgetEvent& e) {
    const float lo = control.getMin(), span = control.getMax() - lo;
    if (span <= 0) return;
    // The design's Ctrl bit is the physical Super key on Linux; Shift gives
    // the same fine drag, since it means nothing else here.
    const bool fine = (e.modifierKeys & (modifier::kCtrl | modifier::kShift)) != 0;
    const double pixels = dimConv().scaleDouble(fine ? kFineRangePixels : kRangePixels);
    const double dy = getPointerMovedDistance(e).y;
    // Upward movement has a negative dy and so raises the value: at scale 1, 50 pixels up on a 500
    // pixel range adds 0.1 of the span.
    const double p = (control.getValue() - lo) / span - dy / pixels;
    const float before = control.getValue();
    setValueDouble(lo + std::clamp(p, 0.0, 1.0) * span);
    // The moved distance is kept until the stored float changes, so tiny movements add up instead
    // of being lost. Past either end it is reset as well, so turning back takes effect at once.
    if (p < 0 || p > 1 || control.getValue() != before) resetPointerMovedDistance(e);
}

bool ZRKnobControl::onEvent(const WidgetEvent& e) {
    if (e.target != this) return false;
    if (e.type == EventType::MouseDown) return e.button == MouseButton::Left || e.touch;
    if (e.type == EventType::TouchDown) return true;
    const bool mouseDrag = e.type == EventType::MouseMove && (e.button == MouseButton::Left || e.touch) &&
                           getCapturedWidget() == this;
    if (mouseDrag || e.type == EventType::TouchMove) {
        dragBy(e);
        return true;
    }
    return false;
}

void ZRKnobControl::refreshColours(const PaintProps& props) {
    const css::StyleContext* styles = getStyleContext();
    const uint32_t generation = styles != nullptr ? styles->version : 0;
    // The CSS lookups are skipped while the style version, text colour and fill colour all match
    // those of the last refresh.
    if (generation == seenGeneration && props.textColor == seenText && props.fillColor == seenBackground) return;
    seenGeneration = generation;
    seenText = props.textColor;
    seenBackground = props.fillColor;
    const qk::Color text(props.textColor);
    control.accentColor = getCSSVarColorByHash(kAccentVar, text);
    control.outerArcColor = getCSSVarColorByHash(kOuterArcVar, withAlphaByte(text, 0xB3));
    control.innerRingColor = getCSSVarColorByHash(kInnerRingVar, withAlphaByte(text, 0x80));
    control.handleColor = getCSSVarColorByHash(kHandleVar, text);
}

void ZRKnobControl::onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>&) {
    refreshColours(props);
    control.draw(*list);
}

} // namespace zr
