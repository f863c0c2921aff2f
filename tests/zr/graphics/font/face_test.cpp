/*
 * Exercises a face's glyph cache, advances and font list through a fake renderer whose metrics are
 * simple enough to work out by hand. The fixture creates one face, and the tests ask it for glyphs
 * or ask the manager for fonts in several sizes, then look at the cached state. The last test
 * stands apart: it checks how face properties are scored against each other and which face of a
 * family wins.
 */
#include "fake_font_renderer.h"
#include "font_test_support.h"
#include "zr/graphics/font/font_family.h"

#include <cstdlib>

namespace zr {
namespace {

using test::FakeFontRenderer;
using test::FontFixture;

// The renderer is handed to the manager; the fixture keeps its raw pointer just to set it up and
// read its counters, and never deletes it.
class FaceTest : public FontFixture {
protected:
    void SetUp() override {
        FontFixture::SetUp();
        renderer = new FakeFontRenderer;
        // Has to come before getFace, as the fake returns no face for a family outside this set.
        renderer->families = {"Fake"};
        manager().addRenderer(renderer);
        FaceSpec spec;
        spec.setFontFamily("Fake");
        face = manager().getFace(spec, FontMissCreate);
        ASSERT_TRUE(face);
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the face reference is dropped before the base fixture takes
        // down its own state.
        face.reset();
        FontFixture::TearDown();
    }
    FakeFontRenderer* renderer = nullptr;
    FacePtr face;
};

// The fake has glyph index 0 for both codepoints, so both get handle 0. The metrics are fetched
// once, giving the 500 units of glyph 0, and the second lookup reuses them.
TEST_F(FaceTest, MissingCodepointsShareTheMissingGlyphAndItsAdvance) {
    EXPECT_EQ(face->createCacheGlyphFromCodepoint(0x3042), 0);
    EXPECT_EQ(face->createCacheGlyphFromCodepoint(0x1F600), 0);
    EXPECT_EQ(face->glyphCache.glyphs[0].advance, 500u);
    EXPECT_EQ(renderer->metricCalls, 1);
    EXPECT_EQ(face->glyphCache.handleForCodepoint(0x1F600), 0);
}

// The fake maps U+00A0 to the space's glyph, so the cache holds two glyphs, the missing one and
// the shared one. The whitespace flag sits on the glyph, not the codepoint, so the later lookup
// overwrites it.
TEST_F(FaceTest, CodepointsOfOneGlyphShareAHandleAndTheLastDecidesWhitespace) {
    const GlyphHandle space = face->createCacheGlyphFromCodepoint(' ');
    EXPECT_TRUE(face->glyphCache.glyphs[space].isWhitespace);
    const GlyphHandle nbsp = face->createCacheGlyphFromCodepoint(0xA0);
    EXPECT_EQ(space, nbsp);
    EXPECT_FALSE(face->glyphCache.glyphs[space].isWhitespace);
    EXPECT_EQ(face->glyphCache.glyphs.size(), 2u);
}

// The fake's advance is ten units per glyph id: 'A' is 65, hence 650, and the pair with 'V' takes
// off 50 to give 600. Space is 32, hence 320. Without a left glyph the advance is 0.
TEST_F(FaceTest, AdvancesAddKerningOnlyWhenTheFaceHasIt) {
    const GlyphHandle a = face->createCacheGlyphFromCodepoint('A');
    const GlyphHandle v = face->createCacheGlyphFromCodepoint('V');
    EXPECT_EQ(face->getAdvance(a, kInvalidGlyph), 650);
    EXPECT_EQ(face->getAdvance(a, v), 600);
    EXPECT_EQ(face->getAdvance(kInvalidGlyph, v), 0);
    face->hasKerning = false;
    EXPECT_EQ(face->getAdvance(a, v), 650);
    EXPECT_TRUE(face->resolveSpaceGlyph());
    EXPECT_EQ(face->spaceAdvance, 320.0f);
}

TEST_F(FaceTest, FontsAreFoundByStoredSizeAndFreedEntriesReused) {
    FontPtr font = manager().getFont(face, 12.1f, FontMissCreate);
    ASSERT_TRUE(font);
    // The font asked for at 12.1 is found under 12.0, and 12.2 below leads to it as well: the
    // stored size counts, not the requested one.
    EXPECT_EQ(face->getFont(12.0f), font.get());
    EXPECT_EQ(manager().getFont(face, 12.2f, FontMissCreate).get(), font.get());
    FontPtr other = manager().getFont(face, 20.0f, FontMissCreate);
    font.reset();
    // Drops the list's own reference too. The entry stays behind empty, and the 30 px font takes
    // it, so the list remains at two.
    face->fonts[0].font.reset();
    EXPECT_EQ(face->getFont(12.0f), nullptr);
    FontPtr again = manager().getFont(face, 30.0f, FontMissCreate);
    EXPECT_EQ(face->fonts.size(), 2u);
    EXPECT_EQ(face->fonts[0].font.get(), again.get());
}

TEST_F(FaceTest, ClosestBakedSubstituteIsTheNearestSizeWithACurrentRect) {
    FontPtr small = manager().getFont(face, 10.0f, FontMissCreate);
    FontPtr large = manager().getFont(face, 30.0f, FontMissCreate);
    // Never baked. It is the exact match for 19, so finding another font shows that fonts without
    // a rect are skipped.
    FontPtr wanted = manager().getFont(face, 19.0f, FontMissCreate);
    const GlyphHandle h = small->getGlyphFromCodepoint('B');
    EXPECT_EQ(face->findClosestBakedGlyphFont(h, 19.0f, atlas->resetId), nullptr);
    ASSERT_TRUE(small->bakeGlyph(h, atlas->resetId));
    ASSERT_TRUE(large->bakeGlyph(h, atlas->resetId));
    // 10 is 9 away from 19 and 30 is 11 away, so the small font wins; for 25 the distances are 15
    // and 5.
    EXPECT_EQ(face->findClosestBakedGlyphFont(h, 19.0f, atlas->resetId), small.get());
    EXPECT_EQ(face->findClosestBakedGlyphFont(h, 25.0f, atlas->resetId), large.get());
    // A rect baked under another reset id no longer counts, even though both fonts were baked.
    EXPECT_EQ(face->findClosestBakedGlyphFont(h, 19.0f, uint16_t(atlas->resetId + 1)), nullptr);
}

TEST_F(FaceTest, LateGlyphResultsForUnknownFontsOrChangedGlyphsAreDropped) {
    FontPtr font = manager().getFont(face, 14.0f, FontMissCreate);
    const GlyphHandle h = font->getGlyphFromCodepoint('C');
    AsyncGlyphResult result;
    result.width = result.height = 1;
    result.pitch = 1;
    result.data = static_cast<uint8_t*>(std::malloc(1)); // freed by the call, else ASan reports a leak
    // No bake was requested for this glyph, so the result must leave it unresolved and without an
    // atlas rect.
    Font::applyAsyncGlyphResult(font.get(), h, 'C', result);
    EXPECT_FALSE(font->glyphs[h].resolved);
    EXPECT_EQ(font->glyphs[h].atlasRect, 0xFFFF);
}

TEST(FontFamily, DistancesAndMatches) {
    auto props = [](FontWeight w, FontStyle s, FontStretch t) {
        FaceProperties p;
        p.setWeight(w);
        p.setStyle(s);
        p.setStretch(t);
        return p;
    };
    using W = FontWeight;
    using S = FontStyle;
    using T = FontStretch;
    EXPECT_EQ(
        FontFamily::getDistance(props(W::Normal, S::Normal, T::Normal), props(W::Bold, S::Normal, T::Normal)),
        43u);
    EXPECT_EQ(FontFamily::getDistance(props(W::Normal, S::Normal, T::Normal),
                                      props(W::Normal, S::Oblique, T::Normal)),
              100u);
    EXPECT_EQ(FontFamily::getDistance(props(W::Normal, S::Normal, T::Normal),
                                      props(W::Normal, S::Italic, T::Normal)),
              200u);
    EXPECT_EQ(FontFamily::getDistance(props(W::Normal, S::Normal, T::Normal),
                                      props(W::Normal, S::Normal, T::Condensed)),
              25u);
    // Differences add up: 200 for italic against normal plus 43 for the weight.
    EXPECT_EQ(
        FontFamily::getDistance(props(W::Normal, S::Italic, T::Normal), props(W::Bold, S::Normal, T::Normal)),
        243u);
    // An undefined weight adds nothing, even against bold.
    EXPECT_EQ(FontFamily::getDistance(props(W::Undefined, S::Italic, T::Normal),
                                      props(W::Bold, S::Italic, T::Normal)),
              0u);

    FontFamily family;
    family.faces.push_back({{}, props(W::Bold, S::Normal, T::Normal), "bold", 0});
    family.faces.push_back({{}, props(W::Normal, S::Normal, T::Condensed), "cond1", 1});
    family.faces.push_back({{}, props(W::Normal, S::Normal, T::Condensed), "cond2", 2});
    const FaceProperties regular = props(W::Normal, S::Normal, T::Normal);
    // Bold is 43 away and both condensed faces 25; on a tie the face added first wins.
    EXPECT_EQ(family.getFaceDefintionCosestMatch(regular)->path, "cond1");
    EXPECT_EQ(family.getFaceDefintionExactMatch(regular), nullptr);
    EXPECT_EQ(family.getFilePathExactMatch(regular).first, "");
    family.faces.push_back({{}, regular, "regular", 3});
    EXPECT_EQ(family.getFilePathClosestMatch(regular), (std::pair<std::string, int>{"regular", 3}));
    EXPECT_EQ(FontFamily().getFaceDefintionCosestMatch(regular), nullptr);
}

} // namespace
} // namespace zr
