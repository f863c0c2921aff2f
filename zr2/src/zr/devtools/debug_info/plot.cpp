#include "zr/devtools/debug_info/plot.h"

#include "qk/math/dimension_converter.h"
#include "zr/graphics/render/draw_list.h"

#include <algorithm>

namespace zr {

void Plot::setData(float* samples, int n, int extraValue) {
    data = samples;
    count = n;
    extra = extraValue;
    invalidate();
}

void Plot::setScale(float minimum, float maximum) {
    scaleMin = minimum;
    scaleMax = maximum;
}

float Plot::heightFraction(float value) const {
    const float factor = scaleMax == scaleMin ? 0.0f : 1.0f / (scaleMax - scaleMin);
    const float scaled = (value - scaleMin) * factor;
    return scaled >= 0.0f ? 1.0f - std::min(scaled, 1.0f) : 1.0f;
}

void Plot::onPaint(DrawList* list, PaintProps&, const qk::RectT<int>&) {
    if (count < 1 || data == nullptr) return;
    const qk::RectT<int> area = getPaddingRect();
    const auto sampleY = [&](int i) {
        return float(area.y) + heightFraction(data[(startIndex + i) % count]) * area.h;
    };
    list->beginPath();
    list->moveTo(float(area.x), sampleY(0));
    list->lineTo(float(area.x), sampleY(0));
    for (int i = 1; i < count; ++i)
        list->lineTo(float(area.x) + float(i) * float(area.w) / float(count - 1), sampleY(i));
    const qk::DimensionConverter conv = dimConv();
    const float width =
        conv.srcDpi == conv.dstDpi || conv.srcDpi == 0 ? 3.0f : 3.0f * conv.dstDpi / conv.srcDpi;
    list->strokePath(color, width, vg::StrokeFlags::make(2, 2, vg::StrokeFlags::AntiAliased));
}

} // namespace zr
