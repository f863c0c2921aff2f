/*
 * Checks the tables that map CSS names to ids and back: properties, keywords, pseudo-classes,
 * units and named colours. Lookups by name are compared with lookups by id, so a row that is
 * misplaced or unreachable shows up. Some words mean different things for different properties,
 * and those go through the parser with declValue.
 */
#include "css_test_util.h"
#include "zr/styling/css/css_vocabulary.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace zr::css {
namespace {

TEST(CSSVocabulary, EveryPropertyNameLooksUpToItsOwnIdAndBack) {
    // A set is used because several names can share one id, and such aliases must count once.
    std::set<int> seen;
    for (const NameRow& row : kPropertyTable) {
        EXPECT_EQ(lookupPropertyName({row.name, row.length}), row.id) << row.name;
        seen.insert(row.id);
    }
    // These names can be printed for their id but not written in a style sheet, so looking them up
    // gives kPropertyCount, the value for "not found".
    for (const NameRow& row : kDisplayOnlyPropertyTable) {
        EXPECT_EQ(lookupPropertyName({row.name, row.length}), kPropertyCount) << row.name;
        EXPECT_EQ(cssPropertyName(PropertyID(row.id)), row.name);
        seen.insert(row.id);
    }
    // Both tables together cover 120 distinct ids. Adding a property to either one changes this
    // number.
    EXPECT_EQ(seen.size(), 120u);
}

// An id with several names prints the one listed first. For example, font-variant-emoji also leads
// to kFontFeatureSettings, yet the name given back is font-feature-settings, so row order matters.
TEST(CSSVocabulary, PropertyNamesPreferTheFirstRowOfAnId) {
    struct Case {
        PropertyID id;
        const char* name;
    } cases[] = {{kFontFeatureSettings, "font-feature-settings"}, {kPrefWidth, "pref-width"},
                 {kBackgroundSizeY, "-zr-background-size-y"},     {kCaretColor, "caret-color"},
                 {kAnimationPlayState, "animation-play-state"},   {kPaddingTop, "padding-top"}};
    for (const Case& c : cases)
        EXPECT_EQ(cssPropertyName(c.id), c.name);
    EXPECT_EQ(cssPropertyName(kPropertyCount).data(), nullptr);
}

// Neither a name with an extra letter nor a mere beginning of a name may match. --icon-color is
// found here despite its dashes, because it is a built-in property and not a variable.
TEST(CSSVocabulary, PropertyLookupFoldsCaseAndNeedsExactLength) {
    struct Case {
        const char* name;
        PropertyID id;
    } cases[] = {{"Padding-Top", kPaddingTop},
                 {"COLOR", kColor},
                 {"padding-topx", kPropertyCount},
                 {"font-variant-", kPropertyCount},
                 {"--icon-color", kIconColor},
                 {"font-variant-emoji", kFontFeatureSettings},
                 {"transition-property", kPropertyCount},
                 {"", kPropertyCount},
                 {"z-index", kZIndex}};
    for (const Case& c : cases)
        EXPECT_EQ(lookupPropertyName(c.name), c.id) << c.name;
}

TEST(CSSVocabulary, KeywordPseudoClassAndUnitNames) {
    EXPECT_EQ(cssKeywordName(kKwCurrentColor), "currentcolor");
    EXPECT_EQ(cssKeywordName(kKwSpace), "space");
    // Null data marks an id without a name, which an empty() check alone could not tell from an
    // empty name.
    EXPECT_EQ(cssKeywordName(kKwUnnamed13).data(), nullptr);
    EXPECT_EQ(cssKeywordName(CSSKeyword(50)).data(), nullptr);
    EXPECT_EQ(cssPseudoClassName(kPseudoFocusWithin), "focus-within");
    EXPECT_EQ(cssPseudoClassName(kPseudoRoot), "root");
    EXPECT_EQ(cssPseudoClassName(0x3).data(), nullptr);
    EXPECT_EQ(cssPseudoClassName(kPseudoNthChild).data(), nullptr);
    EXPECT_EQ(cssUnitSuffix(kUnitRem), "rem");
    EXPECT_EQ(cssUnitSuffix(kUnitPercent), "%");
    // Units without a suffix differ from that: they return an empty view with real data behind it.
    for (int unit : {0, 9}) {
        EXPECT_NE(cssUnitSuffix(CSSUnit(unit)).data(), nullptr);
        EXPECT_TRUE(cssUnitSuffix(CSSUnit(unit)).empty());
    }
}

TEST(CSSVocabulary, ValueWordsAndLineWidthsDependOnTheProperty) {
    using namespace test;
    EXPECT_EQ(declValue("border-top-width", "Medium", kBorderTopWidth), px(3));
    EXPECT_EQ(declValue("border-top-width", "THIN", kBorderTopWidth), px(1));
    // The line width words are turned into lengths for border widths, but medium is no value for
    // font-size.
    EXPECT_FALSE(declValue("font-size", "medium", kFontSize).valid());
    // The parser accepts transparent as colour word 0, although the table of named colours does
    // not contain it.
    EXPECT_EQ(declValue("color", "transparent", kColor), CSSValue::color(0));
    EXPECT_EQ(declValue("color", "inherit", kColor), CSSValue::inherit());
    EXPECT_EQ(declValue("text-align", "Center", kTextAlign), kw(kKwCenter));
    // round and space are read as text by their grammars, never as keywords.
    EXPECT_EQ(declValue("text-align", "round", kTextAlign), CSSValue::name(cssId("round")));
}

TEST(CSSVocabulary, NamedColoursAreCaseInsensitiveAndBounded) {
    uint32_t word = 0;
    // The lookup writes its result through the reference, so success is asserted before word is
    // read.
    ASSERT_TRUE(lookupNamedColor("ALICEBLUE", word));
    EXPECT_EQ(word, test::rgba(0xF0, 0xF8, 0xFF));
    ASSERT_TRUE(lookupNamedColor("rebeccapurple", word));
    EXPECT_EQ(word, test::rgba(0x66, 0x33, 0x99));
    ASSERT_TRUE(lookupNamedColor("grey", word));
    EXPECT_EQ(word, test::rgba(0x80, 0x80, 0x80));
    EXPECT_TRUE(lookupNamedColor("lightgoldenrodyellow", word));
    // One letter beyond a 20-letter name must fail and not match on its beginning.
    EXPECT_FALSE(lookupNamedColor("lightgoldenrodyellowx", word));
    EXPECT_FALSE(lookupNamedColor("transparent", word));
}

} // namespace
} // namespace zr::css
