/*
 * Draws text without any font file, from one built-in face with fixed proportions. Each size asked
 * for becomes a font that the face keeps, and its glyphs are hollow boxes measured from the font's
 * rounded ascender. The boxes share one buffer, so a glyph's pixels last only until the next one
 * is rendered.
 */
#include "zr/graphics/font/font_renderer_dummy.h"

#include "zr/graphics/font/font.h"

#include <algorithm>
#include <cstring>

namespace zr {

namespace {
FaceSpec dummySpec() {
    FaceSpec spec;
    spec.setFamily(kFamilyUnknown);
    spec.replaceUndefined();
    return spec;
}
} // namespace

FontRendererDummy::FontRendererDummy() : dummyFace(this, dummySpec()) {
    dummyFace.ascender = 0.7917f;
    dummyFace.descender = -0.2083f;
    dummyFace.lineHeight = 1.0f;
}

FontRendererDummy::~FontRendererDummy() {
    clear();
}

Font* FontRendererDummy::createFont(Face* face, float size) {
    auto* font = new Font(face, size);
    font->ascender = roundHalfAway(face->ascender * size);
    font->descender = roundHalfAway(face->descender * size);
    // Taken from the rounded values so that both parts fill the line exactly: size 16 gives 13 and
    // -3, hence 16.
    font->lineHeight = font->ascender - font->descender;
    font->scale = size / 2048.0f;
    font->hasKerning = false;
    face->addFont(font);
    return font;
}

bool FontRendererDummy::renderGlyph(Font* font, GlyphRasterBuffer& buffer, FontGlyph& fontGlyph,
                                    const FaceGlyph&) {
    // With an ascender of 13 and a line height of 16 the box is 12 high and 6 wide, with a border
    // of 1.
    const int h = int(roundHalfAway(0.9f * font->ascender));
    const int w = int(roundHalfAway(0.495f * font->ascender));
    const int bytes = std::max(w, 0) * std::max(h, 0);
    // Reserving double spares a new allocation when slightly larger boxes follow.
    if (boxBuffer.getCapacity() <= bytes && !boxBuffer.reserve(2 * bytes)) return false;
    auto* pixels = reinterpret_cast<uint8_t*>(boxBuffer.getData());
    if (w >= 1 && h >= 1) {
        const int t = std::max(1, int(roundHalfAway(0.05f * font->lineHeight)));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels[y * w + x] = (x < t || x >= w - t || y < t || y >= h - t) ? 255 : 0;
    }
    // A box too small to draw leaves nothing to bake.
    buffer.data = w >= 1 && h >= 1 ? pixels : nullptr;
    buffer.width = w;
    buffer.height = h;
    buffer.pitch = w;
    buffer.format = GlyphRasterBufferFormat::Alpha8;
    buffer.isColor = false;
    fontGlyph.offsetX = 0;
    // Minus the height sets the bottom edge of the box on the baseline.
    fontGlyph.offsetY = int16_t(-h);
    return true;
}

GlyphIndex FontRendererDummy::getGlyphIndex(Face*, uint32_t codepoint) {
    return isWhitespace(codepoint) ? 0xFFFF : 0;
}

bool FontRendererDummy::getGlyphMetrics(Face*, FaceGlyph* glyph) {
    glyph->advance = kAdvance;
    return true;
}

void FontRendererDummy::clear() {
    dummyFace.fonts.clear();
}

} // namespace zr
