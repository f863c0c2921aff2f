/*
 * Turns an array of values into one polyline path, picking the nearest value for each point
 * without averaging.
 */
#include "zraudio/analysis/plot_waveform_stroke.h"

#include "zr/graphics/render/draw_list.h"

#include <algorithm>

namespace zr {

void plotWaveformStroke(DrawList* list, const qk::RectT<int>& rect, qk::RangeT<float> range, const float* values,
                        int count, qk::Color color, float width) {
    // The negated comparison also turns away NaN bounds, and an empty range that would divide by
    // zero below.
    if (list == nullptr || values == nullptr || count <= 0 || rect.w <= 0 || rect.h <= 0 || !(range.min < range.max))
        return;
    const int points = std::min(count, rect.w + 1);
    const float span = range.max - range.min;
    list->beginPath();
    for (int i = 0; i < points; ++i) {
        const float t = points > 1 ? float(i) / float(points - 1) : 0.0f;
        // Adding 0.5 rounds to the nearest index: 5 values on 3 points pick 0, 2 and 4.
        const int source = std::clamp(int(t * float(count - 1) + 0.5f), 0, count - 1);
        const float level = std::clamp((values[source] - range.min) / span, -0.1f, 1.1f);
        const float x = float(rect.x) + t * float(rect.w), y = float(rect.y + rect.h) - float(rect.h) * level;
        if (i == 0) list->moveTo(x, y);
        else list->lineTo(x, y);
    }
    list->strokePath(color, width, 26);
}

} // namespace zr
