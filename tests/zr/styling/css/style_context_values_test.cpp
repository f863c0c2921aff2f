/*
 * Follows declared values on their way to final ones: units become pixels, variables take their
 * value or fallback, and calc() is evaluated. A context remembers resolved declarations per
 * provider and slot until its version moves. The later tests cover the pools that ComputedStyle
 * records and their lists come from, and the search up the tree for the colour behind
 * currentcolor.
 */
#include "zr/styling/css/style_context.h"

#include "zr/styling/css/css_node.h"

#include "css_test_util.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zr::css {
namespace {

// The form expected when calc(), min(), max() or clamp() ends in pixels: a px number that also
// carries kPixelsBit. Plain lengths such as 2em are expected without that bit.
CSSValue pixels(float v) {
    CSSValue out = CSSValue::number(v, kUnitPx);
    out.aux |= CSSValue::kPixelsBit;
    return out;
}

TEST(DeclaredValues, UnitsFollowTheRootFontMetrics) {
    StyleContext ctx;
    struct Case {
        float value;
        CSSUnit unit;
        float px;
    };
    // The font size is 14, so 2em and 2rem are 28, while ex and ch count as half an em: 2ex is 14
    // and 4ch is 28. 25.4mm is one inch, thus 96. Percentages and bare numbers pass through
    // unchanged.
    const Case at96[] = {
        {3, kUnitPx, 3}, {12, kUnitPt, 16}, {25.4f, kUnitMm, 96}, {2, kUnitEm, 28}, {2, kUnitRem, 28},
        {2, kUnitEx, 14}, {4, kUnitCh, 28}, {50, kUnitPercent, 50}, {7, kUnitNone, 7},
    };
    for (const Case& c : at96)
        EXPECT_NEAR(ctx.unitToPx(c.value, c.unit), c.px, 1e-3f) << int(c.unit);
    // Twice the default of 96, so 3px now gives 6.
    ctx.dpi = 192;
    EXPECT_NEAR(ctx.unitToPx(3, kUnitPx), 6, 1e-4f);
    EXPECT_EQ(ctx.unitToPx(2, kUnitEm), 28); // em ignores dpi
    EXPECT_EQ(ctx.resolveUnit(CSSValue::integer(2, kUnitEm), kWidth), CSSValue::number(28, kUnitPx));
    // A keyword has no length to convert and comes out as 0px instead of failing.
    EXPECT_EQ(ctx.resolveUnit(CSSValue::keyword(kKwAuto), kWidth), CSSValue::number(0, kUnitPx));
}

// A context with one sheet of custom properties and one rule whose
// declarations are resolved one by one.
struct Resolving : ::testing::Test {
    // Declared before the context, which merely borrows the sheet, so the pointer in its provider
    // list stays valid for the context's whole life.
    std::unique_ptr<StyleSheet> vars = test::parseSheet(":root { --n: 3; --len: 2em; --pct: 10% }");
    StyleContext ctx;
    std::unique_ptr<StyleSheet> rule;

    void SetUp() override { ctx.addProvider(vars.get(), kPriorityTheme, false); }

    // Parses one declaration and resolves the last one the parser produced, since a property may
    // expand to several. If nothing was declared it returns a deferred value, which no case in the
    // table expects. The next call replaces the rule, so references into its declarations must not
    // be kept.
    CSSValue resolve(const std::string& property, const std::string& value) {
        rule = test::parseSheet("x { " + property + ": " + value + " }");
        EXPECT_TRUE(rule->errors().empty()) << value;
        if (rule->declarations().empty()) return CSSValue::deferred();
        const Declaration& d = rule->declarations().back();
        return ctx.resolveDeclValue(*rule, d.value, PropertyID(d.property));
    }
};

// A percentage can be added to a percentage (10% + 5% is 15%) but not combined with pixels,
// because the size it refers to is unknown here. Dividing by zero and multiplying two lengths are
// invalid too. Variables are resolved before the arithmetic, so var(--len) + 1px is 28 + 1 = 29.
TEST_F(Resolving, VariablesFallbacksAndCalc) {
    const CSSValue unset = CSSValue::keyword(kKwUnset);
    struct Case {
        const char* value;
        CSSValue expected;
    };
    const Case cases[] = {
        {"2em", CSSValue::number(28, kUnitPx)},
        {"50%", CSSValue::number(50, kUnitPercent)},
        {"var(--len)", CSSValue::number(28, kUnitPx)},
        {"var(--undefined)", unset},
        {"var(--a, var(--b, 3px))", CSSValue::number(3, kUnitPx)},
        {"var(--a, var(--b, 1em))", CSSValue::number(14, kUnitPx)},
        {"calc(2 * 10px)", pixels(20)},
        {"calc(100% - 10px)", CSSValue::invalid()},
        {"calc(10px / 0)", CSSValue::invalid()},
        {"calc(10px * 2px)", CSSValue::invalid()},
        {"calc(var(--n) * 2px)", pixels(6)},
        {"calc(var(--len) + 1px)", pixels(29)},
        {"calc(var(--pct) + 5%)", CSSValue::number(15, kUnitPercent)},
        {"calc(var(--missing, 4) * 1px)", pixels(4)},
        {"min(10px, 1em, 30px)", pixels(10)},
        {"max(10px, 1em)", pixels(14)},
        {"clamp(5px, 1px, 9px)", pixels(5)},
        {"clamp(5px, 50%, 9px)", CSSValue::invalid()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolve("width", c.value), c.expected) << c.value;
}

TEST_F(Resolving, ChainsOfFallbacksStopAfterEightReferences) {
    std::string deep = "4px";
    // Wraps 4px in eight nested fallbacks, --m0 innermost and --m7 outermost. All eight names are
    // undefined, so resolving has to walk down to 4px; the extra --x makes nine and the result is
    // unset.
    for (int i = 0; i < 8; ++i)
        deep = "var(--m" + std::to_string(i) + ", " + deep + ")";
    EXPECT_EQ(resolve("width", deep), CSSValue::number(4, kUnitPx));
    EXPECT_EQ(resolve("width", "var(--x, " + deep + ")"), CSSValue::keyword(kKwUnset));
}

TEST_F(Resolving, TheMemoKeepsValuesUntilTheVersionMoves) {
    rule = test::parseSheet("x { width: 2em; height: 1em }");
    // The application priority places this sheet after the theme sheet, so it is provider 1 and
    // vars is provider 0.
    ctx.addProvider(rule.get(), kPriorityApp, false);
    EXPECT_EQ(ctx.declMemoSlotsFor(0), 0u); // built lazily
    const Declaration& w = rule->declarations()[0];
    EXPECT_EQ(ctx.resolvedDeclValue(1, *rule, 0, w.value, kWidth), CSSValue::number(28, kUnitPx));
    // The first lookup sizes the memo for every provider, with one slot per declaration: three for
    // vars, two for this rule and none for an index without a provider.
    EXPECT_EQ(ctx.declMemoSlotsFor(0), vars->declarations().size());
    EXPECT_EQ(ctx.declMemoSlotsFor(1), 2u);
    EXPECT_EQ(ctx.declMemoSlotsFor(2), 0u);

    ctx.baseFontSize = 10; // no version change yet: the remembered value stays
    EXPECT_EQ(ctx.resolvedDeclValue(1, *rule, 0, w.value, kWidth), CSSValue::number(28, kUnitPx));
    // Raises the version, which discards remembered values. Assigning baseFontSize directly does
    // not do this, so whoever writes the field must make this call.
    ctx.onCascadeInputChanged();
    EXPECT_EQ(ctx.resolvedDeclValue(1, *rule, 0, w.value, kWidth), CSSValue::number(20, kUnitPx));
    // Out of range slots resolve without the memo.
    EXPECT_EQ(ctx.resolvedDeclValue(9, *rule, 0, w.value, kWidth), CSSValue::number(20, kUnitPx));
    EXPECT_EQ(ctx.resolvedDeclValue(1, *rule, 5, w.value, kWidth), CSSValue::number(20, kUnitPx));
}

} // namespace
} // namespace zr::css

namespace zr::css {
namespace {

TEST(StylePools, RecordsStartInitialAndComeBack) {
    StyleContext ctx;
    ComputedStyle* a = ctx.allocComputedStyle();
    ComputedStyle* b = ctx.allocComputedStyle();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a->poolHandle, b->poolHandle);
    EXPECT_TRUE(a->contentIsInitial());
    EXPECT_EQ(ctx.computedStyles.getSize(), 2);

    // A record with merged lists gives them back with itself.
    a->animations = ctx.allocAnimationBuffer(3);
    a->animationCount = 3;
    a->animationsOwned = 1;
    EXPECT_EQ(a->animations[2].iterationCount, 256u);
    EXPECT_EQ(a->animations[2].x2, 0.25f);
    const uint16_t handle = a->poolHandle;
    // Dirties the record, so the check after the next allocation shows that a reused one is put
    // back to its initial content.
    a->paddingTop = 9;
    ctx.freeComputedStyle(a);
    // Freeing null is allowed and leaves the count at 1.
    ctx.freeComputedStyle(nullptr);
    EXPECT_EQ(ctx.computedStyles.getSize(), 1);
    ComputedStyle* again = ctx.allocComputedStyle();
    EXPECT_EQ(again->poolHandle, handle); // the last freed handle comes first
    EXPECT_TRUE(again->contentIsInitial());

    TransitionSpec* transitions = ctx.allocTransitionBuffer(2);
    EXPECT_EQ(transitions[1].property, kAll);
    EXPECT_EQ(ctx.allocTransitionBuffer(0), nullptr);

    // Two records are still allocated here. Reset empties the pool regardless, so pointers to them
    // are dead afterwards.
    ctx.reset();
    EXPECT_EQ(ctx.computedStyles.getSize(), 0);
}

} // namespace
} // namespace zr::css


namespace zr::css {
namespace {

TEST(CurrentColor, ComesFromTheParentACurrentAncestorOrTheRoot) {
    StyleContext ctx;
    ComputedStyle coloured, plain, stale;
    coloured.color = qk::Color(0xFF0000FFu);
    coloured.hasOwnColor = 1;
    plain.color = qk::Color(0xFF00FF00u); // a colour, but not its own
    // Copies hasOwnColor as well, so the middle node can be skipped for its stamp alone and not
    // for lack of a colour.
    stale = coloured;
    stale.color = qk::Color(0xFFFF0000u);

    CSSNode root, mid, leaf;
    mid.parent = &root;
    leaf.parent = &mid;
    StyleTable rootTable, midTable;
    rootTable.variants[0] = &coloured;
    midTable.variants[0] = &stale;
    root.styleTable = &rootTable;
    // A table counts as current when its stamp equals the context's version.
    root.tableStamp = ctx.version;
    mid.styleTable = &midTable;
    mid.tableStamp = ctx.version + 1; // out of date: skipped

    // A parent style with its own colour answers at once, without looking at the tree.
    EXPECT_EQ(ctx.inheritedCurrentColor(&stale, &leaf), stale.color);
    // The plain parent has no colour of its own, so the search climbs from leaf, passes over the
    // outdated mid and finds the colour at root.
    EXPECT_EQ(ctx.inheritedCurrentColor(&plain, &leaf), coloured.color);
    // The root node's table holds a colour of its own, yet the default is returned: the search
    // starts above the given node.
    EXPECT_EQ(ctx.inheritedCurrentColor(nullptr, &root), qk::Color(0xFF838383u));
    rootTable.variants[0] = &plain;
    EXPECT_EQ(ctx.inheritedCurrentColor(&plain, &leaf), qk::Color(0xFF838383u));
    EXPECT_EQ(ctx.inheritedCurrentColor(nullptr, nullptr), qk::Color(0xFF838383u));
}

} // namespace
} // namespace zr::css
