/*
 * Checks how font, content, transform, transform-origin, filter and will-change declarations turn
 * into stored values. Tests parse a small block with test::parseBlock, then read the result back
 * by property id. The fixture installs a shared family lookup before parsing and clears it
 * afterwards, so family names come out as fixed numbers. Feature lists, filter functions and
 * shadows don't fit in one CSSValue: the declaration holds an index, and the list itself is
 * fetched from the sheet, which must still be alive.
 */
#include "css_test_util.h"
#include "zr/styling/css/font_family_lookup.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zr::css {
namespace {

using test::kw;
using test::pct;
using test::px;

// Families the tests know: "serif" resolves to 7, "Fira Code" to 9, the
// default family is 1.
class FontProperties : public ::testing::Test {
protected:
    // The comparison is exact, including case. The unknown value is what makes a family list move
    // on to its next name.
    static uint16_t byName(std::string_view name) {
        if (name == "serif") return 7;
        if (name == "Fira Code") return 9;
        return kUnknownFontFamily;
    }
    // Only serif is known by hash, so "Fira Code" can be found through byName alone.
    static uint16_t byHash(uint32_t hash) { return hash == cssId("serif") ? 7 : kUnknownFontFamily; }
    static uint16_t defaultFamily() { return 1; }
    // The lookup takes plain function pointers, which is why the three functions are static. It
    // must be set before a test parses anything.
    void SetUp() override { setFontFamilyLookup({&byName, &byHash, &defaultFamily}); }
    // The lookup outlives the fixture object, so it is emptied here to keep these families out of
    // tests that run later in the same process.
    void TearDown() override { setFontFamilyLookup({}); }
};

TEST_F(FontProperties, FamilyListsTakeTheFirstResolvedName) {
    // When no name resolves, nothing is declared. The longhand doesn't fall back to the default
    // family 1, unlike the font shorthand below.
    EXPECT_FALSE(test::declares(*test::parseBlock("font-family: Nope, Other"), kFontFamily));
    EXPECT_EQ(test::declValue("font-family", "Nope, serif", kFontFamily), CSSValue::integer(7));
    EXPECT_EQ(test::declValue("font-family", "\"Fira Code\", serif", kFontFamily), CSSValue::integer(9));
    EXPECT_FALSE(test::declares(*test::parseBlock("font-family: Fira Code"), kFontFamily))
        << "unquoted words are tried one by one";
    auto viaVar = test::parseBlock("--f: serif; font-family: var(--f)");
    EXPECT_EQ(test::valueOf(*viaVar, kFontFamily), CSSValue::integer(7));
}

TEST_F(FontProperties, WeightAndStretch) {
    // Relative and numeric weights become integers, with Bolder fixed at 700 whatever the parent
    // has, while bold stays a keyword. Code that reads the weight has to accept both forms.
    EXPECT_EQ(test::declValue("font-weight", "Bolder", kFontWeight), CSSValue::integer(700));
    EXPECT_EQ(test::declValue("font-weight", "750", kFontWeight), CSSValue::integer(750));
    EXPECT_EQ(test::declValue("font-weight", "bold", kFontWeight), kw(kKwBold));
    // Widths are stored as steps 1 to 9. A percentage goes to the nearest step: 100% is step 5 and
    // 112.5% is step 6, so their midpoint 106.25% still gives 5 and 106.3% gives 6.
    struct Case {
        const char* value;
        int stretch;
    } cases[] = {{"100%", 5},      {"106.25%", 5},        {"106.3%", 6}, {"50%", 1},
                 {"condensed", 3}, {"ULTRA-EXPANDED", 9}, {"200%", 9}};
    for (const Case& c : cases)
        EXPECT_EQ(test::declValue("font-stretch", c.value, kFontStretch), CSSValue::integer(c.stretch))
            << c.value;
    EXPECT_FALSE(test::declares(*test::parseBlock("font-stretch: wide"), kFontStretch));
}

TEST_F(FontProperties, FeatureLists) {
    // Follows the index in the declaration to the feature list and copies tag and value into
    // pairs, because the sheet is destroyed when the lambda returns.
    auto features = [](const std::string& body) {
        auto sheet = test::parseBlock(body);
        std::vector<std::pair<uint32_t, uint32_t>> out;
        const CSSValue v = test::valueOf(*sheet, kFontFeatureSettings);
        for (const FontFeatureSpec& f : sheet->getFontFeatureList(uint16_t(v.payload)))
            out.push_back({f.tag, f.value});
        return out;
    };
    using F = std::vector<std::pair<uint32_t, uint32_t>>;
    // A tag packs four ASCII letters with the first in the top byte: l, i, g, a are 6C, 69, 67,
    // 61.
    const uint32_t liga = 0x6C696761, smcp = 0x736D6370, c2sc = 0x63327363, tnum = 0x746E756D;
    // A tag without a number counts as 1. The three-letter "abc" is left out without losing the
    // entries before it.
    EXPECT_EQ(features("font-feature-settings: \"liga\" 0, \"tnum\", \"abc\" 1"), (F{{liga, 0}, {tnum, 1}}));
    // Longer names are cut to four letters, so "ligature" becomes liga; off and on stand for 0 and
    // 1.
    EXPECT_EQ(features("font-feature-settings: \"ligature\" off, \"smcp\" on"), (F{{liga, 0}, {smcp, 1}}));
    // The number exceeds 32 bits and is clamped to the largest value instead of wrapping.
    EXPECT_EQ(features("font-feature-settings: \"liga\" 99999999999"), (F{{liga, 0xFFFFFFFFu}}));
    // The font-variant properties fill the same list as font-feature-settings. One keyword can add
    // two entries, as all-small-caps does with smcp and c2sc, and normal adds none.
    EXPECT_EQ(features("font-variant-numeric: small-caps"), (F{{smcp, 1}}));
    EXPECT_EQ(features("font-variant: all-small-caps normal tabular-nums"),
              (F{{smcp, 1}, {c2sc, 1}, {tnum, 1}}));
    EXPECT_EQ(features("font-variant-caps: normal"), F{});
}

TEST_F(FontProperties, FontShorthand) {
    auto sheet = test::parseBlock("font: bold 12px/1.5 serif");
    // The shorthand writes all five longhands, including those left out: the style is stored as
    // normal though the text doesn't mention it.
    ASSERT_EQ(sheet->declarations().size(), 5u);
    EXPECT_EQ(test::valueOf(*sheet, kFontSize), px(12));
    EXPECT_EQ(test::valueOf(*sheet, kFontWeight), kw(kKwBold));
    EXPECT_EQ(test::valueOf(*sheet, kLineHeight), CSSValue::number(1.5f));
    EXPECT_EQ(test::valueOf(*sheet, kFontStyle), kw(kKwNormal));
    EXPECT_EQ(test::valueOf(*sheet, kFontFamily), CSSValue::integer(7));

    auto italic = test::parseBlock("font: italic semibold 10pt Unknown");
    EXPECT_EQ(test::valueOf(*italic, kFontStyle), kw(kKwItalic));
    EXPECT_EQ(test::valueOf(*italic, kFontWeight), CSSValue::integer(600));
    // Unlike the longhand, the shorthand stores the default family when no name resolves.
    EXPECT_EQ(test::valueOf(*italic, kFontFamily), CSSValue::integer(1)) << "the default family";

    // Size and family are both required; if either is missing, none of the longhands is written.
    EXPECT_TRUE(test::parseBlock("font: 12px")->declarations().empty());
    EXPECT_TRUE(test::parseBlock("font: bold serif")->declarations().empty());
    EXPECT_EQ(test::parseBlock("font: inherit")->declarations().size(), 5u);
    auto deferred = test::parseBlock("font: var(--size) serif");
    // With a var() in the shorthand the family reads unset, even though serif is written out.
    EXPECT_EQ(test::valueOf(*deferred, kFontFamily), kw(kKwUnset));
}

TEST_F(FontProperties, Content) {
    // A one-character string is stored as its code point, so é gives 0xE9 and not its UTF-8 bytes.
    // The lone surrogate d800 becomes the replacement character FFFD. The empty string and url()
    // give 1; none, normal and inherit give 0.
    struct Case {
        const char* value;
        PropertyID id;
        int32_t stored;
    } cases[] = {{"\"\\e900\"", kContent, 0xE900},
                 {"\"\"", kContent, 1},
                 {"\"é\"", kContent, 0xE9},
                 {"\"\\d800\"", kContent, 0xFFFD},
                 {"none", kContent, 0},
                 {"normal", kContent, 0},
                 {"inherit", kContent, 0},
                 {"url(x)", kContent, 1},
                 {"attr(data-label)", kContentAttr, int32_t(cssId("data-label"))}};
    for (const Case& c : cases)
        EXPECT_EQ(test::declValue("content", c.value, c.id), CSSValue::integer(c.stored)) << c.value;
    // attr() stores the hashed attribute name under kContentAttr and leaves kContent undeclared.
    EXPECT_FALSE(test::declares(*test::parseBlock("content: attr(data-label)"), kContent));
}

TEST_F(FontProperties, TransformSlots) {
    // Returns the seven slots in a fixed order that the indices below rely on: 0 rotation in
    // degrees, 1 and 2 translation, 3 and 4 scale, 5 and 6 skew.
    auto slots = [](const std::string& value) {
        auto sheet = test::parseBlock("transform:" + value);
        std::vector<CSSValue> out;
        for (PropertyID id : {kTransform, kTranslateX, kTranslateY, kScaleX, kScaleY, kSkewX, kSkewY})
            out.push_back(test::valueOf(*sheet, id));
        return out;
    };
    const CSSValue zero = CSSValue::number(0), one = CSSValue::number(1);
    // Slots no function touches get identity values: 0% translation, scale 1, rotation and skew 0.
    EXPECT_EQ(
        slots("translateX(10px) scale(2)"),
        (std::vector<CSSValue>{zero, px(10), pct(0), CSSValue::number(2), CSSValue::number(2), zero, zero}));
    // A later translate replaces the earlier one; the offsets are not added up.
    EXPECT_EQ(slots("translate(5%) translate(1px, 2px)"),
              (std::vector<CSSValue>{zero, px(1), px(2), one, one, zero, zero}));
    // translate() with one argument does set Y, to 0px, which differs from the 0% of an untouched
    // slot.
    EXPECT_EQ(slots("translate(5%)")[2], px(0));
    EXPECT_EQ(slots("matrix(1, 0, 0, 1, 0, 0)"),
              (std::vector<CSSValue>{zero, test::pxf(0), test::pxf(0), one, one, zero, zero}));
    EXPECT_EQ(slots("rotate(90deg)")[0], slots("rotateZ(90deg)")[0]);
    EXPECT_EQ(slots("none"), (std::vector<CSSValue>{zero, pct(0), pct(0), one, one, zero, zero}));
    EXPECT_EQ(slots("inherit")[0], CSSValue::inherit());
    EXPECT_EQ(slots("skew(10deg) scaleY(3)")[5], CSSValue::number(10));

    // The matrix is split into rotation, scale and translation. This mirror has determinant -1 and
    // must come out as scaleX -1 with no rotation, not as a half turn with a negative scaleY.
    auto flipped = slots("matrix(-1, 0, 0, 1, 3, 4)");
    EXPECT_FLOAT_EQ(flipped[3].asFloat(), -1);
    EXPECT_FLOAT_EQ(flipped[0].asFloat(), 0);
    EXPECT_EQ(flipped[1], test::pxf(3));
    auto rotated = slots("matrix(0, 1, -1, 0, 0, 0)");
    EXPECT_NEAR(rotated[0].asFloat(), 90, 1e-4);

    // A matrix with determinant 0 can't be split, so it is reported and the scale(3) before it
    // stays in force.
    auto singular = test::parseBlock("transform: scale(3) matrix(0, 0, 0, 0, 5, 5)");
    EXPECT_TRUE(test::hasError(*singular, "matrix() is singular (determinant 0)"));
    EXPECT_EQ(test::valueOf(*singular, kScaleX), CSSValue::number(3));
}

TEST_F(FontProperties, TransformOrigin) {
    auto right = test::parseBlock("transform-origin: right");
    EXPECT_EQ(test::valueOf(*right, kTransformOriginX), pct(100));
    EXPECT_EQ(test::valueOf(*right, kTransformOriginY), pct(50));
    // Keywords pick their own axis, so the vertical one may come first.
    auto topLeft = test::parseBlock("transform-origin: top left");
    EXPECT_EQ(test::valueOf(*topLeft, kTransformOriginX), pct(0));
    EXPECT_EQ(test::valueOf(*topLeft, kTransformOriginY), pct(0));
    EXPECT_TRUE(test::hasError(*test::parseBlock("transform-origin: red"),
                               "transform-origin expects a length, percentage or keyword"));
}

TEST_F(FontProperties, FiltersAndHints) {
    auto sheet =
        test::parseBlock("filter: blur(4px) grayscale(50%) hue-rotate(0.5turn) drop-shadow(-1.5px 0 2px red)"
                         " drop-shadow(1px 1px)");
    // One filter declaration is spread over three properties: the blur radius as a number, the
    // other functions as one list, the drop shadows as another. That is why the function list has
    // two entries here and not five.
    EXPECT_EQ(test::valueOf(*sheet, kFilter), CSSValue::number(4));
    auto functions = sheet->getFilterList(uint16_t(test::valueOf(*sheet, kFilterFunctions).payload));
    ASSERT_EQ(functions.size(), 2u);
    EXPECT_EQ(functions[0].function, kFilterGrayscale);
    // Amounts are normalised: 50% becomes 0.5 and half a turn becomes 180 degrees.
    EXPECT_FLOAT_EQ(functions[0].amount, 0.5f);
    EXPECT_FLOAT_EQ(functions[1].amount, 180);
    auto shadows = sheet->getShadowList(uint16_t(test::valueOf(*sheet, kFilterDropShadow).payload));
    ASSERT_EQ(shadows.size(), 2u);
    // Shadow offsets are whole pixels, so -1.5px is stored as -2. A shadow without a colour is
    // black.
    EXPECT_EQ(shadows[0].offsetX, -2);
    EXPECT_EQ(shadows[0].blur, 2);
    EXPECT_EQ(shadows[0].color, test::rgba(255, 0, 0));
    EXPECT_EQ(shadows[1].color, test::rgba(0, 0, 0));

    auto none = test::parseBlock("filter: none");
    // none writes all three properties, so the lists of an earlier filter can't remain in effect
    // beside a blur of 0.
    EXPECT_EQ(test::valueOf(*none, kFilter), CSSValue::number(0));
    EXPECT_EQ(test::valueOf(*none, kFilterFunctions), CSSValue::integer(kNoIndex));
    EXPECT_EQ(test::valueOf(*none, kFilterDropShadow), CSSValue::integer(kNoIndex));
    auto deferred = test::parseBlock("filter: drop-shadow(1px 1px var(--c))");
    EXPECT_EQ(test::valueOf(*deferred, kFilterDropShadow), kw(kKwUnset));

    // A negative radius is clamped to 0, and saturate() leaves no trace in this property.
    EXPECT_EQ(test::declValue("backdrop-filter", "blur(-3px)", kBackdropFilter), CSSValue::number(0));
    EXPECT_EQ(test::declValue("backdrop-filter", "saturate(2) blur(6px)", kBackdropFilter),
              CSSValue::number(6));
    // The stored value is a flag: transform anywhere in this list sets it, scroll-position alone
    // doesn't.
    EXPECT_EQ(test::declValue("will-change", "transform, scroll-position", kWillChange), CSSValue::number(1));
    EXPECT_EQ(test::declValue("will-change", "scroll-position", kWillChange), CSSValue::number(0));
}

} // namespace
} // namespace zr::css
