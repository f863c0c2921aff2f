#include "zraudio/widgets/vertical_playback_meter.h"

namespace zr {

namespace {
constexpr FillFlags kFillAA = 4;
constexpr float kRadius = 2.0f;
} // namespace

void VerticalPlaybackMeter::setBounds(float bx, float by, float bw, float bh) {
    x = bx;
    y = by;
    width = bw;
    height = bh;
}

float VerticalPlaybackMeter::sampleValueToHeight(float dB) const {
    return (height - float(overloadHeight)) * position(dB);
}

GradientHandle VerticalPlaybackMeter::createGradient(DrawList& list) const {
    return list.createLinearGradient(x, y + height, x, y + float(overloadHeight), colors[kGradientLow],
                                     colors[kGradientHigh]);
}

void VerticalPlaybackMeter::drawRoundedRect(DrawList& list, qk::Color color, float rx, float ry, float rw, float rh,
                                            float r, RoundedEdge edge) {
    list.beginPath();
    switch (edge) {
    case RoundedEdge::All: list.roundedRect(rx, ry, rw, rh, r); break;
    case RoundedEdge::Bottom:
        list.moveTo(rx, ry);
        list.lineTo(rx + rw, ry);
        list.lineTo(rx + rw, ry + rh - r);
        list.arcTo(rx + rw, ry + rh, rx + rw - r, ry + rh, r);
        list.lineTo(rx + r, ry + rh);
        list.arcTo(rx, ry + rh, rx, ry + rh - r, r);
        list.lineTo(rx, ry);
        list.closePath();
        break;
    case RoundedEdge::Top:
        list.moveTo(rx, ry + rh);
        list.lineTo(rx, ry + r);
        list.arcTo(rx, ry, rx + r, ry, r);
        list.lineTo(rx + rw - r, ry);
        list.arcTo(rx + rw, ry, rx + rw, ry + r, r);
        list.lineTo(rx + rw, ry + rh);
        list.lineTo(rx, ry + rh);
        list.closePath();
        break;
    default: list.rect(rx, ry, rw, rh); break;
    }
    list.fillPath(color, kFillAA);
}

void VerticalPlaybackMeter::drawBackground(DrawList& list) const {
    drawRoundedRect(list, colors[kBackground], x, y, width, height, kRadius, RoundedEdge::All);
}

void VerticalPlaybackMeter::drawClippedIndicator(DrawList& list) const {
    drawRoundedRect(list, colors[clipped ? kClipped : kClipOff], x, y, width, float(overloadHeight), kRadius,
                    RoundedEdge::Top);
}

void VerticalPlaybackMeter::drawPeakMarkers(DrawList& list) const {
    const float recent = sampleValueToHeight(recentPeak);
    if (recent > 0.0f) list.fillQuad(x, y + height - recent, width, 1.0f, getRecentPeakMarkerColor());
    const float hold = sampleValueToHeight(peakHold);
    if (hold > 0.0f) list.fillQuad(x, y + height - hold, width, 1.0f, colors[kPeakMarker]);
}

void VerticalPlaybackMeter::drawBarStyleDefault(DrawList& list) const {
    if (level >= maxLevel) {
        list.fillQuad(x, y, width, height, colors[kClipped]);
        return;
    }
    const float bar = sampleValueToHeight(level);
    if (bar > 0.0f) drawRoundedRect(list, colors[kBarDefault], x, y + height - bar, width, bar, kRadius, RoundedEdge::Bottom);
    drawPeakMarkers(list);
}

void VerticalPlaybackMeter::drawBarStyleRMS(DrawList& list) const {
    if (level >= maxLevel) {
        list.fillQuad(x, y, width, height, colors[kClipped]);
        return;
    }
    const float body = sampleValueToHeight(rms);
    if (body > 0.0f) {
        const float bar = sampleValueToHeight(level);
        const float top = y + height - bar;
        drawRoundedRect(list, colors[kBarRMS], x, top, width, bar, kRadius, RoundedEdge::Bottom);
        if (bar > body) list.fillQuad(x, top, width, bar - body, colors[kRMSOverlay]);
    }
    drawPeakMarkers(list);
}

void VerticalPlaybackMeter::drawBarStyleGradient(DrawList& list) const {
    const float bar = sampleValueToHeight(level);
    if (bar > 0.0f) {
        const float top = y + height - bar, bottom = y + height;
        const GradientHandle gradient = createGradient(list);
        list.beginPath();
        list.moveTo(x, top);
        list.lineTo(x + width, top);
        list.lineTo(x + width, bottom - kRadius);
        list.arcTo(x + width, bottom, x + width - kRadius, bottom, kRadius);
        list.lineTo(x + kRadius, bottom);
        list.arcTo(x, bottom, x, bottom - kRadius, kRadius);
        list.lineTo(x, top);
        list.closePath();
        list.fillPath(gradient, kFillAA);
    }
    drawPeakMarkers(list);
}

void VerticalPlaybackMeter::drawMeterBar(DrawList& list) const { drawBarOfStyle(*this, style, list); }

void VerticalPlaybackMeter::draw(DrawList& list) const {
    list.pushState();
    drawBackground(list);
    if (showClippedInfo) drawClippedIndicator(list);
    drawMeterBar(list);
    list.popState();
}

} // namespace zr
