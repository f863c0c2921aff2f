#pragma once

#include "qk/math/rect.h"
#include "qk/math/vec2.h"

#include <cstdint>

namespace zr {

// Where a descendant should end up when it is scrolled into view.
enum class ScrollIntoViewAlign : int32_t { None = 0, Start = 1, End = 2, Nearest = 3, Center = 4 };

// Scroll distance along one axis that places target within view as align
// asks. Both rectangles are in the same coordinates.
int internalCalculateScrollToDelta(ScrollIntoViewAlign align, bool yAxis, const qk::RectT<int>& target,
                                   const qk::RectT<int>& view);

// Breathing room kept around a target scrolled into view: 15 units at the
// given dpi (96 is a pixel scale of 1).
int scrollIntoViewMargin(int dpi);

// Scroll delta that brings target into view, with the margin added around the
// target where the view has room for it.
qk::Vec2T<int> calculateScrollToDeltaInView(qk::RectT<int> target, const qk::RectT<int>& view, int margin,
                                            ScrollIntoViewAlign alignX, ScrollIntoViewAlign alignY);

} // namespace zr
