/*
 * Draws an upright level bar with an overload zone and an optional ruler. Positions are worked out
 * in a frame that grows along the bar from y, and widgetY turns them into widget coordinates at
 * the moment of drawing. The bar and the ruler share one scale, the indicator height less kInset,
 * so a mark lines up with the level it stands for.
 */
#include "zraudio/widgets/volume_meter.h"

#include "qk/string/format.h"
#include "zr/graphics/font/font_stash.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zr {

namespace {
constexpr float kRulerReserve = 20.0f;
constexpr float kInset = 4.0f;
constexpr FillFlags kFillAA = 4;
constexpr uint32_t kNumberFlags = 17;
// Clear space between two numbers of the ruler.
constexpr float kNumberGap = 3.0f;
} // namespace

void VolumeMeter::setBounds(float bx, float by, float bw, float bh) {
    x = bx;
    y = by;
    width = bw;
    height = bh;
}

// The inner max keeps the upper bound from falling below the lower one, which std::clamp requires.
// Levels up to 10 dB over the maximum are stored as they are; levelLength still stops at a full
// bar.
void VolumeMeter::setCurrentLevel(float dB) { level = std::clamp(dB, minLevel, std::max(minLevel, maxLevel + 10.0f)); }

float VolumeMeter::getIndicatorWidth() const {
    const float t = showRuler ? width - kRulerReserve : width;
    return t > 0.0f ? t : 6.0f;
}

// Leaves kInset free at both ends: a height of 148 gives 140. The last kInset of those 140 is the
// overload zone, so the level itself has 136 to fill.
float VolumeMeter::getIndicatorHeight() const {
    const float n = height - 8.0f;
    return n > 0.0f ? n : 140.0f;
}

float VolumeMeter::dbToPixelPosition(float dB) const {
    if (maxLevel == minLevel) return 0.0f;
    return (dB - minLevel) / (maxLevel - minLevel) * (getIndicatorHeight() - kInset);
}

// Over -60..0 dB and 136 usable pixels, -15 dB fills 0.75 of the length, or 102. An empty or
// reversed range gives 0.
float VolumeMeter::levelLength() const {
    const float span = maxLevel - minLevel;
    const float n = span > 0.0f ? std::clamp((level - minLevel) / span, 0.0f, 1.0f) : 0.0f;
    const float usable = getIndicatorHeight() - kInset;
    return std::min(usable, n * usable);
}

// The meter's frame runs along the bar from its start; the bar starts at
// the bottom of the bounds, so frame positions are mirrored about the
// middle of the height.
float VolumeMeter::widgetY(float along) const { return 2.0f * y + height - along; }

void VolumeMeter::fillAlong(DrawList& list, float across, float thickness, float from, float to,
                            qk::Color color) const {
    // Mirroring puts the larger frame position higher up, so the rectangle's top edge comes from
    // to, not from.
    list.fillQuad(across, widgetY(to), thickness, to - from, color);
}

// The gradient spans the full bar rather than the filled part, so a given dB keeps its colour
// while the level moves.
GradientHandle VolumeMeter::createLevelGradient(DrawList& list) const {
    return list.createLinearGradient(x, widgetY(y + kInset), x, widgetY(y + getIndicatorHeight()), gradientStart,
                                     gradientEnd);
}

void VolumeMeter::drawBackground(DrawList& list) const {
    const float n = getIndicatorHeight();
    fillAlong(list, x, getIndicatorWidth(), y + kInset, y + kInset + n, backgroundColor);
}

void VolumeMeter::drawOverload(DrawList& list) const {
    const float n = getIndicatorHeight();
    fillAlong(list, x, getIndicatorWidth(), y + n, y + n + kInset,
              level >= maxLevel ? overloadClipColor : overloadColor);
}

void VolumeMeter::drawGradientLevel(DrawList& list) const {
    const float length = levelLength();
    if (length <= 0.0f) return;
    const GradientHandle gradient = createLevelGradient(list);
    list.beginPath();
    list.rect(x, widgetY(y + kInset + length), getIndicatorWidth(), length);
    list.fillPath(gradient, kFillAA);
}

void VolumeMeter::drawRulerStroke(DrawList& list, bool major, int label, float position) const {
    const float farSide = x + getIndicatorWidth();
    list.fillQuad(farSide + 2.0f, widgetY(position) - 1.0f, major ? 5.0f : 2.0f, 1.0f,
                  major ? majorMarkColor : minorMarkColor);
    if (!major || label < 0 || !font) return;
    const qk::ImmutableString text = qk::sPrintf("%d", label);
    list.pushState();
    // Translating before rotating puts the text's origin beside the mark and turns the number
    // about that point.
    list.transformTranslate(farSide + 7.0f, widgetY(position + 2.0f));
    list.transformRotate(-std::numbers::pi_v<float> * 0.5f);
    FontStash::drawText(&list, FontStash::makeTextConfig(font, rulerTextColor, kNumberFlags), {0.0f, 0.0f},
                        text.view());
    list.popState();
}

// At 136 pixels for 60 dB, 6 dB takes 13.6 pixels. If the longest number is 12 wide it needs 15
// with the gap, so the step becomes 12.
int VolumeMeter::numberStep() const {
    const int count = int(maxLevel - minLevel);
    if (count <= 0 || !font) return 6;
    const float perDb = (getIndicatorHeight() - kInset) / float(count);
    // The numbers run along the bar: the longest is the span's own.
    const TextPaintConfig config = FontStash::makeTextConfig(font, rulerTextColor, kNumberFlags);
    const float longest = FontStash::textWidth(config, qk::sPrintf("%d", count).view());
    int step = 6;
    while (step < count && float(step) * perDb < longest + kNumberGap) step += 6;
    return step;
}

void VolumeMeter::drawRuler(DrawList& list) const {
    const int count = int(maxLevel - minLevel);
    if (count <= 0) return;
    const float spacing = (getIndicatorHeight() - kInset) / float(count);
    const int step = numberStep();
    // Numbers count dB below the maximum: the bottom mark carries the whole span and the top one 0
    // when the span is a multiple of the step.
    drawRulerStroke(list, true, count, y + kInset);
    for (int k = 3; k <= count; k += 3) {
        const bool major = k % 6 == 0;
        // With a span of 60 and a step of 12, k = 18 gets a long mark without a number and k = 24
        // gets the number 36.
        drawRulerStroke(list, major, k % step == 0 ? count - k : -1, y + kInset + spacing * float(k));
    }
}

void VolumeMeter::draw(DrawList& list) const {
    list.pushState();
    drawBackground(list);
    drawOverload(list);
    drawGradientLevel(list);
    list.popState();
    if (!showRuler) return;
    list.pushState();
    drawRuler(list);
    list.popState();
}

} // namespace zr
