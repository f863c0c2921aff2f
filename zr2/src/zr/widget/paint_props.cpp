#include "zr/widget/paint_props.h"

#include <cmath>

namespace zr {

namespace {

struct Mixer {
    uint32_t h = 0x9E3779B9u;
    void add(uint32_t v) {
        h = (h ^ v) * 0x01000193u + 0x7F4A7C15u;
        h ^= h >> 15;
    }
};

// Scaled to an integer, 0 once the magnitude would not fit.
uint32_t scaledInt(float v, float scale) {
    const float s = v * scale;
    return std::fabs(s) < 2e9f ? uint32_t(int32_t(s)) : 0u;
}

} // namespace

uint32_t PaintProps::makeHash(const qk::RectT<int>& clip, bool flag) const {
    Mixer m;
    m.add(colorA);
    m.add(textColor);
    m.add(colorB);
    m.add(textAlign | ((decoration.flags & 0x7F) << 4) | (uint32_t(paintChildrenUnclipped) << 12) |
          (uint32_t(visualsApplied) << 13) | (pixelSnap << 14) | (uint32_t(moreShadowCount) << 18) |
          (flag ? 0x4000000u : 0u));
    m.add(decoration.color.value);
    m.add(scaledInt(decoration.thickness, 256));
    m.add(scaledInt(opacity, 4096));
    m.add(uint32_t(uint16_t(shadowOffsetX)) | (uint32_t(uint16_t(shadowOffsetY)) << 16));
    m.add(shadowColor);
    m.add(uint32_t(reinterpret_cast<uintptr_t>(moreShadows)));
    m.add(extraState);
    m.add(parentState);
    m.add(parentOwnState);
    // Widgets that fill their parent's background paint with it.
    m.add(fillColor);
    m.add(fillFlags);
    // A list recorded for one resolution holds bitmaps sized for it.
    m.add(scaledInt(resolutionFactor, 256));
    m.add(uint32_t(clip.x));
    m.add(uint32_t(clip.y));
    m.add(uint32_t(clip.w));
    m.add(uint32_t(clip.h));
    return m.h;
}

} // namespace zr
