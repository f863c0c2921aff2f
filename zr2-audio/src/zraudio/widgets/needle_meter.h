#pragma once

#include "qk/math/color.h"
#include "qk/string/immutable_string.h"
#include "zr/graphics/font/font.h"

#include <vector>

namespace zr {

class DrawList;

// An analogue moving-needle instrument: face, bezel, an arc of ticks with
// numbers, label and unit texts and a needle about a pivot below the face,
// which follows its target with first-order rise and fall ballistics.
class NeedleMeter {
public:
    void setBounds(float x, float y, float width, float height);
    // An empty range becomes one unit wide.
    void setRange(float minimum, float maximum);
    void setSweepDeg(float start, float end);
    // Time constants in ms, each at least 1.
    void setBallistics(float riseMs, float fallMs);
    void setValue(float v) { value = v; }
    void snapTo(float v) { value = needle = v; }
    // One ballistics step of dt seconds.
    void tick(float seconds);

    float normOf(float v) const;
    float angleOf(float v) const;
    float tipTravel(float a, float b) const;
    void tickAt(DrawList& list, float v, bool major) const;
    void draw(DrawList& list) const;

    float getValue() const { return value; }
    float getNeedle() const { return needle; }
    float rangeMin() const { return minimum; }
    float rangeMax() const { return maximum; }
    float riseMs() const { return riseTime; }
    float fallMs() const { return fallTime; }
    float sweepStart() const { return startDeg; }
    float sweepEnd() const { return endDeg; }

    int minorTicks = 1;
    bool reversed = false;
    std::vector<float> majorTicks;
    qk::ImmutableString label;
    qk::ImmutableString unit;
    FontPtr font;
    float numberSize = 11.0f;
    float pivotDepth = 1.06f;
    float radius = 0.92f;
    float unitPosition = 0.44f;
    float labelPosition = 0.6f;
    qk::Color faceColor{0x0E, 0x10, 0x12};
    qk::Color bezelColor{0x00, 0x00, 0x00};
    qk::Color tickColor{0xC4, 0xD2, 0xD8};
    qk::Color textColor{0xC4, 0xD2, 0xD8};
    qk::Color needleColor{0xE2, 0xED, 0xF2};
    qk::Color hubColor{0x24, 0x27, 0x2A};

private:
    void radialLine(DrawList& list, float angle, float from, float to, qk::Color color, float width) const;
    void drawText(DrawList& list, float cx, float top, const qk::ImmutableString& text) const;

    float x = 0, y = 0, width = 0, height = 0;
    float minimum = 0.0f, maximum = 20.0f;
    float value = 0.0f;
    float needle = 0.0f;
    float riseTime = 120.0f, fallTime = 380.0f;
    float startDeg = -38.0f, endDeg = 38.0f;
};

// The number of a major tick: one decimal below 10 when not whole, else none.
qk::ImmutableString needleTickNumber(float value);

} // namespace zr
