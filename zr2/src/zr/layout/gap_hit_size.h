#pragma once

#include "qk/math/dimension_converter.h"

namespace zr {

// How wide a gap between laid-out neighbours is for the pointer, in pixels
// of the converter: the box layouts and the list columns use the same
// widths, the current context's options give them in design units.
int gapHitSizePx(bool touch, const qk::DimensionConverter& conv);

} // namespace zr
