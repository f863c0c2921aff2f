/*
 * Keeps a value, its range and the matching handle angle for a knob that its owner positions,
 * feeds with events and draws. The value is the master and the angle is derived from it, so code
 * that changes the value or the range must refresh the angle. A drag lasts from a press inside the
 * circle to the release, and moves in between count from the state saved at the press.
 */
#pragma once

#include "qk/container/function.h"
#include "qk/math/color.h"

namespace zr {

class DrawList;

// A small self-contained knob drawing: a float in a float range shown as a
// handle turning through 280 degrees (0 straight up, clockwise positive),
// with its own hit test and pointer, wheel and step handlers.
class KnobControl {
public:
    static constexpr float kMinAngle = -140, kMaxAngle = 140;

    float valueToAngle(float v) const;
    float angleToValue(float a) const;
    void updateAngleFromValue() { angle = valueToAngle(value); }
    // Goes through setValue, so the result is limited and may notify.
    void updateValueFromAngle() { setValue(angleToValue(angle)); }

    void setValue(float v);
    float getValue() const { return value; }
    void setRange(float low, float high);
    float getMin() const { return min; }
    float getMax() const { return max; }
    // Takes the top left corner of the circle's box; the centre lies one radius in, so a new
    // radius also moves the centre.
    void setBounds(float left, float top) {
        x = left;
        y = top;
    }
    void setRadius(float r) { radius = r; }
    float getRadius() const { return radius; }
    float getX() const { return x; }
    float getY() const { return y; }
    void setStepSize(float s) { stepSize = s; }
    float getStepSize() const { return stepSize; }
    void setIsBalanceKnob(bool on) {
        balance = on;
        updateAngleFromValue();
    }
    void setAccentControl(bool on) { accent = on; }
    float getAngle() const { return angle; }
    // Called from setValue only on a real change, which includes setRange pushing the value inside
    // new limits.
    void setValueChangedCallback(const qk::Function<void(float)>& f) { onValueChanged = f; }

    bool isPointInKnob(float px, float py) const;
    bool handleMouseDown(float px, float py);
    bool handleMouseMove(float px, float py);
    bool handleMouseUp(float px, float py);
    bool handleDoubleClick(float px, float py);
    bool handleMouseWheel(float delta);
    void handleIncrement() { setValue(value + stepSize); }
    void handleDecrement() { setValue(value - stepSize); }

    void draw(DrawList& list) const;
    void drawOuterArc(DrawList& list) const;
    void drawValueArc(DrawList& list) const;
    void drawInnerArc(DrawList& list) const;
    void drawHandle(DrawList& list) const;

    qk::Color accentColor{0xFF, 0x7F, 0x00};
    qk::Color inactiveColor{0xFF, 0xFF, 0xFF, 0x4D};
    qk::Color outerArcColor{0x80, 0x80, 0x80, 0xB3};
    qk::Color innerRingColor{0xFF, 0xFF, 0xFF, 0x80};
    qk::Color handleColor{0xFF, 0xFF, 0xFF};

private:
    qk::Function<void(float)> onValueChanged;
    float x = 0, y = 0;
    float radius = 16;
    float value = 0;
    float min = 0, max = 1;
    float stepSize = 0.01f;
    // Matches value 0 at the low end of 0..1.
    float angle = kMinAngle;
    bool balance = false;
    bool accent = true;
    bool dragging = false;
    float dragStartValue = 0;
    float dragStartX = 0, dragStartY = 0;
};

} // namespace zr
