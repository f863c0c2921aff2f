/*
 * Paints an LFO curve in layers, each over the last: grid, centre line, waveform, point circles,
 * overlays and playhead. onPaint drives the order and works inside the rectangle from plotArea,
 * after refilling the sample buffer if it is marked invalid. Modulation bars, the marker and the
 * playhead are placed within one cycle, so their horizontal extent is divided by the cycle count,
 * taken as at least 1.
 */
#include "zraudio/widgets/zr_lfo_graph.h"

#include "zr/graphics/render/draw_list.h"
#include "zraudio/widgets/plot_waveform.h"

#include <algorithm>
#include <cmath>

// The LFO graph's grid, curve, points and overlays.

namespace zr {

namespace {

constexpr FillFlags kConvexAA = 4;

qk::Color withAlpha(qk::Color c, int alpha) {
    // Replaces the top byte and keeps the colour bits. The clamp stops an alpha outside 0 to 255
    // from wrapping.
    return qk::Color((c.value & 0x00FFFFFFu) | uint32_t(std::clamp(alpha, 0, 255)) << 24);
}

void square(DrawList* list, qk::Vec2T<float> at, float side, qk::Color c) {
    list->fillQuad(at.x - side / 2, at.y - side / 2, side, side, c);
}

} // namespace

void ZRLfoGraph::paintGrid(DrawList* list, const qk::RectT<float>& p) const {
    if (gridX <= 1 && gridY <= 1) return;
    for (int i = 1; i < gridX; ++i) {
        // Lines that fall on a quarter of the width are drawn stronger: with gridX 8, i = 2, 4 and
        // 6 get half the grid's alpha and the others a quarter.
        const int alpha = (4 * i) % gridX == 0 ? gridColor.a() / 2 : gridColor.a() / 4;
        list->fillQuad(p.x + float(i) / float(gridX) * p.w, p.y, 1, p.h, withAlpha(gridColor, alpha));
    }
    for (int i = 1; i < gridY; ++i) {
        // With an even row count the middle line would lie where onPaint strokes its own centre
        // line, so it is left out here.
        if (gridY % 2 == 0 && i == gridY / 2) continue;
        list->fillQuad(p.x, p.y + float(i) / float(gridY) * p.h, p.w, 1, withAlpha(gridColor, gridColor.a() / 4));
    }
}

void ZRLfoGraph::paintOverlays(DrawList* list, const qk::RectT<float>& p) const {
    const LfoShape* shape = shown();
    const int c = std::max(cycles, 1);
    if (editable && relativeAnchor >= 0) {
        for (int i = 0; i < editShape.count; ++i) {
            const float w = relativeWeight(relativeAnchor, i);
            if (w <= 0.01f) continue;
            // The colour runs from blue to red with the weight: near 0 it approaches (60, 150,
            // 255), and at 1 it is (255, 90, 60).
            const qk::Color heat(uint8_t(60 + 195 * w), uint8_t(90 + 60 * (1 - w)), uint8_t(60 + 195 * (1 - w)));
            square(list, screenOf(editShape.points[i]), 7, heat);
        }
    }
    if (rubberBand) {
        // Taking the smaller corner and absolute sizes lets the band be dragged in any direction.
        const float x = float(std::min(bandStart.x, bandEnd.x)), y = float(std::min(bandStart.y, bandEnd.y));
        list->fillQuad(x, y, float(std::abs(bandEnd.x - bandStart.x)), float(std::abs(bandEnd.y - bandStart.y)),
                       withAlpha(nodeColor, 28));
    }
    if ((rubberBand || selectedCount > 0) && shape != nullptr)
        for (int i = 0; i < shape->count; ++i)
            if (isSelected(i)) square(list, screenOf(shape->points[i]), 8, nodeColor);
    if (shape == nullptr) return;
    if (shape->modulated) {
        for (int i = 0; i < shape->count; ++i) {
            const LfoShape::Point& pt = shape->points[i];
            const qk::Vec2T<float> s = screenOf(pt, c);
            if (pt.yModSlot >= 0 && pt.yModDepth != 0) {
                // The bar ends where the full depth would take the point, limited to the plot. A y
                // of 0.8 with depth 0.5 is clamped to 1, the top edge, as screen y grows
                // downwards.
                const float to = p.y + (1 - std::clamp(pt.y + pt.yModDepth, 0.0f, 1.0f)) * p.h;
                list->fillQuad(s.x - 1.5f, std::min(s.y, to), 3, std::fabs(to - s.y), withAlpha(nodeColor, 56));
            }
            if (pt.xModSlot >= 0 && pt.xModDepth != 0) {
                // Clamped before the division, so the bar ends inside the first cycle: x 0.75 with
                // depth 0.5 and two cycles ends at half the plot width.
                const float to = p.x + std::clamp(pt.x + pt.xModDepth, 0.0f, 1.0f) * p.w / float(c);
                list->fillQuad(std::min(s.x, to), s.y - 1.5f, std::fabs(to - s.x), 3, withAlpha(nodeColor, 56));
            }
        }
    }
    if (shape->markerIndex >= 0 && shape->markerIndex < shape->count && shape->points[shape->markerIndex].x >= 0) {
        const float mx = screenOf(shape->points[shape->markerIndex], c).x;
        // The tint reaches from the marker to the end of the first cycle, not to the end of the
        // plot.
        list->fillQuad(mx, p.y, p.x + p.w / float(c) - mx, p.h, withAlpha(nodeColor, 20));
        list->fillQuad(mx - 0.8f, p.y, 1.6f, p.h, nodeColor);
    }
}

void ZRLfoGraph::onPaint(DrawList* list, PaintProps&, const qk::RectT<int>&) {
    // The flag is tested again below, so nothing is painted if regen leaves the samples invalid.
    if (!samplesValid) regen();
    const qk::RectT<float> p = plotArea();
    if (!samplesValid || p.w < 3 || p.h < 3) return;
    paintGrid(list, p);
    list->beginPath();
    list->moveTo(p.x, p.y + p.h / 2);
    list->lineTo(p.x + p.w, p.y + p.h / 2);
    list->strokePath(gridColor, 1, 25);
    const qk::RectT<int> box{int(p.x), int(p.y), int(p.w), int(p.h)};
    plotWaveformStroke(list, box, {-1, 1}, samples, kSamples, lineColor, dimConv().scaleFloat(lineWidth));
    if (editable) {
        for (int i = 0; i < editShape.count; ++i) {
            const qk::Vec2T<float> s = screenOf(editShape.points[i]);
            list->beginPath();
            list->circle(s.x, s.y, unit(3.2f));
            list->fillPath(nodeColor, kConvexAA);
        }
    }
    paintOverlays(list, p);
    // A negative phase means that there is no playhead to draw.
    if (phase < 0) return;
    // Only the fraction of the phase counts: 1.25 becomes 0.25, which with two cycles lies at an
    // eighth of the width.
    const float t = phase - std::floor(phase);
    const float x = p.x + t / float(std::max(cycles, 1)) * p.w;
    list->fillQuad(x, p.y, 1, p.h, withAlpha(playheadColor, playheadColor.a() / 4));
    if (const LfoShape* shape = shown()) {
        // The dot sits on the drawn curve, whatever the direction.
        const float v = (plottedValue(*shape, direction, t) + 1) / 2;
        // v has been mapped from -1..1 to 0..1, so a plotted value of 0.5 gives 0.75 and sits a
        // quarter of the height below the top.
        list->beginPath();
        list->circle(x, p.y + (1 - v) * p.h, unit(2.4f));
        list->fillPath(playheadColor, kConvexAA);
    }
}

} // namespace zr
