#pragma once

#include "qk/math/dimension_converter.h"

namespace zr {

// How wide a gap between laid-out neighbours is for the pointer, in design
// units: the box layouts and the list columns use the same widths.
inline constexpr int kGapHitSizeMouse = 9;
inline constexpr int kGapHitSizeTouch = 40;

inline int gapHitSizePx(bool touch, const qk::DimensionConverter& conv) {
    const int z = touch ? kGapHitSizeTouch : kGapHitSizeMouse;
    if (conv.srcDpi == conv.dstDpi) return z;
    return conv.srcDpi == 0 ? 0 : (conv.srcDpi / 2 + z * conv.dstDpi) / conv.srcDpi;
}

} // namespace zr
