/*
 * Gives renderers their shared defaults: a layout counts as one use of its font from construction
 * to destruction, and optional glyph services answer false until a renderer overrides them.
 */
#include "zr/graphics/font/font_renderer.h"

#include "zr/graphics/font/font.h"

namespace zr {

TextLayout::TextLayout(Font* f) : font(f) {
    if (font != nullptr) font->addUse();
}

TextLayout::~TextLayout() {
    if (font != nullptr) font->releaseUse();
}

void TextLayout::drawString(DrawList*, qk::Vec2T<int>, qk::Color) {}

bool FontRendererI::createAsyncGlyphJob(AsyncGlyphJob&, Font*, const FaceGlyph&) {
    return false;
}
bool FontRendererI::getGlyphOutline(Font*, const GlyphIndex&, GlyphOutlineSink&) {
    return false;
}
bool FontRendererI::copyFontTable(Face*, uint32_t, std::vector<uint8_t>&) {
    return false;
}

} // namespace zr
