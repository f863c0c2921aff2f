/*
 * Checks how the line shorthands (border, outline, column-rule, row-rule, gap-rule, scroll-fade
 * and text-decoration) expand into longhands. A helper parses a body and returns its declarations
 * in stored order, and the table tests compare that whole list. A missing, surplus or reordered
 * longhand therefore fails as surely as a wrong value.
 */
#include "css_test_util.h"

#include <gtest/gtest.h>
#include <vector>

namespace zr::css {
namespace {

using test::kw;
using test::px;

struct Decl {
    uint16_t property;
    CSSValue value;
    // Needed for comparing whole vectors, which also checks their length and order.
    bool operator==(const Decl& o) const { return property == o.property && value == o.value; }
};

// Copies the declarations out, since the sheet ends with this function. The important flag isn't
// carried over; the border test looks at it separately.
std::vector<Decl> declarations(const std::string& body) {
    auto sheet = test::parseBlock(body);
    std::vector<Decl> out;
    for (const Declaration& d : sheet->declarations())
        out.push_back({d.property, d.value});
    return out;
}

const CSSValue kRedValue = CSSValue::color(test::rgba(255, 0, 0));
const CSSValue kBlue = CSSValue::color(test::rgba(0, 0, 255));

TEST(LineShorthands, WidthStyleAndColour) {
    // An omitted width depends on the style: it is 3px beside a visible style such as solid, but 0
    // when the style is none, hidden or absent. none and hidden even override a written width, so
    // 5px hidden stores 0. A width given without a style is kept, as in 2px red. Omitted colours
    // become currentcolor.
    struct Case {
        const char* body;
        // In the order the shorthand writes them: width, style, colour.
        std::vector<Decl> expected;
    } cases[] = {
        {"border-top: 2px solid red",
         {{kBorderTopWidth, px(2)}, {kBorderTopStyle, kw(kKwSolid)}, {kBorderTopColor, kRedValue}}},
        {"border-top: 2px red", {{kBorderTopWidth, px(2)}, {kBorderTopColor, kRedValue}}},
        {"column-rule: 2px red",
         {{kColumnRuleWidth, px(2)}, {kColumnRuleStyle, kw(kKwNone)}, {kColumnRuleColor, kRedValue}}},
        {"border-left: solid",
         {{kBorderLeftWidth, px(3)},
          {kBorderLeftStyle, kw(kKwSolid)},
          {kBorderLeftColor, kw(kKwCurrentColor)}}},
        {"border-left: none",
         {{kBorderLeftWidth, px(0)},
          {kBorderLeftStyle, kw(kKwNone)},
          {kBorderLeftColor, kw(kKwCurrentColor)}}},
        {"border-left: 5px hidden",
         {{kBorderLeftWidth, px(0)},
          {kBorderLeftStyle, kw(kKwHidden)},
          {kBorderLeftColor, kw(kKwCurrentColor)}}},
        {"border-left: red", {{kBorderLeftWidth, px(0)}, {kBorderLeftColor, kRedValue}}},
        {"border-left: thick dashed",
         {{kBorderLeftWidth, px(5)},
          {kBorderLeftStyle, kw(kKwDashed)},
          {kBorderLeftColor, kw(kKwCurrentColor)}}},
        {"outline: 1px dotted",
         {{kOutlineWidth, px(1)}, {kOutlineStyle, kw(kKwDotted)}, {kOutlineColor, kw(kKwCurrentColor)}}},
        {"gap-rule: 1px solid blue",
         {{kColumnRuleWidth, px(1)},
          {kColumnRuleStyle, kw(kKwSolid)},
          {kColumnRuleColor, kBlue},
          {kRowRuleWidth, px(1)},
          {kRowRuleStyle, kw(kKwSolid)},
          {kRowRuleColor, kBlue}}},
        {"border-top: inherit",
         {{kBorderTopWidth, CSSValue::inherit()},
          {kBorderTopStyle, CSSValue::inherit()},
          {kBorderTopColor, CSSValue::inherit()}}},
        {"border-top: unset",
         {{kBorderTopWidth, px(3)}, {kBorderTopStyle, kw(kKwUnset)}, {kBorderTopColor, kw(kKwCurrentColor)}}},
        // currentcolor is the one keyword that names a colour, not a style.
        {"border-top: 1px solid currentColor",
         {{kBorderTopWidth, px(1)}, {kBorderTopStyle, kw(kKwSolid)}, {kBorderTopColor, kw(kKwCurrentColor)}}},
        {"outline: currentcolor dotted 2px",
         {{kOutlineWidth, px(2)}, {kOutlineStyle, kw(kKwDotted)}, {kOutlineColor, kw(kKwCurrentColor)}}},
        {"column-rule: currentcolor",
         {{kColumnRuleWidth, px(0)}, {kColumnRuleStyle, kw(kKwNone)}, {kColumnRuleColor, kw(kKwCurrentColor)}}},
        {"border-left: currentcolor solid red",
         {{kBorderLeftWidth, px(3)}, {kBorderLeftStyle, kw(kKwSolid)}, {kBorderLeftColor, kRedValue}}},
        {"row-rule: rgb(from var(--c) r g b) 1px",
         {{kRowRuleWidth, kw(kKwUnset)}, {kRowRuleStyle, kw(kKwUnset)}, {kRowRuleColor, kw(kKwUnset)}}},
    };
    // The shorthands differ when no style is written: border sides and outline-like cases must
    // match their tables exactly, with border-top: 2px red declaring no style at all while
    // column-rule stores none. gap-rule writes the column set before the row set. A second colour
    // replaces the first, so currentcolor solid red ends up red. A var() hidden inside a colour
    // function leaves all three longhands unset, the 1px included.
    for (const Case& c : cases)
        EXPECT_EQ(declarations(c.body), c.expected) << c.body;
}

TEST(LineShorthands, BorderSetsTwelveLonghandsInGroups) {
    auto sheet = test::parseBlock("border: 2px solid red !important");
    // Four sides times three longhands. They are grouped by kind and not by side: widths at 0 to
    // 3, styles at 4 to 7, colours at 8 to 11, with top first and left last in a group.
    ASSERT_EQ(sheet->declarations().size(), 12u);
    EXPECT_EQ(sheet->declarations()[0].property, kBorderTopWidth);
    EXPECT_EQ(sheet->declarations()[4].property, kBorderTopStyle);
    EXPECT_EQ(sheet->declarations()[11].property, kBorderLeftColor);
    // The priority is written once but has to reach every longhand.
    for (const Declaration& d : sheet->declarations())
        EXPECT_EQ(d.important, 1);

    // The shorthand stops after width, style and colour. The leftover blue is then read as the
    // start of a new declaration, which is where the missing colon is reported; the border itself
    // remains.
    auto four = test::parseBlock("border: 1px solid red blue");
    EXPECT_EQ(test::valueOf(*four, kBorderLeftColor), kRedValue);
    EXPECT_TRUE(test::hasError(*four, "Expected ':' after property name"));

    // An unknown function invalidates the whole border, including the valid 1px and red. Parsing
    // resumes after the semicolon, so width is still stored.
    auto dropped = test::parseBlock("border: 1px nope(2) red; width: 1px");
    EXPECT_FALSE(test::declares(*dropped, kBorderTopWidth));
    EXPECT_EQ(test::valueOf(*dropped, kWidth), px(1));
}

TEST(LineShorthands, ScrollFadeAndTextDecoration) {
    // The two shorthands treat omissions in opposite ways. scroll-fade writes just the parts it
    // finds, so an empty value declares nothing, and of two lengths the last wins. text-decoration
    // writes all four longhands, with defaults of none, solid, currentcolor and thickness 0. A
    // second line keyword replaces the first, and wavy yields solid without discarding the red
    // beside it.
    struct Case {
        const char* body;
        std::vector<Decl> expected;
    } cases[] = {
        {"scroll-fade: 12px", {{kScrollFadeSize, px(12)}}},
        {"scroll-fade: red", {{kScrollFadeColor, kRedValue}}},
        {"scroll-fade: none", {{kScrollFadeSize, CSSValue::number(0)}}},
        {"scroll-fade: 4px 8px", {{kScrollFadeSize, px(8)}}},
        {"scroll-fade: 4px red", {{kScrollFadeSize, px(4)}, {kScrollFadeColor, kRedValue}}},
        {"scroll-fade: ", {}},
        {"text-decoration: underline",
         {{kTextDecorationLine, kw(kKwUnderline)},
          {kTextDecorationStyle, kw(kKwSolid)},
          {kTextDecorationColor, kw(kKwCurrentColor)},
          {kTextDecorationThickness, CSSValue::number(0)}}},
        {"text-decoration: underline overline",
         {{kTextDecorationLine, kw(kKwOverline)},
          {kTextDecorationStyle, kw(kKwSolid)},
          {kTextDecorationColor, kw(kKwCurrentColor)},
          {kTextDecorationThickness, CSSValue::number(0)}}},
        {"text-decoration: wavy red",
         {{kTextDecorationLine, kw(kKwNone)},
          {kTextDecorationStyle, kw(kKwSolid)},
          {kTextDecorationColor, kRedValue},
          {kTextDecorationThickness, CSSValue::number(0)}}},
        {"text-decoration: dashed line-through",
         {{kTextDecorationLine, kw(kKwLineThrough)},
          {kTextDecorationStyle, kw(kKwDashed)},
          {kTextDecorationColor, kw(kKwCurrentColor)},
          {kTextDecorationThickness, CSSValue::number(0)}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(declarations(c.body), c.expected) << c.body;
}

} // namespace
} // namespace zr::css
