#pragma once

#include "qk/math/dimension_converter.h"

#include <cmath>

namespace zr {

// Design units in pixels through a widget's converter, as a fraction.
inline double designUnitsToPx(const qk::DimensionConverter& conv, double units) {
    if (conv.srcDpi == conv.dstDpi || conv.srcDpi == 0) return units;
    return units * conv.dstDpi / conv.srcDpi;
}

// Whole design units in whole pixels, rounded half up.
inline int designUnitsToPxInt(const qk::DimensionConverter& conv, int units) {
    if (conv.srcDpi == conv.dstDpi || conv.srcDpi == 0) return units;
    return int((conv.srcDpi / 2 + int64_t(conv.dstDpi) * units) / conv.srcDpi);
}

} // namespace zr
