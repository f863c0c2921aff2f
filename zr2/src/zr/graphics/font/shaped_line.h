#pragma once

#include "zr/graphics/font/positioned_glyph.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace zr {

class Font;
struct TextPaintConfig;

// The smallest piece of a shaped line that maps back to the text: bytes
// [start, end) drawn as glyphs [firstGlyph, firstGlyph + glyphCount),
// covering [left, right) from the line's start. A ligature or an Indic
// syllable is one cluster of several characters.
struct LineCluster {
    int32_t start = 0;
    int32_t end = 0;
    float left = 0.0f;
    float right = 0.0f;
    int32_t firstGlyph = 0;
    int32_t glyphCount = 0;
    uint8_t level = 0;      // bidirectional embedding level; odd is right to left
    uint8_t characters = 1; // grapheme clusters it holds, at least one
    bool rightToLeft() const { return (level & 1) != 0; }
};

// One line of text as drawn: runs split by direction, script and font,
// each shaped, put in display order. Glyphs and clusters are kept in the
// text's order (a right-to-left run's x values fall from glyph to glyph),
// so that a byte range is always a range of glyphs; x values are from the
// line's start, unsnapped. Caret, hit test, selection and cutting all read
// these clusters.
struct ShapedLine {
    std::vector<PositionedGlyph> glyphs;
    std::vector<LineCluster> clusters;
    float width = 0.0f;
    uint8_t baseLevel = 0; // 1 for a right-to-left paragraph
    int32_t length = 0;    // bytes laid out (up to a NUL)

    // Where the caret stands before byte `at` (clamped to the text): by the
    // neighbouring character of the paragraph's direction (the leading edge
    // of the next or the trailing edge of the previous), else the leading
    // edge of the next or the paragraph's end; inside a cluster, its share.
    float caretX(int at) const;
    // The character boundary nearest to x: the leading or trailing edge of
    // the character under x, the line's ends beyond them.
    int hitTest(float x) const;
    // The spans [left, right) the bytes [from, to) cover as drawn, from left
    // to right, touching spans joined.
    struct Span {
        float left, right;
    };
    void selectionSpans(int from, int to, std::vector<Span>& out) const;
    // The cluster holding byte `at`, or -1.
    int clusterAt(int at) const;
    // Boundary inside cluster c after `part` of its characters, and where it is drawn.
    int partOffset(const LineCluster& c, int part) const;
    float partX(const LineCluster& c, int part) const;
    // c's start, or that of the characters of no width just before it.
    int beforeMarksAt(const LineCluster& c) const;

    // Grapheme boundaries of the text inside clusters of several characters.
    std::vector<int32_t> innerBoundaries;
};

} // namespace zr
