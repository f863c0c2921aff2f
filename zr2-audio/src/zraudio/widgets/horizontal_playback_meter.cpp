/*
 * Draws a level bar in layers: background, overload light, the bar in the chosen style, then its
 * markers. Levels in dB come from the shared meter state and become pixel lengths through one
 * helper that rounds down, so bar and markers agree. When shown, the overload light takes a fixed
 * strip off the right end, and the bar's scale shrinks to match.
 */
#include "zraudio/widgets/horizontal_playback_meter.h"

#include <cmath>

namespace zr {

namespace {
constexpr float kOverloadReserve = 8.0f;
constexpr FillFlags kFillAA = 4;
} // namespace

HorizontalPlaybackMeter::HorizontalPlaybackMeter() { recentPeakFloor = -60.0f; }

void HorizontalPlaybackMeter::setBounds(float bx, float by, float bw, float bh) {
    x = bx;
    y = by;
    width = bw;
    height = bh;
}

float HorizontalPlaybackMeter::barLength() const { return width - (showOverload ? kOverloadReserve : 0.0f); }

float HorizontalPlaybackMeter::lengthOf(float dB) const { return std::floor(barLength() * position(dB)); }

float HorizontalPlaybackMeter::sampleValueToWidth(float dB) const { return lengthOf(dB); }

GradientHandle HorizontalPlaybackMeter::createGradient(DrawList& list) const {
    return list.createLinearGradient(x, y, x + barLength(), y, colors[kGradientLow], colors[kGradientHigh]);
}

void HorizontalPlaybackMeter::drawBackground(DrawList& list) const {
    list.fillQuad(x, y, barLength(), height, colors[kBackground]);
}

void HorizontalPlaybackMeter::drawClippedIndicator(DrawList& list) const {
    // Leaves a 2 pixel gap after the bar and fills the other 6 of the reserve.
    list.fillQuad(x + width - kOverloadReserve + 2.0f, y, 6.0f, height, colors[clipped ? kClipped : kClipOff]);
}

void HorizontalPlaybackMeter::drawPeakMarkers(DrawList& list) const {
    const float recent = lengthOf(recentPeak);
    // No marker for a peak less than one pixel along the bar.
    if (recent > 0.0f) list.fillQuad(x + recent, y, 1.0f, height, getRecentPeakMarkerColor());
    const float hold = lengthOf(peakHold);
    if (hold > 0.0f) list.fillQuad(x + hold, y, 1.0f, height, colors[kPeakMarker]);
}

void HorizontalPlaybackMeter::drawBarStyleDefault(DrawList& list) const {
    // At or above the maximum the whole bar takes the clip colour and the markers are skipped.
    if (level >= maxLevel) {
        list.fillQuad(x, y, barLength(), height, colors[kClipped]);
        return;
    }
    const float bar = lengthOf(level);
    if (bar > 0.0f) list.fillQuad(x, y, bar, height, colors[kBarDefault]);
    drawPeakMarkers(list);
}

void HorizontalPlaybackMeter::drawBarStyleRMS(DrawList& list) const {
    if (level >= maxLevel) {
        list.fillQuad(x, y, barLength(), height, colors[kClipped]);
        return;
    }
    const float bar = lengthOf(level), body = lengthOf(rms);
    if (bar > 0.0f) list.fillQuad(x, y, bar, height, colors[kBarRMS]);
    // Covers only the stretch from the RMS length to the level; with an RMS length of 0 the bar
    // stays plain.
    if (body > 0.0f && bar > body) list.fillQuad(x + body, y, bar - body, height, colors[kRMSOverlay]);
    drawPeakMarkers(list);
}

void HorizontalPlaybackMeter::drawBarStyleGradient(DrawList& list) const {
    const float bar = lengthOf(level);
    if (bar > 0.0f) {
        // The gradient spans the full bar length, so a short bar shows only the low end of the
        // colours instead of squeezing in the whole range.
        const GradientHandle gradient = createGradient(list);
        list.beginPath();
        list.rect(x, y, bar, height);
        list.fillPath(gradient, kFillAA);
    }
    drawPeakMarkers(list);
}

void HorizontalPlaybackMeter::drawMeterBar(DrawList& list) const { drawBarOfStyle(*this, style, list); }

void HorizontalPlaybackMeter::draw(DrawList& list) const {
    list.pushState();
    // Fades all that follows; popState ends it.
    if (!enabled) list.globalAlphaMultiply(0.5f);
    drawBackground(list);
    if (showOverload) drawClippedIndicator(list);
    drawMeterBar(list);
    list.popState();
}

} // namespace zr
