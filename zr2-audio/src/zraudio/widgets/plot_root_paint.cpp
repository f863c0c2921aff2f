/*
 * Paints the plot as background layers, then the curves, then foreground layers. The curves come
 * from displayValues, a cache of one min/max pair per pixel column that onPaint rebuilds when
 * dirty is set. The rebuild maps columns to frames, applies the optional value transform and then
 * the fill mode; drawCurves picks the style and the lane for each channel. At most two channels
 * are handled throughout.
 */
#include "zr/graphics/render/draw_list.h"
#include "zraudio/dsp/buffer_mips.h"
#include "zraudio/widgets/zr_waveform_plot_root.h"

#include <algorithm>

namespace zr {

void ZRWaveformPlotRoot::paintLayers(DrawList* list, const qk::RectT<int>& rect, bool clip, bool foreground) {
    // Returning before pushState keeps the state stack balanced.
    if (layers.empty()) return;
    if (clip) {
        list->pushState();
        list->intersectScissor(rect);
    }
    for (PlotLayer* layer : layers) {
        if (!layer->active) continue;
        if (foreground) layer->paintForeground(list, rect);
        else layer->paintBackground(list, rect);
    }
    if (clip) list->popState();
}

void ZRWaveformPlotRoot::paintLayersBackground(DrawList* list, const qk::RectT<int>& rect, bool clip) {
    paintLayers(list, rect, clip, false);
}

void ZRWaveformPlotRoot::paintLayersForeground(DrawList* list, const qk::RectT<int>& rect, bool clip) {
    paintLayers(list, rect, clip, true);
}

void ZRWaveformPlotRoot::transformDisplayValues() {
    if (!valueTransform) return;
    const double span = indexRange.max - indexRange.min;
    for (uint32_t c = 0; c < std::min(view.numChannels, 2u); ++c) {
        DisplayValues& values = displayValues[c];
        const double columns = double(values.size());
        for (size_t k = 0; k < values.size(); ++k) {
            // x is the index at the column's left edge, without frameShift: for a range 0..1000
            // over 500 columns, column 10 gets 20.
            const double x = indexRange.min + double(k) * span / columns;
            values[k] = {valueTransform(x, values[k].min), valueTransform(x, values[k].max)};
        }
    }
}

void ZRWaveformPlotRoot::rebuildDisplayValues() {
    dirty = false;
    lastWidth = getPaddingRect().w;
    const uint32_t channels = std::min(view.numChannels, 2u);
    for (uint32_t c = 0; c < channels; ++c) displayValues[c].resize(size_t(std::max(lastWidth, 0)));
    IndexMapper mapper;
    qk::RangeT<double> range = indexRange;
    // A caller's own mapper takes precedence over the built-in one. In the plain case the mapper
    // stays empty and the range itself is moved by frameShift, which the other two cases don't
    // apply.
    if (indexMapper) {
        mapper = indexMapper;
    } else if (freqMode || logScale) {
        mapper = [this](double x) { return indexToFrame(x); };
    } else {
        range = {range.min + frameShift, range.max + frameShift};
    }
    if (mips != nullptr) makeDisplayValues(view, mips, range, displayValues, interpolation, maxTestSamples, mapper);
    else makeDisplayValues(view, range, displayValues, circular, interpolation, maxTestSamples, mapper);
    // The transform must precede the fill mode, which is given valueLimits and so has to work on
    // the values as they will be drawn.
    transformDisplayValues();
    for (uint32_t c = 0; c < channels; ++c)
        applyFillMode(fillMode, displayValues[c], valueLimits.min, valueLimits.max);
}

void ZRWaveformPlotRoot::drawCurves(DrawList* list, const qk::RectT<int>& rect) {
    const float thickness =
        dilateThickness == float(kUnset) || dilateThickness == 0.0f ? dilateThickness
                                                                    : dimConv().scaleFloat(dilateThickness);
    const int columns = getPaddingRect().w;
    const uint32_t channels = std::min(view.numChannels, 2u);
    auto curve = [&](uint32_t c, const qk::RectT<int>& lane) {
        // The cache may have been built for another width; the smaller count keeps reads inside
        // it.
        const int count = std::min(columns, int(displayValues[c].size()));
        const WavePlotParams& params = waveParams[c];
        switch (plotStyle) {
        case 0: plotWaveform(list, lane, valueLimits, displayValues[c].data(), count, params); break;
        case 1: plotWaveformDilate(list, lane, valueLimits, displayValues[c].data(), count, thickness, params); break;
        case 2:
            plotWaveformDilateMin(list, lane, valueLimits, displayValues[c].data(), count, thickness, params);
            break;
        default: break;
        }
    };
    const bool twoLanes = splitChannels && channels >= 2;
    // Split lanes win over overlaying. With neither, only channel 0 is drawn.
    if (overlayChannels && !twoLanes) {
        for (uint32_t c = 0; c < channels; ++c) curve(c, rect);
    } else if (twoLanes) {
        curve(0, channelPlotRect(0, rect));
        curve(1, channelPlotRect(1, rect));
    } else if (channels > 0) {
        curve(0, rect);
    }
}

void ZRWaveformPlotRoot::onPaint(DrawList* list, PaintProps&, const qk::RectT<int>&) {
    const qk::RectT<int> values = valueRect();
    // Without data the layers are still painted, but dirty stays set, so the cache is rebuilt once
    // frames arrive.
    if (view.numFrames == 0) {
        paintLayers(list, values, true, false);
        paintLayers(list, values, true, true);
        return;
    }
    if (dirty) rebuildDisplayValues();
    list->pushState();
    // Layers are clipped to the whole padding rectangle though they are handed the value
    // rectangle, so they can draw into the bottom inset. Only the curves get the tighter clip.
    list->intersectScissor(getPaddingRect());
    paintLayers(list, values, false, false);
    list->pushState();
    list->intersectScissor(values);
    if (showWaveform) drawCurves(list, values);
    list->popState();
    paintLayers(list, values, false, true);
    list->popState();
}

} // namespace zr
