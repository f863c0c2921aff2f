#pragma once

#include "qk/math/rect.h"
#include "qk/math/vec2.h"

#include <cstdint>

namespace zr {

// Handed down the processing pass.
struct ProcessProps {
    // The visible part of the widget in its own coordinates; may be empty.
    qk::RectT<int> visibleRect;
    // Sum of the rect positions of the widget and its ancestors (child
    // translations such as scrolling not included).
    qk::Vec2T<int> rootPosition;
    // Pending layout level of the widget the pass started on; 0 for children.
    uint32_t layoutInvalidation = 0;
};

} // namespace zr
