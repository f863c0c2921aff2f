#pragma once

#include "qk/math/color.h"
#include "zr/widget/paint_props.h"

#include <cstdint>

namespace zr {

class ZRWidget;

// What a widget's CSS colours were last resolved under: the style context's
// variable generation and the inherited text and background colours. The
// lookups are repeated only when one of them moved.
struct WidgetColorCache {
    int64_t generation = -1;
    uint32_t text = 0;
    uint32_t background = 0;

    // True once per change, remembering the new inputs.
    bool refresh(const ZRWidget& widget, const PaintProps& props);
};

// The colour with its alpha byte replaced.
inline qk::Color withAlpha(qk::Color color, uint8_t alpha) {
    color.setA(alpha);
    return color;
}

// A colour variable by the hash of its full name, with a fallback.
qk::Color cssVarColor(const ZRWidget& widget, const char* name, qk::Color fallback);

} // namespace zr
