/*
 * Scales a packed colour's alpha and unpacks its channels to floats.
 */
#include "vg/vg_types.h"

namespace vg {

uint32_t scaleAlpha(uint32_t color, float factor) {
    const float a = float(alphaOf(color)) * factor;
    // The negated test also turns NaN into 0.
    if (!(a > 0.0f)) return 0;
    return a >= 255.0f ? 255u : static_cast<uint32_t>(a);
}

void colorToFloats(uint32_t color, float out[4]) {
    for (int i = 0; i < 4; ++i)
        out[i] = float((color >> (8 * i)) & 0xFFu) / 255.0f;
}

} // namespace vg
