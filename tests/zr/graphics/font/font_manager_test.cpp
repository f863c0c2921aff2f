/*
 * Covers how the font manager turns family names and specs into fonts: parsing family lists,
 * generic names and hashes, registration, the default and dummy fallbacks, and the sweeps that
 * free unused fonts and faces. The fake renderer knows three families, and none is registered
 * until a request or an explicit call brings it in. Several tests therefore depend on order, as a
 * name has to be registered before it can serve as a default or be found by hash.
 */
#include "fake_font_renderer.h"
#include "font_test_support.h"
#include "zr/runtime/log_sink_memory.h"

namespace zr {
namespace {

using test::FakeFontRenderer;
using test::FontFixture;

class FontManagerTest : public FontFixture {
protected:
    void SetUp() override {
        FontFixture::SetUp();
        renderer = new FakeFontRenderer;
        renderer->families = {"Menlo", "Helvetica Neue", "Fira"};
        manager().addRenderer(renderer);
    }
    FakeFontRenderer* renderer = nullptr;
};

// The miss policy decides the end of the search: the full policy falls back to the dummy face,
// while creation alone returns no font when no family fits.
TEST_F(FontFixture, WithoutFamiliesEveryRequestEndsAtTheDummyFaceUnderTheFullPolicy) {
    FontSpec spec;
    spec.setSize(14.0f);
    FontPtr font = manager().getFont(spec, FontMissAll);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->face, manager().dummyFace());
    EXPECT_FALSE(manager().getFont(spec, FontMissCreate));
    // A size left undefined everywhere asks for 12 px.
    EXPECT_EQ(manager().getFont(FontSpec{}, FontMissAll)->spec.getSize(), 12.0f);
}

TEST_F(FontManagerTest, FamilyListsSkipEmptyItemsHonourQuotesAndProbeInOrder) {
    // The fake cannot load the first name, so the second wins. The failed name is not registered,
    // as the check below shows.
    const FontFamilyHandle menlo = manager().resolveFontFamily("SF Mono, Menlo");
    EXPECT_EQ(menlo, manager().getFontFamilyHandle("Menlo"));
    EXPECT_EQ(manager().getFontFamilyHandle("SF Mono"), kFamilyUnknown);
    // A quoted name keeps its inner spaces; "serif" without a default resolves through the system font.
    EXPECT_EQ(manager().resolveFontFamily(" , ,\t, ' Helvetica Neue ' , xx"), kFamilyUnknown);
    // Empty items are skipped, and the first family that loads ends the search before "serif" is
    // looked at.
    const FontFamilyHandle helvetica = manager().resolveFontFamily(",, 'Helvetica Neue' , serif");
    EXPECT_EQ(helvetica, manager().getFontFamilyHandle("Helvetica Neue"));
    // Text between the closing quote and the comma is ignored, so the stray x does not spoil the
    // name.
    const FontFamilyHandle fira = manager().resolveFontFamily("\"Fira\"x, Menlo");
    EXPECT_EQ(fira, manager().getFontFamilyHandle("Fira"));
    EXPECT_EQ(manager().resolveFontFamily(""), kFamilyUnknown);
    // Registered names are not probed again, and never by hash.
    const int loads = renderer->familyLoads;
    EXPECT_EQ(manager().resolveFontFamily("Menlo"), menlo);
    EXPECT_EQ(manager().resolveFontFamilyByHash(FontManager::familyNameHash("Nope")), kFamilyUnknown);
    // An unchanged counter proves that neither the registered name nor the unknown hash reached
    // the renderer.
    EXPECT_EQ(renderer->familyLoads, loads);
    EXPECT_EQ(manager().resolveFontFamilyByHash(FontManager::familyNameHash("Fira")), fira);
}

TEST_F(FontManagerTest, GenericNamesMatchInAnyCaseAndByTheirHashes) {
    // ensureFontFamily comes first because a default can only name a registered family.
    manager().setDefaultMonospaceFontSpec(manager().ensureFontFamily("Menlo"), 12.0f);
    manager().setDefaultFontSpec(manager().ensureFontFamily("Fira"), 13.0f);
    const FontFamilyHandle menlo = manager().getFontFamilyHandle("Menlo");
    const FontFamilyHandle fira = manager().getFontFamilyHandle("Fira");
    EXPECT_EQ(manager().resolveFontFamily("MonoSpace"), menlo);
    // The hash leads to the same family as the generic name in the line above, so callers holding
    // just the hash get the same default.
    EXPECT_EQ(manager().resolveFontFamilyByHash(0xBADC2464), menlo);
    EXPECT_EQ(manager().resolveFontFamily("SERIF"), fira);
    EXPECT_EQ(manager().resolveFontFamilyByHash(0x8DFF0CDE), fira);
    EXPECT_EQ(FontManager::familyNameHash("system-ui"), 0x21CABED1u);
    EXPECT_EQ(FontManager::familyNameHash("ui-monospace"), 0xADC719A5u);
    EXPECT_EQ(FontManager::familyNameHash(""), 0u);
    // Names other than generic ones are case-sensitive.
    EXPECT_EQ(manager().resolveFontFamily("menlo"), kFamilyUnknown);
    // Bytes above 0x7F are hashed as signed values.
    EXPECT_NE(FontManager::familyNameHash("\xC3\xA9"), 0x0u);
    EXPECT_NE(FontManager::familyNameHash("\xC3\xA9"), 0x6B1B1B13u);
}

TEST_F(FontManagerTest, RegistrationSharesOneFamilyAndOnlyNewFamiliesBumpTheGeneration) {
    // addFaceInfo leaves the generation alone, even when it creates the family. Ensuring an
    // unregistered name adds one and removing a family adds another, so the count goes from start
    // to start + 2.
    const uint32_t start = manager().familyGeneration;
    manager().addFaceInfo("Own", "/a.ttf", 0);
    manager().addFaceInfo("Own", "/b.ttf", 1);
    EXPECT_EQ(manager().familyGeneration, start);
    FontFamily* family = manager().getFontFamily(qk::ImmutableString("Own"));
    ASSERT_NE(family, nullptr);
    EXPECT_EQ(family->faces.size(), 2u);
    // A face registered without properties counts as normal weight.
    EXPECT_EQ(family->faces[0].properties.weight(), FontWeight::Normal);
    // A new family may move the family table, so keep the handle, not the pointer.
    const FontFamilyHandle own = family->handle;
    manager().ensureFontFamily("Other");
    EXPECT_EQ(manager().familyGeneration, start + 1);
    // The two special handles differ in name: unknown reads "unknown", undefined is empty.
    EXPECT_EQ(manager().getFontFamilyName(kFamilyUnknown).view(), "unknown");
    EXPECT_TRUE(manager().getFontFamilyName(kFamilyUndefined).empty());
    manager().removeFontFamily(own);
    EXPECT_EQ(manager().familyGeneration, start + 2);
    EXPECT_EQ(manager().getFontFamilyHandle("Own"), kFamilyUnknown);
    manager().setFontFamilyMonospace(qk::ImmutableString("Nope"), MonospaceClass::Monospace); // ignored
}

TEST_F(FontManagerTest, DefaultFamilyStandsInOnlyWhenTheDefaultIsComplete) {
    FontSpec undefinedFamily;
    undefinedFamily.setSize(14.0f);
    // No default family is set yet, so the undefined family ends at the dummy.
    EXPECT_EQ(manager().getFont(undefinedFamily, FontMissAll)->face, manager().dummyFace());
    manager().setDefaultFontSpec(qk::ImmutableString("Fira"), 13.0f); // not registered yet
    // Setting a default by an unregistered name does not load it; the default's family becomes
    // unknown. Registering the family first, as below, makes the default usable.
    EXPECT_EQ(manager().getDefaultFontSpec().family, kFamilyUnknown);
    manager().setDefaultFontSpec(manager().ensureFontFamily("Fira"), 13.0f);
    FontPtr font = manager().getFont(undefinedFamily, FontMissAll);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->face->spec.family(), manager().getFontFamilyHandle("Fira"));
    // An unknown family draws boxes under the full policy and the default family without the dummy.
    FontSpec unknown = undefinedFamily;
    unknown.family = kFamilyUnknown;
    EXPECT_EQ(manager().getFont(unknown, FontMissAll)->face, manager().dummyFace());
    EXPECT_EQ(manager().getFont(unknown, FontMissDefaultFamily | FontMissCreate)->face, font->face);
}

// The argument is the current frame. The sweep at 50 finds the font still held; the one at 100 is
// the first to see it unused, and its wait starts there. At 339 only 239 frames have passed, and
// at 340 it is freed. Counting from 50 would have freed it by 339.
TEST_F(FontManagerTest, UnusedFontsGoAfter240FramesAndTheirFacesInTheSameSweep) {
    FaceSpec spec;
    spec.setFontFamily("Menlo");
    {
        FontPtr font = manager().getFont(spec, 12.0f, FontMissCreate);
        ASSERT_TRUE(font);
        EXPECT_FALSE(manager().clearUnusedFonts(50));
    }
    FontManager::Stats stats;
    manager().getStats(stats);
    EXPECT_EQ(stats.faces, 1u);
    EXPECT_EQ(stats.fonts, 1u);
    EXPECT_EQ(stats.unusedFonts, 1u);
    EXPECT_FALSE(manager().clearUnusedFonts(100));
    EXPECT_FALSE(manager().clearUnusedFonts(339));
    // The face stays as long as its font exists, so the font sweep has to run before the face
    // sweep.
    EXPECT_FALSE(manager().clearUnusedFaces());
    EXPECT_TRUE(manager().clearUnusedFonts(340));
    EXPECT_TRUE(manager().clearUnusedFaces());
    manager().getStats(stats);
    EXPECT_EQ(stats.faces, 0u);
}

TEST_F(FontManagerTest, SystemSpecsFallBackThroughTheirListsAndFillTheDefaults) {
    manager().resolveDefaultFontSpecs();
    // The fake renderer knows neither the generic matches nor the fallback lists.
    EXPECT_EQ(manager().getDefaultFontSpec().bits, 0x1A2A5u);
    EXPECT_EQ(manager().getDefaultMonospaceFontSpec().bits, 0x182A5u);
    // The default of 13 px doubles at 192 dots per inch; the converter below has equal values on
    // both sides and leaves it at 13.
    EXPECT_EQ(manager().getSystemUIFontSpecPx(uint16_t(192)).getSize(), 26.0f);
    qk::DimensionConverter same{120, 120};
    EXPECT_EQ(manager().getSystemUIFontSpecPx(same).getSize(), 13.0f);
}

} // namespace
} // namespace zr
