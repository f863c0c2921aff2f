/*
 * Parses single rule bodies and checks how each declaration is read, stored or dropped. Known
 * properties go to the sheet's declarations, while other names with two leading dashes go to its
 * variables. The final test leaves parsing aside and works on the CSSVariables table directly.
 */
#include "css_test_util.h"

#include <gtest/gtest.h>
#include <string>

namespace zr::css {
namespace {

TEST(Declarations, NamesDispatchInTheirOrder) {
    auto sheet = test::parseBlock(";; COLOR : red; Color: blue;; --icon-color: #fff; --accent: #fff");
    EXPECT_TRUE(sheet->errors().empty());
    // Both colour declarations are kept, in source order, and empty ones between semicolons are
    // skipped without an error.
    ASSERT_EQ(sheet->declarations().size(), 3u);
    EXPECT_EQ(sheet->declarations()[0].property, kColor);
    EXPECT_EQ(sheet->declarations()[2].property, kIconColor);
    const auto* accent = sheet->variables().find(cssId("--accent"));
    ASSERT_NE(accent, nullptr);
    EXPECT_EQ(accent->value, CSSValue::color(test::rgba(255, 255, 255)));
    // The property table is asked before a dashed name is treated as a variable, so --icon-color
    // ends up in one place only.
    EXPECT_EQ(sheet->variables().find(cssId("--icon-color")), nullptr);
}

// Each body puts a valid width after the mistake, which shows where parsing resumes. For nope(1,
// (2), 3) the skipping has to respect the inner parentheses, or it would stop too early.
TEST(Declarations, ErrorsDropOnlyTheirDeclaration) {
    struct Case {
        const char* body;
        const char* message;
    } cases[] = {
        {"5px: 1; width: 3px", "Expected property name"},
        {"color red; width: 3px", "Expected ':' after property name"},
        {"colour: red; width: 3px", "Unknown property"},
        {"color: ); width: 3px", "Expected value"},
        {"--pad: 4px 8px; width: 3px", "Unsupported: multi-token custom property value"},
        {"margin-top: thick; width: 3px", "Expected value"},
        {"color: nope(1, (2), 3); width: 3px", "Expected value"},
    };
    for (const Case& c : cases) {
        auto sheet = test::parseBlock(c.body);
        EXPECT_TRUE(test::hasError(*sheet, c.message)) << c.body;
        EXPECT_EQ(test::valueOf(*sheet, kWidth), test::px(3)) << c.body;
        EXPECT_EQ(sheet->declarations().size(), 1u) << c.body;
    }
}

TEST(Declarations, GenericValuesTakeOneComponent) {
    // The colour takes red and is finished. Then blue is read as a property name, and the ';'
    // behind it raises the error without harming width.
    auto sheet = test::parseBlock("color: red blue; width: 1px");
    EXPECT_EQ(test::valueOf(*sheet, kColor), CSSValue::color(test::rgba(255, 0, 0)));
    EXPECT_TRUE(test::hasError(*sheet, "Expected ':' after property name"));
    EXPECT_EQ(test::valueOf(*sheet, kWidth), test::px(1));

    EXPECT_EQ(test::declValue("border-top-width", "thick", kBorderTopWidth), test::px(5));
    // A colour function whose variable is unknown and has no fallback cannot be computed, so the
    // whole value becomes unset.
    EXPECT_EQ(test::declValue("color", "rgb(from var(--nope) r g b)", kColor), test::kw(kKwUnset));
}

TEST(Declarations, CustomPropertiesKeepTheirValueAsParsed) {
    auto sheet = test::parseBlock("--w: thick; --ref: var(--w); --imp: 1px !important; --bad: ;");
    // Line width words are converted here as well, although a custom property has no type.
    EXPECT_EQ(sheet->variables().find(cssId("--w"))->value, test::px(5));
    EXPECT_EQ(sheet->variables().find(cssId("--ref"))->value.kind, ValueKind::VarRef);
    EXPECT_TRUE(sheet->variables().holdsReferences());
    EXPECT_EQ(sheet->variables().find(cssId("--imp"))->value, test::px(1));
    // An empty value still creates an entry, so the name counts as declared but holds nothing
    // valid.
    EXPECT_FALSE(sheet->variables().find(cssId("--bad"))->value.valid());
    EXPECT_TRUE(sheet->declarations().empty());
}

// The alias ignores case but needs the exact spelling without a hyphen. The plain word bold is not
// an alias and is refused.
TEST(Declarations, AnglesAndWeightWords) {
    int weight = 0;
    EXPECT_TRUE(fontWeightAlias("SemiBold", weight));
    EXPECT_EQ(weight, 600);
    EXPECT_FALSE(fontWeightAlias("semi-bold", weight));
    EXPECT_FALSE(fontWeightAlias("bold", weight));
    const CSSValue rad = test::declValue("transform", "rotate(3.14159rad)", kTransform);
    // 3.14159 * 180 / pi is slightly less than 180, hence the tolerance.
    EXPECT_NEAR(rad.asFloat(), 180, 0.01);
}

} // namespace
} // namespace zr::css

namespace zr::css {
namespace {

TEST(CSSVariablesTable, SortingKeepsTheLastEntryPerNameAndMedia) {
    CSSVariables vars;
    vars.set(7, test::px(1), 0);
    vars.set(3, test::px(2), 0);
    vars.set(7, test::px(3), 2);
    vars.set(7, test::px(4), 0);
    // Before sorting, the lookup already has to prefer the value set last for a name.
    EXPECT_EQ(vars.find(7)->value, test::px(4));
    vars.ensureSorted();
    // Of the four entries, the first for name 7 is dropped because a later one has the same name
    // and media. The one with media 2 differs and stays.
    ASSERT_EQ(vars.entries().size(), 3u);
    EXPECT_EQ(vars.entries()[0].nameHash, 3u);
    // Entries of one name keep the order in which they were set, so the media 2 value still comes
    // before the later plain one.
    EXPECT_EQ(vars.entries()[1].value, test::px(3));
    EXPECT_EQ(vars.entries()[2].value, test::px(4));
    EXPECT_EQ(vars.find(7)->value, test::px(4));
    EXPECT_EQ(vars.find(5), nullptr);
    // Setting a value after sorting must be visible at once, without the caller sorting again.
    vars.set(3, test::px(9), 0);
    EXPECT_EQ(vars.find(3)->value, test::px(9));
}

} // namespace
} // namespace zr::css
