/*
 * Tests text layout and measurement with a fake renderer whose advances and kerning are round
 * numbers, so that each expected position can be worked out by hand. A test sets the renderer's
 * advances, builds a paint config with makeConfig, adjusts its flags, tabs, spacing or clip
 * rectangle, and then lays out or measures a short string. The same config goes through several
 * calls, so a setting made early in a test still holds in its later checks.
 */
#include "text_fixture.h"

#include <cmath>
#include <gmock/gmock.h>

namespace zr {
namespace {

using test::FontFixture;
using test::TextFixture;
using ::testing::ElementsAre;

// At line height 1 the 24 px line exceeds the 20 px from ascender to descender by 4, half above
// and half below: top is 16 + 2 = 18 and bottom is -4 - 2 = -6. At line height 2 the excess is 28,
// so top is 16 + 14 = 30. Middle is (16 - 4) / 2 = 6. With several flags set, baseline beats top
// and top beats bottom.
TEST_F(TextFixture, VerticalOffsetsFollowTheFirstMatchingFlag) {
    makeConfig(20.0f); // ascender 16, descender -4, line height 24
    const Font* font = config.font.get();
    const struct {
        uint32_t flags;
        float lineHeight, offset;
    } cases[] = {
        {AlignTop, 1.0f, 18.0f},
        {AlignTop, 2.0f, 30.0f},
        {AlignAscender, 1.0f, 16.0f},
        {AlignMiddle, 1.0f, 6.0f},
        {AlignDescender, 1.0f, -4.0f},
        {AlignBottom, 1.0f, -6.0f},
        {AlignBaseline | AlignTop, 1.0f, 0.0f},
        {0, 1.0f, 0.0f},
        {AlignTop | AlignBottom, 1.0f, 18.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FontStash::getVertAlign(c.flags, font, c.lineHeight), c.offset)
            << c.flags << " " << c.lineHeight;
    EXPECT_EQ(FontStash::getVertAlign(AlignTop, nullptr, 1.0f), 0.0f);
    // A line height of 0 is raised to a tenth, giving 0.1 * 24 = 2.4.
    EXPECT_EQ(FontStash::effectiveLineHeight(font, 0.0f), 2.4f);
    EXPECT_EQ(FontStash::effectiveLineHeight(nullptr, 1.0f), 0.0f);
}

TEST_F(TextFixture, PixelSnapRoundsGlyphPositionsOrThePen) {
    renderer->uniformAdvance = 740; // 7.4 px
    makeConfig();
    float endX = 0;
    config.pixelSnap = PixelSnapAdvances;
    // Each advance of 7.4 is rounded to 7 before it moves the pen, so the end is a whole number
    // too.
    EXPECT_THAT(rowX("aaa", 0, &endX), ElementsAre(0.0f, 7.0f, 14.0f));
    EXPECT_EQ(endX, 21.0f);
    config.pixelSnap = PixelSnapGlyphs;
    // The pen keeps its fractions, 0, 7.4 and 14.8, and only the drawn positions are rounded.
    EXPECT_THAT(rowX("aaa", 0, &endX), ElementsAre(0.0f, 7.0f, 15.0f));
    EXPECT_FLOAT_EQ(endX, 22.2f);
}

TEST_F(TextFixture, TabsStopOnMultiplesOfTheTabWidthSkippingStopsCloserThanAPixel) {
    renderer->advances = {{' ', 700}, {'b', 2750}};
    makeConfig();
    config.tabSize = 4;
    float endX = 0;
    rowX("\t", 0, &endX);
    // A tab width is four spaces of 7 px.
    EXPECT_EQ(endX, 28.0f);
    rowX("b\t", 0, &endX);
    // After b the pen is at 27.5, only half a pixel before the stop at 28, so the tab goes on to
    // 56.
    EXPECT_EQ(endX, 56.0f);
    config.tabOrigin = 5.0f;
    rowX("\t", 10.0f, &endX); // stops count from the tab origin
    // The stops lie at 5 and 5 + 28 = 33, and the pen starts between them.
    EXPECT_EQ(endX, 33.0f);
    config.tabSize = 0; // a tab is an ordinary glyph then
    rowX("\t", 0, &endX);
    EXPECT_EQ(endX, 10.0f);
}

TEST_F(TextFixture, KerningAndLetterSpacingApplyBetweenGlyphsButNotAcrossATab) {
    renderer->advances = {{' ', 700}};
    makeConfig();
    // Only the pair A V is kerned, by -0.5; V A keeps the full advance of 10.
    EXPECT_THAT(rowX("AVA"), ElementsAre(0.0f, 9.5f, 19.5f));
    config.letterSpacing = 1.0f;
    config.tabSize = 1;
    // Letter spacing widens the tab too: 7 + 1 makes stops at 8 and 16. The tab begins at 11, and
    // V lands on 16 without kerning.
    EXPECT_THAT(rowX("A\tV"), ElementsAre(0.0f, 11.0f, 16.0f));
    config.flags |= NoKerning;
    config.tabSize = 0;
    EXPECT_THAT(rowX("AV"), ElementsAre(0.0f, 11.0f));
}

TEST_F(TextFixture, WalkStopsAtNulAndCullsOnlyLeftAlignedText) {
    makeConfig();
    EXPECT_EQ(rowX(std::string_view("ab\0cd", 5)).size(), 2u);
    config.clipRect = {25.0f, 0.0f, 20.0f, 100.0f}; // ascender 8 widens it to [17, 53]
    EXPECT_THAT(rowX("abcdefgh"), ElementsAre(10.0f, 20.0f, 30.0f, 40.0f, 50.0f));
    config.flags = AlignCenter;
    // Centred text and NoClip both switch culling off, so all eight glyphs come back with the clip
    // rectangle unchanged.
    EXPECT_EQ(rowX("abcdefgh").size(), 8u);
    config.flags = AlignLeft | NoClip;
    EXPECT_EQ(rowX("abcdefgh").size(), 8u);
}

TEST_F(TextFixture, ByteMapSendsSkippedAndMultiByteCharactersToTheirGlyph) {
    makeConfig();
    config.clipRect = {25.0f, 0.0f, 10.0f, 100.0f}; // the first glyph ends left of it
    const std::string_view text = "a\xC3\xA9"
                                  "b"; // a, e-acute (missing glyph), b
    // One entry more than there are bytes, for the end of the text. The filler -7 would show up in
    // any entry left unwritten.
    std::vector<int> map(text.size() + 1, -7);
    GlyphRow row;
    FontStash::ByteIndexRange range;
    FontStash::makeGlyphRow(row, config, 0.0f, text, map, range);
    ASSERT_EQ(row.glyphs.size(), 2u);
    // The culled a points to the next glyph kept, both bytes of the accented letter share glyph 0,
    // and the end entry is the glyph count, 2.
    EXPECT_THAT(map, ElementsAre(0, 0, 0, 1, 2));
    EXPECT_EQ(range.first, 0);
    EXPECT_EQ(range.last, 4);
}

TEST_F(TextFixture, BoundsCoverInkWhileTheAdvanceCoversEverything) {
    makeConfig(10.0f, AlignLeft | AlignTop);
    qk::RectT<float> r{1, 2, 3, 4};
    EXPECT_EQ(FontStash::textBounds(config, {0, 0}, "", r), 0.0f);
    // Empty text leaves the rectangle as it was.
    EXPECT_EQ(r.x, 1.0f);
    EXPECT_EQ(FontStash::textBounds(config, {0, 0}, "  a  ", r), 50.0f);
    EXPECT_EQ(r.x, 0.0f);
    // The bounds take in the leading spaces but stop after the a, while the returned advance
    // counts all five characters.
    EXPECT_EQ(r.w, 30.0f);
    EXPECT_EQ(r.y, 1.0f); // top of a 12 px line box around ascender 8, descender -2
    EXPECT_EQ(r.h, 12.0f);
    config.flags = AlignRight | AlignTop;
    FontStash::textBounds(config, {0, 0}, "  a  ", r);
    // Right alignment shifts by the full advance of 50, trailing spaces included.
    EXPECT_EQ(r.x, -50.0f);
    EXPECT_EQ(FontStash::textWidth(config, "abc"), 30.0f);
    qk::RectT<int> ri;
    EXPECT_EQ(FontStash::textBounds(config, {0.4f, 0.6f}, "ab", ri), 20);
}

TEST_F(TextFixture, UnscaledWidthCountsGlyphsInFontUnits) {
    renderer->uniformAdvance = 0;
    makeConfig();
    int count = -1;
    EXPECT_EQ(FontStash::textWidthUnscaled(config, "", &count), 0.0f);
    EXPECT_EQ(count, 0);
    // A is 650 units, V 860, kerning -50 only when they touch.
    EXPECT_EQ(FontStash::textWidthUnscaled(config, "AV", &count), 1460.0f);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(FontStash::textWidthUnscaled(config, "A\nV", &count), 1510.0f);
    // The newline adds neither width nor a glyph, but it separates the pair: 650 + 860 = 1510,
    // without the -50.
    EXPECT_EQ(count, 2);
}

TEST_F(TextFixture, CharPositionsGiveEveryByteThePenBeforeItsCharacter) {
    makeConfig();
    const std::string_view text = "a\xC3\xA9"
                                  "b";
    std::vector<float> positions(text.size() + 1);
    EXPECT_EQ(FontStash::textCharPositions(config, text, positions), 30.0f);
    // Both bytes of the two-byte letter get 10, the pen before it, and the extra last entry holds
    // the total width.
    EXPECT_THAT(positions, ElementsAre(0.0f, 10.0f, 10.0f, 20.0f, 30.0f));
    std::vector<float> one(1, 5.0f);
    FontStash::textCharPositions(config, "", one);
    EXPECT_EQ(one[0], 0.0f);
}

TEST_F(FontFixture, DummyTextMeasuresThreeBoxesAtTheDummyAdvance) {
    TextPaintConfig c(manager().getFont(manager().dummyFace(), 16.0f, FontMissAll));
    // Rounded advances would hide the fraction: the dummy advance is 1300 units, and 1300 * 16 /
    // 2048 = 10.15625 px.
    c.pixelSnap = PixelSnapOff;
    EXPECT_FLOAT_EQ(FontStash::textWidth(c, "abc"), 3 * 10.15625f);
    int count = 0;
    EXPECT_EQ(FontStash::textWidthUnscaled(c, "abc", &count), 3900.0f);
}

} // namespace
} // namespace zr
