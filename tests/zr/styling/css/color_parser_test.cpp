/*
 * Feeds CSS colour text to the parser and checks the packed 32-bit word that comes out, or the
 * error and fallback when the text is refused. The table tests go through expectColors, which
 * parses each text as the value of a color declaration and compares the value's kind and word.
 * Tests about errors, variables or neighbouring declarations call test::parseBlock themselves,
 * because they need the whole sheet with its error list. Depth tests build their input by wrapping
 * a plain colour again and again.
 */
#include "css_test_util.h"

#include <gtest/gtest.h>

namespace zr::css {
namespace {

using test::rgba;

CSSValue colorOf(const std::string& value) {
    return test::declValue("color", value, kColor);
}

struct ColorCase {
    const char* text;
    uint32_t word;
};

void expectColors(std::initializer_list<ColorCase> cases) {
    for (const ColorCase& c : cases) {
        const CSSValue v = colorOf(c.text);
        // The source text goes into both messages because all rows fail at the same two lines, and
        // only the text tells which row it was.
        EXPECT_EQ(v.kind, ValueKind::Color) << c.text;
        EXPECT_EQ(v.payload, c.word) << c.text << std::hex << " got " << v.payload;
    }
}

TEST(ColorValues, HexForms) {
    // Short forms double each digit, so a becomes 0xaa, and a missing alpha pair means opaque.
    expectColors({{"#abc", rgba(0xaa, 0xbb, 0xcc)},
                  {"#abcd", rgba(0xaa, 0xbb, 0xcc, 0xdd)},
                  {"#A0B1C2", rgba(0xa0, 0xb1, 0xc2)},
                  {"#a0b1c280", rgba(0xa0, 0xb1, 0xc2, 0x80)}});
    // Two of these have a digit count that no hex form uses, and #ggg has a valid length but no
    // hex digits. Each must report the error and leave the property undeclared.
    for (const char* bad : {"#abcde", "#ggg", "#1"}) {
        auto sheet = test::parseBlock(std::string("color:") + bad);
        EXPECT_TRUE(test::hasError(*sheet, "invalid hex color")) << bad;
        EXPECT_FALSE(test::declares(*sheet, kColor)) << bad;
    }
}

TEST(ColorValues, FunctionFormsRoundAndClampAtTheEnd) {
    // Rounding comes last: 50% alpha is 127.5 and becomes 128. An alpha above 1 after a comma is
    // read on the 0 to 255 scale, so 1.5 gives 2, while after a slash 128 clamps to 1 and gives
    // 255. In hwb(0 60% 60%) the two shares exceed 100%, so the result is the grey 60 / 120, or
    // 128. A missing closing bracket at the end of the input is accepted.
    expectColors({
        {"rgb(255 0 0 / 50%)", rgba(255, 0, 0, 128)},
        {"rgb(255, 0, 0, 0.5)", rgba(255, 0, 0, 128)},
        {"rgba(255, 0, 0, 128)", rgba(255, 0, 0, 128)},
        {"rgb(255 0 0 / 128)", rgba(255, 0, 0, 255)},
        {"rgba(0, 0, 0, 1.5)", rgba(0, 0, 0, 2)},
        {"rgb(100%, 50%, 0%)", rgba(255, 128, 0)},
        {"rgb(none 255 0)", rgba(255, 0, 0)},
        {"rgb(300 -5 10", rgba(255, 0, 10)},
        {"RGB(1 2 3)", rgba(1, 2, 3)},
        {"hsl(-120, 100%, 50%)", rgba(0, 0, 255)},
        {"hsl(240 100% 50%)", rgba(0, 0, 255)},
        {"hsl(1turn 100 50)", rgba(255, 0, 0)},
        {"hsl(120 150% 50%)", rgba(0, 255, 0)},
        {"hsla(0 100% 50% / 0.5)", rgba(255, 0, 0, 128)},
        {"hwb(0 60% 60%)", rgba(128, 128, 128)},
        {"hwb(120 0% 0%)", rgba(0, 255, 0)},
        {"oklab(100% 0 0)", rgba(255, 255, 255)},
        {"oklab(0 0 0 / 50%)", rgba(0, 0, 0, 128)},
        {"color(display-p3 1 0 0)", rgba(255, 0, 0)},
        {"color(rec2020 1 0 0)", rgba(255, 0, 0)},
        {"color(srgb 50% 0 0)", rgba(128, 0, 0)},
        {"color(srgb-linear 1 0.5 0)", rgba(255, 188, 0)},
        {"Aliceblue", rgba(0xF0, 0xF8, 0xFF)},
        {"ALICEBLUE", rgba(0xF0, 0xF8, 0xFF)},
    });
    // Out of gamut: clamped channel by channel, not mapped.
    const CSSValue v = colorOf("oklch(0.7 0.5 30)");
    ASSERT_EQ(v.kind, ValueKind::Color);
    // Red sits in the lowest byte of the word and alpha in the highest.
    EXPECT_EQ(v.payload & 0xFF, 255u);
    EXPECT_EQ(v.payload >> 24, 255u);
    // One letter too many must not match the known colour by prefix; the word is kept as a plain
    // name value.
    EXPECT_EQ(colorOf("lightgoldenrodyellowx"), CSSValue::name(cssId("lightgoldenrodyellowx")));
}

TEST(ColorValues, RelativeColoursComputeFromTheirOrigin) {
    // The channel letters stand for the origin's values and can be used in any slot: b g r on red
    // puts 255 in blue. Arithmetic works in calc() or brackets, as in (255 - 55) * 1 = 200, and
    // dividing by zero yields 0. A bare slash does not divide: r / 2 leaves red at 255, not 128.
    expectColors({
        {"rgb(from red r g b)", rgba(255, 0, 0)},
        {"rgb(from red b g r)", rgba(0, 0, 255)},
        {"rgb(from red r g)", rgba(255, 0, 0)},
        {"rgb(from red r g b / 50%)", rgba(255, 0, 0, 128)},
        {"rgb(from red none g b)", rgba(0, 0, 0)},
        {"rgb(from red calc(r / 2) g b)", rgba(128, 0, 0)},
        {"rgb(from red r / 2 g b)", rgba(255, 0, 0)},
        {"rgb(from red calc(r / 0) g b)", rgba(0, 0, 0)},
        {"rgb(from #00ff00 (g - 55) * 1 0 0)", rgba(200, 0, 0)},
        {"hsl(from red calc(h + 120) s l)", rgba(0, 255, 0)},
        {"hsl(from red h s l)", rgba(255, 0, 0)},
        {"oklab(from white l a b)", rgba(255, 255, 255)},
    });
    // Rotating the hue by half a turn in OKLCh moves red towards cyan.
    const CSSValue rotated = colorOf("oklch(from red l c calc(h + 180))");
    ASSERT_EQ(rotated.kind, ValueKind::Color);
    EXPECT_LT(rotated.payload & 0xFF, 100u);
    EXPECT_GT(rotated.payload >> 8 & 0xFF, 100u);
}

TEST(ColorValues, RelativeColourWaitsForUnknownVariables) {
    // An unknown variable is not a parse error: the declaration stays in the sheet as unset.
    auto deferred = test::parseBlock("color: rgb(from var(--x) r g b)");
    EXPECT_EQ(test::valueOf(*deferred, kColor), test::kw(kKwUnset));
    EXPECT_TRUE(deferred->errors().empty());
    // With --x known, the origin is blue, so b g r puts 255 into red and 0 elsewhere.
    auto known = test::parseBlock("--x: blue; color: rgb(from var(--x) b g r)");
    EXPECT_EQ(test::valueOf(*known, kColor), CSSValue::color(rgba(255, 0, 0)));
    // Unlike a bad hex colour, a bad origin reports its error and still declares a value, opaque
    // black.
    auto badOrigin = test::parseBlock("color: rgb(from 12px r g b)");
    EXPECT_TRUE(test::hasError(*badOrigin, "Expected a color argument"));
    EXPECT_EQ(test::valueOf(*badOrigin, kColor), CSSValue::color(rgba(0, 0, 0)));
}

TEST(ColorValues, MixingOperations) {
    // Shares that add up to less than 100% are scaled up and the shortfall goes into alpha: 30%
    // and 30% mix evenly with alpha 0.6 * 255 = 153. A single 25% leaves 75% for the other colour.
    // The third argument of mix() is clamped, so 200% gives the second colour.
    expectColors({
        {"color-mix(in srgb, red, blue)", rgba(128, 0, 128)},
        {"color-mix(in srgb, red 30%, blue 30%)", rgba(128, 0, 128, 153)},
        {"color-mix(in srgb, red 0%, blue 0%)", rgba(0, 0, 0, 0)},
        {"color-mix(in oklab, red 25%, blue)", rgba(64, 0, 191)},
        {"mix(red, blue)", rgba(128, 0, 128)},
        {"mix(red, blue, 200%)", rgba(0, 0, 255)},
        {"mix(#ff000000, #ff0000ff)", rgba(255, 0, 0, 128)},
        {"shade(#808080, 0.5)", rgba(64, 64, 64)},
        {"lighter(black)", rgba(0, 0, 0)},
        {"darker(white)", rgba(179, 179, 179)},
        {"alpha(red, 50%)", rgba(255, 0, 0, 128)},
        {"alpha(#ff000080, 2)", rgba(255, 0, 0, 255)},
    });
    auto noSecond = test::parseBlock("color: color-mix(red, blue)");
    EXPECT_FALSE(test::declares(*noSecond, kColor));
    EXPECT_TRUE(test::hasError(*noSecond, "Expected value"));
    auto deferredMix = test::parseBlock("color: mix(var(--nope), red)");
    EXPECT_EQ(test::valueOf(*deferredMix, kColor), test::kw(kKwUnset));
}

TEST(ColorValues, DeepNestingIsRefusedWithAnError) {
    std::string nested = "red";
    for (int i = 0; i < 200; ++i)
        nested = "mix(" + nested + ", blue)";
    // The width after the nested colour must survive, which shows that the refusal does not
    // swallow the next declaration.
    auto sheet = test::parseBlock("color: " + nested + "; width: 1px");
    EXPECT_FALSE(sheet->errors().empty());
    EXPECT_EQ(test::valueOf(*sheet, kWidth), test::px(1));

    std::string relative = "red";
    for (int i = 0; i < 100; ++i)
        relative = "rgb(from " + relative + " r g b)";
    auto rel = test::parseBlock("color: " + relative);
    EXPECT_FALSE(rel->errors().empty());
}

TEST(ColorValues, MixesAndRelativeColoursNestSixtyFourLevels) {
    struct Case {
        const char* property;
        PropertyID id;
        const char* outerOpen;
        const char* outerClose;
        const char* open;
        const char* close;
        const char* message;
    };
    const Case cases[] = {
        {"color", kColor, "", "", "color-mix(in srgb, ", ", blue)", "color-mix() nesting too deep"},
        {"color", kColor, "", "", "rgb(from ", " r g b)", "relative color nesting too deep"},
        {"background-image", kBackgroundImage, "linear-gradient(red, ", ")", "color-mix(in srgb, ", ", blue)",
         "color-mix() nesting too deep"},
    };
    // Builds from the inside out, so depth counts the wrappers around red; the outer text is added
    // once and is not part of depth.
    auto declaration = [](const Case& c, int depth) {
        std::string text = "red";
        for (int i = 0; i < depth; ++i)
            text = c.open + text + c.close;
        return std::string(c.property) + ": " + c.outerOpen + text + c.outerClose;
    };
    for (const Case& c : cases) {
        // 64 is the last depth that fits and 65 the first that fails. The gradient row has the
        // same limit, so the enclosing function does not use up a level.
        auto fits = test::parseBlock(declaration(c, 64));
        EXPECT_TRUE(fits->errors().empty()) << c.property << " " << c.open;
        EXPECT_TRUE(test::declares(*fits, c.id)) << c.property << " " << c.open;
        auto over = test::parseBlock(declaration(c, 65));
        EXPECT_TRUE(test::hasError(*over, c.message)) << c.property << " " << c.open;
        // The specific message must come without the general one, so the colour limit has to
        // trigger before the general function limit does.
        EXPECT_FALSE(test::hasError(*over, "Function values nested too deeply")) << c.property << " " << c.open;
    }
}

} // namespace
} // namespace zr::css
