#pragma once

#include <cstdint>

namespace zr {

// An image ready to draw: an atlas rectangle in bits 0-15 or a texture of
// its own in bits 16-31, the unused half 0xFFFF.
using ImageHandle = uint32_t;

inline constexpr ImageHandle kInvalidImageHandle = 0xFFFFFFFFu;

inline uint16_t atlasRectOf(ImageHandle image) {
    return static_cast<uint16_t>(image & 0xFFFF);
}
inline uint16_t textureOf(ImageHandle image) {
    return static_cast<uint16_t>(image >> 16);
}
inline ImageHandle atlasImage(uint16_t rect) {
    return 0xFFFF0000u | rect;
}
inline ImageHandle textureImage(uint16_t texture) {
    return static_cast<uint32_t>(texture) << 16 | 0xFFFFu;
}

} // namespace zr
