#pragma once

#include "qk/math/color.h"

#include <cstdint>

namespace zr {

// Underline, overline and line-through of a run of text, also handed down
// the widget tree while painting.
struct TextDecoration {
    enum Style : uint32_t { Solid = 0, Double = 1, Dotted = 2, Dashed = 3, Zigzag = 4 };
    enum Line : uint32_t { None = 0x1, Underline = 0x2, Overline = 0x4, LineThrough = 0x8 };

    uint32_t flags = 0;  // lines in bits 0-3, style in bits 4-6
    qk::Color color;     // alpha 0: the text colour
    float thickness = 0; // 0: from the font
    Style style() const { return Style((flags >> 4) & 7); }
};

} // namespace zr
