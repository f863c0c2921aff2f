#pragma once

#include "zr/graphics/font/font.h"
#include "zr/graphics/font/syntax_style.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zr {

// A range of text in one style of a palette.
struct StyledTextRange {
    uint32_t style = 0;
    int32_t start = 0;
    int32_t end = 0; // exclusive
};

// Syntax highlighting: styled ranges and one cached font per palette style.
class SyntaxStyleHighlighter {
public:
    void setRanges(std::span<const StyledTextRange> list) { ranges.assign(list.begin(), list.end()); }
    void setPalette(const StylePalette* palette);
    // The font of a style on top of base; null for a style past the font slots.
    Font* getFont(int style, FontSpec base);
    int findStartIndex(int offset) const;
    void clear();
    void resetFonts();

    std::vector<StyledTextRange> ranges;
    std::vector<FontPtr> fonts;
    const StylePalette* palette = nullptr;
};

} // namespace zr
