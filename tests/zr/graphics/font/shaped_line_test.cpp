#include "harfbuzz_reference.h"
#include "platform_fonts.h"
#include "zr/graphics/font/font_stash.h"

#include <algorithm>

namespace zr {
namespace {

using test::DrawnGlyph;
using test::PlatformFontFixture;

class ShapedLineTest : public PlatformFontFixture {
protected:
    ShapedLineTest() { extraFonts = {test::kNotoThai, test::kNanumGothic}; }
    void SetUp() override {
        PlatformFontFixture::SetUp();
        FontStash::clearShapedGlyphCache();
        uiFont = font("Noto Sans", 20.0f);
        ASSERT_TRUE(uiFont);
        config = TextPaintConfig(uiFont);
        config.pixelSnap = PixelSnapOff;
    }
    void TearDown() override {
        config = TextPaintConfig();
        uiFont.reset();
        PlatformFontFixture::TearDown();
    }
    std::vector<DrawnGlyph> drawn(const GlyphRow& row) { return test::drawnGlyphs(*uiFont, row.glyphs); }
    std::vector<DrawnGlyph> reference(std::string_view text) { return test::referenceGlyphs(*uiFont, text); }

    FontPtr uiFont;
    TextPaintConfig config;
};

const struct Case {
    const char* name;
    std::string_view text;
    bool fallback; // a fallback face draws some of it
    bool rightToLeft;
    int glyphs; // -1: as many as HarfBuzz gives
} kCases[] = {
    {"hebrew", test::kHebrewBass, true, true, -1},
    {"arabic with latin and digits", test::kArabicLead, true, true, -1},
    {"devanagari word", test::kHindi, true, false, -1},
    {"devanagari ki", "\xE0\xA4\x95\xE0\xA4\xBF", true, false, -1},
    {"thai", test::kThaiWater, true, false, -1},
    {"thumb with skin tone", test::kThumbWithSkinTone, true, false, 1},
    {"family", test::kFamily, true, false, 1},
    {"decomposed cafe", test::kDecomposedCafe, false, false, -1},
    {"decomposed hangul", test::kDecomposedHangul, true, false, 2},
};

TEST_F(ShapedLineTest, RowsAreHarfBuzzRunsInFriBidiOrderFromTheFallbackFaces) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<int> map(c.text.size() + 1, -1);
        GlyphRow row;
        FontStash::ByteIndexRange range;
        FontStash::makeGlyphRow(row, config, 0.0f, c.text, map, range);
        const std::vector<DrawnGlyph> ours = drawn(row);
        const std::vector<DrawnGlyph> want = reference(c.text);
        ASSERT_FALSE(want.empty());
        if (c.glyphs >= 0) {
            EXPECT_EQ(int(want.size()), c.glyphs);
        }
        EXPECT_TRUE(test::sameGlyphs(ours, want, 1e-3f, false));
        bool fallback = false;
        for (const DrawnGlyph& g : ours)
            fallback = fallback || g.file != test::kNotoSans;
        EXPECT_EQ(fallback, c.fallback);
        // Glyphs stay in the text's order: every byte range is a glyph
        // range, and right-to-left text runs leftwards from its start.
        EXPECT_TRUE(std::is_sorted(map.begin(), map.end()));
        EXPECT_EQ(map.back(), int(row.glyphs.size()));
        EXPECT_EQ(range.first, 0);
        EXPECT_EQ(range.last, int(c.text.size()));
        const float width = FontStash::textWidth(config, c.text);
        EXPECT_NEAR(row.endX, width, 1e-3);
        if (c.rightToLeft) {
            EXPECT_GT(ours.front().x, ours.back().x);
        }
    }
}

TEST_F(ShapedLineTest, HebrewRunsRightToLeftWordByWord) {
    const std::string_view text = "\xD7\x91\xD7\xA1 \xD7\xA2\xD7\x9E\xD7\x95\xD7\xA7"; // two words
    GlyphRow row;
    FontStash::makeGlyphRow(row, config, 10.0f, text);
    ASSERT_EQ(row.glyphs.size(), 6u); // the space draws nothing
    for (size_t i = 1; i < row.glyphs.size(); ++i)
        EXPECT_LT(row.glyphs[i].x, row.glyphs[i - 1].x) << i;
    // The first word stands on the right, the second on the left.
    const float width = FontStash::textWidth(config, text);
    EXPECT_NEAR(FontStash::textCaretX(config, text, 0), width, 1e-3);
    EXPECT_NEAR(FontStash::textCaretX(config, text, int(text.size())), 0.0f, 1e-3);
    const float afterFirstWord = FontStash::textCaretX(config, text, 4);
    const float secondWord = FontStash::textCaretX(config, text, 5);
    EXPECT_LT(secondWord, afterFirstWord);
    std::vector<ShapedLine::Span> spans;
    FontStash::textSelectionSpans(config, text, 0, 4, spans);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_NEAR(spans[0].right, width, 1e-3);
    EXPECT_NEAR(spans[0].left, afterFirstWord, 1e-3);
    EXPECT_EQ(FontStash::textHitTest(config, text, width - 0.5f), 0);
    EXPECT_EQ(FontStash::textHitTest(config, text, width + 40.0f), 0);
    EXPECT_EQ(FontStash::textHitTest(config, text, -40.0f), int(text.size()));
    EXPECT_EQ(FontStash::textHitTest(config, text, afterFirstWord + 0.2f), 4);
}

TEST_F(ShapedLineTest, ASelectionAcrossDirectionsCoversItsCharactersWhereverTheyAreDrawn) {
    // Left to right: "ab " then a Hebrew word drawn reversed after it.
    const std::string_view text = "ab \xD7\x90\xD7\x91\xD7\x92";
    const float width = FontStash::textWidth(config, text);
    const float space = FontStash::textCaretX(config, text, 3);
    // Before the Hebrew word the caret stays after the space, where more
    // left-to-right text would go; between its letters it follows them.
    EXPECT_NEAR(space, FontStash::textWidth(config, "ab "), 1e-3);
    EXPECT_NEAR(FontStash::textCaretX(config, text, int(text.size())), width, 1e-3);
    std::vector<ShapedLine::Span> spans;
    // "b" and the first Hebrew letter: two spans, one at each end of the word.
    FontStash::textSelectionSpans(config, text, 1, 5, spans);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_NEAR(spans[0].left, FontStash::textCaretX(config, text, 1), 1e-3);
    EXPECT_NEAR(spans[0].right, space, 1e-3);
    EXPECT_NEAR(spans[1].right, width, 1e-3);
    EXPECT_GT(spans[1].left, space);
    EXPECT_NEAR(spans[1].left, FontStash::textCaretX(config, text, 5), 1e-3);
    // Clicks on either half of that letter give the boundaries on its two sides.
    const float mid = (spans[1].left + spans[1].right) / 2.0f;
    EXPECT_EQ(FontStash::textHitTest(config, text, mid + 0.5f), 3);
    EXPECT_EQ(FontStash::textHitTest(config, text, mid - 0.5f), 5);
}

TEST_F(ShapedLineTest, CaretsInsideAShapedClusterOfSeveralCharactersDivideItsWidth) {
    // क्ष is one conjunct glyph for two characters: क् and ष.
    const std::string_view text = "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7";
    const ShapedLine& line = FontStash::shapedLine(config, text);
    ASSERT_EQ(line.clusters.size(), 1u);
    EXPECT_EQ(line.clusters[0].characters, 2);
    const float width = FontStash::textWidth(config, text);
    EXPECT_NEAR(FontStash::textCaretX(config, text, 6), width / 2.0f, 1e-3);
    EXPECT_NEAR(FontStash::textCaretX(config, text, 3), 0.0f, 1e-3); // inside क्: its start
    EXPECT_EQ(FontStash::textHitTest(config, text, width * 0.4f), 6);
    EXPECT_EQ(FontStash::textHitTest(config, text, width * 0.2f), 0);
    EXPECT_EQ(FontStash::textHitTest(config, text, width * 0.9f), int(text.size()));
    std::vector<ShapedLine::Span> spans;
    FontStash::textSelectionSpans(config, text, 6, 9, spans);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_NEAR(spans[0].left, width / 2.0f, 1e-3);
    EXPECT_NEAR(spans[0].right, width, 1e-3);
}

TEST_F(ShapedLineTest, PlainTextKeepsThePlainWalkAndShapedLinesAreCached) {
    EXPECT_FALSE(FontStash::needsShaping("Cutoff 440 Hz"));
    EXPECT_FALSE(FontStash::needsShaping("Caf\xC3\xA9 \xE9\x9F\xB3 \xED\x95\x9C")); // precomposed é, CJK, Hangul
    EXPECT_TRUE(FontStash::needsShaping("Cafe\xCC\x81"));
    EXPECT_TRUE(FontStash::needsShaping("\xD7\x90"));
    EXPECT_TRUE(FontStash::needsShaping("\xE2\x80\x8D"));
    const std::string_view text = "\xD7\x91\xD7\xA1";
    const ShapedLine* first = &FontStash::shapedLine(config, text);
    const size_t glyphs = first->glyphs.size();
    EXPECT_EQ(&FontStash::shapedLine(config, text), first);
    EXPECT_EQ(FontStash::shapedLine(config, text).glyphs.size(), glyphs);
    // Spacing is part of the key.
    TextPaintConfig spaced = config;
    spaced.letterSpacing = 3.0f;
    EXPECT_NEAR(FontStash::textWidth(spaced, text), FontStash::textWidth(config, text) + 3.0f, 1e-3);
}

} // namespace
} // namespace zr
