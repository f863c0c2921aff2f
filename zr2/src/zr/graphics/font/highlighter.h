#pragma once

#include "qk/math/vec2.h"
#include "zr/graphics/font/font.h"
#include "zr/graphics/font/font_stash.h"
#include "zr/graphics/font/glyph_row.h"
#include "zr/graphics/font/syntax_style.h"
#include "zr/graphics/image/image.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace zr {

class DrawList;

// A byte range [start, end) of a text; alternate ranges use the
// highlighter's second style.
struct TextRange {
    uint64_t bits = 0; // start in bits 0-31, end in bits 32-62, alternate in bit 63

    TextRange() = default;
    TextRange(int32_t start, int32_t end, bool alternate = false) { set(start, end, alternate); }
    int32_t start() const { return int32_t(uint32_t(bits)); }
    int32_t end() const { return int32_t(uint32_t(bits >> 32) << 1) >> 1; }
    bool alternate() const { return (bits >> 63) != 0; }
    void set(int32_t start, int32_t end, bool alternate) {
        bits = uint64_t(uint32_t(start)) | (uint64_t(uint32_t(end) & 0x7FFFFFFF) << 32) |
               (uint64_t(alternate) << 63);
    }
    void setStart(int32_t s) { set(s, end(), alternate()); }
    void setEnd(int32_t e) { set(start(), e, alternate()); }
    bool operator==(const TextRange&) const = default;
};

using TempTextRanges = std::vector<TextRange, TempArenaAllocator<TextRange>>;

// Sorted byte ranges over one text and their look: search results, terms
// of the surrounding search. UI thread only.
class Highlighter {
public:
    void setRanges(std::span<const TextRange> list);
    void setRanges(const TempTextRanges& list) {
        setRanges(std::span<const TextRange>(list.data(), list.size()));
    }
    void setRanges(TextRange range) { setRanges(std::span<const TextRange>(&range, 1)); }
    // A sorted list after the last range; touching ranges at the seam join.
    void appendRanges(std::span<const TextRange> list);
    void appendRanges(const TempTextRanges& list) {
        appendRanges(std::span<const TextRange>(list.data(), list.size()));
    }
    // A sorted list before the first range.
    void prependRanges(std::span<const TextRange> list);
    void prependRanges(const TempTextRanges& list) {
        prependRanges(std::span<const TextRange>(list.data(), list.size()));
    }
    // Merges overlapping and touching ranges from index from on.
    static void mergeOverlaps(std::vector<TextRange>& list, size_t from);
    // Index of the first range that ends at or after offset.
    int findStartIndex(int offset) const;
    // Backgrounds (and underline pattern) of the ranges shown on one visual row.
    void paintBackground(int& rangeIndex, FontStash::ByteIndexRange mapBase,
                         FontStash::ByteIndexRange visible, const GlyphRow& row,
                         std::span<const int> byteToGlyph, qk::Vec2T<int> pos, int height,
                         DrawList* drawList) const;
    // The same where the spans bytes [from, to) of the text cover come from
    // elsewhere (a shaped line, where one range may be drawn in pieces); x
    // from the row's start.
    using SpansOf = std::function<void(int from, int to, std::vector<ShapedLine::Span>& out)>;
    void paintBackground(int& rangeIndex, FontStash::ByteIndexRange visible, const SpansOf& spansOf,
                         qk::Vec2T<int> pos, int height, DrawList* drawList) const;
    void clear() { ranges.clear(); }
    void resetFonts();

    std::vector<TextRange> ranges;
    Image underlineImage;
    SyntaxStyle style;
    FontPtr font;
    SyntaxStyle alternateStyle;
    FontPtr alternateFont;
};

} // namespace zr
