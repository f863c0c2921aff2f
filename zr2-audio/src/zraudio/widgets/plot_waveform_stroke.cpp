/*
 * Picks at most one value per pixel column, without averaging, and strokes the picks as a single
 * line.
 */
#include "zr/graphics/render/draw_list.h"
#include "zraudio/widgets/plot_waveform.h"
#include "zraudio/widgets/plot_waveform_pix.h"

#include <algorithm>

namespace zr {

void plotWaveformStroke(DrawList* list, const qk::RectT<int>& rect, qk::RangeT<float> valueRange,
                        const float* values, int count, qk::Color color, float width) {
    if (list == nullptr || values == nullptr || count < 1 || rect.w < 1 || rect.h < 1 ||
        !(valueRange.min < valueRange.max))
        return;
    const int points = std::min(rect.w, count);
    list->beginPath();
    // With one point the loop is skipped, which also avoids dividing by points - 1 = 0.
    for (int k = 0; points >= 2 && k < points; ++k) {
        // Rounds to the nearest index: 5 values on 3 points take 0, 2 and 4.
        const int source = int(double(k) * double(count - 1) / double(points - 1) + 0.5);
        const float x = float(rect.x) + float(rect.w) * float(k) / float(points - 1);
        const float y = plotValueY(rect, valueRange, values[source], true);
        if (k == 0) list->moveTo(x, y);
        else list->lineTo(x, y);
    }
    list->strokePath(color, width, 26);
}

} // namespace zr
