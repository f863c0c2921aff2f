#pragma once

#include "zr/graphics/font/font.h"
#include "zr/graphics/font/font_renderer.h"

#include <cstdint>
#include <string_view>

namespace zr::text_walk {

// Glyph handle of a codepoint, 0xFFFF when the character has none.
inline GlyphHandle lookup(Font* font, uint32_t cp) {
    if (font->face->glyphCache.glyphs.empty()) return kInvalidGlyph;
    return font->getGlyphFromCodepoint(cp);
}

// Kerning between two face glyphs in font units.
inline int kern(Face* face, GlyphHandle a, GlyphHandle b) {
    auto& glyphs = face->glyphCache.glyphs;
    return face->renderer->getGlyphKernAdvance(face, &glyphs[a], &glyphs[b]);
}

inline float snapIf(bool on, float v) {
    return on ? roundHalfAway(v) : v;
}

// Steps through UTF-8 text one codepoint at a time, stopping at a NUL.
struct Utf8Cursor {
    std::string_view text;
    int pos = 0;

    bool done() const { return pos >= int(text.size()) || text[size_t(pos)] == '\0'; }
    uint32_t next();
};

} // namespace zr::text_walk
