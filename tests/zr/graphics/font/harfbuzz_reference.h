#pragma once

#include "zr/graphics/font/positioned_glyph.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

typedef struct hb_font_t hb_font_t;

namespace zr {
class Font;
} // namespace zr

namespace zr::test {

// Names a plain walk of one glyph per character in the text's order draws
// wrongly: right-to-left words, joined and reordered letters, stacked marks,
// emoji sequences and letters decomposed as a Mac's file names hold them.
inline constexpr std::string_view kHebrewBass = "\xD7\x91\xD7\xA1 \xD7\xA2\xD7\x9E\xD7\x95\xD7\xA7"; // two words
inline constexpr std::string_view kArabicLead = "\xD8\xA8\xD8\xA7\xD8\xB3 Lead 303 \xD9\x82\xD9\x88\xD9\x8A";
inline constexpr std::string_view kHindi = "\xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\xA8\xE0\xA5\x8D\xE0\xA4\xA6\xE0\xA5\x80";
inline constexpr std::string_view kThaiWater = "\xE0\xB8\x99\xE0\xB9\x89\xE0\xB8\xB3"; // a tone mark over sara am
inline constexpr std::string_view kThumbWithSkinTone = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";
inline constexpr std::string_view kFamily =
    "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7\xE2\x80\x8D\xF0\x9F\x91\xA6";
inline constexpr std::string_view kDecomposedCafe = "Cafe\xCC\x81";
inline constexpr std::string_view kDecomposedHangul =
    "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB\xE1\x84\x80\xE1\x85\xAE\xE1\x86\xA8"; // two syllables as jamo

// A glyph as drawn: the font file it comes from and its id there, x from
// the line's start and y down from the baseline in pixels.
struct DrawnGlyph {
    std::string file;
    uint16_t id;
    float x;
    int y;
};

// What HarfBuzz and FriBidi make of a line on their own: FriBidi's levels
// and display order, runs of one level and font file (a character cluster
// drawn by the file that serves its first character), each shaped by
// HarfBuzz and laid side by side in display order. Lone spaces and tabs
// draw nothing. Files are read from disk, else from the virtual file system.
class ReferenceShaper {
public:
    explicit ReferenceShaper(std::function<std::string(char32_t)> fileOf) : fileOf(std::move(fileOf)) {}
    ~ReferenceShaper();
    ReferenceShaper(const ReferenceShaper&) = delete;
    ReferenceShaper& operator=(const ReferenceShaper&) = delete;

    std::vector<DrawnGlyph> shape(std::string_view text, float size);

private:
    hb_font_t* fontFor(const std::string& file);

    std::function<std::string(char32_t)> fileOf;
    std::map<std::string, hb_font_t*> fonts;
};

// The file a font draws a character from: its face's, or the fallback's
// that serves it.
std::string fileServing(Font& font, char32_t cp);
// The glyphs of a run of the font that draw something, with their files.
std::vector<DrawnGlyph> drawnGlyphs(const Font& font, std::span<const PositionedGlyph> glyphs);
// What HarfBuzz and FriBidi draw of the text in the font's files at its size.
std::vector<DrawnGlyph> referenceGlyphs(Font& font, std::string_view text);
// Sorted from left to right (then by file and id, for marks on one spot).
std::vector<DrawnGlyph> leftToRight(std::vector<DrawnGlyph> glyphs);
// Whether two lists hold the same glyphs at the same places, taken from left
// to right: y exactly, x within `tolerance`. With `fromLeftmost` each list's
// x counts from its leftmost glyph, for a row drawn wherever a widget put it.
::testing::AssertionResult sameGlyphs(const std::vector<DrawnGlyph>& ours, const std::vector<DrawnGlyph>& want,
                                      float tolerance, bool fromLeftmost);

} // namespace zr::test
