/*
 * Checks the tables that hold a node's computed styles, one variant for each combination of the
 * states its rules test. Small sheets are applied to node trees, and the tests then look at the
 * variant count, the state bits, the flags and which variants point to the same style. The rest
 * covers ownership: shared tables belong to the context, outlive the nodes that use them and go
 * away only when the context clears or collects them.
 */
#include "cascade_fixture.h"
#include "zr/styling/css/state_mapping.h"

#include <bit>
#include <gtest/gtest.h>

namespace zr::css {
namespace {

using test::NodeTree;
using test::SheetContext;

// Adds the node without a parent, so no ancestor takes part in its style. The reference points to
// the table itself, so the tree and the context must outlive its use.
const StyleTable& tableFor(NodeTree& t, std::initializer_list<std::string_view> classes) {
    CSSNode& n = t.add(nullptr, "Item", classes);
    t.compute(n);
    return *n.styleTable;
}

TEST(StyleTables, OneVariantPerCombinationOfTestedStates) {
    SheetContext sc(".h:hover { opacity: 0.5 }"
                    ".hf:hover { opacity: 0.5 } .hf:focus { opacity: 0.4 }"
                    ".five:hover { opacity: 0.1 } .five:active { opacity: 0.2 } .five:focus { opacity: 0.3 }"
                    ".five:disabled { opacity: 0.4 } .five:checked { opacity: 0.6 }"
                    ".none { opacity: 0.9 }");
    NodeTree t(sc.ctx);
    EXPECT_EQ(tableFor(t, {"h"}).variantCount, 2);
    const StyleTable& hf = tableFor(t, {"hf"});
    EXPECT_EQ(hf.variantCount, 4);
    EXPECT_EQ(hf.relevantBits[0], 2) << "focused, the lower bit, first";
    EXPECT_EQ(hf.relevantBits[1], 14);
    // Both rules match with equal specificity, so the later one, focus with 0.4, wins.
    EXPECT_FLOAT_EQ(hf.getStyle(WidgetState::Hovered | WidgetState::Focused)->opacity, 0.4f);
    const StyleTable& five = tableFor(t, {"five"});
    // Five states are tested but only four get a bit of the variant index, so there are 2^4 = 16
    // variants and not 32.
    EXPECT_EQ(five.variantCount, 16) << "the four lowest state bits";
    EXPECT_NE(five.spill, nullptr);
    EXPECT_FLOAT_EQ(five.getStyle(WidgetState::Disabled)->opacity, 0.4f);
    // The value comes from the :checked rule, since :checked is what tests WidgetState::Active.
    EXPECT_FLOAT_EQ(five.getStyle(WidgetState::Active)->opacity, 0.6f);
    EXPECT_FLOAT_EQ(five.getStyle(WidgetState::Hovered)->opacity, 1)
        << "hovered is past the limit and shares";
    const StyleTable& none = tableFor(t, {"none"});
    EXPECT_EQ(none.variantCount, 1);
    // A node that no rule matches still gets a table, with one variant that holds the initial
    // values.
    const StyleTable& nothing = tableFor(t, {"unknown"});
    EXPECT_EQ(nothing.variantCount, 1);
    EXPECT_TRUE(nothing.baseStyle()->contentIsInitial());
}

TEST(StyleTables, AStateTestedOnTheNodeAndOnItsSiblingGetsACopyBit) {
    SheetContext sc(".a:hover + .b { opacity: 0.5 } .b:hover { padding-top: 3px }"
                    ".a:checked + .b { margin-top: 2px } .a:disabled + .b { margin-left: 1px }");
    NodeTree t(sc.ctx);
    CSSNode& parent = t.add(nullptr, "Box");
    t.add(&parent, "Item", {"a"});
    CSSNode& b = t.add(&parent, "Item", {"b"});
    t.compute(parent);
    const StyleTable& table = *b.styleTable;
    const uint32_t hovered = uint32_t(WidgetState::Hovered);
    // Hover is tested both on .b and on the sibling before it. One bit could not tell the two
    // apart, so the sibling's hover gets a copy bit.
    EXPECT_EQ(table.siblingSharedStates, hovered);
    // Checked and disabled are tested on the sibling alone, so their ordinary bits can stand for
    // the sibling and need no copy.
    EXPECT_EQ(table.siblingOnlyStates, uint32_t(WidgetState::Active | WidgetState::Disabled));
    const uint32_t siblingHovered = siblingCopyOf(hovered, table.siblingSharedStates);
    ASSERT_NE(siblingHovered, 0u);
    EXPECT_EQ(siblingHovered & ~kSiblingCopyBits, 0u);
    struct Case {
        uint32_t state;
        float opacity, paddingTop;
    };
    // The copy bit alone switches the sibling rule (opacity 0.5), the node's own bit alone its
    // padding of 3, and both together apply both rules.
    for (const Case& c : {Case{0, 1.0f, 0}, Case{siblingHovered, 0.5f, 0}, Case{hovered, 1.0f, 3},
                          Case{hovered | siblingHovered, 0.5f, 3}}) {
        SCOPED_TRACE(c.state);
        EXPECT_EQ(t.style(b, WidgetState(c.state)).opacity, c.opacity);
        EXPECT_EQ(t.style(b, WidgetState(c.state)).paddingTop, c.paddingTop);
    }
}

TEST(StyleTables, CopyBitsGoToTheLowestSharedStatesInOrder) {
    // With every state tested on both sides there are more candidates than copy bits, so the
    // result is limited to the number of copy bits.
    const uint32_t shared = siblingSharedStates(0x3FFFFF, 0x3FFFFF);
    EXPECT_EQ(std::popcount(shared), std::popcount(kSiblingCopyBits));
    EXPECT_EQ(shared & kSiblingCopyBits, 0u) << "a copy bit never stands for itself";
    // Only states in both masks are shared: 0x4001 and 0x4020 have just 0x4000 in common.
    EXPECT_EQ(siblingSharedStates(0x4000 | 0x1, 0x4000 | 0x20), 0x4000u);
    const uint32_t two = 0x4000 | 0x1;
    // Copies are handed out from the lowest shared state up: 0x1 takes 0x80, then 0x4000 takes
    // 0x100.
    EXPECT_EQ(siblingCopyOf(0x1, two), 0x80u);
    EXPECT_EQ(siblingCopyOf(0x4000, two), 0x100u);
    EXPECT_EQ(siblingCopyOf(0x4001 | 0x20, two), 0x180u) << "states outside the shared ones have no copy";
}

TEST(StyleTables, VariantsWithTheSameRulesOrContentShareOneStyle) {
    SheetContext sc(".p:hover { opacity: 0.5 } .p:focus { opacity: 1 }");
    NodeTree t(sc.ctx);
    const StyleTable& table = tableFor(t, {"p"});
    ASSERT_EQ(table.variantCount, 4);
    // Focus sets opacity 1, the initial value, and wins over hover by
    // source order: focused and focused-hovered look like no state at all.
    EXPECT_EQ(table.styleAt(0), table.styleAt(1));
    EXPECT_EQ(table.styleAt(0), table.styleAt(3));
    EXPECT_NE(table.styleAt(0), table.styleAt(2));
    // One reference for each of the variants 0, 1 and 3; hovered has a style of its own.
    EXPECT_EQ(table.styleAt(0)->refCount, 3u);
}

TEST(StyleTables, FlagsSayWhatDiffersBetweenVariants) {
    SheetContext sc(".m:hover { margin-left: 3px } .c:hover { color: red } .tr { transition: opacity 1s }"
                    ".f:hover { font-size: 20px } .fa { transition: font-size 1s }");
    NodeTree t(sc.ctx);
    const StyleTable& m = tableFor(t, {"m"});
    EXPECT_TRUE(m.flags & StyleTable::kMarginsDiffer);
    EXPECT_TRUE(m.flags & StyleTable::kLayoutDiffers);
    const StyleTable& c = tableFor(t, {"c"});
    EXPECT_FALSE(c.flags & StyleTable::kLayoutDiffers) << "a colour moves nothing";
    EXPECT_TRUE(tableFor(t, {"tr"}).flags & StyleTable::kHasTransitions);
    EXPECT_TRUE(tableFor(t, {"f"}).fontDiffers);
    // The transition alone sets this, without a rule that changes the size. The opacity transition
    // of .tr does not count.
    EXPECT_TRUE(tableFor(t, {"fa"}).fontSizeMayAnimate);
    EXPECT_FALSE(tableFor(t, {"tr"}).fontSizeMayAnimate);
}

TEST(StyleTables, FreeingReturnsEveryStyleAndTable) {
    SheetContext sc(".a:hover { opacity: 0.5 } .a::before { content: \"x\" } "
                    ".five:hover, .five:active, .five:focus, .five:disabled, .five:checked { opacity: 0.1 }");
    // Counts are compared with this starting point, so whatever the context already holds does not
    // matter.
    const uint32_t baseTables = sc.ctx.liveStyleTables(), baseStyles = sc.ctx.liveComputedStyles();
    {
        NodeTree t(sc.ctx);
        t.compute(t.add(nullptr, "Item", {"a"}));
        // Testing five states gives this node the largest kind of table, so its extra storage is
        // released here as well.
        t.compute(t.add(nullptr, "Other", {"five"}));
        EXPECT_GT(sc.ctx.liveStyleTables(), baseTables);
    }
    // Shared tables belong to the context until it lets them go.
    sc.ctx.clearTypeStyleCache(true);
    EXPECT_EQ(sc.ctx.liveStyleTables(), baseTables);
    EXPECT_EQ(sc.ctx.liveComputedStyles(), baseStyles);
}

TEST(StyleTables, SharedTablesAreCollectedOnlyByTheContext) {
    SheetContext sc(".a { opacity: 0.5 }");
    NodeTree t(sc.ctx);
    CSSNode& n = t.add(nullptr, "Item", {"a"});
    t.compute(n);
    ASSERT_TRUE(n.styleTable->shared());
    // Freeing through the node leaves a shared table alone, because other nodes may use it.
    sc.ctx.freeStyleTree(n.styleTable);
    EXPECT_EQ(n.styleTable->context, &sc.ctx) << "a shared table stays";
    // One table is not enough to make a collection due, so the next line forces it.
    EXPECT_FALSE(sc.ctx.updateSharedTableGc());
    sc.ctx.gcSharedTables();
    EXPECT_EQ(sc.ctx.sharedTables.getCount(), 0u);
    EXPECT_EQ(sc.ctx.liveStyleTables(), 0u);
    // Taken after the collection. The difference of 1 below shows that the node built its table
    // anew instead of finding the old one.
    const uint32_t builds = sc.ctx.tableBuilds;
    t.compute(n);
    EXPECT_EQ(sc.ctx.tableBuilds, builds + 1) << "every node recomputes after a collection";
}

} // namespace
} // namespace zr::css
