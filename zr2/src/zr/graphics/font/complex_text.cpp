#include "zr/graphics/font/complex_text.h"

#include "qk/string/utf8.h"

namespace zr::font {

namespace {

struct Range {
    char32_t first, last;
};

// Sorted, disjoint. Blocks are taken whole where shaping a letter that
// needs none is only slower, never wrong.
constexpr Range kShaped[] = {
    {0x0300, 0x036F},   // combining diacritics
    {0x0483, 0x0489},   // Cyrillic combining marks
    {0x0590, 0x08FF},   // Hebrew, Arabic, Syriac, Thaana, NKo, Samaritan, Mandaic
    {0x0900, 0x0DFF},   // Indic scripts and Sinhala
    {0x0E00, 0x0FFF},   // Thai, Lao, Tibetan
    {0x1000, 0x109F},   // Myanmar
    {0x1100, 0x11FF},   // conjoining jamo
    {0x1700, 0x18AF},   // Philippine scripts, Khmer, Mongolian
    {0x1900, 0x1CFF},   // Limbu to Vedic extensions
    {0x1DC0, 0x1DFF},   // combining diacritics supplement
    {0x200B, 0x200F},   // zero width characters, joiners, direction marks
    {0x2028, 0x202E},   // direction embeddings and overrides
    {0x2060, 0x206F},   // direction isolates and invisible operators
    {0x20D0, 0x20FF},   // combining marks for symbols, the keycap
    {0x2CEF, 0x2CF1},   // Coptic combining marks
    {0x2D7F, 0x2D7F},   // Tifinagh joiner
    {0x2DE0, 0x2DFF},   // Cyrillic extended-A marks
    {0x302A, 0x302F},   // ideographic and Hangul tone marks
    {0x3099, 0x309A},   // combining kana voicing marks
    {0xA640, 0xABFF},   // Cyrillic extended-B to Meetei Mayek, jamo extended-A
    {0xD7B0, 0xD7FF},   // jamo extended-B
    {0xFB1D, 0xFDFF},   // Hebrew and Arabic presentation forms
    {0xFE00, 0xFE0F},   // variation selectors
    {0xFE20, 0xFE2F},   // combining half marks
    {0xFE70, 0xFEFF},   // Arabic presentation forms-B
    {0x10800, 0x1EFFF}, // historic and right-to-left scripts, musical marks
    {0x1F1E6, 0x1F1FF}, // regional indicators
    {0x1F3FB, 0x1F3FF}, // emoji modifiers
    {0xE0000, 0xE0FFF}, // tags and variation selectors supplement
};

} // namespace

bool needsShaping(char32_t cp) {
    if (cp < 0x0300) return false;
    for (const Range& r : kShaped) {
        if (cp < r.first) return false;
        if (cp <= r.last) return true;
    }
    return false;
}

bool needsShaping(std::string_view text) {
    const int length = int(text.size());
    int pos = 0;
    while (pos < length) {
        if (uint8_t(text[size_t(pos)]) < 0x80) {
            ++pos;
            continue;
        }
        if (needsShaping(char32_t(qk::utf8::decodeNext(text.data(), &pos, length)))) return true;
    }
    return false;
}

} // namespace zr::font
