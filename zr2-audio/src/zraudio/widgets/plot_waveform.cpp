/*
 * Turns per-column value ranges into vertical pixel spans and passes them to plotWaveformPix for
 * drawing. The plain style converts each range directly, while the two dilated styles go through
 * plotDilated, which thickens the curve with a disc whose half-heights CircleLUT tabulates.
 * Scratch buffers are kept per thread, so repeated paints reuse their storage.
 */
#include "zraudio/widgets/plot_waveform.h"

#include "zraudio/widgets/plot_waveform_pix.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zr {

namespace {

// The strict range test also rejects NaN limits, and it lets the code behind this check divide by
// max - min.
bool plottable(DrawList* list, const qk::RectT<int>& rect, qk::RangeT<float> valueRange, const void* values,
               int count) {
    return list != nullptr && values != nullptr && count >= 1 && rect.w >= 1 && rect.h >= 1 &&
           valueRange.min < valueRange.max;
}

void plotDilated(bool aroundCentre, DrawList* list, const qk::RectT<int>& rect, qk::RangeT<float> valueRange,
                 const qk::RangeT<float>* values, int count, float thickness, WavePlotParams const& params) {
    if (!plottable(list, rect, valueRange, values, count)) return;
    struct Scratch {
        CircleLUT lut;
        std::vector<qk::RangeT<float>> spans;
    };
    thread_local Scratch scratch[2];
    Scratch& own = scratch[aroundCentre ? 1 : 0];
    // thickness is the disc's diameter; a negative one counts as zero.
    own.lut.fill(std::max(thickness, 0.0f) / 2.0f);
    dilateBand(aroundCentre, values, count, own.lut, valueRange, own.spans, float(rect.y), float(rect.h));
    plotWaveformPix(list, rect, own.spans.data(), count, params);
}

} // namespace

// Entry i is the disc's half-height i columns from its centre. Rounding the radius up can put the
// last entry outside the disc, where the square root's argument is held at 0: radius 2.5 gives
// 2.5, 2.29, 1.5 and 0.
void CircleLUT::fill(float newRadius) {
    radius = newRadius;
    count = int(std::ceil(newRadius));
    table.resize(size_t(count) + 1);
    for (int i = 0; i <= count; ++i) table[size_t(i)] = std::sqrt(std::max(radius * radius - float(i * i), 0.0f));
}

float plotValueY(const qk::RectT<int>& rect, qk::RangeT<float> valueRange, float value, bool held) {
    float n = (value - valueRange.min) / (valueRange.max - valueRange.min);
    // Holding keeps far-off values within a tenth of the height beyond either edge, so they still
    // leave the rectangle but with bounded coordinates. For limits 0..1 and a height of 100 at y =
    // 0, the value 5 gives -10 instead of -400.
    if (held) n = std::clamp(n, -0.1f, 1.1f);
    return float(rect.y) + float(rect.h) * (1.0f - n);
}

void plotWaveform(DrawList* list, const qk::RectT<int>& rect, qk::RangeT<float> valueRange,
                  const qk::RangeT<float>* values, int count, WavePlotParams const& params) {
    if (!plottable(list, rect, valueRange, values, count)) return;
    thread_local std::vector<qk::RangeT<float>> spans;
    spans.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        spans[size_t(i)] = {plotValueY(rect, valueRange, values[i].max, true),
                            plotValueY(rect, valueRange, values[i].min, true)};
    plotWaveformPix(list, rect, spans.data(), count, params);
}

void plotWaveformDilate(DrawList* list, const qk::RectT<int>& rect, qk::RangeT<float> valueRange,
                        const qk::RangeT<float>* values, int count, float thickness, WavePlotParams const& params) {
    plotDilated(false, list, rect, valueRange, values, count, thickness, params);
}

void plotWaveformDilateMin(DrawList* list, const qk::RectT<int>& rect, qk::RangeT<float> valueRange,
                           const qk::RangeT<float>* values, int count, float thickness,
                           WavePlotParams const& params) {
    plotDilated(true, list, rect, valueRange, values, count, thickness, params);
}

// Widens each column's span by the discs of its neighbours up to lut.count columns away. By
// default the disc sweeps the column's whole range; with aroundCentre it sits on the midpoint
// only, and the column's own range is merged in unthickened. For a column from y 40 to 60 and
// radius 2.5, the next column receives 37.71..62.29 in the first case and 47.71..52.29 in the
// second.
void dilateBand(bool aroundCentre, const qk::RangeT<float>* values, int count, CircleLUT const& lut,
                qk::RangeT<float> valueRange, std::vector<qk::RangeT<float>>& out, float top, float height) {
    const int n = lut.count;
    // Empty spans outside the rectangle, so that any disc replaces them.
    out.assign(size_t(count), {std::trunc(top + height) + float(2 * n + 5), std::trunc(top) - float(2 * n + 5)});
    auto y = [&](float v) { return top + height * (1.0f - (v - valueRange.min) / (valueRange.max - valueRange.min)); };
    for (int j = 0; j < count; ++j) {
        const float yTop = y(values[j].max), yBottom = y(values[j].min);
        float upper = yTop, lower = yBottom;
        if (aroundCentre) {
            out[size_t(j)].min = std::min(out[size_t(j)].min, yTop);
            out[size_t(j)].max = std::max(out[size_t(j)].max, yBottom);
            upper = lower = y((values[j].min + values[j].max) / 2.0f);
        }
        // Discs are cut off at the first and last column, so no write falls outside out.
        for (int k = std::max(j - n, 0); k <= std::min(j + n, count - 1); ++k) {
            const float d = lut.table[size_t(std::abs(k - j))];
            out[size_t(k)].min = std::min(out[size_t(k)].min, upper - d);
            out[size_t(k)].max = std::max(out[size_t(k)].max, lower + d);
        }
    }
}

} // namespace zr
