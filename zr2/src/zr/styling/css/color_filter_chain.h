#pragma once

#include "qk/math/color.h"

#include <cstdint>

namespace zr::css {

struct FilterSpec;

// The colour after the CSS filter functions of a list, applied in order.
// Channels are clamped to 0..1 after every step; unknown functions change
// nothing.
qk::Color applyFilterChainImpl(qk::Color color, const FilterSpec* list, uint8_t count);

} // namespace zr::css
