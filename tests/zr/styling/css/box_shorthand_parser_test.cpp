/*
 * Parses short CSS declaration blocks and checks the longhand values they leave in the resulting
 * sheet, for box shorthands, background layers and border images. Simple results are compared as
 * CSSValue directly. Layer lists and border-image specs sit in tables of the sheet, so a test
 * reads the declared value, narrows its payload to a 16-bit index and asks the same sheet for the
 * entry. That sheet has to stay alive while the entry is in use. The table-driven tests stream the
 * CSS text into their failure messages, since the cases share one assertion line.
 */
#include "css_test_util.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zr::css {
namespace {

using test::kw;
using test::pct;
using test::px;

// Returns the values in the order of ids, so an expected list has to follow that same order.
std::vector<CSSValue> values(const StyleSheet& sheet, std::initializer_list<PropertyID> ids) {
    std::vector<CSSValue> out;
    for (PropertyID id : ids)
        out.push_back(test::valueOf(sheet, id));
    return out;
}

// Checks how one to four values spread over the sides. A missing right or bottom copies the top
// and a missing left copies the right, so "1px 2px 3px" ends as 1, 2, 3, 2.
TEST(BoxShorthands, FourSidesExpand) {
    // An initializer_list refers to its array without owning it, so this list and radii must stay
    // in scope for as long as the cases that copy them.
    const auto margins = {kMarginTop, kMarginRight, kMarginBottom, kMarginLeft};
    // Corners run clockwise from the top left, the same order in which the sides start at the top.
    const auto radii = {kBorderTopLeftRadius, kBorderTopRightRadius, kBorderBottomRightRadius,
                        kBorderBottomLeftRadius};
    // With a slash, the radius cases expect one length per corner, the smaller of the two: 10px /
    // 5px gives 5 and 10px / 20px gives 10. In 10px / 5% the units differ and the 10px before the
    // slash is kept.
    struct Case {
        // A var() as the entire value is stored on the sides as a reference, with 0 for no
        // fallback. A var() inside another function, as in the rgb(from ...) case, leaves the
        // sides at unset.
        const char* body;
        // The list may name fewer longhands than the shorthand sets; the padding cases look at top
        // and left alone.
        std::initializer_list<PropertyID> ids;
        // A unitless 0 stays an integer and is not turned into 0px, so those cases expect
        // CSSValue::integer(0). The width keywords thin, medium and thick become 1, 3 and 5px.
        std::vector<CSSValue> expected;
    } cases[] = {
        {"margin: 1px", margins, {px(1), px(1), px(1), px(1)}},
        {"margin: 1px 2px", margins, {px(1), px(2), px(1), px(2)}},
        {"margin: 1px 2px 3px", margins, {px(1), px(2), px(3), px(2)}},
        {"margin: 1px 2px 3px 4px", margins, {px(1), px(2), px(3), px(4)}},
        {"margin: auto 0", margins, {kw(kKwAuto), CSSValue::integer(0), kw(kKwAuto), CSSValue::integer(0)}},
        {"border-width: thin medium thick",
         {kBorderTopWidth, kBorderRightWidth, kBorderBottomWidth, kBorderLeftWidth},
         {px(1), px(3), px(5), px(3)}},
        {"padding: var(--p)",
         {kPaddingTop, kPaddingLeft},
         {CSSValue::varRef(cssId("--p"), 0), CSSValue::varRef(cssId("--p"), 0)}},
        {"padding: rgb(from var(--c) r g b)", {kPaddingTop, kPaddingLeft}, {kw(kKwUnset), kw(kKwUnset)}},
        {"border-radius: 10px / 5px", radii, {px(5), px(5), px(5), px(5)}},
        {"border-radius: 10px / 20px", radii, {px(10), px(10), px(10), px(10)}},
        {"border-radius: 10px / 0",
         radii,
         {CSSValue::integer(0), CSSValue::integer(0), CSSValue::integer(0), CSSValue::integer(0)}},
        {"border-radius: 10px / 5%", radii, {px(10), px(10), px(10), px(10)}},
        {"border-radius: 10px 20px / 5px", radii, {px(5), px(5), px(5), px(5)}},
        {"gap: 4px", {kRowGap, kColumnGap}, {px(4), px(4)}},
        {"gap: 4px 8px 12px", {kRowGap, kColumnGap}, {px(4), px(8)}},
    };
    for (const Case& c : cases) {
        auto sheet = test::parseBlock(c.body);
        EXPECT_EQ(values(*sheet, c.ids), c.expected) << c.body;
    }
    // The first four values are still applied when a fifth follows. The leftover 5px is then read
    // where a property name should start, which explains the message checked below.
    auto five = test::parseBlock("margin: 1px 2px 3px 4px 5px");
    EXPECT_EQ(test::valueOf(*five, kMarginLeft), px(4));
    EXPECT_TRUE(test::hasError(*five, "Expected property name"));
}

// Pairs malformed values with the message they must report. The keyword thin belongs to
// border-width, so margin counts it as no value at all, and a slash in border-radius needs at
// least one length after it.
TEST(BoxShorthands, Errors) {
    struct Case {
        const char* body;
        // The two border-image messages differ by position: the 1em after the first slash is a
        // width, the 2em after the second is an outset. Both are rejected for being font-relative.
        const char* message;
    } cases[] = {
        {"margin: thin", "Expected 1-4 values"},
        {"margin: ;", "Expected 1-4 values"},
        {"border-radius: 4px /", "Expected 1-4 values"},
        {"border-radius: 4px / red", "Expected 1-4 values"},
        {"gap: )", "Expected 1-2 values for gap"},
        {"background-position-x: red", "background-position expects a length, percentage or keyword"},
        {"border-image: url(b.png) 30 / 1em", "border-image-width needs an absolute length unit"},
        {"border-image: url(b.png) 30 / 1 / 2em", "border-image-outset needs an absolute length unit"}};
    for (const Case& c : cases) {
        auto sheet = test::parseBlock(c.body);
        EXPECT_TRUE(test::hasError(*sheet, c.message)) << c.body;
    }
    // A bad width drops the whole border-image declaration; the valid image and slice before it
    // are not kept.
    EXPECT_FALSE(test::declares(*test::parseBlock("border-image: url(b.png) 30 / 1em"), kBorderImage));
}

TEST(BackgroundLayers, ImagesGradientsAndBlendModes) {
    // The first image goes to kBackgroundImage and the rest to the extra layer list, so three urls
    // leave two extra layers, with c.png at index 1.
    auto urls = test::parseBlock("background-image: url(a.png), url(b.png), url(c.png)");
    EXPECT_EQ(test::valueOf(*urls, kBackgroundImage), CSSValue::name(cssId("a.png")));
    auto layers =
        urls->getBackgroundLayerList(uint16_t(test::valueOf(*urls, kBackgroundExtraLayers).payload));
    // Must stop the test on a mismatch, because the next line indexes the list.
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[1].image, cssId("c.png"));
    // Images and gradients have separate longhands, so a list of urls leaves the gradient at none.
    EXPECT_EQ(test::valueOf(*urls, kBackgroundGradient), kw(kKwNone));

    // Builds 300 urls. One fills the image longhand and 299 remain, of which the list keeps 255;
    // the surplus is dropped without losing the declaration.
    std::string many = "background-image: url(0)";
    for (int i = 1; i < 300; ++i)
        many += ", url(" + std::to_string(i) + ")";
    auto capped = test::parseBlock(many);
    EXPECT_EQ(capped->getBackgroundLayerList(uint16_t(test::valueOf(*capped, kBackgroundExtraLayers).payload))
                  .size(),
              255u);

    // none also writes the gradient and extra-layer longhands, with kNoIndex standing for no list.
    auto none = test::parseBlock("background-image: none");
    EXPECT_EQ(test::valueOf(*none, kBackgroundImage), kw(kKwNone));
    EXPECT_EQ(test::valueOf(*none, kBackgroundGradient), kw(kKwNone));
    EXPECT_EQ(test::valueOf(*none, kBackgroundExtraLayers), CSSValue::integer(kNoIndex));

    // Blend modes are packed four bits per layer with the first layer lowest: multiply is 1 and
    // screen is 2, giving 0x21.
    EXPECT_EQ(test::declValue("background-blend-mode", "multiply, screen", kBackgroundBlendMode),
              CSSValue::integer(0x21));
    // Eight modes of four bits fill the 32-bit value, so luminosity in ninth place has no room,
    // and the unknown names before it contribute 0.
    EXPECT_EQ(test::declValue("background-blend-mode", "a b c d e f g h luminosity", kBackgroundBlendMode),
              CSSValue::integer(0));
    // In eighth place luminosity, 0xF, lands in bits 28 to 31. That sets the sign bit, hence the
    // cast from unsigned. The names are separated by spaces here, so commas are not required.
    EXPECT_EQ(test::declValue("background-blend-mode",
                              "normal normal normal normal normal normal normal luminosity",
                              kBackgroundBlendMode),
              CSSValue::integer(int32_t(0xF0000000u)));
    // A unitless position counts as pixels, and center becomes 50% in the check that follows.
    EXPECT_EQ(test::declValue("background-position-y", "20", kBackgroundPositionY), px(20));
    EXPECT_EQ(test::declValue("background-position-x", "center", kBackgroundPositionX), pct(50));
}

TEST(BackgroundShorthand, FillsEveryLonghand) {
    // The expected list for "background: red" is matched to this one by position, so the two must
    // be edited together.
    const auto all = {kBackgroundColor,     kBackgroundImage,    kBackgroundRepeat,      kBackgroundPositionX,
                      kBackgroundPositionY, kBackgroundGradient, kBackgroundExtraLayers, kBackgroundSize,
                      kBackgroundSizeY,     kBackgroundClip,     kBackgroundOrigin};
    // A lone colour still writes the other ten longhands with their initial values, so an earlier
    // background cannot show through.
    auto red = test::parseBlock("background: red");
    EXPECT_EQ(values(*red, all),
              (std::vector<CSSValue>{CSSValue::color(test::rgba(255, 0, 0)), kw(kKwNone), kw(kKwRepeat),
                                     test::pxf(0), test::pxf(0), kw(kKwNone), CSSValue::integer(kNoIndex),
                                     kw(kKwAuto), kw(kKwAuto), kw(kKwBorderBox), kw(kKwPaddingBox)}));
    // The first position value goes to x and the second to y: right becomes 100% and 10px stays a
    // length.
    auto image = test::parseBlock("background: url(x.png) right 10px no-repeat");
    EXPECT_EQ(test::valueOf(*image, kBackgroundImage), CSSValue::name(cssId("x.png")));
    EXPECT_EQ(test::valueOf(*image, kBackgroundPositionX), pct(100));
    EXPECT_EQ(test::valueOf(*image, kBackgroundPositionY), px(10));
    EXPECT_EQ(test::valueOf(*image, kBackgroundRepeat), kw(kKwNoRepeat));
    // A single center applies to both axes.
    auto centre = test::parseBlock("background: center");
    EXPECT_EQ(test::valueOf(*centre, kBackgroundPositionX), pct(50));
    EXPECT_EQ(test::valueOf(*centre, kBackgroundPositionY), pct(50));
    auto numbers = test::parseBlock("background: 10 20");
    EXPECT_EQ(test::valueOf(*numbers, kBackgroundPositionX), px(10));
    EXPECT_EQ(test::valueOf(*numbers, kBackgroundPositionY), px(20));
    // The colours inside the gradient must not be taken for the background colour; the blue after
    // the closing bracket is the one that counts.
    auto gradient = test::parseBlock("background: linear-gradient(red, blue) blue");
    EXPECT_EQ(test::valueOf(*gradient, kBackgroundGradient).kind, ValueKind::Integer);
    EXPECT_EQ(test::valueOf(*gradient, kBackgroundColor), CSSValue::color(test::rgba(0, 0, 255)));
    // One inherit is written out as eleven declarations, as many as there are longhands in the
    // list above.
    auto inherited = test::parseBlock("background: inherit");
    EXPECT_EQ(inherited->declarations().size(), 11u);
    // A var() may stand for any part of the shorthand, so nothing can be assigned yet: even the
    // colour is unset although red is written out.
    auto deferred = test::parseBlock("background: red var(--img)");
    EXPECT_EQ(values(*deferred, {kBackgroundColor, kBackgroundExtraLayers}),
              (std::vector<CSSValue>{kw(kKwUnset), kw(kKwUnset)}));
    // A colour in seventh place is not picked up, and the colour longhand holds value 0 instead of
    // red.
    auto seven = test::parseBlock("background: 1 2 3 4 5 6 red");
    EXPECT_EQ(test::valueOf(*seven, kBackgroundColor), CSSValue::color(0));
}

// Reads the slash-separated parts in the order slice, width, outset, with the keywords fill and
// round recognised among them.
TEST(BorderImage, SlicesWidthsAndOutsets) {
    auto sheet = test::parseBlock("border-image: url(b.png) 30 fill / 2 / 1px round");
    const BorderImageSpec* spec =
        sheet->getBorderImage(uint16_t(test::valueOf(*sheet, kBorderImage).payload));
    // The lookup returns a pointer that is dereferenced right below, so a null must end the test
    // here.
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(spec->image, cssId("b.png"));
    // One value per part is copied to the four sides.
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(spec->slice[i], 30);
        EXPECT_FLOAT_EQ(spec->width[i], 2);
        EXPECT_FLOAT_EQ(spec->outset[i], 1);
    }
    EXPECT_EQ(spec->slicePercentMask, 0);
    EXPECT_EQ(spec->fill, 1);
    EXPECT_EQ(spec->repeat, kKwRound);
    EXPECT_EQ(spec->hasWidth, 1);
    // Width kinds take two bits per side, and 1 means a plain number: 01 four times over is 0x55.
    EXPECT_EQ(spec->widthKinds, 0x55);

    // Without a slice the default is 100% on the four sides, which sets the four low bits of the
    // percent mask.
    auto bare = test::parseBlock("border-image: url(b.png)");
    const BorderImageSpec* defaults =
        bare->getBorderImage(uint16_t(test::valueOf(*bare, kBorderImage).payload));
    ASSERT_NE(defaults, nullptr);
    EXPECT_FLOAT_EQ(defaults->slice[2], 100);
    EXPECT_EQ(defaults->slicePercentMask, 0xF);
    EXPECT_EQ(defaults->hasWidth, 0);

    // Two values alternate over the sides: 10% is top and bottom, 20 is right and left. Bits 0 and
    // 2 of the percent mask are set, giving 0x5.
    auto mixed = test::parseBlock("border-image: url(b.png) 10% 20 / 1in 50%");
    const BorderImageSpec* m = mixed->getBorderImage(uint16_t(test::valueOf(*mixed, kBorderImage).payload));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->slicePercentMask, 0x5);
    // Absolute units are converted to pixels, and 1in is 96px.
    EXPECT_FLOAT_EQ(m->width[0], 96);
    // Kind 0 is a length and kind 2 a percentage. Top sits in the lowest two bits, so the 50%
    // sides fill bits 2-3 and 6-7.
    EXPECT_EQ(m->widthKinds, 0x00 | 2 << 2 | 0 << 4 | 2 << 6);

    // With no image there is no spec to store. The property is still declared, unlike after a unit
    // error, but holds kNoIndex.
    EXPECT_EQ(test::declValue("border-image", "30", kBorderImage), CSSValue::integer(kNoIndex));
}

// Functions other than url() must be skipped up to their matching bracket. Otherwise the 10% of
// the gradient could pass for a slice, and the slash inside rgb() could start the outset.
TEST(BorderImage, IgnoredFunctionsAreSkippedWhole) {
    struct Case {
        const char* value;
        // A width or outset that is not given is expected to read 0; hasWidth tells a missing
        // width from a real one.
        float slice, width;
        bool hasWidth;
        float outset;
    } cases[] = {
        {"url(b.png) linear-gradient(45deg, red 10%, blue) 30", 30, 0, false, 0},
        {"linear-gradient(45deg, red, blue) url(b.png) 12 / 3", 12, 3, true, 0},
        {"url(b.png) 30 / 2 rgb(0 0 0 / 50%)", 30, 2, true, 0},
        {"url(b.png) image-set(calc(1 + 2) 2x, linear-gradient(7deg, red)) 8 / 4 / 1", 8, 4, true, 1},
    };
    for (const Case& c : cases) {
        auto sheet = test::parseBlock(std::string("border-image: ") + c.value);
        const BorderImageSpec* spec =
            sheet->getBorderImage(uint16_t(test::valueOf(*sheet, kBorderImage).payload));
        ASSERT_NE(spec, nullptr) << c.value;
        EXPECT_EQ(spec->image, cssId("b.png")) << c.value;
        EXPECT_EQ(spec->slicePercentMask, 0) << c.value;
        EXPECT_EQ(spec->hasWidth, c.hasWidth ? 1 : 0) << c.value;
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(spec->slice[i], c.slice) << c.value;
            EXPECT_FLOAT_EQ(spec->width[i], c.width) << c.value;
            EXPECT_FLOAT_EQ(spec->outset[i], c.outset) << c.value;
        }
    }
    // A gradient does not count as the image source, so a slice beside it still yields no spec.
    EXPECT_EQ(test::declValue("border-image", "linear-gradient(45deg, red, blue) 6", kBorderImage),
              CSSValue::integer(kNoIndex));
}

} // namespace
} // namespace zr::css
