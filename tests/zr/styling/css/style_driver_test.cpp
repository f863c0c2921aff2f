/*
 * Runs the style computation over small node trees and checks results as well as how much work was
 * shared. SheetContext parses the rules, NodeTree builds the nodes, and compute gives them a
 * StyleTable holding their styles for different widget states. Nodes with equal inputs point to
 * one table, so equal pointers and the tableBuilds counter reveal sharing. After a class is
 * changed by hand, cssNodeTokensMutated and an invalidation must come before the next compute.
 */
#include "cascade_fixture.h"

#include <gtest/gtest.h>

namespace zr::css {
namespace {

using test::NodeTree;
using test::SheetContext;

TEST(StyleDriver, AThousandIdenticalButtonsHoldOneStyle) {
    SheetContext sc("Button { padding-top: 2px } Button:hover { opacity: 0.5 } Bar { opacity: 0.9 }");
    NodeTree t(sc.ctx);
    CSSNode& bar = t.add(nullptr, "Bar");
    for (int i = 0; i < 1000; ++i)
        t.add(&bar, "Button");
    t.compute(bar);
    // Comparing addresses is enough, as sharing means that the nodes hold the same table and not
    // equal copies.
    const StyleTable* first = bar.firstChild->styleTable;
    for (const CSSNode* c = bar.firstChild; c; c = c->nextSibling)
        ASSERT_EQ(c->styleTable, first);
    // One table for the bar and one for a thousand buttons. The button's table holds two styles,
    // plain and hovered, which explains the three live styles below.
    EXPECT_EQ(sc.ctx.tableBuilds, 2u);
    EXPECT_EQ(sc.ctx.liveComputedStyles(), 3u) << "bar, button, hovered button";
    // Nothing changed: every node returns at once.
    t.compute(bar);
    EXPECT_EQ(sc.ctx.tableBuilds, 2u);
}

TEST(StyleDriver, StructuralRulesSeparateOnlyTheNodesTheyName) {
    SheetContext sc(".b { opacity: 0.5 }");
    NodeTree t(sc.ctx);
    CSSNode& root = t.add(nullptr, "Root");
    CSSNode& one = t.add(&root, "Item", {"b"});
    CSSNode& two = t.add(&root, "Item", {"b"});
    t.compute(root);
    // With no rule about position the two items have equal inputs, so they share.
    EXPECT_EQ(one.styleTable, two.styleTable);

    sc.add(".b:first-child { opacity: 0.2 }");
    // The nodes already hold tables built from the old rules, so they are marked before computing
    // again.
    t.ctx.invalidateAll(root);
    t.compute(root);
    EXPECT_NE(one.styleTable, two.styleTable);
    EXPECT_FLOAT_EQ(t.style(one).opacity, 0.2f);
    EXPECT_FLOAT_EQ(t.style(two).opacity, 0.5f);
}

// Both kinds of Item match the same rule and differ just in the colour they inherit. Were that
// colour left out of the sharing key, the items under green would receive the red border.
TEST(StyleDriver, CurrentColorFromUpTheTreeIsPartOfTheKey) {
    SheetContext sc(".red { color: red } .green { color: #00ff00 } .x { border-top-color: currentcolor;"
                    " border-top-style: solid; border-top-width: 1px }");
    NodeTree t(sc.ctx);
    CSSNode& root = t.add(nullptr, "Root");
    CSSNode& r = t.add(&root, "Box", {"red"});
    CSSNode& g = t.add(&root, "Box", {"green"});
    CSSNode& r1 = t.add(&r, "Item", {"x"});
    CSSNode& g1 = t.add(&g, "Item", {"x"});
    CSSNode& r2 = t.add(&r, "Item", {"x"});
    t.compute(root);
    EXPECT_EQ(t.style(r1).borderTopColor.value, 0xFF0000FFu);
    EXPECT_EQ(t.style(g1).borderTopColor.value, 0xFF00FF00u);
    EXPECT_EQ(r1.styleTable, r2.styleTable) << "the same colour shares";
    EXPECT_NE(r1.styleTable, g1.styleTable);
    EXPECT_EQ(sc.ctx.bakeKeys.getCount(), 1u);
}

TEST(StyleDriver, AncestorClassChangeRebuildsOnlyWhatSelectorsName) {
    SheetContext sc(".on .b { opacity: 0.5 } .c { opacity: 0.8 }");
    NodeTree t(sc.ctx);
    CSSNode& root = t.add(nullptr, "Root");
    CSSNode& box = t.add(&root, "Box");
    CSSNode& other = t.add(&root, "Box");
    for (int i = 0; i < 50; ++i) {
        t.add(&box, "Item", {"b"});
        t.add(&box, "Item", {"c"});
        t.add(&other, "Item", {"b"});
    }
    t.compute(root);
    const uint32_t before = sc.ctx.tableBuilds;
    EXPECT_EQ(before, 3u) << "root (whose table both boxes share), .b and .c; the second box's rows share";

    // The box was added without a class. Writing the hash directly bypasses the usual notice,
    // hence the call that follows.
    box.classHashes[0] = cssId("on");
    cssNodeTokensMutated(&sc.ctx);
    // The widget marks the changed node and, since "on" names descendants,
    // its subtree.
    ASSERT_TRUE(sc.ctx.classAffectsDescendants(cssId("on")));
    // Visits the box, then its first child and that child's siblings. The conditional keeps the
    // walk from moving on to the box's own sibling. Going one level down is enough because the
    // rows have no children.
    for (CSSNode* n = &box; n; n = n == &box ? box.firstChild : n->nextSibling)
        sc.ctx.invalidateNode(*n);
    t.compute(root);
    // The .c rows keep their opacity but are built again, since their ancestors now include "on"
    // and that is part of what the table is shared by.
    EXPECT_EQ(sc.ctx.tableBuilds - before, 3u) << "the box itself, its .b rows once and its .c rows once";
    EXPECT_FLOAT_EQ(t.style(*box.firstChild).opacity, 0.5f);
    // These rows have the same class but sit under the other box, which did not change.
    EXPECT_FLOAT_EQ(t.style(*other.firstChild).opacity, 1);
    EXPECT_FLOAT_EQ(t.style(*box.firstChild->nextSibling).opacity, 0.8f);
}

// State is not baked into a node: its table holds a variant per relevant state, and masks say
// which states matter to the node itself and which to its descendants. A hover therefore selects
// another variant without a rebuild.
TEST(StyleDriver, HoverChangesPickVariantsAndFlowOnlyWhereRulesDependOnThem) {
    SheetContext sc(".row:hover { opacity: 0.5 } .row:hover .cell { opacity: 0.7 } .panel { opacity: 0.9 }");
    NodeTree t(sc.ctx);
    CSSNode& root = t.add(nullptr, "Root");
    CSSNode& panel = t.add(&root, "Box", {"panel"});
    CSSNode& row = t.add(&root, "Box", {"row"});
    for (int i = 0; i < 10; ++i) {
        t.add(&row, "Item", {"cell"});
        t.add(&row, "Item", {"plain"});
        t.add(&panel, "Item", {"cell"});
    }
    t.compute(root);
    const uint32_t builds = sc.ctx.tableBuilds;
    // Hovering the row: the row's table says its descendants depend on its
    // hover; the panel's says nothing does.
    EXPECT_EQ(row.styleTable->ancestorFlowMask, uint32_t(WidgetState::Hovered));
    EXPECT_EQ(panel.styleTable->ancestorFlowMask, 0u);
    // The row has twenty children, half of them plain, and a plain one must not react to the row's
    // hover.
    int affected = 0;
    for (CSSNode* c = row.firstChild; c; c = c->nextSibling)
        affected += (c->styleTable->parentStateMask & uint32_t(WidgetState::ParentHovered)) != 0;
    EXPECT_EQ(affected, 10) << "only the cells";
    EXPECT_FLOAT_EQ(t.style(*row.firstChild, WidgetState::ParentHovered).opacity, 0.7f);
    EXPECT_FLOAT_EQ(t.style(row, WidgetState::Hovered).opacity, 0.5f);
    t.compute(root);
    EXPECT_EQ(sc.ctx.tableBuilds, builds) << "a state change recomputes nothing";
}

// The adjacent rule reaches b1, which directly follows a. b2 has b1 in front of it and keeps full
// opacity, so the two may not share a table although their own classes are equal.
TEST(StyleDriver, SiblingRulesKeyOnThePrecedingSiblings) {
    SheetContext sc(".a + .b { opacity: 0.5 } .s:hover ~ .b { opacity: 0.3 }");
    NodeTree t(sc.ctx);
    CSSNode& root = t.add(nullptr, "Root");
    CSSNode& a = t.add(&root, "Item", {"a"});
    CSSNode& b1 = t.add(&root, "Item", {"b"});
    CSSNode& b2 = t.add(&root, "Item", {"b"});
    t.compute(root);
    EXPECT_FLOAT_EQ(t.style(b1).opacity, 0.5f);
    EXPECT_FLOAT_EQ(t.style(b2).opacity, 1);
    EXPECT_NE(b1.styleTable, b2.styleTable);
    // No rule makes the hover of an .a item matter to its siblings.
    EXPECT_EQ(a.styleTable->siblingFlowMask, 0u);
    CSSNode& s = t.add(&root, "Item", {"s"});
    t.compute(s);
    // Set by the call below when the link is "~", which reaches all following siblings and not
    // just the next one.
    bool general = false;
    EXPECT_EQ(sc.ctx.computeSiblingFlowMask(s, &general), uint32_t(WidgetState::Hovered));
    EXPECT_TRUE(general);
    EXPECT_TRUE(s.styleTable->siblingFlags & StyleTable::kSourceForAllFollowing);
}

// Asks about single nodes without a compute. The two nodes are not related in the tree, so the
// answers follow from their own class and the rules: .a is an ancestor whose state matters, .b is
// what such rules style.
TEST(StyleDriver, NodeBitsAndFlowsFromTheSummary) {
    SheetContext sc(".a:hover .b { opacity: 0.5 }");
    NodeTree t(sc.ctx);
    CSSNode& a = t.add(nullptr, "Item", {"a"});
    CSSNode& b = t.add(nullptr, "Item", {"b"});
    const NodeBloomBits bitsA = sc.ctx.computeNodeBloomBits(a);
    const NodeBloomBits bitsB = sc.ctx.computeNodeBloomBits(b);
    EXPECT_TRUE(bitsA.ancestorState);
    EXPECT_FALSE(bitsA.descendantSubject);
    EXPECT_TRUE(bitsB.descendantSubject);
    EXPECT_EQ(sc.ctx.computeAncestorFlowMask(a), uint32_t(WidgetState::Hovered));
    EXPECT_EQ(sc.ctx.computeAncestorFlowMask(b), 0u);
    // Packing the bits and unpacking them must not lose the flag.
    EXPECT_EQ(StyleContext::unpackNodeBloomBits(StyleContext::packNodeBloomBits(bitsA)).ancestorState, true);
    // All zeros map to index 0. Other combinations are stored once, and asking again with equal
    // values returns the same index.
    EXPECT_EQ(sc.ctx.internTypography(0, 0, 0, 0), 0);
    const uint16_t i = sc.ctx.internTypography(1, 2, 1.5f, 3);
    EXPECT_EQ(sc.ctx.internTypography(1, 2, 1.5f, 3), i);
    EXPECT_EQ(sc.ctx.typography(i).lineHeight, 1.5f);
}

TEST(StyleDriver, FilterCollisionsAreResolvedByTheLists) {
    // A class whose hash shares its low six bits with "a".
    std::string twin;
    // Tries t0, t1 and so on until a name agrees with "a" in the low six bits of its hash but
    // differs in the whole. Six bits give 64 values, so a match turns up soon.
    for (int i = 0; twin.empty(); ++i) {
        const std::string name = std::string("t").append(std::to_string(i));
        if ((cssId(name) & 63) == (cssId("a") & 63) && cssId(name) != cssId("a")) twin = name;
    }
    SheetContext sc(".a:hover .b { opacity: 0.5 }");
    NodeTree t(sc.ctx);
    CSSNode& a = t.add(nullptr, "Item", {"a"});
    CSSNode& other = t.add(nullptr, "Item", {twin});
    // A true answer here means "perhaps": a false hit costs extra work but loses no update. The
    // exact lists are consulted before a node is treated as a source.
    EXPECT_TRUE(sc.ctx.classAffectsDescendants(cssId(twin))) << "the filter sees a possibility";
    EXPECT_TRUE(sc.ctx.computeNodeBloomBits(a).ancestorState);
    EXPECT_FALSE(sc.ctx.computeNodeBloomBits(other).ancestorState) << "the list says no";
    EXPECT_EQ(sc.ctx.computeAncestorFlowMask(other), 0u);
}

// An attribute test on an ancestor is not part of the key tables are shared by. Without the
// exception, b1 and b2 would look alike and one could receive the other's style.
TEST(StyleDriver, UnmodelledAncestorsNeverShare) {
    SheetContext sc("[data-x] .b { opacity: 0.5 }");
    NodeTree t(sc.ctx);
    CSSNode& root = t.add(nullptr, "Root");
    CSSNode& marked = t.add(&root, "Box");
    marked.setAttr(cssId("data-x"), "1");
    CSSNode& plain = t.add(&root, "Box");
    CSSNode& b1 = t.add(&marked, "Item", {"b"});
    CSSNode& b2 = t.add(&plain, "Item", {"b"});
    t.compute(root);
    EXPECT_TRUE(sc.ctx.nodeHasUnmodelledAncestorPredicate(b1));
    EXPECT_FLOAT_EQ(t.style(b1).opacity, 0.5f);
    EXPECT_FLOAT_EQ(t.style(b2).opacity, 1);
    EXPECT_FALSE(b1.styleTable->shared());
}

TEST(StyleDriver, ManyAncestorCompoundsFallBackToSignatures) {
    std::string css;
    // Builds 70 rules that differ in the ancestor class, and rule i sets a padding of i pixels, so
    // the result shows which ancestor matched.
    for (int i = 0; i < 70; ++i)
        css += ".k" + std::to_string(i) + " .b { padding-top: " + std::to_string(i) + "px }";
    SheetContext sc(css);
    // There are 64 markers for 70 ancestor compounds, so six rules go without one.
    EXPECT_EQ(sc.ctx.ancestors.markers.size(), 64u);
    NodeTree t(sc.ctx);
    CSSNode& root = t.add(nullptr, "Root");
    // One class from the end of the list and one from its start, to check that the styles are
    // right with and without a marker.
    CSSNode& late = t.add(&root, "Box", {"k69"});
    CSSNode& early = t.add(&root, "Box", {"k3"});
    CSSNode& b1 = t.add(&late, "Item", {"b"});
    CSSNode& b2 = t.add(&early, "Item", {"b"});
    t.compute(root);
    EXPECT_FLOAT_EQ(t.style(b1).paddingTop, 69);
    EXPECT_FLOAT_EQ(t.style(b2).paddingTop, 3);
}

// A descendant link still holds below mid, so b matches. The child link ends at the next level: c
// sits under mid and keeps opacity 1, while c2 is directly under a and gets 0.4.
TEST(StyleDriver, AncestorChainsAreStickyOnlyForDescendantLinks) {
    SheetContext sc(".a .b { opacity: 0.5 } .a > .c { opacity: 0.4 }");
    NodeTree t(sc.ctx);
    CSSNode& a = t.add(nullptr, "Box", {"a"});
    CSSNode& mid = t.add(&a, "Box");
    CSSNode& b = t.add(&mid, "Item", {"b"});
    CSSNode& c = t.add(&mid, "Item", {"c"});
    CSSNode& c2 = t.add(&a, "Item", {"c"});
    t.compute(a);
    EXPECT_FLOAT_EQ(t.style(b).opacity, 0.5f);
    EXPECT_FLOAT_EQ(t.style(c).opacity, 1);
    EXPECT_FLOAT_EQ(t.style(c2).opacity, 0.4f);
}

TEST(StyleDriver, ANewAncestorContextReachesTheChildren) {
    SheetContext sc(".a .b { opacity: 0.5 }");
    NodeTree t(sc.ctx);
    CSSNode& root = t.add(nullptr, "Root");
    CSSNode& box = t.add(&root, "Box");
    CSSNode& b = t.add(&box, "Item", {"b"});
    t.compute(root);
    EXPECT_FLOAT_EQ(t.style(b).opacity, 1);
    // Only the box is marked; its new ancestor context marks its children.
    box.classHashes[0] = cssId("a");
    cssNodeTokensMutated(&sc.ctx);
    sc.ctx.invalidateNode(box);
    t.compute(root);
    EXPECT_FLOAT_EQ(t.style(b).opacity, 0.5f);
}

// The item before the source cannot be reached by "~", so it keeps its own table with no state in
// its mask. The two after it see the same source and share.
TEST(StyleDriver, GeneralSiblingSourcesSplitOnlyTheSiblingsAfterThem) {
    SheetContext sc(".s:hover ~ .b { opacity: 0.3 }");
    NodeTree t(sc.ctx);
    CSSNode& root = t.add(nullptr, "Root");
    CSSNode& b1 = t.add(&root, "Item", {"b"});
    t.add(&root, "Item", {"s"});
    CSSNode& b2 = t.add(&root, "Item", {"b"});
    CSSNode& b3 = t.add(&root, "Item", {"b"});
    t.compute(root);
    EXPECT_NE(b1.styleTable, b2.styleTable);
    EXPECT_EQ(b2.styleTable, b3.styleTable);
    EXPECT_EQ(b1.styleTable->stateMask, 0u);
    EXPECT_EQ(b2.styleTable->stateMask, uint32_t(WidgetState::Hovered)) << "the source's hover, seen by b2";
    EXPECT_EQ(b2.styleTable->siblingFlags & StyleTable::kGeneralSource, StyleTable::kGeneralSource);
    // The state passed here stands for the hover of the .s item, as b3 has no hover rule of its
    // own.
    EXPECT_FLOAT_EQ(t.style(b3, WidgetState::Hovered).opacity, 0.3f);
}

TEST(StyleDriver, SharedTableCollectionFollowsThePools) {
    SheetContext sc(".a { opacity: 0.5 }");
    EXPECT_FALSE(sc.ctx.updateSharedTableGc()) << "far below the first threshold";
    sc.ctx.gcSharedTables();
    EXPECT_FALSE(sc.ctx.updateSharedTableGc());
    EXPECT_EQ(sc.ctx.sharedGcThreshold, 35904u + 4096u) << "the threshold after a collection";
    // Lowered by hand so that a single computed node is enough to pass it.
    sc.ctx.sharedGcThreshold = 1;
    NodeTree t(sc.ctx);
    // Computing the node fills the pools that the next call measures.
    t.compute(t.add(nullptr, "Item", {"a"}));
    EXPECT_TRUE(sc.ctx.updateSharedTableGc());
}

} // namespace
} // namespace zr::css
