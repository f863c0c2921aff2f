#pragma once

#include "zr/graphics/font/font_renderer.h"

#include <cstdint>
#include <vector>

// A character no font has is drawn as a box holding its code point in hex
// digits, two rows of two (below U+10000) or of three, so that the reader
// sees something stands there and which character it is. Box glyphs have
// glyph indices of their own, told apart from any font slot's.
namespace zr::font::hex_box {

GlyphIndex glyphIndexOf(uint32_t codePoint);
bool isBox(GlyphIndex gi);
uint32_t codePointOf(GlyphIndex gi);

// The box's advance in ems, side gaps included.
float advanceEm(uint32_t codePoint);

// An alpha mask of the box at a pixel size, with an empty pixel on every
// side; offsets from the pen on the baseline to the mask's top left.
struct Mask {
    std::vector<uint8_t> alpha;
    int width = 0;
    int height = 0;
    int offsetX = 0;
    int offsetY = 0;
};
void render(uint32_t codePoint, float pixelSize, Mask& out);

} // namespace zr::font::hex_box
