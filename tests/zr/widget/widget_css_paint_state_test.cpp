/*
 * Gives widgets classes and sheets, changes hover, checked, disabled, visited or capture state,
 * runs a frame and compares the colours of the chosen variant. No pixels are read: the painted
 * helpers rebuild the state that the last paint recorded in the widget's flags and look it up in
 * the widget's style table. A frame therefore has to run between a change and its check. The
 * larger tables build a new tree for each case and empty it again with clearTree().
 */
#include "styled_frame_fixture.h"
#include "zr/styling/css/style_table.h"

#include <gtest/gtest.h>
#include <string>

// Which variant the paint pass picks when a widget's own state, its previous
// sibling's and its ancestors' all take part.

namespace zr::test {
namespace {

// Made through qk::Color, so that alpha and channel order agree with the parsed colours they are
// compared with.
const uint32_t kGreen = qk::Color(0, 0xFF, 0).value;
const uint32_t kBlue = qk::Color(0, 0, 0xFF).value;
const uint32_t kGrey = qk::Color(0x11, 0x11, 0x11).value;
const uint32_t kRed = qk::Color(0xFF, 0, 0).value;

class WidgetCssPaintStateTest : public StyledFrameFixture {
protected:
    // The style the last paint chose, from the state it recorded.
    static WidgetState paintedState(const ZRWidget* w) {
        uint32_t state = 0;
        // The paint stores the state as one flag per bit, from kTransitionState up to but not
        // including kTransitionStateValid. Flag kTransitionState + n becomes bit n, so the flags
        // at offsets 0 and 2 give 1 + 4 = 5.
        for (int bit = 0; bit < sflag::kTransitionStateValid - sflag::kTransitionState; ++bit)
            if (w->getStateFlag(sflag::kTransitionState + bit)) state |= 1u << bit;
        return WidgetState(state);
    }
    static const css::ComputedStyle* paintedStyle(const ZRWidget* w) {
        const css::StyleTable* table = w->getCSSNode().styleTable;
        // Until a paint has set the valid flag the state bits mean nothing, so the answer is null
        // and not the style for state 0.
        if (table == nullptr || !w->getStateFlag(sflag::kTransitionStateValid)) return nullptr;
        return table->getStyle(paintedState(w));
    }
    // The ::before style the last paint chose.
    static const css::ComputedStyle* paintedBefore(const ZRWidget* w) {
        const css::StyleTable* table = w->getCSSNode().styleTable;
        // The table for ::before hangs off the widget's own table and may be missing, which also
        // gives null.
        if (table == nullptr || table->before == nullptr || !w->getStateFlag(sflag::kTransitionStateValid))
            return nullptr;
        // The box has no recorded state of its own; the widget's state picks from both tables.
        return table->before->getStyle(paintedState(w));
    }
    static uint32_t paintedBackground(const ZRWidget* w) {
        const css::ComputedStyle* s = paintedStyle(w);
        // 0 stands for no painted style and equals none of the colours above, so a missing paint
        // cannot pass for one of them.
        return s != nullptr ? s->backgroundColor.value : 0;
    }
    static uint32_t paintedBorder(const ZRWidget* w) {
        const css::ComputedStyle* s = paintedStyle(w);
        // The top edge stands for the whole border, as the sheets here set no other edge.
        return s != nullptr ? s->borderTopColor.value : 0;
    }
    // Null ends the hover. The frame is part of the helper, so a check may follow at once.
    void hover(ZRWidget* w) {
        ZRWidget::setHoveredWidget(w, false);
        runFrame();
    }
    // Between the cases of a table: no widgets and no sheet.
    void clearTree() {
        // The order matters: first the widgets go, then the root lets go of the context, and last
        // the sheet leaves it. One sheet is removed per call, so each useSheet() in a loop needs
        // its own clearTree(). Pointers to the widgets are dangling afterwards.
        root->deleteAllChildren();
        root->setOwnStyleContext(nullptr);
        styles.removeProvider(styles.providers.back().sheet);
    }
};

// ---- Own state against the previous sibling's ----------------------------------------

// The sibling rule paints the background, the own rule the border, so each
// combination shows which rules the chosen variant took.
TEST_F(WidgetCssPaintStateTest, OwnAndSiblingStatesOfTheSamePseudoClassStayApart) {
    struct Case {
        const char* pseudo;
        WidgetState state;
        bool siblingHas, ownHas;
        // True moves the one hovered widget, false sets the state bits with setState(). Two
        // siblings cannot both be the hovered widget, so the "+" row with both hovered has to use
        // false.
        bool hoverChain;
        // "~" with another widget between the two, else "+".
        bool general = false;
    };
    // For each pseudo class the rows go through the sibling's and the widget's own state; those
    // with a fifth value of true repeat some of them with "~".
    const Case cases[] = {
        {"hover", WidgetState::Hovered, false, false, true},
        {"hover", WidgetState::Hovered, true, false, true},
        {"hover", WidgetState::Hovered, false, true, true},
        {"hover", WidgetState::Hovered, true, true, false},
        {"checked", WidgetState::Active, false, false, false},
        {"checked", WidgetState::Active, true, false, false},
        {"checked", WidgetState::Active, false, true, false},
        {"checked", WidgetState::Active, true, true, false},
        {"disabled", WidgetState::Disabled, true, false, false},
        {"disabled", WidgetState::Disabled, false, true, false},
        {"disabled", WidgetState::Disabled, true, true, false},
        {"hover", WidgetState::Hovered, true, false, true, true},
        {"checked", WidgetState::Active, true, false, false, true},
        {"checked", WidgetState::Active, true, true, false, true},
        {"checked", WidgetState::Active, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pseudo) + (c.general ? " ~" : " +") + (c.siblingHas ? " sibling" : "") +
                     (c.ownHas ? " own" : ""));
        // For "checked" and "+" this gives .a:checked + .b with a green background and .b:checked
        // with a blue border, over a grey base for both.
        const std::string css = std::string(".b { background-color: #111111; border-top-color: #111111 }") +
                                ".a:" + c.pseudo + (c.general ? " ~ " : " + ") +
                                ".b { background-color: #00ff00 } .b:" + c.pseudo +
                                " { border-top-color: #0000ff }";
        useSheet(css.c_str());
        ZRWidget* a = addStyled(root, "a", {0, 0, 40, 20});
        // Class x matches no rule. It only stands between the two, so that b is no longer the next
        // sibling of a.
        if (c.general) addStyled(root, "x", {50, 0, 40, 20});
        ZRWidget* b = addStyled(root, "b", {100, 0, 40, 20});
        settle();
        ASSERT_EQ(paintedBackground(b), kGrey);
        if (c.hoverChain) {
            // At most one of the two is set in these rows. With neither, the call ends the hover
            // and still runs a frame.
            hover(c.siblingHas ? a : c.ownHas ? b : nullptr);
        } else {
            a->setState(c.state, c.siblingHas);
            b->setState(c.state, c.ownHas);
            runFrame();
        }
        // The sibling's state alone gives green with a grey border, the own state alone grey with
        // a blue border, and both together green with blue.
        EXPECT_EQ(paintedBackground(b), c.siblingHas ? kGreen : kGrey) << "sibling rule";
        EXPECT_EQ(paintedBorder(b), c.ownHas ? kBlue : kGrey) << "own rule";

        // Back to neither: the dependent is repainted plain.
        hover(nullptr);
        // Cleared for hover rows as well, where the bits were never set by hand, so the way back
        // needs no branch.
        a->setState(c.state, false);
        b->setState(c.state, false);
        runFrame();
        EXPECT_EQ(paintedBackground(b), kGrey);
        EXPECT_EQ(paintedBorder(b), kGrey);

        clearTree();
    }
}

TEST_F(WidgetCssPaintStateTest, APressInsideTheWidgetIsNotItsSiblingsState) {
    // The widget's own child-pressed bit shares its place with the copy of
    // the sibling's hover; it must not pick the sibling's rules.
    useSheet(".a:hover + .b { background-color: #00ff00; padding-left: 9px } .b:hover { border-top-color: "
             "#0000ff }");
    addStyled(root, "a", {0, 0, 40, 20});
    ZRWidget* b = addStyled(root, "b", {50, 0, 80, 40});
    // Has no class, so no rule matches it; capturing it only puts the child-pressed bit on b, and
    // a is never hovered.
    ZRWidget* inner = addStyled(b, "", {5, 5, 10, 10});
    settle();
    ZRWidget::setCapturedWidget(inner, MouseButton::Left, false);
    runFrame();
    // Makes sure the bit is really there; without it the checks below would pass for no reason.
    EXPECT_NE(uint32_t(b->getAutoState()) & uint32_t(WidgetState::ChildPressed), 0u);
    EXPECT_NE(paintedBackground(b), kGreen);
    // The padding shows that layout, too, did not take the sibling's variant.
    EXPECT_EQ(b->getPadding().left, 0);
    // The captured widget is static state of ZRWidget, so it is released while the widget still
    // exists.
    ZRWidget::setCapturedWidget(nullptr, MouseButton::None, false);
}

// Rules for the ::before box see the sibling's state as the widget's own
// rules do, also when the widget's own box tests the same state.
TEST_F(WidgetCssPaintStateTest, PseudoElementRulesSeeTheSiblingsState) {
    useSheet(
        ".b { border-top-color: #111111 } .b::before { content: 'x'; background-color: #111111 }"
        ".b:checked { border-top-color: #0000ff }"
        ".a:checked + .b::before { background-color: #00ff00 } .a:hover + .b::before { color: #ff0000 }");
    ZRWidget* a = addStyled(root, "a", {0, 0, 40, 20});
    ZRWidget* b = addStyled(root, "b", {50, 0, 40, 20});
    settle();
    // Looks the style up on every call, because each frame may pick another variant.
    auto beforeBackground = [&] {
        return paintedBefore(b) != nullptr ? paintedBefore(b)->backgroundColor.value : 0;
    };
    auto beforeColour = [&] { return paintedBefore(b) != nullptr ? paintedBefore(b)->color.value : 0; };
    ASSERT_EQ(beforeBackground(), kGrey);
    struct Case {
        bool siblingChecked, ownChecked;
    };
    // All cases share one tree, so each sets both states outright. The last has neither, which
    // checks the way back and leaves nothing checked for the hover steps below.
    for (const Case& c : {Case{true, false}, Case{false, true}, Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(std::string(c.siblingChecked ? "sibling " : "") + (c.ownChecked ? "own" : ""));
        a->setState(WidgetState::Active, c.siblingChecked);
        b->setState(WidgetState::Active, c.ownChecked);
        runFrame();
        // With only b checked, its border turns blue while the ::before box stays grey: the own
        // state must not pass for the sibling's there.
        EXPECT_EQ(beforeBackground(), c.siblingChecked ? kGreen : kGrey);
        EXPECT_EQ(paintedBorder(b), c.ownChecked ? kBlue : kGrey);
    }
    hover(a);
    EXPECT_EQ(beforeColour(), kRed);
    hover(b);
    EXPECT_NE(beforeColour(), kRed) << "the widget's own hover is not its sibling's";
    hover(nullptr);
}

TEST_F(WidgetCssPaintStateTest, ARuleOnBothStatesNeedsBoth) {
    useSheet(
        ".a:checked + .b:checked { background-color: #00ff00 } .b:checked { border-top-color: #0000ff }");
    ZRWidget* a = addStyled(root, "a", {0, 0, 40, 20});
    ZRWidget* b = addStyled(root, "b", {50, 0, 40, 20});
    settle();
    // Only half of the first rule's condition holds now, while the second rule already applies, so
    // the border changes and the background does not.
    b->setState(WidgetState::Active, true);
    runFrame();
    EXPECT_NE(paintedBackground(b), kGreen);
    EXPECT_EQ(paintedBorder(b), kBlue);
    a->setState(WidgetState::Active, true);
    runFrame();
    EXPECT_EQ(paintedBackground(b), kGreen);
    // The sibling stays checked, so losing the green shows that its state alone is not enough
    // either.
    b->setState(WidgetState::Active, false);
    runFrame();
    EXPECT_NE(paintedBackground(b), kGreen);
    EXPECT_NE(paintedBorder(b), kBlue);
}

// ---- Ancestors above the parent ------------------------------------------------------------

class AncestorStatePaintTest : public WidgetCssPaintStateTest {
protected:
    // a > m > c, each box inside the one above.
    void build(const char* css, bool cacheMiddle) {
        useSheet(css);
        a = addStyled(root, "a", {0, 0, 200, 100});
        m = addStyled(a, "m", {10, 10, 150, 60});
        c = addStyled(m, "c", {10, 10, 100, 30});
        // A child of the root beside a, for hovering something that is not in a's subtree.
        other = addStyled(root, "x", {250, 0, 40, 20});
        // Set before the frames run, so that a cached middle element already holds a recorded draw
        // list when a test changes a state.
        m->setCacheDrawList(cacheMiddle);
        settle();
    }
    // Set anew by each build(); clearTree() deletes the widgets they point to.
    ZRWidget* a = nullptr;
    ZRWidget* m = nullptr;
    ZRWidget* c = nullptr;
    ZRWidget* other = nullptr;
};

// A disabled or hovered ancestor two levels up reaches the leaf, also
// through a middle element whose draw list is cached, and the leaf is
// repainted plain once the state goes away, all without a restyle.
TEST_F(AncestorStatePaintTest, AncestorStateReachesTheLeafThroughAMiddleElement) {
    // The first four values index the targets array in the loop, so their order must match it.
    // kDisableA comes last because it names a change of state and not a widget to hover.
    enum Target { kA, kM, kC, kOther, kDisableA };
    struct Case {
        const char* name;
        const char* rule;
        bool cached;
        Target target;
        bool expectRed;
    };
    const char* disabledRule = ".a:disabled > .m > .c { background-color: #ff0000 }";
    const char* hoverRule = ".a:hover .c { background-color: #ff0000 }";
    // Hovering the middle element or the leaf makes a hovered as well, since it is their ancestor,
    // so those rows expect red. Only the widget beside a leaves the leaf grey.
    const Case cases[] = {
        {"disabled", disabledRule, false, kDisableA, true},
        {"disabled, middle cached", disabledRule, true, kDisableA, true},
        {"hover on the ancestor", hoverRule, false, kA, true},
        {"hover on the middle element", hoverRule, false, kM, true},
        {"hover on the leaf", hoverRule, false, kC, true},
        {"hover outside the ancestor", hoverRule, false, kOther, false},
        {"hover on the ancestor, middle cached", hoverRule, true, kA, true},
        {"hover on the leaf, middle cached", hoverRule, true, kC, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The joined string is a temporary that lives until build() returns, which is long enough
        // for the sheet to be parsed.
        build((std::string(".c { background-color: #111111 }") + k.rule).c_str(), k.cached);
        ASSERT_EQ(paintedBackground(c), kGrey);
        ZRWidget* targets[] = {a, m, c, other};
        auto apply = [&](bool on) {
            if (k.target == kDisableA) {
                a->setState(WidgetState::Disabled, on);
                runFrame();
            } else {
                hover(on ? targets[k.target] : nullptr);
            }
        };
        // Taken after build() has settled, so the styling of the new tree is not counted.
        const uint64_t restyled = ZRWidget::ms_stylesRecomputed;
        apply(true);
        EXPECT_EQ(paintedBackground(c), k.expectRed ? kRed : kGrey);
        apply(false);
        EXPECT_EQ(paintedBackground(c), kGrey) << "repainted once the state went away";
        EXPECT_EQ(ZRWidget::ms_stylesRecomputed, restyled)
            << "a state change picks variants, it restyles nothing";
        clearTree();
    }
}

// Both the parent and the grandparent match .a; a rule that names the
// parent through ">" reads the parent's state only, a descendant rule any
// ancestor's.
TEST_F(AncestorStatePaintTest, AChildRuleReadsTheParentItNamesNotAnOuterMatch) {
    // The values index the targets array in the loop; kNone picks its null entry, which means no
    // hover.
    enum Target { kOuter, kInner, kLeaf, kNone };
    struct Case {
        const char* rule;
        bool innerCached;
        Target hovered;
        bool expectRed;
    };
    const char* child = ".a:hover > .c { background-color: #ff0000 }";
    const char* descendant = ".a:hover .c { background-color: #ff0000 }";
    // With the outer element hovered, the leaf's parent is not, so the child rule stays off
    // although the outer element matches .a:hover. Hovering the leaf hovers its parent too and
    // turns the rule on. The descendant rule is satisfied by either ancestor.
    const Case cases[] = {
        {child, false, kOuter, false},
        {child, true, kOuter, false},
        {child, false, kInner, true},
        {child, true, kInner, true},
        {child, false, kLeaf, true},
        {descendant, false, kOuter, true},
        {descendant, true, kOuter, true},
        {descendant, false, kInner, true},
        {descendant, false, kNone, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.rule) + (k.innerCached ? ", inner cached" : "") + ", hovered " +
                     std::to_string(int(k.hovered)));
        useSheet((std::string(".c { background-color: #111111 }") + k.rule).c_str());
        ZRWidget* outer = addStyled(root, "a", {0, 0, 200, 100});
        ZRWidget* inner = addStyled(outer, "a", {10, 10, 150, 60});
        ZRWidget* leaf = addStyled(inner, "c", {10, 10, 100, 30});
        // The inner element lies between the hovered outer one and the leaf, so its cached draw
        // list must neither hide a needed repaint nor bring one where the rule does not apply.
        inner->setCacheDrawList(k.innerCached);
        settle();
        ZRWidget* targets[] = {outer, inner, leaf, nullptr};
        hover(targets[k.hovered]);
        EXPECT_EQ(paintedBackground(leaf), k.expectRed ? kRed : kGrey);
        hover(nullptr);
        EXPECT_EQ(paintedBackground(leaf), kGrey);
        clearTree();
    }
}

TEST_F(AncestorStatePaintTest, AnAncestorStateNoRuleReadsLeavesCachedSubtreesAlone) {
    // The leaf depends on a being disabled and the middle element on its own hover. Both thus have
    // state variants, but none that depends on :visited.
    build(".c { background-color: #111111 } .a:disabled .c { background-color: #ff0000 }"
          ".m:hover { background-color: #222222 }",
          true);
    // Taken once the tree is at rest, so any list recorded from here on comes from the change of
    // state.
    const uint64_t recorded = ZRWidget::ms_drawListsRecorded;
    a->setState(WidgetState::Visited, true);
    runFrame();
    EXPECT_EQ(ZRWidget::ms_drawListsRecorded, recorded) << "no rule below reads the ancestor's :visited";
    EXPECT_EQ(paintedBackground(c), kGrey);
}

} // namespace
} // namespace zr::test
