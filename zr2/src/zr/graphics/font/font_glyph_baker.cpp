/*
 * Adapts font operations to the plain function pointers the vector renderer calls and installs
 * them as one table. Record lookup, background baking and rasterising all pass through one bounds
 * check, so a glyph number the face does not know yields null or false.
 */
#include "zr/graphics/font/font_glyph_baker.h"

#include "vg/glyph_baker.h"
#include "zr/graphics/font/font.h"

namespace zr {

namespace {

// The font's table may lag behind the face's, so it is grown before indexing. The pointer holds
// only until the table grows again.
FontGlyph* fontGlyph(Font* font, uint16_t glyph) {
    if (glyph >= font->face->glyphCache.glyphs.size()) return nullptr;
    font->syncGlyphs();
    return &font->glyphs[glyph];
}

float fontSize(Font* font) {
    return font->spec.getSize();
}

bool bakeGlyphAsync(Font* font, uint16_t glyph, uint16_t generation) {
    return fontGlyph(font, glyph) != nullptr && font->bakeGlyphAsync(glyph, generation);
}

Font* closestBakedFont(Font* font, uint16_t glyph, float size, uint16_t generation) {
    return font->face->findClosestBakedGlyphFont(glyph, size, generation);
}

bool renderGlyph(Font* font, uint16_t glyph, GlyphRasterBuffer& buffer) {
    FontGlyph* record = fontGlyph(font, glyph);
    return record != nullptr && font->renderGlyph(buffer, *record, font->face->glyphCache.glyphs[glyph]);
}

} // namespace

void installFontGlyphBaker() {
    vg::GlyphBaker baker;
    baker.fontGlyph = &fontGlyph;
    baker.fontSize = &fontSize;
    baker.bakeGlyphAsync = &bakeGlyphAsync;
    baker.closestBakedFont = &closestBakedFont;
    baker.renderGlyph = &renderGlyph;
    vg::setGlyphBaker(baker);
}

} // namespace zr
