/*
 * Parses single declarations with test::parseBlock and reads back what the sheet stored, for
 * shadows, background position and background size; the last test turns absolute length tokens
 * into pixels. A parsed shadow is an integer value whose payload is an index into the sheet's
 * shadow lists, so the layers have to be fetched through the sheet that parsed them. The tables
 * show which odd inputs are repaired, which drop the whole declaration and which leave it unset
 * until variables are known.
 */
#include "css_test_util.h"
#include "zr/styling/css/css_tokenizer.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zr::css {
namespace {

using test::rgba;

// A plain copy of the compared ShadowSpec fields, so a result stays usable after its sheet is
// gone. The currentColor flag is not copied; the test that needs it reads the list directly.
struct Layer {
    int x, y, blur, spread;
    uint32_t color;
    int inset;
};

// Returns an empty vector both when the property holds no integer value and when the list it names
// is empty. A caller that must tell these apart has to look at the value itself.
std::vector<Layer> shadows(const std::string& property, const std::string& value, PropertyID id,
                           std::unique_ptr<StyleSheet>* keep = nullptr) {
    auto sheet = test::parseBlock(property + ":" + value);
    std::vector<Layer> out;
    const CSSValue v = test::valueOf(*sheet, id);
    if (v.kind == ValueKind::Integer)
        for (const ShadowSpec& s : sheet->getShadowList(uint16_t(v.payload)))
            out.push_back({s.offsetX, s.offsetY, s.blur, s.spread, s.color, s.inset});
    // The sheet is handed over last, after its layers were copied. Without a keep pointer it is
    // destroyed on return.
    if (keep) *keep = std::move(sheet);
    return out;
}

void expectLayers(const std::vector<Layer>& got, const std::vector<Layer>& want, const std::string& what) {
    // A size mismatch leaves this helper at once, so the loop below cannot index past the shorter
    // vector. The calling test goes on with its next case.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].x, want[i].x) << what;
        EXPECT_EQ(got[i].y, want[i].y) << what;
        EXPECT_EQ(got[i].blur, want[i].blur) << what;
        EXPECT_EQ(got[i].spread, want[i].spread) << what;
        EXPECT_EQ(got[i].color, want[i].color) << what;
        EXPECT_EQ(got[i].inset, want[i].inset) << what;
    }
}

// Offsets round halves away from zero (-1.5 becomes -2, 2.5 becomes 3) and stop at the 16-bit
// limits, so 100000px is stored as 32767. A negative blur becomes 0 and a fifth length is ignored.
// An em length keeps its bare number, 1em giving 1, while percentages or a single length yield no
// layer. The colour and inset may stand before the lengths.
TEST(Shadows, BoxShadowLayers) {
    const uint32_t black = rgba(0, 0, 0);
    struct Case {
        const char* value;
        std::vector<Layer> layers;
    } cases[] = {
        {"none", {}},
        {"5px", {}},
        {"2px 3px 4px 5px red inset, 1px 1px blue",
         {{2, 3, 4, 5, rgba(255, 0, 0), 1}, {1, 1, 0, 0, rgba(0, 0, 255), 0}}},
        {"-1.5px 2.5px -3px black", {{-2, 3, 0, 0, black, 0}}},
        {"1em 1em", {{1, 1, 0, 0, black, 0}}},
        {"10% 10%", {}},
        {"1px 2px 3px 4px 5px currentcolor", {{1, 2, 3, 4, black, 0}}},
        {"100000px -100000px", {{32767, -32768, 0, 0, black, 0}}},
        {"inset #0f08 1px 2px", {{1, 2, 0, 0, rgba(0, 255, 0, 0x88), 1}}},
    };
    for (const Case& c : cases)
        expectLayers(shadows("box-shadow", c.value, kBoxShadow), c.layers, c.value);
    // An empty list alone would not show that "none" was declared, so the stored marker kNoIndex
    // is checked as well.
    auto sheet = test::parseBlock("box-shadow: none");
    EXPECT_EQ(test::valueOf(*sheet, kBoxShadow), CSSValue::integer(kNoIndex));
}

TEST(Shadows, CalcLengthsAndUnknownVariables) {
    std::unique_ptr<StyleSheet> sheet;
    // The calc() blur is reported as an error and counts as 0, but the layer itself survives with
    // its two offsets.
    expectLayers(shadows("box-shadow", "2px 3px calc(1px + 1px)", kBoxShadow, &sheet),
                 {{2, 3, 0, 0, rgba(0, 0, 0), 0}}, "calc");
    EXPECT_TRUE(test::hasError(*sheet, "calc() is not supported in a box-shadow length"));
    // With --c unknown at parse time the whole value becomes unset. When --c is declared earlier
    // in the same block, the parser puts red in place and stores a finished layer.
    auto deferred = test::parseBlock("box-shadow: 2px 2px var(--c)");
    EXPECT_EQ(test::valueOf(*deferred, kBoxShadow), test::kw(kKwUnset));
    auto known = test::parseBlock("--c: red; box-shadow: 2px 2px var(--c)");
    EXPECT_EQ(known->getShadowList(uint16_t(test::valueOf(*known, kBoxShadow).payload))[0].color,
              rgba(255, 0, 0));
}

TEST(Shadows, TextShadowHasNoSpreadOrInset) {
    // The fourth length is read and dropped, so 3px does not show up as a spread. The inset
    // keyword is likewise ignored without losing the layer.
    expectLayers(shadows("text-shadow", "1px 1px 2px 3px red", kTextShadow),
                 {{1, 1, 2, 0, rgba(255, 0, 0), 0}}, "four lengths");
    expectLayers(shadows("text-shadow", "inset 1px 1px", kTextShadow), {{1, 1, 0, 0, rgba(0, 0, 0), 0}},
                 "inset");
    std::unique_ptr<StyleSheet> sheet;
    // The returned layers are not needed here; the call is made for the errors kept in the sheet.
    shadows("text-shadow", "1px 1px calc(2px)", kTextShadow, &sheet);
    EXPECT_TRUE(test::hasError(*sheet, "calc() is not supported in a text-shadow length"));
}

// A text shadow of currentcolor is drawn in the text's colour, so the layer
// keeps the keyword; a colour after it wins. A box shadow keeps black.
TEST(Shadows, TextShadowOfCurrentColorKeepsTheKeyword) {
    struct Case {
        const char* property;
        const char* value;
        PropertyID id;
        uint32_t color;
        int current;
    } cases[] = {
        {"text-shadow", "1px 1px currentColor", kTextShadow, rgba(0, 0, 0), 1},
        {"text-shadow", "currentcolor 1px 1px red", kTextShadow, rgba(255, 0, 0), 0},
        {"box-shadow", "1px 1px currentColor", kBoxShadow, rgba(0, 0, 0), 0},
    };
    for (const Case& c : cases) {
        auto sheet = test::parseBlock(std::string(c.property) + ":" + c.value);
        const CSSValue v = test::valueOf(*sheet, c.id);
        ASSERT_EQ(v.kind, ValueKind::Integer) << c.value;
        const auto layers = sheet->getShadowList(uint16_t(v.payload));
        // Must hold before layers[0] is read below.
        ASSERT_EQ(layers.size(), 1u) << c.value;
        EXPECT_EQ(layers[0].color, c.color) << c.value;
        // The first and third cases both store black, so this flag is what separates a text shadow
        // that follows the text from one that is plainly black.
        EXPECT_EQ(layers[0].currentColor, c.current) << c.value;
    }
}

// A single value leaves the other axis at 50%, and a lone "bottom" goes to y although it comes
// first. A bare 10 is taken as pixels, while 2em keeps its unit to be resolved later.
TEST(BackgroundPosition, KeywordsAndLengths) {
    struct Case {
        const char* value;
        CSSValue x, y;
    } cases[] = {
        {"right bottom", test::pct(100), test::pct(100)},
        {"bottom", test::pct(50), test::pct(100)},
        {"top left", test::pct(0), test::pct(0)},
        {"10 20px", test::pxf(10), test::pxf(20)},
        {"center", test::pct(50), test::pct(50)},
        {"2em", CSSValue::number(2, kUnitEm), test::pct(50)},
        {"left 30%", test::pct(0), test::pct(30)},
    };
    for (const Case& c : cases) {
        auto sheet = test::parseBlock(std::string("background-position:") + c.value);
        EXPECT_EQ(test::valueOf(*sheet, kBackgroundPositionX), c.x) << c.value;
        EXPECT_EQ(test::valueOf(*sheet, kBackgroundPositionY), c.y) << c.value;
    }
    // An unknown word drops both axes, whereas an unknown variable declares both as unset, even
    // though the 2px beside it could be read.
    auto foo = test::parseBlock("background-position: foo");
    EXPECT_FALSE(test::declares(*foo, kBackgroundPositionX));
    EXPECT_FALSE(test::declares(*foo, kBackgroundPositionY));
    auto deferred = test::parseBlock("background-position: var(--p) 2px");
    EXPECT_EQ(test::valueOf(*deferred, kBackgroundPositionX), test::kw(kKwUnset));
    EXPECT_EQ(test::valueOf(*deferred, kBackgroundPositionY), test::kw(kKwUnset));
}

// Cover and contain stand alone and declare no height. A single length declares the height as
// auto, and an unreadable first word turns into auto instead of dropping the declaration.
TEST(BackgroundSize, KeywordsAndTwoAxes) {
    struct Case {
        const char* value;
        CSSValue width, height;
        bool hasHeight;
    } cases[] = {
        {"cover", test::kw(kKwCover), {}, false},
        {"Contain", test::kw(kKwContain), {}, false},
        {"50%", test::pct(50), test::kw(kKwAuto), true},
        {"banana 10px", test::kw(kKwAuto), test::pxf(10), true},
        {"10 auto", CSSValue::number(10), test::kw(kKwAuto), true},
    };
    for (const Case& c : cases) {
        auto sheet = test::parseBlock(std::string("background-size:") + c.value);
        EXPECT_EQ(test::valueOf(*sheet, kBackgroundSize), c.width) << c.value;
        EXPECT_EQ(test::declares(*sheet, kBackgroundSizeY), c.hasHeight) << c.value;
        if (c.hasHeight) {
            EXPECT_EQ(test::valueOf(*sheet, kBackgroundSizeY), c.height) << c.value;
        }
    }
}

// At 96 pixels to the inch, 12pt is 12 * 96 / 72 = 16 and 1Q, a quarter millimetre, is 96 / 101.6,
// about 0.945. Lengths relative to a font and bare numbers are refused.
TEST(AbsoluteLengths, ConvertToReferencePixels) {
    struct Case {
        const char* text;
        bool ok;
        float px;
    } cases[] = {
        {"1in", true, 96}, {"12pt", true, 16}, {"1Q", true, 0.9448819f}, {"2em", false, 0}, {"5", false, 0}};
    for (const Case& c : cases) {
        CSSTokenizer tok(c.text);
        float out = 0;
        EXPECT_EQ(absoluteLengthToReferencePx(tok.next(), out), c.ok) << c.text;
        // After a refusal the content of out is not checked, so callers should rely on the
        // returned flag.
        if (c.ok) {
            EXPECT_FLOAT_EQ(out, c.px) << c.text;
        }
    }
}

} // namespace
} // namespace zr::css
