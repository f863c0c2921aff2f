/*
 * Runs whole style texts through CSSParser and checks what lands in the StyleSheet: declarations,
 * rules, variable fallbacks and collected errors. Most cases go through the helpers in
 * css_test_util.h, which build a fresh sheet per text, so cases share no state. Where a
 * StyleContext or CSSParseInfo is passed, the checks also read what parsing wrote into those. The
 * error cases matter as much as the values, because they fix how much input a mistake may take
 * with it.
 */
#include "css_test_util.h"
#include "zr/styling/css/css_parser.h"
#include "zr/styling/css/style_context.h"

#include <gtest/gtest.h>
#include <string>

namespace zr::css {
namespace {

using test::px;

// Times become integer milliseconds (2s is 2000), angles become degrees (0.5turn is 0.5 * 360 =
// 180) and absolute lengths become px. Integers beyond the int range are clamped to its ends. The
// lower end is written -2147483647 - 1 because 2147483648 does not fit an int before the minus
// applies.
TEST(CSSParser, ComponentValues) {
    struct Case {
        const char* value;
        CSSValue expected;
    } cases[] = {
        {"10PX", px(10)},
        {"1.5em", CSSValue::number(1.5f, kUnitEm)},
        {"2s", CSSValue::integer(2000)},
        {"250ms", CSSValue::integer(250)},
        {"1in", test::pxf(96)},
        {"2cm", test::pxf(2 * kPxPerCm)},
        {"0.5turn", CSSValue::number(180)},
        {"50%", test::pct(50)},
        {"3.0", CSSValue::number(3)},
        {"-7", CSSValue::integer(-7)},
        {"99999999999", CSSValue::integer(2147483647)},
        {"-99999999999px", px(-2147483647 - 1)},
        {"RED", CSSValue::color(test::rgba(255, 0, 0))},
        {"solid", test::kw(kKwSolid)},
        {"initial", test::kw(kKwInitial)},
        {"Foo", CSSValue::name(cssId("Foo"))},
        {"\"a b\"", CSSValue::name(cssId("a b"))},
        {"url(x.png)", CSSValue::name(cssId("x.png"))},
        {"@accent", CSSValue::varRef(cssId("accent"), 0)},
        {"rotate(0.25turn)", CSSValue::number(90)},
        {"rotate(100grad)", CSSValue::number(90)},
        {"rotate(45)", CSSValue::number(45)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(test::declValue("width", c.value, kWidth), c.expected) << c.value;
    // Names are hashed with their case, unlike units and colour words such as 10PX and RED above.
    EXPECT_NE(cssId("Foo"), cssId("foo"));
}

TEST(CSSParser, ErrorsAreCollectedWithOffsetsAndParsingGoesOn) {
    // The bad unit costs two errors, one for the unit and one for the value that is then missing.
    // After "! importent" fails, the parser finds ';' where the new declaration needs ':', which
    // gives the fourth.
    const std::string text = "a { width: 10zz; color: red ! importent; height: 1px }";
    auto sheet = test::parseSheet(text);
    ASSERT_EQ(sheet->errors().size(), 4u);
    EXPECT_EQ(sheet->errors()[0].message.view(), "Unknown dimension unit");
    // The offset lies just behind the offending token: 10zz starts at 11, so the error is reported
    // at 15.
    EXPECT_EQ(sheet->errors()[0].offset, text.find("10zz") + 4);
    EXPECT_EQ(sheet->errors()[1].message.view(), "Expected value");
    EXPECT_EQ(sheet->errors()[2].message.view(), "Expected 'important' after '!'");
    // The misspelt word then starts a declaration of its own.
    EXPECT_EQ(sheet->errors()[3].message.view(), "Expected ':' after property name");
    EXPECT_EQ(test::valueOf(*sheet, kColor), CSSValue::color(test::rgba(255, 0, 0)));
    // Index 0 is the colour, since the width declaration was dropped. A failed '!' leaves the
    // value in place but unmarked.
    EXPECT_EQ(sheet->declarations()[0].important, 0);
    EXPECT_EQ(test::valueOf(*sheet, kHeight), px(1));
    // Parsing returns false once errors occur, even though declarations were stored. This call
    // comes last because it writes into the sheet that the checks above index by position.
    EXPECT_FALSE(CSSParser::parse(text, *sheet, nullptr, nullptr, nullptr, false, nullptr));
}

TEST(CSSParser, RuleRecoveryDropsOnlyWhatIsBroken) {
    // The stray '}' and ';' in front are skipped, and the last block counts although the text ends
    // before its brace. What remains is c, the empty "d e" and f.
    auto sheet = test::parseSheet("} ; a, 5b { color: red } c { width: 1px } d e { } f { height: 2px");
    // The rule with the bad selector goes; the others keep one rule per selector.
    ASSERT_EQ(sheet->rules().size(), 3u);
    int empty = 0;
    for (const CSSRule& r : sheet->rules())
        empty += r.declarationCount == 0;
    EXPECT_EQ(empty, 1);
    EXPECT_EQ(test::valueOf(*sheet, kWidth), px(1));
    EXPECT_EQ(test::valueOf(*sheet, kHeight), px(2));
    EXPECT_FALSE(test::declares(*sheet, kColor));

    auto missingBrace = test::parseSheet("a b c; d { width: 1px }");
    EXPECT_TRUE(test::hasError(*missingBrace, "Expected '{' after selector"));

    // Empty text is a success. The temporary sheet lives until the end of the full expression, so
    // the reference passed to parse stays valid during the call.
    EXPECT_TRUE(CSSParser::parse("", *test::parseSheet(""), nullptr, nullptr, nullptr, false, nullptr));
}

TEST(CSSParser, ImportantMarksEveryLonghand) {
    auto sheet = test::parseBlock("border: 2px solid red !IMPORTANT; width: 1px");
    int important = 0;
    for (const Declaration& d : sheet->declarations())
        important += d.important;
    // The shorthand expands to 4 sides times width, style and colour, and each of the 12 longhands
    // carries its own flag.
    EXPECT_EQ(important, 12);
    EXPECT_EQ(sheet->declarations().back().important, 0);
}

TEST(CSSParser, BadStringsAndUrlsDropTheirDeclaration) {
    // The C++ escape puts a real line break inside the CSS string, which ends it as bad. The space
    // inside the unquoted url does the same to the url token.
    auto sheet = test::parseBlock("content: \"abc\n; width: 1px; background-image: url(a b); height: 2px");
    EXPECT_FALSE(test::declares(*sheet, kContent));
    EXPECT_FALSE(test::declares(*sheet, kBackgroundImage));
    EXPECT_EQ(test::valueOf(*sheet, kHeight), px(2));
    EXPECT_TRUE(test::hasError(*sheet, "Bad string/url token in declaration"));
}

// A var() inside a colour function has to be resolved while parsing, whereas a bare var() is
// stored as a reference. A cycle yields the unset keyword and an error instead of endless
// recursion.
TEST(CSSParser, VariablesResolveThroughFallbacksAndStopAtCycles) {
    struct Case {
        const char* body;
        CSSValue color;
        bool cycleError;
    } cases[] = {
        {"--a: red; color: rgb(from var(--a) r g b)", CSSValue::color(test::rgba(255, 0, 0)), false},
        {"--a: var(--b); --b: blue; color: mix(var(--a), var(--a))", CSSValue::color(test::rgba(0, 0, 255)),
         false},
        {"color: mix(var(--none, green), var(--none, green))", CSSValue::color(test::rgba(0, 128, 0)), false},
        {"--a: var(--b); --b: var(--a); color: mix(var(--a), red)", test::kw(kKwUnset), true},
        {"color: var(--x)", CSSValue::varRef(cssId("--x"), 0), false},
    };
    for (const Case& c : cases) {
        auto sheet = test::parseBlock(c.body);
        EXPECT_EQ(test::valueOf(*sheet, kColor), c.color) << c.body;
        EXPECT_EQ(test::hasError(*sheet, "Cyclic or too deeply nested var() reference"), c.cycleError)
            << c.body;
    }
    auto fallback = test::parseBlock("color: var(--x, blue)");
    const CSSValue ref = test::valueOf(*fallback, kColor);
    ASSERT_EQ(ref.kind, ValueKind::VarRef);
    // The reference stores the fallback's index plus one, so aux 1 means fallback 0 and aux 0
    // means there is none.
    ASSERT_EQ(ref.aux, 1);
    EXPECT_EQ(fallback->getVarFallback(0), CSSValue::color(test::rgba(0, 0, 255)));

    // An empty var() ends at its own parenthesis instead of reading on.
    auto empty = test::parseBlock("color: var(); width: 1px");
    EXPECT_EQ(test::valueOf(*empty, kColor), CSSValue::varRef(0, 0));
    EXPECT_EQ(test::valueOf(*empty, kWidth), px(1));

    // parseBlock still appends its brace, so the name is followed by '}' and not by the end of the
    // text.
    auto open = test::parseBlock("color: var(--x");
    EXPECT_TRUE(test::hasError(*open, "unterminated var(): expected ')'"));
    EXPECT_TRUE(test::hasError(*open, "Expected value"));
}

TEST(CSSParser, ContextVariablesResolveAndAreReported) {
    StyleContext context;
    // The variable must be set before parsing, because mix() needs its colour at that moment. The
    // info flag records that the result depends on the context.
    context.variables.set(cssId("--accent"), CSSValue::color(test::rgba(1, 2, 3)), 0);
    CSSParseInfo info;
    auto sheet =
        test::parseSheet("a { color: mix(var(--accent), var(--accent)) }", &context, nullptr, nullptr, &info);
    EXPECT_EQ(test::valueOf(*sheet, kColor), CSSValue::color(test::rgba(1, 2, 3)));
    EXPECT_EQ(info.usesContextVariables, 1);
}

TEST(CSSParser, ImagesAreRegisteredWithTheContext) {
    StyleContext context;
    CSSParseInfo info;
    // The returned sheet is dropped at the end of this statement, so the checks below can rely
    // only on what the context and info hold themselves.
    test::parseSheet(".tile { background-image: url(t.png); background-repeat: repeat-x }"
                     ".icon { background: url(i.png); background-size: 24px }",
                     &context, nullptr, nullptr, &info);
    ASSERT_EQ(info.urls.size(), 2u);
    EXPECT_EQ(info.urls[0].view(), "t.png");
    const auto* tile = context.findRegistration(cssId("t.png"));
    const auto* icon = context.findRegistration(cssId("i.png"));
    ASSERT_NE(tile, nullptr);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(tile->target, 2);
    EXPECT_TRUE(tile->loaded);
    // The size comes from the background-size declaration that follows the url in the same rule.
    EXPECT_FLOAT_EQ(context.getImageRasterSize(cssId("i.png")), 24);
}

TEST(CSSParser, DeclarationTextEntryPoint) {
    StyleSheet sheet;
    // Name and value arrive separately here, without selector or braces. The four declarations are
    // the sides of margin, and an unknown property name makes the call return false.
    EXPECT_TRUE(CSSParser::parseDeclarationText("margin", "1px 2px", sheet));
    EXPECT_EQ(sheet.declarations().size(), 4u);
    EXPECT_FALSE(CSSParser::parseDeclarationText("nonsense", "1px", sheet));
}

} // namespace
} // namespace zr::css
