#pragma once

#include "qk/math/color.h"
#include "qk/math/range.h"
#include "qk/math/rect.h"

namespace zr {

class DrawList;

// Strokes values as one polyline across rect, resampled to at most one
// point per pixel column (first value at the left edge, last at the right);
// a value v sits at bottom - height * clamp((v - min) / (max - min), -0.1,
// 1.1). Nothing is drawn without values, room or a proper range.
void plotWaveformStroke(DrawList* list, const qk::RectT<int>& rect, qk::RangeT<float> range, const float* values,
                        int count, qk::Color color, float width);

} // namespace zr
