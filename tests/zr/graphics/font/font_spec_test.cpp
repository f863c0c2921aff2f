/*
 * Pins down the value rules of font descriptions: how weights, sizes and families are stored,
 * compared and completed. A FontSpec carries a size as well and converts to and from a FaceSpec,
 * whose family field has special values for undefined and unknown. The tests that register
 * families or defaults run on FontFixture, because these live in the process-wide FontManager,
 * which the fixture resets before and after.
 */
#include "font_test_support.h"
#include "zr/graphics/font/font_spec.h"

#include <cmath>

namespace zr {
namespace {

using test::FontFixture;

// The upper limit belongs to the class: 150 is still Thin and 151 is ExtraLight. Values of 0 and
// below are Undefined, and those above 925 are ExtraBlack.
TEST(FontSpec, WeightValuesMapToClassesAtTheirLimits) {
    const struct {
        int value;
        FontWeight weight;
    } cases[] = {
        {-5, FontWeight::Undefined},   {0, FontWeight::Undefined},    {150, FontWeight::Thin},
        {151, FontWeight::ExtraLight}, {350, FontWeight::SemiLight},  {400, FontWeight::Normal},
        {925, FontWeight::Black},      {926, FontWeight::ExtraBlack},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FontSpec::valueToFontWeight(c.value), c.weight) << c.value;
    EXPECT_EQ(FontSpec::fontWeightToValue(FontWeight::SemiLight), 350);
    EXPECT_EQ(FontSpec::fontWeightToValue(FontWeight(12)), 0);
    FaceSpec face;
    face.setWeightValue(700);
    EXPECT_EQ(face.getWeightValue(), 700);
    face.setWeightValue(-1);
    EXPECT_EQ(face.weight(), FontWeight::Undefined);
}

// 12.3 is 49.2 quarters, floored to 49, which is 12.25. The upper limit of 16383.75 is 65535
// quarters. Negative sizes and NaN become 0.
TEST(FontSpec, SizesAreFlooredToQuarterPixelsAndClamped) {
    const struct {
        float in, out;
    } cases[] = {{12.3f, 12.25f}, {20000.0f, 16383.75f}, {-4.0f, 0.0f}, {NAN, 0.0f}, {16383.75f, 16383.75f}};
    for (const auto& c : cases) {
        FontSpec spec;
        spec.setSize(c.in);
        EXPECT_EQ(spec.getSize(), c.out) << c.in;
    }
}

TEST(FontSpec, ReservedBitsSurviveEverySetter) {
    FontSpec spec;
    // The top five bits belong to none of the fields, so they are set first and each setter has to
    // write around them.
    spec.bits = 0xF8000000u;
    FaceSpec face;
    face.bits = 0xF8000000u;
    spec.setSize(30.0f);
    spec.setWeight(FontWeight::Bold);
    spec.setStyle(FontStyle::Italic);
    spec.setStretch(FontStretch::Expanded);
    spec.set(face);
    spec.replaceUndefined();
    face.setFamily(3);
    face.setWeight(FontWeight::Light);
    face.replaceUndefined();
    EXPECT_EQ(spec.bits & 0xF8000000u, 0xF8000000u);
    EXPECT_EQ(face.bits & 0xF8000000u, 0xF8000000u);
    EXPECT_EQ(spec.getSize(), 30.0f);
}

TEST(FontSpec, FamilyFieldRoundTripsUndefinedAndUnknown) {
    FontSpec spec;
    // Field value 0 means undefined and 0xFFFF means unknown. Handle 0 is a real family, so the
    // field cannot simply hold the handle.
    EXPECT_EQ(spec.getFaceSpec().familyField(), 0);
    spec.family = kFamilyUnknown;
    const FaceSpec face = spec.getFaceSpec();
    EXPECT_EQ(face.familyField(), 0xFFFF);
    FontSpec back;
    back.set(face);
    EXPECT_EQ(back.family, kFamilyUnknown);
    EXPECT_TRUE(back.getFaceSpec() == face);
    EXPECT_TRUE(back == spec);
    back.setSize(14.0f);
    // Size takes part in comparing two FontSpecs but is absent from FaceSpec, so specs with equal
    // faces can still differ.
    EXPECT_FALSE(back == spec);
    spec.family = 7;
    EXPECT_EQ(spec.getFaceSpec().family(), 7);
    EXPECT_EQ(spec.getFaceSpec().bits & 0xF8000000u, 0u);
}

TEST(FontSpec, SpecializationComparesOnlyWhatTheOtherDefines) {
    FontSpec a;
    a.family = 2;
    a.setSize(12.0f);
    a.setWeight(FontWeight::Bold);
    a.setStyle(FontStyle::Italic);
    FontSpec b;
    // Nothing is defined in b, so there is nothing that a could contradict.
    EXPECT_TRUE(a.isSpecializationOf(b));
    EXPECT_TRUE(a.isSpecializationOf(a));
    b.setWeight(FontWeight::Bold);
    EXPECT_TRUE(a.isSpecializationOf(b));
    b.setSize(13.0f);
    EXPECT_FALSE(a.isSpecializationOf(b));
    FaceSpec face;
    face.setFamily(2);
    face.setStyle(FontStyle::Italic);
    EXPECT_TRUE(a.isSpecializationOf(face));
    face.setFamily(3);
    EXPECT_FALSE(a.isSpecializationOf(face));
    FaceProperties p{a.getFaceProperties()}, q;
    q.setStretch(FontStretch::Condensed);
    // The stretch of p is undefined, and that does not satisfy a q that asks for Condensed.
    EXPECT_FALSE(p.isSpecializationOf(q));
}

TEST_F(FontFixture, ReplaceUndefinedFillsNormalAndDefaultsButKeepsUnknownFamily) {
    FaceSpec face;
    face.replaceUndefined();
    EXPECT_EQ(face.weight(), FontWeight::Normal);
    EXPECT_EQ(face.style(), FontStyle::Normal);
    EXPECT_EQ(face.stretch(), FontStretch::Normal);
    // Family has no Normal value to fall back on, so it stays undefined until it is set; handle 0
    // counts as set.
    EXPECT_FALSE(face.isFullyDefined());
    face.setFamily(0);
    EXPECT_TRUE(face.isFullyDefined());

    FontSpec defaults;
    defaults.family = 4;
    defaults.setSize(15.0f);
    manager().setDefaultFontSpec(defaults);
    FontSpec spec;
    spec.replaceUndefined();
    EXPECT_EQ(spec.family, 4);
    EXPECT_EQ(spec.getSize(), 15.0f);
    FontSpec unknown;
    unknown.family = kFamilyUnknown;
    unknown.replaceUndefined();
    EXPECT_EQ(unknown.family, kFamilyUnknown);

    FontSpec other;
    other.family = 9;
    other.setStyle(FontStyle::Oblique);
    FontSpec partial;
    // Undefined fields are taken from the other spec first. Weight is undefined in both, so it
    // ends as Normal.
    partial.replaceUndefined(other);
    EXPECT_EQ(partial.family, 9);
    EXPECT_EQ(partial.style(), FontStyle::Oblique);
    EXPECT_EQ(partial.weight(), FontWeight::Normal);
}

TEST_F(FontFixture, FamilyNamesResolveExactlyOrThroughTheListResolver) {
    // Handles follow the order of registration, so Alpha is 0 and Beta is 1. The names resolve
    // even though the paths lead nowhere.
    manager().addFaceInfo("Alpha", "/nowhere/alpha.ttf", 0);
    manager().addFaceInfo("Beta", "/nowhere/beta.ttf", 0);
    FontSpec spec;
    EXPECT_EQ(spec.setFontFamily("Beta"), 1);
    EXPECT_EQ(spec.getFontFamilyName().view(), "Beta");
    // A comma list is never looked up as one name.
    EXPECT_EQ(spec.setFontFamily("Missing, Alpha"), 0);
    FaceSpec face;
    // A failed lookup is stored as unknown, not as undefined, so replaceUndefined will not put a
    // default family in its place.
    EXPECT_EQ(face.setFontFamily(""), kFamilyUnknown);
    EXPECT_EQ(face.familyField(), 0xFFFF);
    EXPECT_TRUE(face.getFontFamilyName().empty());
}

} // namespace
} // namespace zr
