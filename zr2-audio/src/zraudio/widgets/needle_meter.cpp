/*
 * Draws a pointer instrument and moves its needle towards a set value. setValue stores the target,
 * tick advances the needle by elapsed time, and draw only reads the result. Tick and needle
 * positions go through normOf to a fraction, through angleOf to radians, and then to radialLine,
 * which measures from the pivot. Radial lengths are fractions of height times radius, so the dial
 * scales with the height and not with the width.
 */
#include "zraudio/widgets/needle_meter.h"

#include "qk/string/format.h"
#include "zr/graphics/font/font_stash.h"
#include "zr/graphics/render/draw_list.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zr {

namespace {
constexpr StrokeFlags kStrokeRound = 21;
constexpr FillFlags kFillAA = 4;
constexpr uint32_t kCentredTop = 18;
} // namespace

qk::ImmutableString needleTickNumber(float v) {
    const float magnitude = std::fabs(v);
    // 2.5 keeps its decimal, while 12.6 is printed as 13.
    if (magnitude != std::trunc(magnitude) && magnitude < 10.0f) return qk::sPrintf("%.1f", double(v));
    return qk::sPrintf("%.0f", double(v));
}

void NeedleMeter::setBounds(float bx, float by, float bw, float bh) {
    x = bx;
    y = by;
    width = bw;
    height = bh;
}

void NeedleMeter::setRange(float lo, float hi) {
    minimum = lo;
    // Keeps the divisor in normOf from being zero. A maximum below the minimum is accepted and
    // makes the scale run the other way.
    maximum = hi == lo ? lo + 1.0f : hi;
}

void NeedleMeter::setSweepDeg(float start, float end) {
    startDeg = start;
    endDeg = end;
}

void NeedleMeter::setBallistics(float riseMs, float fallMs) {
    // The lower limit keeps tick from dividing by zero.
    riseTime = std::max(riseMs, 1.0f);
    fallTime = std::max(fallMs, 1.0f);
}

void NeedleMeter::tick(float dt) {
    // Written as a negation so that a NaN step is refused along with zero and negative ones.
    if (!(dt > 0.0f)) return;
    const float tau = value > needle ? riseTime : fallTime;
    // Exponential approach, so for a steady target the result hardly depends on how the time is
    // cut into frames. With a rise of 120 ms, a step of 0.12 s takes the needle from 0 to about
    // 6.3 of 10.
    needle += (value - needle) * (1.0f - std::exp(-dt / (tau * 0.001f)));
}

float NeedleMeter::normOf(float v) const {
    const float n = std::clamp((v - minimum) / (maximum - minimum), 0.0f, 1.0f);
    return reversed ? 1.0f - n : n;
}

float NeedleMeter::angleOf(float v) const {
    // With the default range and sweep, 10 gives 0 degrees and 15 gives -38 + 76 * 0.75 = 19
    // degrees.
    return (startDeg + (endDeg - startDeg) * normOf(v)) * std::numbers::pi_v<float> / 180.0f;
}

float NeedleMeter::tipTravel(float a, float b) const {
    // Arc length at the needle's tip; 0.845 must match the outer end that draw gives the needle.
    return std::fabs(angleOf(a) - angleOf(b)) * height * radius * 0.845f;
}

void NeedleMeter::radialLine(DrawList& list, float angle, float from, float to, qk::Color color, float w) const {
    const float cx = x + width * 0.5f, cy = y + height * pivotDepth;
    // Angle 0 points straight up and positive angles lean right, hence sine for x and a subtracted
    // cosine for y.
    const float s = std::sin(angle), c = std::cos(angle);
    list.beginPath();
    list.moveTo(cx + s * from, cy - c * from);
    list.lineTo(cx + s * to, cy - c * to);
    list.strokePath(color, w, kStrokeRound);
}

void NeedleMeter::drawText(DrawList& list, float cx, float top, const qk::ImmutableString& text) const {
    FontStash::drawText(&list, FontStash::makeTextConfig(font, textColor, kCentredTop), {cx, top}, text.view());
}

void NeedleMeter::tickAt(DrawList& list, float v, bool major) const {
    const float r = height * radius;
    const float angle = angleOf(v);
    radialLine(list, angle, (major ? 0.8f : 0.855f) * r, 0.885f * r, tickColor, major ? 2.0f : 1.0f);
    if (!major || !font) return;
    const float cx = x + width * 0.5f, cy = y + height * pivotDepth;
    const float d = 0.735f * r;
    // drawText takes the top of the text, so half the number size is subtracted to centre the
    // number on its radius.
    drawText(list, cx + std::sin(angle) * d, cy - std::cos(angle) * d - numberSize * 0.5f, needleTickNumber(v));
}

void NeedleMeter::draw(DrawList& list) const {
    if (width <= 0.0f || height <= 0.0f) return;
    const float corner = height * 0.05f;
    list.beginPath();
    list.roundedRect(x, y, width, height, corner);
    list.fillPath(faceColor, kFillAA);
    list.beginPath();
    list.roundedRect(x + 0.5f, y + 0.5f, width - 1.0f, height - 1.0f, corner);
    list.strokePath(bezelColor, 1.5f, kStrokeRound);
    for (size_t i = 0; i < majorTicks.size(); ++i) {
        tickAt(list, majorTicks[i], true);
        // Minor ticks divide the gap to the next major tick, so the last one has none after it.
        // Majors at 0 and 5 with minorTicks 4 give 1, 2, 3 and 4.
        if (minorTicks <= 0 || i + 1 >= majorTicks.size()) continue;
        const float from = majorTicks[i], step = (majorTicks[i + 1] - from) / float(minorTicks + 1);
        for (int j = 1; j <= minorTicks; ++j)
            tickAt(list, from + step * float(j), false);
    }
    const float cx = x + width * 0.5f;
    if (font) {
        if (!label.empty()) drawText(list, cx, y + height * labelPosition, label);
        if (!unit.empty()) drawText(list, cx, y + height * unitPosition, unit);
    }
    const float r = height * radius;
    // Drawn after the ticks and texts so that the needle passes over them.
    radialLine(list, angleOf(needle), 0.1f * r, 0.845f * r, needleColor, 1.8f);
    list.beginPath();
    list.circle(cx, y + height * pivotDepth, height * 0.055f);
    list.fillPath(hubColor, kFillAA);
}

} // namespace zr
