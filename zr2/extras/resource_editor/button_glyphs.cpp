/*
 * Fills a table that the editor's buttons look up by id, pairing each id with an icon font and the
 * UTF-8 text of one code point.
 */
#include "resource_editor/button_glyphs.h"

namespace zr {

const ZRID ButtonGlyphs::kIds[kCount] = {
    makeZRID("glyph_align_left"),  makeZRID("glyph_align_right"), makeZRID("glyph_align_center"),
    makeZRID("glyph_arrow_left"),  makeZRID("glyph_arrow_right"), makeZRID("glyph_arrow_up"),
    makeZRID("glyph_arrow_down"),  makeZRID("glyph_bold"),        makeZRID("glyph_italic"),
    makeZRID("glyph_strike"),      makeZRID("glyph_link"),        makeZRID("glyph_minus"),
};

namespace {

// Matched to kIds by position, so both lists must be changed together.
constexpr char32_t kCodePoints[ButtonGlyphs::kCount] = {0xF036, 0xF038, 0xF037, 0xF0A8, 0xF0A9, 0xF0AA,
                                                        0xF0AB, 0xF032, 0xF033, 0xF0CD, 0xF0CC, 0xF068};

// Every code point here needs three bytes.
void encode(char32_t c, char (&out)[4]) {
    // Splits the code point into 4, 6 and 6 bits: 0xF036 becomes EF 80 B6. The fourth byte ends
    // the string.
    out[0] = char(0xE0 | (c >> 12));
    out[1] = char(0x80 | ((c >> 6) & 0x3F));
    out[2] = char(0x80 | (c & 0x3F));
    out[3] = 0;
}

} // namespace

ButtonGlyphs::ButtonGlyphs() {
    for (int i = 0; i < kCount; ++i) {
        // Ownership passes to the auto-deleting table.
        auto* glyph = new ButtonGlyph();
        glyph->font.setFontFamily(std::string_view("FontAwesome"));
        glyph->font.setSize(kSize);
        encode(kCodePoints[i], glyph->text);
        add(kIds[i], glyph);
    }
}

} // namespace zr
