/*
 * Rebuilds a glyph row by clearing it and calling makeGlyphRow(); the byte range passed along is
 * then dropped.
 */
#include "zr/graphics/font/font_stash.h"

namespace zr {

void FontStash::makeGlyphRowLigated(GlyphRow& row, const TextPaintConfig& config, float x, std::string_view text,
                                    std::span<int> byteToGlyph, std::span<const int>) {
    row.glyphs.clear();
    ByteIndexRange range;
    makeGlyphRow(row, config, x, text, byteToGlyph, range);
}

} // namespace zr
