/*
 * Converts between a value and a handle angle, and turns pointer and wheel input into value
 * changes. Each change ends in setValue, which limits the value, updates the angle and then
 * notifies, so the callback sees matching state. Drawing reads the stored angle; arc angles count
 * from the right instead of the top and are therefore 90 degrees less than the handle's.
 */
#include "zraudio/widgets/knob_control.h"

#include "zr/graphics/render/draw_list.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zr {

namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr StrokeFlags kRoundStroke = 0x15;

} // namespace

float KnobControl::valueToAngle(float v) const {
    // An empty range would divide by zero.
    if (max == min) return kMinAngle;
    return (v - min) / (max - min) * 280.0f - 140.0f;
}

float KnobControl::angleToValue(float a) const {
    if (max == min) return min;
    return min + (a + 140.0f) / 280.0f * (max - min);
}

void KnobControl::setValue(float v) {
    // Not std::clamp: the bounds are kept as given, even reversed.
    v = v < min ? min : v > max ? max : v;
    if (v == value) return;
    value = v;
    updateAngleFromValue();
    if (onValueChanged) onValueChanged(value);
}

void KnobControl::setRange(float low, float high) {
    min = low;
    max = high;
    setValue(value);
    // setValue returns early when the value still fits, yet its angle has moved: 0.5 goes from 0
    // to -70 degrees when the range grows from 0..1 to 0..2.
    updateAngleFromValue();
}

bool KnobControl::isPointInKnob(float px, float py) const {
    const float dx = px - (x + radius), dy = py - (y + radius);
    return dx * dx + dy * dy <= radius * radius;
}

bool KnobControl::handleMouseDown(float px, float py) {
    if (!isPointInKnob(px, py)) return false;
    dragging = true;
    dragStartValue = value;
    dragStartX = px;
    dragStartY = py;
    return true;
}

bool KnobControl::handleMouseMove(float px, float py) {
    if (!dragging) return false;
    // The full distance from the press sets the amount and the vertical side only the sign: 30
    // right and 40 up is 50 steps up. Measuring from the press keeps successive moves from adding
    // up.
    const float d = std::sqrt((px - dragStartX) * (px - dragStartX) + (py - dragStartY) * (py - dragStartY));
    setValue(py < dragStartY ? dragStartValue + stepSize * d : dragStartValue - stepSize * d);
    return true;
}

bool KnobControl::handleMouseUp(float, float) {
    const bool was = dragging;
    dragging = false;
    return was;
}

bool KnobControl::handleDoubleClick(float px, float py) {
    if (!isPointInKnob(px, py)) return false;
    setValue(balance ? 0.0f : min);
    return true;
}

bool KnobControl::handleMouseWheel(float delta) {
    setValue(delta > 0 ? value + stepSize : value - stepSize);
    return true;
}

void KnobControl::draw(DrawList& list) const {
    list.pushState();
    drawOuterArc(list);
    drawValueArc(list);
    drawInnerArc(list);
    drawHandle(list);
    list.popState();
}

void KnobControl::drawOuterArc(DrawList& list) const {
    list.beginPath();
    list.arc(x + radius, y + radius, radius - 1.5f, -230.0f * kDegToRad, 50.0f * kDegToRad, Winding::CW);
    list.strokePath(outerArcColor, 3, kRoundStroke);
}

void KnobControl::drawValueArc(DrawList& list) const {
    // A balance knob fills from the top, anticlockwise for negative angles; others fill from the
    // low end at -140 - 90 = -230.
    const float from = (balance ? -90.0f : -230.0f) * kDegToRad;
    const float to = (angle - 90.0f) * kDegToRad;
    const Winding dir = balance && angle < 0 ? Winding::CCW : Winding::CW;
    list.beginPath();
    list.arc(x + radius, y + radius, radius - 1.5f, from, to, dir);
    list.strokePath(accent ? accentColor : inactiveColor, 3, kRoundStroke);
}

void KnobControl::drawInnerArc(DrawList& list) const {
    list.beginPath();
    list.circle(x + radius, y + radius, radius - 4);
    list.strokePath(innerRingColor, 2, kRoundStroke);
}

void KnobControl::drawHandle(DrawList& list) const {
    const float cx = x + radius, cy = y + radius;
    list.pushState();
    // Turns about the knob's centre: the handle is laid out pointing straight up, and the two
    // translations make the centre the pivot.
    list.transformTranslate(cx, cy);
    list.transformRotate(angle * kDegToRad);
    list.transformTranslate(-cx, -cy);
    list.beginPath();
    list.roundedRect(std::trunc(cx - 1), std::trunc(y + 7), 2, 8, 1);
    list.fillPath(handleColor, 4);
    list.popState();
}

} // namespace zr
