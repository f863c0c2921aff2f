/*
 * Checks the boxes that stand in for characters no font has, first as bare masks and then as
 * glyphs in a laid-out row. The mask tests call hex_box directly and need no font. The fixture
 * narrows fontconfig to two DejaVu files, so which characters are missing does not hang on the
 * machine's fonts; its test lays rows out through FontStash and finds the boxes again through the
 * face's glyph cache.
 */
#include "harfbuzz_reference.h"
#include "platform_fonts.h"
#include "zr/graphics/font/font_stash.h"
#include "zr/graphics/font/hex_box.h"

#include <cmath>
#include <vector>

namespace zr {
namespace {

namespace hex_box = font::hex_box;

TEST(HexBox, EveryDigitDrawsAPictureOfItsOwnInsideAClosedBox) {
    std::vector<hex_box::Mask> masks(16);
    for (uint32_t d = 0; d < 16; ++d) {
        // The factor repeats the digit in all four places, 0xA giving 0xAAAA, so two masks differ
        // in every digit they show.
        hex_box::render(d * 0x1111, 40.0f, masks[d]);
        const hex_box::Mask& m = masks[d];
        ASSERT_GT(m.width, 20);
        // The outline: the rows and columns just inside the empty margin.
        for (int x = 1; x < m.width - 1; ++x) {
            // alpha holds the rows one after another, width bytes each; row 0 is margin, which
            // puts the top edge in row 1.
            EXPECT_EQ(m.alpha[size_t(m.width + x)], 255) << d;
            EXPECT_EQ(m.alpha[size_t((m.height - 2) * m.width + x)], 255) << d;
        }
        for (int y = 1; y < m.height - 1; ++y) {
            EXPECT_EQ(m.alpha[size_t(y * m.width + 1)], 255) << d;
            EXPECT_EQ(m.alpha[size_t(y * m.width + m.width - 2)], 255) << d;
        }
        EXPECT_EQ(m.alpha[0], 0);
    }
    for (uint32_t a = 0; a < 16; ++a)
        for (uint32_t b = a + 1; b < 16; ++b) {
            // The loop below compares pixel by pixel with one index, which needs masks of equal
            // size.
            ASSERT_EQ(masks[a].alpha.size(), masks[b].alpha.size());
            int differing = 0;
            for (size_t i = 0; i < masks[a].alpha.size(); ++i)
                differing += std::abs(int(masks[a].alpha[i]) - int(masks[b].alpha[i])) > 128;
            // A pixel counts only when it changes by more than half the range, so faint
            // differences at soft edges cannot make two digits pass as distinct.
            EXPECT_GT(differing, 8) << std::hex << a << " and " << b << " look alike";
        }
}

// From 7 pixels on, where the smallest box (4 by 5 pixels) fits.
TEST(HexBox, BoxesStayInsideTheirAdvanceWithRoomBetweenThemAtEverySize) {
    for (uint32_t cp : {0x939u, 0x1F468u})
        for (float size = 7.0f; size <= 64.0f; size += 0.5f) {
            hex_box::Mask m;
            hex_box::render(cp, size, m);
            const float advance = hex_box::advanceEm(cp) * size;
            // right is one past the last inked column: with offset 0 and width 10 the ink fills
            // columns 1 to 8 and right is 9.
            const int left = m.offsetX + 1, right = m.offsetX + m.width - 1; // the inked columns
            EXPECT_GE(left, 1) << size;
            // One whole column has to stay free on the right, as on the left above. An advance of
            // 12.6 allows right up to 11, so column 11 is empty.
            EXPECT_LE(float(right), std::floor(advance) - 1.0f + 1e-3f) << std::hex << cp << " at " << size;
            // Above the baseline, and no lower than a descender.
            EXPECT_LT(m.offsetY, 0);
            EXPECT_LE(float(m.offsetY + m.height), 0.3f * size + 2.0f);
            // The code point travels inside the glyph index, so it has to come back unchanged.
            EXPECT_TRUE(hex_box::isBox(hex_box::glyphIndexOf(cp)));
            EXPECT_EQ(hex_box::codePointOf(hex_box::glyphIndexOf(cp)), cp);
        }
    // Wider for six digits than for four.
    EXPECT_GT(hex_box::advanceEm(0x1F468), hex_box::advanceEm(0x939));
    EXPECT_FALSE(hex_box::isBox(0x00010839));
}

// A minimal desktop: fontconfig knows DejaVu alone.
class DejaVuAloneTest : public test::FontFixture {
protected:
    // The configuration is in place before the renderer is added and the font is asked for. The
    // shaped glyph cache is shared by all tests, and clearing it keeps out rows shaped with other
    // fonts.
    void SetUp() override {
        FontFixture::SetUp();
        FcConfig* config = FontconfigMatcher::createConfiguration({test::kDejaVuSans, test::kDejaVuSansMono});
        FontconfigMatcher::setConfiguration(config);
        FcConfigDestroy(config);
        FontManager::instance().addRenderer(new FontRendererFreeType);
        FontStash::clearShapedGlyphCache();
        FaceSpec spec;
        spec.setFontFamily("DejaVu Sans");
        font = manager().getFont(spec, 20.0f, FontMissCreate);
        ASSERT_TRUE(font);
        config_ = TextPaintConfig(font);
        // Without snapping, positions stay the plain sums of fractional advances, which the checks
        // compare to a thousandth of a pixel.
        config_.pixelSnap = PixelSnapOff;
    }
    // The paint config and the font are let go before the base fixture tears down, and the
    // fontconfig setup is removed last.
    void TearDown() override {
        config_ = TextPaintConfig();
        font.reset();
        FontFixture::TearDown();
        FontconfigMatcher::setConfiguration(nullptr);
    }
    GlyphIndex indexOf(const PositionedGlyph& g) const {
        return font->face->glyphCache.glyphs[g.glyph].glyphIndex;
    }
    // Cached advances are in the face's own scale; font->scale brings them to the size asked for.
    float advanceOf(const PositionedGlyph& g) const {
        return float(font->face->glyphCache.glyphs[g.glyph].advance) * font->scale;
    }

    FontPtr font;
    TextPaintConfig config_;
};

TEST_F(DejaVuAloneTest, ACharacterNoFontHasIsABoxGlyphThatTakesItsOwnRoom) {
    // boxes names the code points expected as boxes, in row order; anything else in the text must
    // not become one. The family has seven code points, four people and three joiners, but four
    // boxes.
    const struct {
        const char* what;
        std::string_view text;
        std::vector<uint32_t> boxes;
    } cases[] = {
        {"devanagari between latin", "Ab \xE0\xA4\xB9\xE0\xA4\xBF cd", {0x939, 0x93F}},
        {"thai", test::kThaiWater, {0xE19, 0xE49, 0xE33}},
        {"family: the joiners take no room", test::kFamily, {0x1F468, 0x1F469, 0x1F467, 0x1F466}},
        {"flag", "\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5", {0x1F1EF, 0x1F1F5}},
        {"hangul syllables, unshaped", "x\xED\x95\x9C\xEA\xB8\x80y", {0xD55C, 0xAE00}},
        {"hebrew around a missing mark", "\xD7\x90\xD6\xB8\xE1\xAA\xB0\xD7\x91", {0x1AB0}},
        {"decomposed cafe has its accent", test::kDecomposedCafe, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GlyphRow row;
        FontStash::makeGlyphRow(row, config_, 0.0f, c.text);
        std::vector<uint32_t> boxes;
        for (const PositionedGlyph& g : row.glyphs)
            if (hex_box::isBox(indexOf(g))) boxes.push_back(hex_box::codePointOf(indexOf(g)));
        EXPECT_EQ(boxes, c.boxes);
        // Side by side from left to right, none drawn over another, and
        // the row as wide as its measure.
        std::vector<PositionedGlyph> glyphs(row.glyphs.begin(), row.glyphs.end());
        // Right-to-left text need not come in order of x, so the glyphs are sorted before
        // neighbours are compared.
        std::sort(glyphs.begin(), glyphs.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
        for (size_t i = 1; i < glyphs.size(); ++i) {
            // Pairs without a box are passed over, since a font's own marks may rightly lie over
            // their letter.
            if (hex_box::isBox(indexOf(glyphs[i - 1])) || hex_box::isBox(indexOf(glyphs[i]))) {
                EXPECT_GE(glyphs[i].x, glyphs[i - 1].x + advanceOf(glyphs[i - 1]) - 1e-3f) << i;
            }
        }
        EXPECT_NEAR(row.endX, FontStash::textWidth(config_, c.text), 1e-3f);
    }
    // A stray byte keeps the font's own missing glyph.
    GlyphRow row;
    // The literal is split because a hex escape takes every hex digit that follows: "\xFFb" would
    // be read as one escape.
    FontStash::makeGlyphRow(row, config_, 0.0f,
                            "a\xFF"
                            "b");
    // The bad byte makes exactly one glyph between the two letters, and the size must hold before
    // glyphs[1] is read.
    ASSERT_EQ(row.glyphs.size(), 3u);
    EXPECT_EQ(row.glyphs[1].glyph, 0);
}

} // namespace
} // namespace zr
