#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zr {

// A colour glyph bitmap in premultiplied RGBA, as colour fonts store their
// strikes, that can be scaled (area average) and written out with straight
// alpha for the atlas.
class ColorBitmap {
public:
    ColorBitmap() = default;
    ColorBitmap(int width, int height) : w(width), h(height), pixels(size_t(width) * size_t(height) * 4, 0) {}

    // From a FreeType bitmap: premultiplied BGRA, or 8-bit coverage taken as white.
    static ColorBitmap fromFreeType(const uint8_t* buffer, int width, int height, int pitch, bool bgra);

    ColorBitmap scaled(int width, int height) const;
    void writeStraightRgba(uint8_t* dst, int pitch) const;

    int width() const { return w; }
    int height() const { return h; }
    const uint8_t* pixel(int x, int y) const { return &pixels[(size_t(y) * size_t(w) + size_t(x)) * 4]; }
    uint8_t* pixel(int x, int y) { return &pixels[(size_t(y) * size_t(w) + size_t(x)) * 4]; }

private:
    int w = 0;
    int h = 0;
    std::vector<uint8_t> pixels;
};

} // namespace zr
