#pragma once

#include <cstdint>

#include "vg/glyph_types.h"

namespace zr {
class Font;
} // namespace zr

// What drawing positioned text needs of the font library. The font library
// draws through the renderer, so the renderer cannot call it directly: the
// font library fills this table when the process sets up fonts. Until then
// no glyph can be found, and text draws nothing. Drawing thread only.

namespace vg {

struct GlyphBaker {
    // The font's record of a glyph handle, null when the font has no such glyph.
    FontGlyph* (*fontGlyph)(zr::Font* font, uint16_t glyph) = nullptr;
    // Pixel size of the font.
    float (*fontSize)(zr::Font* font) = nullptr;
    // True while the glyph is rasterised on a worker (queued now or earlier).
    bool (*bakeGlyphAsync)(zr::Font* font, uint16_t glyph, uint16_t generation) = nullptr;
    // The font of the same face whose size is closest to size and which
    // holds the glyph in the atlas in this generation; null when none does.
    zr::Font* (*closestBakedFont)(zr::Font* font, uint16_t glyph, float size, uint16_t generation) = nullptr;
    // Rasterises the glyph into buffer (which the caller zeroed) and fills its
    // bearing; false when it cannot.
    bool (*renderGlyph)(zr::Font* font, uint16_t glyph, GlyphRasterBuffer& buffer) = nullptr;

    bool complete() const {
        return fontGlyph != nullptr && fontSize != nullptr && bakeGlyphAsync != nullptr &&
               closestBakedFont != nullptr && renderGlyph != nullptr;
    }
};

void setGlyphBaker(const GlyphBaker& baker);
const GlyphBaker& glyphBaker();

} // namespace vg
