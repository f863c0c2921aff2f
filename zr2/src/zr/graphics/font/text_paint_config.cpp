/*
 * Builds text paint settings and looks up their fonts through the FontManager. The constructors
 * all end up in the default one, so pixelSnap comes from the configured value and not from the
 * header's initial 2.
 */
#include "zr/graphics/font/text_paint_config.h"

#include "zr/graphics/font/font_manager.h"
#include "zr/runtime/zr_system.h"

namespace zr {

const qk::RectT<float> TextPaintConfig::kNoClipRect{-1000000.0f, -1000000.0f, 3000000.0f, 3000000.0f};

TextPaintConfig::TextPaintConfig() : pixelSnap(uint32_t(configuredTextPixelSnap())) {}
TextPaintConfig::TextPaintConfig(Font* f) : TextPaintConfig() {
    font = FontPtr(f);
}
TextPaintConfig::TextPaintConfig(FontPtr f) : TextPaintConfig() {
    font = std::move(f);
}

TextPaintConfig::TextPaintConfig(FontPtr f, qk::Color c, uint32_t fl) : TextPaintConfig() {
    font = std::move(f);
    color = c;
    flags = fl;
}

TextPaintConfig::TextPaintConfig(const FacePtr& face, float size, qk::Color c, uint32_t fl)
    : TextPaintConfig(FontManager::instance().getFont(face, size, FontMissAll), c, fl) {}

void TextPaintConfig::setFontFromSpec(FontSpec spec) {
    font = FontManager::instance().getFont(spec, FontMissAll);
}

// Keeps the size of the font being replaced, whose size field counts quarters: 50 stands for 12.5.
// Without a font the size passed on is 0.
void TextPaintConfig::setFontFromSpec(const FaceSpec& spec) {
    const float size = font ? float(font->spec.sizeField()) * 0.25f : 0.0f;
    setFontFromSpec(spec, size);
}

void TextPaintConfig::setFontFromSpec(const FaceSpec& spec, float size) {
    font = FontManager::instance().getFont(spec, size, FontMissAll);
}

} // namespace zr
