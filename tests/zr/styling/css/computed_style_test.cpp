/*
 * Checks how a computed style record takes declarations, resets and inheritance, how font feature
 * lists are turned into small handles, and how a filter chain changes a colour. The record tests
 * write through applyDeclaration or inheritProperty and then read the fields directly, including
 * packed bits and the flags that go with a value. The handle tests work on one table that outlives
 * each test, so they must remove what they add: a later test counts the free slots. Filter cases
 * are plain input and output pairs.
 */
#include "css_test_util.h"

#include "zr/styling/css/color_filter_chain.h"
#include "zr/styling/css/computed_style.h"
#include "zr/styling/css/font_feature_handles.h"
#include "zr/styling/css/style_sheet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace zr::css {
namespace {

using test::kw;
using test::pct;
using test::pxf;

TEST(ComputedStyle, ContentHasNoHiddenPaddingAndStartsInitial) {
    // Built over garbage and over zeros, every content byte must come out the
    // same, or byte comparison of records would see stale padding.
    alignas(ComputedStyle) unsigned char dirty[sizeof(ComputedStyle)];
    alignas(ComputedStyle) unsigned char clean[sizeof(ComputedStyle)];
    // The two fills differ on purpose: a byte that construction does not write stays 0xAB on one
    // side and 0 on the other, and memcmp finds it.
    std::memset(dirty, 0xAB, sizeof dirty);
    std::memset(clean, 0, sizeof clean);
    // There are no parentheses after the type, so the language adds no zero fill that could hide
    // an unwritten byte.
    auto* a = new (dirty) ComputedStyle;
    auto* b = new (clean) ComputedStyle;
    // Only the content part is compared; refCount and poolHandle are outside what counts as equal.
    EXPECT_EQ(std::memcmp(dirty, clean, kComputedStyleContentSize), 0);
    EXPECT_TRUE(a->contentEquals(*b));
    EXPECT_TRUE(a->contentIsInitial());

    ComputedStyle s;
    s.applyDeclaration(kPaddingTop, pxf(3));
    EXPECT_FALSE(s.contentIsInitial());
    // Both get values other than their defaults, so a reset that wrote over the whole record would
    // show up below.
    s.refCount = 7;
    s.poolHandle = 3;
    s.setInitialValues();
    EXPECT_TRUE(s.contentIsInitial());
    EXPECT_EQ(s.refCount, 7u); // bookkeeping is not content
    EXPECT_EQ(s.color, qk::Color(0xFF000000u));
    EXPECT_EQ(s.transformOriginXPercent, 1);
    EXPECT_EQ(s.fontFamily, 0xFFFF);
}

// One declaration applied to a prepared record, with a predicate over the result. A predicate is
// used instead of an expected value because many rules touch several fields, or must leave one
// alone.
struct DeclCase {
    const char* name;
    PropertyID property;
    CSSValue value;
    std::function<bool(const ComputedStyle&)> holds;
};

// fontSpec packs four values: weight class in bits 0 to 4, slant in 5 and 6, stretch in 7 to 10,
// and the size in quarter pixels from bit 11 up. So 12.5px is stored as 50, and 20000px would be
// 80000 but stops at 65535. Weights round up to the next hundred after dropping the fraction, and
// class 4 is skipped: 400.9 gives 5, 650 and 700 give 8, 701 gives 9.
TEST(ComputedStyle, ApplyDeclarationWritesFieldsByPropertyRules) {
    // textDecoration holds the line in its low four bits and the style above them, and setting one
    // keeps the other. Backdrop blur is stored in quarters, so 2.6px is 10.4 and becomes 10.
    // Values of the wrong kind are mostly ignored, but auto, none and normal have a meaning that
    // depends on the property: auto is 0 for a margin, -1 for a width, and for left it clears
    // leftSet while the old number stays.
    const std::vector<DeclCase> cases = {
        {"margin auto is 0", kMarginLeft, kw(kKwAuto), [](auto& s) { return s.marginLeft == 0; }},
        {"min-width auto is no limit", kMinWidth, kw(kKwAuto), [](auto& s) { return s.minWidth == -1; }},
        {"scroll-fade auto ignored", kScrollFadeSize, kw(kKwAuto), [](auto& s) { return s.scrollFadeSize == 5; }},
        {"scroll-fade none is 0", kScrollFadeSize, kw(kKwNone), [](auto& s) { return s.scrollFadeSize == 0; }},
        {"padding ignores keywords", kPaddingTop, kw(kKwAuto), [](auto& s) { return s.paddingTop == 5; }},
        {"padding ignores colours", kPaddingTop, CSSValue::color(1), [](auto& s) { return s.paddingTop == 5; }},
        {"line-height percent", kLineHeight, pct(150),
         [](auto& s) { return s.lineHeight == 1.5f && s.lineHeightExplicit == 1; }},
        {"line-height number", kLineHeight, CSSValue::number(1.2f),
         [](auto& s) { return s.lineHeight == 1.2f && s.lineHeightExplicit == 1; }},
        {"line-height length", kLineHeight, pxf(20),
         [](auto& s) { return s.lineHeight == 0 && s.lineHeightExplicit == 1; }},
        {"weight 650", kFontWeight, CSSValue::integer(650), [](auto& s) { return (s.fontSpec & 0x1F) == 8; }},
        {"weight 700", kFontWeight, CSSValue::integer(700), [](auto& s) { return (s.fontSpec & 0x1F) == 8; }},
        {"weight 701", kFontWeight, CSSValue::integer(701), [](auto& s) { return (s.fontSpec & 0x1F) == 9; }},
        {"weight 0", kFontWeight, CSSValue::integer(0), [](auto& s) { return (s.fontSpec & 0x1F) == 1; }},
        {"weight 400 skips class 4", kFontWeight, CSSValue::number(400.9f),
         [](auto& s) { return (s.fontSpec & 0x1F) == 5; }},
        {"weight bold", kFontWeight, kw(kKwBold), [](auto& s) { return (s.fontSpec & 0x1F) == 8; }},
        {"font-size huge", kFontSize, pxf(20000), [](auto& s) { return s.fontSpec >> 11 == 65535; }},
        {"font-size negative", kFontSize, pxf(-3), [](auto& s) { return s.fontSpec >> 11 == 0; }},
        {"font-size keeps weight", kFontSize, pxf(12.5f),
         [](auto& s) { return s.fontSpec >> 11 == 50 && (s.fontSpec & 0x7FF) == 0x7FF; }},
        {"opacity 150%", kOpacity, pct(150), [](auto& s) { return s.opacity == 1; }},
        {"opacity -1", kOpacity, CSSValue::integer(-1), [](auto& s) { return s.opacity == 0; }},
        {"opacity 40%", kOpacity, pct(40), [](auto& s) { return s.opacity == 0.4f; }},
        {"z-index 1000", kZIndex, CSSValue::integer(1000), [](auto& s) { return s.zIndex == 127; }},
        {"z-index -1000", kZIndex, CSSValue::number(-1000.5f), [](auto& s) { return s.zIndex == -128; }},
        {"z-index auto", kZIndex, kw(kKwAuto), [](auto& s) { return s.zIndex == 0; }},
        {"content 1 is empty text", kContent, CSSValue::integer(1),
         [](auto& s) { return s.hasContent == 1 && s.contentCodepoint == 0 && s.contentAttr == 0; }},
        {"content 0 is none", kContent, CSSValue::integer(0), [](auto& s) { return s.hasContent == 0; }},
        {"content code point", kContent, CSSValue::integer(0x2713),
         [](auto& s) { return s.hasContent == 1 && s.contentCodepoint == 0x2713; }},
        {"content attr", kContentAttr, CSSValue::name(77),
         [](auto& s) { return s.hasContent == 1 && s.contentAttr == 77 && s.contentCodepoint == 0; }},
        {"border style hidden", kBorderTopStyle, kw(kKwHidden), [](auto& s) { return s.borderTopStyle == 36; }},
        {"transform none", kTransform, kw(kKwNone), [](auto& s) { return s.transformRotate == 0; }},
        {"transform degrees", kTransform, CSSValue::number(45), [](auto& s) { return s.transformRotate == 45; }},
        {"thickness auto", kTextDecorationThickness, kw(kKwAuto),
         [](auto& s) { return s.textDecorationThickness == 0; }},
        {"width percent", kWidth, pct(50),
         [](auto& s) { return s.width == 50 && s.prefWidth == 50 && s.widthPercent == 1; }},
        {"width auto", kWidth, kw(kKwAuto),
         [](auto& s) { return s.width == -1 && s.prefWidth == -1 && s.widthPercent == 0; }},
        {"top percent sets", kTop, pct(10),
         [](auto& s) { return s.top == 10 && s.topPercent == 1 && s.topSet == 1; }},
        {"left auto clears set, keeps value", kLeft, kw(kKwAuto),
         [](auto& s) { return s.left == 5 && s.leftSet == 0; }},
        {"radius percent", kBorderTopLeftRadius, pct(50),
         [](auto& s) { return s.borderTopLeftRadius == 50 && s.borderTopLeftRadiusPercent == 1; }},
        {"backdrop blur quarters", kBackdropFilter, pxf(2.6f), [](auto& s) { return s.backdropBlur == 10; }},
        {"backdrop blur negative", kBackdropFilter, pxf(-4), [](auto& s) { return s.backdropBlur == 0; }},
        {"row-gap normal", kRowGap, kw(kKwNormal), [](auto& s) { return s.rowGap == 0 && s.rowGapSet == 0; }},
        {"letter-spacing normal", kLetterSpacing, kw(kKwNormal),
         [](auto& s) { return s.letterSpacing == 0 && s.letterSpacingExplicit == 1; }},
        {"icon colour explicit", kIconColor, CSSValue::color(0xFF112233u),
         [](auto& s) { return s.iconColor == qk::Color(0xFF112233u) && s.iconColorExplicit == 1; }},
        {"colour property ignores numbers", kBackgroundColor, CSSValue::integer(3),
         [](auto& s) { return s.backgroundColor == qk::Color(0xFF0000FFu); }},
        {"decoration line", kTextDecorationLine, kw(kKwLineThrough),
         [](auto& s) { return s.textDecoration == (8u | 3u << 4); }},
        {"decoration style", kTextDecorationStyle, kw(kKwZigzag),
         [](auto& s) { return s.textDecoration == (2u | 4u << 4); }},
        {"italic", kFontStyle, kw(kKwItalic), [](auto& s) { return (s.fontSpec >> 5 & 3) == 3; }},
        {"stretch low bits", kFontStretch, CSSValue::integer(0x13), [](auto& s) { return (s.fontSpec >> 7 & 0xF) == 3; }},
        {"family handle", kFontFamily, CSSValue::integer(12), [](auto& s) { return s.fontFamily == 12; }},
        {"family out of range", kFontFamily, CSSValue::integer(0xFFFE), [](auto& s) { return s.fontFamily == 4; }},
        {"cover resets both sizes", kBackgroundSize, kw(kKwCover),
         [](auto& s) { return s.backgroundSizeMode == kKwCover && s.backgroundSizeX == -1 && s.backgroundSizeY == -1; }},
        {"size keyword keeps vertical", kBackgroundSize, kw(kKwAuto),
         [](auto& s) { return s.backgroundSizeMode == 1 && s.backgroundSizeX == -1 && s.backgroundSizeY == 7; }},
        {"list properties wait for the cascade", kTextShadow, CSSValue::integer(0),
         [](auto& s) { return s.textShadowExplicit == 0; }},
        {"inherit does nothing", kPaddingTop, CSSValue::inherit(), [](auto& s) { return s.paddingTop == 5; }},
    };
    for (const DeclCase& c : cases) {
        // A fresh record per case keeps one declaration's effects from reaching the next.
        ComputedStyle s;
        // Non-initial starting values show which writes are ignored.
        s.paddingTop = s.scrollFadeSize = s.left = 5;
        s.leftSet = 1;
        // All eleven bits below the size are set and the size is 0, so a size write that spills
        // into weight, slant or stretch is visible.
        s.fontSpec = 0x7FF;
        s.backgroundColor = qk::Color(0xFF0000FFu);
        s.textDecoration = 2u | 3u << 4;
        s.fontFamily = 4;
        // Differs from the initial -1, which lets the background-size cases tell a reset from a
        // value left alone.
        s.backgroundSizeY = 7;
        s.applyDeclaration(c.property, c.value);
        EXPECT_TRUE(c.holds(s)) << c.name;
    }
}

TEST(ComputedStyle, InitialUnsetAndAll) {
    ComputedStyle s;
    s.applyDeclaration(kColor, CSSValue::color(0xFF00FF00u));
    s.colorExplicit = 1;
    // For an inherited property, unset and initial give the same value here but differ in the
    // flag: unset clears colorExplicit, and initial sets it, because an explicit initial value
    // counts as set by the element.
    s.applyDeclaration(kColor, kw(kKwUnset));
    EXPECT_EQ(s.color, qk::Color(0xFF000000u));
    EXPECT_EQ(s.colorExplicit, 0);
    s.applyDeclaration(kColor, kw(kKwInitial));
    EXPECT_EQ(s.colorExplicit, 1);

    ComputedStyle t;
    t.applyDeclaration(kColor, CSSValue::color(0xFF00FF00u));
    t.colorExplicit = 1;
    t.applyDeclaration(kFontSize, pxf(20));
    t.applyDeclaration(kPaddingTop, pxf(4));
    t.applyDeclaration(kLineHeight, CSSValue::number(2));
    // Copied before the reset, so that unset and initial start from the same record.
    ComputedStyle u = t;
    // With all: unset, inherited fields keep their values and lose only the explicit flags, so the
    // size stays 20 * 4 = 80. Padding is not inherited and goes back to 0.
    t.applyDeclaration(kAll, kw(kKwUnset));
    EXPECT_EQ(t.color, qk::Color(0xFF00FF00u));
    EXPECT_EQ(t.fontSpec >> 11, 80u);
    EXPECT_EQ(t.lineHeight, 2.0f);
    EXPECT_EQ(t.paddingTop, 0);
    EXPECT_EQ(t.colorExplicit, 0);
    EXPECT_EQ(t.lineHeightExplicit, 0);
    u.applyDeclaration(kAll, kw(kKwInitial));
    EXPECT_TRUE(u.contentIsInitial());
    u.applyDeclaration(kAll, CSSValue::integer(1)); // not a keyword: nothing
    EXPECT_TRUE(u.contentIsInitial());

    // Resetting a list property goes through the same path.
    ShadowSpec shadows[2];
    ComputedStyle v;
    // The array is on this test's stack, so the reset may only drop the pointer and must not free
    // it. Pointer and count have to change together, or a reader would walk a null list.
    v.boxShadows = shadows;
    v.boxShadowCount = 2;
    v.applyDeclaration(kBoxShadow, kw(kKwInitial));
    EXPECT_EQ(v.boxShadows, nullptr);
    EXPECT_EQ(v.boxShadowCount, 0);
}

TEST(ComputedStyle, InheritPropertyCopiesCompanionsOnly) {
    ComputedStyle parent;
    parent.applyDeclaration(kWidth, pct(30));
    parent.applyDeclaration(kFontSize, pxf(16));
    parent.applyDeclaration(kFontWeight, kw(kKwBold));
    parent.applyDeclaration(kTranslateX, pct(25));
    parent.applyDeclaration(kTransformOriginX, pxf(3));
    parent.applyDeclaration(kTextDecorationLine, kw(kKwUnderline));
    parent.applyDeclaration(kTextDecorationStyle, kw(kKwDashed));
    parent.applyDeclaration(kLetterSpacing, pxf(2));
    parent.applyDeclaration(kBackgroundSize, CSSValue::number(10, kUnitPx));

    ComputedStyle child;
    // Class 1 here against the parent's bold class 8, so a size copy that took the whole fontSpec
    // word would be caught.
    child.applyDeclaration(kFontWeight, CSSValue::integer(100));
    child.applyDeclaration(kTextDecorationStyle, kw(kKwDotted));
    // Each property brings the fields needed to read its value: width carries prefWidth and the
    // percent flag, and transform carries the translation with its percent flag. Transform origin
    // has its own property and is not included.
    for (PropertyID p : {kWidth, kFontSize, kTransform, kTextDecorationLine, kLetterSpacing, kBackgroundSize})
        child.inheritProperty(p, parent);
    EXPECT_EQ(child.width, 30);
    EXPECT_EQ(child.prefWidth, 30);
    EXPECT_EQ(child.widthPercent, 1);
    // 16px in quarter pixels.
    EXPECT_EQ(child.fontSpec >> 11, 64u);
    EXPECT_EQ(child.fontSpec & 0x1F, 1u); // weight not copied with the size
    EXPECT_EQ(child.translateX, 25);
    EXPECT_EQ(child.translateXPercent, 1);
    EXPECT_EQ(child.transformOriginX, 50); // "transform" leaves the origin
    EXPECT_EQ(child.textDecoration, 2u | 2u << 4);
    EXPECT_EQ(child.letterSpacing, 2);
    EXPECT_EQ(child.letterSpacingExplicit, 1);
    EXPECT_EQ(child.backgroundSizeX, 10);

    // Every property reset from the initial record gives the initial record.
    for (int p = 0; p < kPropertyCount; ++p)
        parent.inheritProperty(PropertyID(p), kInitialStyle);
    // This holds only if each field changed above is reached by some property, so a new field that
    // no property copies would break it once the setup writes it.
    EXPECT_TRUE(parent.contentIsInitial());
}

TEST(FontFeatureHandles, HandlesGoStaleWhenTheirSheetForgetsThem) {
    FontFeatureSpec lists[4];
    // A list is identified by its address and its count together. The same array with 2 and with 3
    // entries gets two handles, and asking again for the same pair returns the same one.
    const uint16_t a = internFontFeatures(lists, 2);
    const uint16_t b = internFontFeatures(lists, 3);
    EXPECT_NE(a, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(internFontFeatures(lists, 2), a);
    // Handle 0 stands for no list, and it is the answer to a null pointer or a count of zero.
    EXPECT_EQ(internFontFeatures(nullptr, 2), 0);
    EXPECT_EQ(internFontFeatures(lists, 0), 0);

    const FontFeatureSpec* list;
    uint8_t count;
    resolveFontFeatures(b, list, count);
    EXPECT_EQ(list, lists);
    EXPECT_EQ(count, 3);

    // Forgets by address range, so both handles die in one call although their counts differ.
    forgetFontFeatures(lists, lists + 4);
    resolveFontFeatures(a, list, count);
    // The pointer held lists a moment ago, so null here proves that resolving a stale handle
    // overwrites its outputs and does not just return.
    EXPECT_EQ(list, nullptr);
    resolveFontFeatures(b, list, count);
    EXPECT_EQ(count, 0);

    // The slot comes back with a new generation, so the old handle stays dead.
    const uint16_t c = internFontFeatures(lists + 1, 1);
    EXPECT_NE(c, a);
    resolveFontFeatures(a, list, count);
    EXPECT_EQ(list, nullptr);
    resolveFontFeatures(c, list, count);
    EXPECT_EQ(list, lists + 1);
    // The table is shared with the other tests, and an entry left behind would take a slot that
    // the full-table test expects to get.
    forgetFontFeatures(lists, lists + 4);

    // Zero and a number that was not handed out in this test must both resolve to nothing.
    resolveFontFeatures(0, list, count);
    EXPECT_EQ(list, nullptr);
    resolveFontFeatures(0x00FF, list, count);
    EXPECT_EQ(list, nullptr);
}

TEST(FontFeatureHandles, ADeletedSheetTakesItsHandlesWithIt) {
    auto sheet = std::make_unique<StyleSheet>();
    const FontFeatureSpec specs[2] = {{0x6C696761u, 1}, {0x6B65726Eu, 0}};
    const uint16_t index = sheet->addFontFeatureList(specs);
    // The span points into the sheet's own storage, and interning records that address, not a copy
    // of the entries. The handle is therefore good only while the sheet lives.
    std::span<const FontFeatureSpec> stored = sheet->getFontFeatureList(index);
    const uint16_t handle = internFontFeatures(stored.data(), uint8_t(stored.size()));
    const FontFeatureSpec* list;
    uint8_t count;
    resolveFontFeatures(handle, list, count);
    EXPECT_EQ(count, 2);
    // Nobody calls forgetFontFeatures here; destroying the sheet has to do it, or the handle would
    // lead to freed memory.
    sheet.reset();
    resolveFontFeatures(handle, list, count);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0);
}

TEST(FontFeatureHandles, AFullTableRefusesNewLists) {
    // Each element has its own address, so 300 one-entry lists are 300 different keys and none can
    // share a handle.
    std::vector<FontFeatureSpec> many(300);
    int granted = 0;
    for (FontFeatureSpec& f : many)
        granted += internFontFeatures(&f, 1) != 0;
    // The first 255 requests get a slot and the other 45 get 0. The exact number depends on the
    // table being empty when the test starts.
    EXPECT_EQ(granted, 255);
    EXPECT_EQ(internFontFeatures(&many[299], 1), 0);
    forgetFontFeatures(many.data(), many.data() + many.size());
    // Forgetting gives slots back, so the list refused two lines earlier is now accepted.
    EXPECT_NE(internFontFeatures(&many[299], 1), 0);
    // Must run before the vector is destroyed, or the table would keep an address of freed memory.
    forgetFontFeatures(many.data(), many.data() + many.size());
}

TEST(ColorFilterChain, FunctionsApplyInOrderAndClamp) {
    struct Case {
        const char* name;
        std::vector<FilterSpec> chain;
        qk::Color in, out;
    };
    const qk::Color red(255, 0, 0);
    // Results round to the nearest integer: grayscale of red is 0.2126 * 255 = 54.2, so 54, and
    // contrast 0 lands on 127.5, so 128. Brightness 3 takes 100 to 300, which is cut to 255.
    // Invert followed by grayscale goes from red to (0, 255, 255) and then to 0.7874 * 255 =
    // 200.8, or 201. An unknown function passes the colour through.
    const std::vector<Case> cases = {
        {"grayscale", {{kFilterGrayscale, 1}}, red, qk::Color(54, 54, 54)},
        {"invert", {{kFilterInvert, 1}}, red, qk::Color(0, 255, 255)},
        {"opacity", {{kFilterOpacity, 0.5f}}, red, qk::Color(255, 0, 0, 128)},
        {"brightness clamps", {{kFilterBrightness, 3}}, qk::Color(100, 0, 0), qk::Color(255, 0, 0)},
        {"contrast 0 is grey", {{kFilterContrast, 0}}, red, qk::Color(128, 128, 128)},
        {"hue-rotate full turn", {{kFilterHueRotate, 360}}, qk::Color(10, 200, 30), qk::Color(10, 200, 30)},
        {"sepia 0 keeps", {{kFilterSepia, 0}}, qk::Color(10, 200, 30), qk::Color(10, 200, 30)},
        {"order matters", {{kFilterInvert, 1}, {kFilterGrayscale, 1}}, red, qk::Color(201, 201, 201)},
        {"unknown function", {{FilterFunction(99), 1}}, red, red},
    };
    for (const Case& c : cases) {
        const qk::Color got = applyFilterChainImpl(c.in, c.chain.data(), uint8_t(c.chain.size()));
        EXPECT_EQ(got.value, c.out.value) << c.name;
    }
    // A null chain returns the input even though the count says 3, so the pointer is tested before
    // the count is used.
    EXPECT_EQ(applyFilterChainImpl(red, nullptr, 3), red);
}

} // namespace
} // namespace zr::css
