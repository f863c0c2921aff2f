/*
 * Tests the built-in dummy face, which draws a hollow box for characters it cannot show and
 * nothing for whitespace. Metrics and raster output are checked first, the latter by calling the
 * renderer directly. The remaining tests bake glyphs through a font into the atlas, including one
 * too small to take the box.
 */
#include "font_test_support.h"
#include "zr/graphics/font/font.h"

namespace zr {
namespace {

using test::FontFixture;

TEST_F(FontFixture, DummyFontMetricsAndAdvances) {
    FontPtr font = manager().getFont(FontSpec{}, FontMissAll);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->face, manager().dummyFace());
    FontPtr sixteen = manager().getFont(manager().dummyFace(), 16.0f, FontMissAll);
    EXPECT_EQ(sixteen->ascender, 13.0f);
    // Ascent and descent add up to the line height: 13 + 3 = 16.
    EXPECT_EQ(sixteen->descender, -3.0f);
    EXPECT_EQ(sixteen->lineHeight, 16.0f);
    Face* face = sixteen->face;
    const GlyphHandle a = sixteen->getGlyphFromCodepoint('a');
    const GlyphHandle b = sixteen->getGlyphFromCodepoint(0x4E00);
    const GlyphHandle space = sixteen->getGlyphFromCodepoint(' ');
    const GlyphHandle tab = sixteen->getGlyphFromCodepoint('\t');
    // Letters and ideographs share glyph 0, the box, while space and tab share one separate
    // whitespace glyph.
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(space, tab);
    EXPECT_NE(space, 0);
    EXPECT_TRUE(face->glyphCache.glyphs[space].isWhitespace);
    const int total = face->getAdvance(a, b) + face->getAdvance(b, a) + face->getAdvance(a, kInvalidGlyph);
    EXPECT_EQ(total, 3 * 1300);
    // 1300 units scaled by 16 / 2048 give 10.15625 px.
    EXPECT_FLOAT_EQ(float(face->getAdvance(a, b)) * sixteen->scale, 10.15625f);
}

TEST_F(FontFixture, DummyBoxesAreHollowRectanglesOnTheBaseline) {
    const struct {
        float size;
        int w, h, border;
    } cases[] = {{16.0f, 6, 12, 1}, {40.0f, 16, 29, 2}};
    for (const auto& c : cases) {
        FontPtr font = manager().getFont(manager().dummyFace(), c.size, FontMissAll);
        FaceGlyph glyph;
        FontGlyph fontGlyph;
        GlyphRasterBuffer buffer;
        ASSERT_TRUE(manager().priv.dummyRenderer.renderGlyph(font.get(), buffer, fontGlyph, glyph));
        ASSERT_EQ(buffer.width, c.w);
        ASSERT_EQ(buffer.height, c.h);
        EXPECT_EQ(buffer.pitch, c.w);
        // An offset of minus the height puts the top row that far above the baseline, so the box
        // stands on it.
        EXPECT_EQ(fontGlyph.offsetY, -c.h);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                // At 16 px the 6 by 12 box has a one pixel border around an empty 4 by 10
                // interior.
                const bool edge = x < c.border || x >= c.w - c.border || y < c.border || y >= c.h - c.border;
                ASSERT_EQ(buffer.data[y * c.w + x], edge ? 255 : 0) << c.size << " " << x << "," << y;
            }
    }
}

TEST_F(FontFixture, WhitespaceBakesToNothingAndBoxesLandInTheAtlas) {
    FontPtr font = manager().getFont(manager().dummyFace(), 16.0f, FontMissAll);
    for (char c : std::string_view("\t\n\v\f\r ")) {
        const GlyphHandle h = font->getGlyphFromCodepoint(uint8_t(c));
        // Baking whitespace succeeds although it takes no atlas rect; noBitmap marks it as
        // finished.
        EXPECT_TRUE(font->bakeGlyph(h, atlas->resetId));
        EXPECT_TRUE(font->glyphs[h].noBitmap());
        EXPECT_EQ(font->glyphs[h].atlasRect, 0xFFFF);
    }
    EXPECT_TRUE(font->bakeStringGlyphs(""));
    EXPECT_TRUE(font->bakeStringGlyphs("ab c"));
    const FontGlyph& box = font->glyphs[font->getGlyphFromCodepoint('a')];
    ASSERT_NE(box.atlasRect, 0xFFFF);
    EXPECT_TRUE(box.resolved);
    EXPECT_EQ(box.width, 6u);
    EXPECT_EQ(box.height, 12u);
    EXPECT_EQ(*atlas->getRectPixel8(box.atlasRect, 0, 0), 255);
    EXPECT_EQ(*atlas->getRectPixel8(box.atlasRect, 2, 2), 0);

    // Clearing drops atlas placements, so the box must be baked again. Whitespace never had one
    // and keeps its noBitmap mark.
    font->clearFragmentCache();
    EXPECT_EQ(font->glyphs[font->getGlyphFromCodepoint('a')].atlasRect, 0xFFFF);
    EXPECT_FALSE(font->glyphs[font->getGlyphFromCodepoint('a')].resolved);
    EXPECT_TRUE(font->glyphs[font->getGlyphFromCodepoint(' ')].noBitmap());
}

TEST_F(FontFixture, BakingWithoutAtlasRoomLeavesTheGlyphUnresolved) {
    atlas = std::make_unique<FonsAtlas>(8, 8, 16, FonsAtlas::A8);
    // Replacing the atlas destroyed the previous one, so the global pointer has to follow before
    // anything bakes.
    ProcessEnv::ms_processEnv.textureAtlas = atlas.get();
    FontPtr font = manager().getFont(manager().dummyFace(), 40.0f, FontMissAll);
    const GlyphHandle h = font->getGlyphFromCodepoint('x');
    // At 40 px the box is 16 by 29, too large for an 8 by 8 atlas.
    EXPECT_FALSE(font->bakeGlyph(h, atlas->resetId));
    EXPECT_FALSE(font->glyphs[h].resolved);
    // Keeps a failed bake apart from whitespace, which also has no rect but counts as done.
    EXPECT_FALSE(font->glyphs[h].noBitmap());
    EXPECT_FALSE(font->bakeStringGlyphs("x"));
}

} // namespace
} // namespace zr
