/*
 * Turns per-column pixel spans into draw-list calls: the fill first, then the outlines on top of
 * it. plotWaveformPix chooses between a two-colour fill, a gradient fixed to the rectangle and,
 * when the ramp follows the curve, plotRampMesh. Pixel y grows downwards here, so a span's min is
 * the upper edge and its max the lower one.
 */
#include "zraudio/widgets/plot_waveform_pix.h"

#include "zr/graphics/render/draw_list.h"

#include <algorithm>

namespace zr {

namespace {

// Size of the two stack arrays below; a gradient's stops beyond it are dropped.
constexpr uint32_t kMaxRectangleStops = 8;

void strokeEdge(DrawList* list, const qk::RectT<int>& rect, const qk::RangeT<float>* ranges, int count, bool lower,
                qk::Color color, float width) {
    const float dx = float(rect.w) / float(count);
    list->beginPath();
    for (int i = 0; i < count; ++i) {
        // Points sit at each column's left edge: 4 columns over 100 pixels give x offsets 0, 25,
        // 50 and 75.
        const float x = float(rect.x) + float(i) * dx, y = lower ? ranges[i].max : ranges[i].min;
        if (i == 0) list->moveTo(x, y);
        else list->lineTo(x, y);
    }
    list->strokePath(color, width, 18);
}

void fillWithRectangleGradient(DrawList* list, const qk::RectT<int>& rect, const qk::RangeT<float>* ranges, int count,
                               qk::Gradient const& gradient, bool antialias) {
    qk::Color colors[kMaxRectangleStops];
    float positions[kMaxRectangleStops];
    const uint32_t stops = std::min(uint32_t(gradient.count()), kMaxRectangleStops);
    for (uint32_t i = 0; i < stops; ++i) {
        colors[i] = gradient.stops[i].color;
        positions[i] = std::clamp(gradient.stops[i].position, 0.0f, 1.0f);
    }
    const GradientHandle handle = list->createMultiStopLinearGradient(
        float(rect.x), float(rect.y), float(rect.x), float(rect.y + rect.h), colors, positions, stops, false);
    // The spans go in as a bare float pointer, which relies on RangeT holding min and max next to
    // each other.
    list->waveform(&ranges[0].min, uint32_t(count), float(rect.x), float(rect.w) / float(count), handle, antialias);
}

} // namespace

void plotWaveformPix(DrawList* list, const qk::RectT<int>& rect, const qk::RangeT<float>* ranges, int count,
                     WavePlotParams const& params) {
    if (list == nullptr || count < 1 || rect.w < 1) return;
    // The fill colours also gate the gradient: with both at 0 no gradient is drawn either.
    const bool fill = params.drawFill && (params.fillColorTop.value != 0 || params.fillColorBottom.value != 0);
    const bool lines = params.drawLines && (params.lineColorTop.value != 0 || params.lineColorBottom.value != 0);
    const bool antialias = !(lines && params.lineWidth >= 1.0f);
    if (fill) {
        const bool gradient = params.useGradient && params.gradient.count() >= 2;
        // A gradient with fewer than two stops falls back to the two fill colours.
        if (gradient && params.rampFollow <= 0.0f) {
            fillWithRectangleGradient(list, rect, ranges, count, params.gradient, antialias);
        } else if (gradient) {
            plotRampMesh(list, rect, ranges, count, params);
        } else {
            list->waveform(&ranges[0].min, uint32_t(count), float(rect.x), float(rect.w) / float(count),
                           params.fillColorBottom, params.fillColorTop, antialias);
        }
    }
    if (!lines) return;
    if (params.lineColorBottom.a() != 0)
        strokeEdge(list, rect, ranges, count, true, params.lineColorBottom, params.lineWidth);
    if (params.lineColorTop.a() != 0) strokeEdge(list, rect, ranges, count, false, params.lineColorTop, params.lineWidth);
}

} // namespace zr
