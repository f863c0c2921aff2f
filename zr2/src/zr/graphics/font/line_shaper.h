#pragma once

#include "zr/graphics/font/face.h"
#include "zr/graphics/font/shaped_line.h"

#include <string_view>

namespace zr {

struct TextPaintConfig;

namespace font {

// Lays out one line: bidirectional levels, runs of one level, script and
// face slot (fallback faces serve the characters the font lacks, whole
// clusters at a time), each run shaped by HarfBuzz with its script's
// features, then placed in display order with the config's spacing and tab
// stops. Faces HarfBuzz cannot read give one glyph per character, still in
// display order. Snapping is left to the row that is built from the line.
void shapeLine(const TextPaintConfig& config, std::string_view text, ShapedLine& line);

// The font's handle of a glyph the shaper chose, added to the face when new.
GlyphHandle shapedGlyphHandle(Font* font, GlyphIndex gi);

} // namespace font
} // namespace zr
