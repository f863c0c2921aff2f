/*
 * Runs style sheets through the whole cascade, from parsing to the fields of the computed style.
 * The main test is a table: a case gets its own context and three-node tree, and a small accessor
 * picks the field to compare. The later tests build their own trees to cover what one value cannot
 * show: recomputing after a media change, provider order, rule matching, merged lists and
 * pseudo-element tables. In each, the sheet is registered before the nodes are computed.
 */
#include "cascade_fixture.h"

#include <functional>
#include <gtest/gtest.h>

namespace zr::css {
namespace {

using test::NodeTree;
using test::SheetContext;

// Packed with alpha in the top byte and red in the lowest, so opaque green is 0xFF00FF00.
constexpr double kRed = 0xFF0000FFu;
constexpr double kGreen = 0xFF00FF00u;

using Field = std::function<double(const ComputedStyle&)>;
// These accessors turn differently typed fields into a double so that one table can compare them.
const Field opacity = [](const ComputedStyle& s) { return s.opacity; };
const Field paddingTop = [](const ComputedStyle& s) { return s.paddingTop; };
const Field paddingLeft = [](const ComputedStyle& s) { return s.paddingLeft; };
const Field width = [](const ComputedStyle& s) { return s.width; };
const Field borderTopColor = [](const ComputedStyle& s) { return s.borderTopColor.value; };
const Field borderTopWidth = [](const ComputedStyle& s) { return s.borderTopWidth; };
const Field borderLeftStyle = [](const ComputedStyle& s) { return s.borderLeftStyle; };
const Field borderLeftColor = [](const ComputedStyle& s) { return s.borderLeftColor.value; };
const Field backgroundColor = [](const ComputedStyle& s) { return s.backgroundColor.value; };
// Packs two flags into one number: 11 is an explicit own colour, 1 an own colour that is not
// explicit.
const Field explicitOwnColor = [](const ComputedStyle& s) { return s.colorExplicit * 10 + s.hasOwnColor; };
const Field boxShadowCount = [](const ComputedStyle& s) { return s.boxShadowCount; };
// Masks out the line bits, since the field also holds other decoration settings.
const Field decorationLine = [](const ComputedStyle& s) { return s.textDecoration & kTextDecorationLineBits; };
const Field decorationColor = [](const ComputedStyle& s) { return s.textDecorationColor.value; };

// root: Root > p: Box .a > leaf: Item .b #x
struct Case {
    const char* name;
    // Rules for x match no node in the tree, yet the variables they declare are found: variables
    // are looked up across the sheet and not on matching nodes.
    const char* css;
    Field field;
    double expected;
    // Selects which of the node's computed styles is read. A hovered ancestor shows up as
    // ParentHovered, separate from the node's own Hovered.
    WidgetState state = WidgetState::None;
    ColorScheme scheme = ColorScheme::NoPreference;
    // Reads the root in place of the leaf, for the case of inherit without a parent.
    bool onRoot = false;
};

// A calc mixing percent and length cannot become one number. As a normal declaration it is ignored
// and the earlier 5px width stays, but as an important one it still blocks the later padding,
// which remains 0. A var() that fails is different again: it unsets the property, so an earlier
// 8px does not survive.
TEST(Cascade, DeclaredValuesToComputedValues) {
    // The em case implies a context font size of 14: 2em gives 28. The stray colour 0xFF838383 is
    // the final fallback when neither the node nor its parents set a colour.
    const Case cases[] = {
        {"equal specificity: source order", ".b { opacity: 0.2 } .b { opacity: 0.4 }", opacity, 0.4f},
        {"specificity beats order", "Item.b { opacity: 0.2 } .b { opacity: 0.4 }", opacity, 0.2f},
        {"important beats specificity", ".b { padding-top: 1px !important } Item.b#x { padding-top: 9px }",
         paddingTop, 1},
        {"a later important still wins",
         ".b { padding-top: 1px !important } .b { padding-top: 2px !important }", paddingTop, 2},
        {"a failed important calc still blocks",
         ".b { padding-top: calc(100% - 10px) !important } #x { padding-top: 5px }", paddingTop, 0},
        {"inherit copies the parent", "Box { padding-left: 7px } .b { padding-left: inherit }", paddingLeft,
         7},
        {"inherit on the root gives the initial value", "Root { box-shadow: inherit }", boxShadowCount, 0,
         WidgetState::None, ColorScheme::NoPreference, true},
        {"var fallback through a var", "x { --a: 3px } .b { padding-top: var(--none, var(--a)) }", paddingTop,
         3},
        {"var fallback to a number", ".b { padding-top: var(--none, var(--none2, 4px)) }", paddingTop, 4},
        {"var cycle is unset",
         "x { --p: var(--q); --q: var(--p) } .b { padding-top: 8px; padding-top: var(--p) }", paddingTop, 0},
        {"undefined var is unset", ".b { padding-top: 6px } .b { padding-top: var(--gone) }", paddingTop, 0},
        {"media holds in dark", "@media (prefers-color-scheme: dark) { .b { opacity: 0.3 } }", opacity, 0.3f,
         WidgetState::None, ColorScheme::Dark},
        {"media fails in light", "@media (prefers-color-scheme: dark) { .b { opacity: 0.3 } }", opacity, 1,
         WidgetState::None, ColorScheme::Light},
        {"not-media holds without a scheme",
         "@media not (prefers-color-scheme: dark) { .b { opacity: 0.3 } }", opacity, 0.3f},
        {"own state", ".b:hover { opacity: 0.6 }", opacity, 0.6f, WidgetState::Hovered},
        {"own state absent", ".b:hover { opacity: 0.6 }", opacity, 1},
        {"ancestor state is the parent bit", ".a:hover .b { opacity: 0.7 }", opacity, 0.7f,
         WidgetState::ParentHovered},
        {"ancestor state is not the own bit", ".a:hover .b { opacity: 0.7 }", opacity, 1,
         WidgetState::Hovered},
        {"border takes the own colour", ".b { color: red; border-top-style: solid; border-top-width: 2px }",
         borderTopColor, kRed},
        {"hidden border keeps no colour", ".b { color: red; border-top-style: none; border-top-width: 2px }",
         borderTopColor, 0},
        {"hidden border has no width", ".b { border-top-style: hidden; border-top-width: 2px }",
         borderTopWidth, 0},
        {"border shorthand with currentColor is solid", ".b { color: red; border: 2px solid currentColor }",
         borderLeftStyle, kKwSolid},
        {"border shorthand with currentColor takes the text colour",
         ".b { color: red; border: 2px solid currentColor }", borderLeftColor, kRed},
        {"universal colour is not explicit", "* { color: blue }", explicitOwnColor, 1},
        {"class colour is explicit", ".b { color: blue }", explicitOwnColor, 11},
        {"currentcolor from the parent", "Box { color: #00ff00 } .b { background-color: currentcolor }",
         backgroundColor, kGreen},
        {"currentcolor of last resort", ".b { background-color: currentcolor }", backgroundColor,
         0xFF838383u},
        {"background shorthand with currentcolor takes the text colour",
         ".b { color: red; background: currentColor }", backgroundColor, kRed},
        {"text-decoration with currentcolor keeps its line",
         ".b { color: red; text-decoration: underline currentColor }", decorationLine,
         2},
        {"text-decoration with currentcolor takes the text colour",
         ".b { color: red; text-decoration: underline currentColor }", decorationColor, kRed},
        {"em is the context font size", ".b { width: 2em }", width, 28},
        {"calc of a product", ".b { width: calc(2 * 10px) }", width, 20},
        {"calc mixing percent and length fails", ".b { width: 5px } .b { width: calc(100% - 10px) }", width,
         5},
    };
    for (const Case& c : cases) {
        // A new context per case keeps rules and variables of one case out of the next.
        SheetContext sc(c.css);
        // Set before the nodes are computed, because media conditions are judged against it.
        sc.ctx.setColorScheme(c.scheme);
        NodeTree t(sc.ctx);
        CSSNode& root = t.add(nullptr, "Root");
        CSSNode& p = t.add(&root, "Box", {"a"});
        CSSNode& leaf = t.add(&p, "Item", {"b"}, "x");
        t.compute(root);
        const ComputedStyle& s = t.style(c.onRoot ? root : leaf, c.state);
        // Both sides are narrowed to float, so an expected 0.4f and a stored float meet at the
        // same precision.
        EXPECT_FLOAT_EQ(float(c.field(s)), float(c.expected)) << c.name;
    }
}

// Covers the two things that depend on the scheme, a rule and a variable, and then goes back to
// light to show that the dark values do not stick.
TEST(Cascade, AMediaChangeRestylesEveryNode) {
    SheetContext sc(".b { opacity: 0.9 } @media (prefers-color-scheme: dark) { .b { opacity: 0.3 } }"
                    "x { --pad: 2px } @media (prefers-color-scheme: dark) { x { --pad: 6px } }"
                    ".b { padding-top: var(--pad) }");
    NodeTree t(sc.ctx);
    CSSNode& leaf = t.add(nullptr, "Item", {"b"});
    t.compute(leaf);
    EXPECT_FLOAT_EQ(t.style(leaf).opacity, 0.9f);
    EXPECT_FLOAT_EQ(t.style(leaf).paddingTop, 2);
    sc.ctx.setColorScheme(ColorScheme::Dark);
    t.compute(leaf);
    EXPECT_FLOAT_EQ(t.style(leaf).opacity, 0.3f) << "the version moved, so the node recomputed";
    EXPECT_FLOAT_EQ(t.style(leaf).paddingTop, 6) << "variables under media conditions follow";
    sc.ctx.setColorScheme(ColorScheme::Light);
    t.compute(leaf);
    EXPECT_FLOAT_EQ(t.style(leaf).opacity, 0.9f);
}

TEST(Cascade, ProvidersOrderByPriorityThenPosition) {
    // An id plus a class outranks the single class of the user sheet, so only the provider
    // priority can make 0.8 win.
    SheetContext sc("#x.b { opacity: 0.1 }", kPriorityApp);
    sc.add(".b { opacity: 0.8 }", kPriorityUser);
    NodeTree t(sc.ctx);
    CSSNode& leaf = t.add(nullptr, "Item", {"b"}, "x");
    t.compute(leaf);
    EXPECT_FLOAT_EQ(t.style(leaf).opacity, 0.8f) << "a user sheet follows a more specific app rule";

    // Same selector and same priority leave the order of adding as the tie-breaker.
    SheetContext tie(".b { opacity: 0.1 }", kPriorityApp);
    tie.add(".b { opacity: 0.9 }", kPriorityApp);
    NodeTree u(tie.ctx);
    CSSNode& other = u.add(nullptr, "Item", {"b"});
    MatchedRules rules;
    tie.ctx.matchRules(other, rules);
    ASSERT_EQ(rules.size(), 2u);
    // Matched rules are sorted weakest first. The provider added first leads the list, and the
    // later one is applied over it.
    EXPECT_EQ(rules[0].provider, 0);
    u.compute(other);
    EXPECT_FLOAT_EQ(u.style(other).opacity, 0.9f) << "equal priority: the later provider wins";
}

// Matching must cope with a context that has no provider and with one whose provider is null; both
// give an empty list.
TEST(Cascade, MatchingFindsEachRuleOnceAndSkipsEmptyContexts) {
    StyleContext empty;
    CSSNode node;
    node.classHashes[0] = cssId("b");
    MatchedRules rules;
    empty.matchRules(node, rules);
    EXPECT_TRUE(rules.empty());
    empty.addProvider(nullptr, kPriorityApp, false);
    empty.matchRules(node, rules);
    EXPECT_TRUE(rules.empty());

    SheetContext sc(".b { opacity: 0.5 } .b:hover { opacity: 0.2 }");
    // The same class now sits in two slots. A rule must still be listed once, so two rules are
    // expected and not four.
    node.classHashes[4] = cssId("b"); // also in the class string
    sc.ctx.matchRules(node, rules);
    EXPECT_EQ(rules.size(), 2u);
    // Matching collects state rules whatever the state, and this check filters them afterwards.
    // The :hover rule is at index 1 because it is the more specific one.
    EXPECT_TRUE(sc.ctx.ruleMatchesState(rules[1], WidgetState::Hovered));
    EXPECT_FALSE(sc.ctx.ruleMatchesState(rules[1], WidgetState::ParentHovered));
}

// A lone duration is enough to create one transition, with the property defaulting to all.
TEST(Cascade, TransitionAndAnimationLonghandsMerge) {
    // The names set the number of animations and a shorter duration list repeats: index 2 of three
    // falls back to 2 % 2 = 0, which is 1s.
    SheetContext sc(".t { transition-duration: 200ms }"
                    ".a { animation-name: one, two, three; animation-duration: 1s, 2s }");
    NodeTree t(sc.ctx);
    CSSNode& tn = t.add(nullptr, "Item", {"t"});
    CSSNode& an = t.add(nullptr, "Item", {"a"});
    t.compute(tn);
    t.compute(an);
    const ComputedStyle& ts = t.style(tn);
    ASSERT_EQ(ts.transitionCount, 1);
    EXPECT_EQ(ts.transitions[0].property, kAll);
    EXPECT_EQ(ts.transitions[0].durationMs, 200);
    EXPECT_TRUE(ts.transitionsOwned);
    const ComputedStyle& as = t.style(an);
    ASSERT_EQ(as.animationCount, 3);
    EXPECT_EQ(as.animations[0].durationMs, 1000);
    EXPECT_EQ(as.animations[1].durationMs, 2000);
    EXPECT_EQ(as.animations[2].durationMs, 1000) << "the third takes the first duration";
    EXPECT_NE(as.animationSheet, nullptr);
}

// For a pseudo-element, inherit means the element it belongs to. The leaf has no parent here, so
// the 3px can only come from its own padding.
TEST(Cascade, PseudoElementTablesInheritFromTheBase) {
    SheetContext sc(
        ".b { color: red; padding-top: 3px } .b::before { content: \"x\"; padding-top: inherit }");
    NodeTree t(sc.ctx);
    CSSNode& leaf = t.add(nullptr, "Item", {"b"});
    t.compute(leaf);
    ASSERT_NE(leaf.styleTable->before, nullptr);
    // No rule mentions ::after, so no table is made for it.
    EXPECT_EQ(leaf.styleTable->after, nullptr);
    EXPECT_FLOAT_EQ(leaf.styleTable->before->baseStyle()->paddingTop, 3);
    EXPECT_TRUE(leaf.styleTable->before->baseStyle()->hasContent);
    // The content set on ::before must not leak into the element's own style.
    EXPECT_FALSE(t.style(leaf).hasContent);
}

} // namespace
} // namespace zr::css
