/*
 * Checks ListviewTreeState against a small fixed tree: which rows are expanded, how many are
 * visible, and how row numbers map to items and back. The fixture builds the tree in a TreeSource
 * and binds it through a forwarder, so structural changes made on the source reach the state as
 * notifications. Tests compare hand-counted numbers and then call expectConsistent, which holds
 * the state's answers against a walk of the source.
 */
#include "tree_source.h"
#include "tree_state_forwarder.h"

#include <gtest/gtest.h>

namespace zr {
namespace {

using test::TreeSource;

// A (0) collapsed with 2 children, B (1) with 3 children (B1 has 4), C (2),
// D (3) with 5 children (D2 has 3).
class TreeStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* a = src.add(&src.root, 0);
        auto* b = src.add(&src.root, 1);
        src.add(&src.root, 2);
        auto* d = src.add(&src.root, 3);
        for (int i = 0; i < 2; ++i) src.add(a, 10 + i);
        for (int i = 0; i < 3; ++i) src.add(b, 20 + i);
        for (int i = 0; i < 4; ++i) src.add(b->children[1].get(), 200 + i);
        for (int i = 0; i < 5; ++i) src.add(d, 40 + i);
        for (int i = 0; i < 3; ++i) src.add(d->children[2].get(), 400 + i);
        forwarder.setSource(src);
    }
    // Every visible row by walking the source, for comparison.
    std::vector<ItemIndex> visibleRows() {
        std::vector<ItemIndex> out;
        walk(state.getRootIndex(), out);
        return out;
    }
    // Pushes a row before descending into it, which gives pre-order. Besides the root it asks the
    // state only for expansion flags, so the state's row counts are checked against an independent
    // count.
    void walk(const ItemIndex& parent, std::vector<ItemIndex>& out) {
        for (ItemIndex c = src.getIndexFirstChild(parent); c.isValid(); c = src.getIndexNext(c)) {
            out.push_back(c);
            if (state.isExpanded(c)) walk(c, out);
        }
    }
    // ASSERT_EQ leaves just this helper, not the calling test; it skips the loop when the totals
    // already differ. The checks after the loop cover stepping past either end and asking for the
    // row number one beyond the last.
    void expectConsistent(const char* where) {
        const std::vector<ItemIndex> rows = visibleRows();
        ASSERT_EQ(state.numVisibleRows(), int(rows.size())) << where;
        for (int r = 0; r < int(rows.size()); ++r) {
            EXPECT_EQ(state.numVisibleRowsBefore(rows[size_t(r)]), r) << where;
            EXPECT_EQ(state.getItemIndexFromPreOrderRow(r), rows[size_t(r)]) << where << " row " << r;
            EXPECT_EQ(state.numVisibleRowBefore(state.getPositionInfoFromIndex(rows[size_t(r)])), r) << where;
            if (r + 1 < int(rows.size())) {
                EXPECT_EQ(state.nextPreOrder(rows[size_t(r)]), rows[size_t(r + 1)]) << where;
                EXPECT_EQ(state.prevPreOrder(rows[size_t(r + 1)]), rows[size_t(r)]) << where;
            }
        }
        if (!rows.empty()) {
            EXPECT_FALSE(state.nextPreOrder(rows.back()).isValid()) << where;
            EXPECT_FALSE(state.prevPreOrder(rows.front()).isValid()) << where;
        }
        EXPECT_FALSE(state.getItemIndexFromPreOrderRow(int(rows.size())).isValid()) << where;
    }

    TreeSource src;
    ListviewTreeState state;
    test::TreeStateForwarder forwarder{state};
};

TEST_F(TreeStateTest, VisibleRowNumbersOfAWorkedTree) {
    // Rows are now A 0, B 1, B's children 2 to 4, C 5 and D 6, seven in all.
    state.setExpanded(src.at({1}), true);
    EXPECT_EQ(state.numVisibleRowsBefore(src.at({1, 1})), 3);
    EXPECT_EQ(state.numVisibleRowsBefore(src.at({2})), 5);
    EXPECT_EQ(state.numVisibleRows(), 7);
    expectConsistent("B expanded");
    EXPECT_EQ(state.numVisibleRowsBefore(src.at({1, 1, 2})), 3) << "hidden: the row of its collapsed ancestor";
    EXPECT_EQ(state.numVisibleRowBefore(state.getPositionInfoFromIndex(src.at({1, 1, 2}))), 0);
    EXPECT_EQ(state.getFirstParentVisibleInTree(src.at({1, 1, 2})), src.at({1, 1}));
    EXPECT_EQ(state.numVisibleRowsInRange(src.at({1}), src.at({2})), 5);
    EXPECT_EQ(state.numVisibleRowsAfter(src.at({1})), 5);
    state.setExpanded(src.at({1, 1}), true);
    state.setExpanded(src.at({3}), true);
    state.setExpanded(src.at({3, 2}), true);
    expectConsistent("nested expanded");
    EXPECT_EQ(state.numVisibleRows(), 4 + 3 + 4 + 5 + 3);
    EXPECT_EQ(state.numVisibleRowsInRange(state.getPositionInfoFromIndex(src.at({1, 0})),
                                          state.getPositionInfoFromIndex(src.at({1, 2}))),
              7);
}

TEST_F(TreeStateTest, CountsPropagateOnlyThroughExpandedAncestors) {
    // Expanding a row under a collapsed parent is remembered without showing anything. The parent
    // gets a node too, though it stays collapsed, and opening it later brings in 3 + 4 rows at
    // once.
    state.setExpanded(src.at({1, 1}), true);
    EXPECT_EQ(state.numVisibleRows(), 4) << "the parent is still collapsed";
    EXPECT_NE(state.findNode(src.at({1})).getHandle(), ListviewTreeState::kNone);
    state.setExpanded(src.at({1}), true);
    EXPECT_EQ(state.numVisibleRows(), 4 + 3 + 4);
    state.setExpanded(src.at({1}), false);
    EXPECT_EQ(state.numVisibleRows(), 4) << "collapsing drops the child's rows and the grandchild's";
    state.setExpanded(src.at({2}), false);
    EXPECT_EQ(state.findNode(src.at({2})).getHandle(), ListviewTreeState::kNone) << "collapsing without node";
    EXPECT_EQ(state.lastInSubtreePreOrder(src.at({1})), ItemIndex::kInvalidIndex);
    EXPECT_EQ(state.prevPreOrder(src.at({2})), src.at({1}));
}

TEST_F(TreeStateTest, NodesFollowInsertionsRemovalsAndSorts) {
    state.setExpanded(src.at({3}), true);
    state.setExpanded(src.at({3, 0}), true); // no children: still a node
    state.setExpanded(src.at({3, 3}), true);
    // Two rows go in at positions 1 and 2, so child 0 stays, the expanded child 3 becomes child 5,
    // and D has 7 children.
    src.insert(src.at({3}), 1, 2);
    EXPECT_TRUE(state.isExpanded(src.at({3, 0})));
    EXPECT_TRUE(state.isExpanded(src.at({3, 5})));
    EXPECT_FALSE(state.isExpanded(src.at({3, 3})));
    EXPECT_EQ(state.numVisibleDescendants(src.at({3})), 7);
    expectConsistent("after insert");

    // This is the former child 2, so D's removal has four nodes to drop: D itself and its children
    // 0, 4 and 5.
    state.setExpanded(src.at({3, 4}), true);
    int deleted = 0;
    state.setOnNodeDelete([&deleted](ListviewTreeState::Node) { ++deleted; });
    src.remove(src.getRootIndex(), 3, 3);
    EXPECT_EQ(deleted, 4) << "the node and the nodes below it";
    EXPECT_EQ(state.numVisibleRows(), 3);
    expectConsistent("after removing the expanded row");

    state.setExpanded(src.at({0}), true);
    state.setExpanded(src.at({1}), true);
    // The flag gives descending order: 0, 1, 2 become 2, 1, 0. A moves to position 2 and B stays
    // at 1, so expansion has to travel with the item rather than stay with the position.
    src.sortChildren(ItemIndex::kInvalidIndex, true);
    EXPECT_TRUE(state.isExpanded(src.at({1})));
    EXPECT_TRUE(state.isExpanded(src.at({2})));
    EXPECT_FALSE(state.isExpanded(src.at({0})));
    expectConsistent("after sorting the top level");
    src.sortChildren(src.at({1}), true);
    expectConsistent("after sorting a child list");
    src.reset(3);
    EXPECT_EQ(state.numVisibleRows(), 3);
    EXPECT_FALSE(state.isExpanded(src.at({1})));
}

TEST_F(TreeStateTest, RootOverrideKeepsWalksInsideItsSubtree) {
    // Rows are now numbered from D's first child. D itself is not counted, so child 4 has four
    // rows before it, and stepping back from child 0 gives no row rather than D.
    state.setRootOverride(src.at({3}));
    EXPECT_EQ(state.numVisibleRows(), 5);
    EXPECT_FALSE(state.prevPreOrder(src.at({3, 0})).isValid());
    EXPECT_FALSE(state.nextPreOrder(src.at({3, 4})).isValid());
    EXPECT_EQ(state.getItemIndexFromPreOrderRow(2), src.at({3, 2}));
    EXPECT_EQ(state.numVisibleRowsBefore(src.at({3, 4})), 4);
    state.setSource(&src);
    EXPECT_FALSE(state.getRootIndex() == src.at({3})) << "rebinding the same source drops the override";
}

TEST_F(TreeStateTest, RangesOfVisibleRows) {
    state.setExpanded(src.at({1}), true);
    state.setExpanded(src.at({1, 1}), true);
    // Turns a selection into sorted row numbers, so the comparison does not depend on the order in
    // which getIndices lists the items.
    auto rowsOf = [this](ItemSelection& s) {
        std::vector<int> rows;
        std::vector<ItemIndex> items;
        s.getIndices(items);
        for (const ItemIndex& i : items) rows.push_back(state.numVisibleRowsBefore(i));
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    struct Case {
        ItemIndex a, b;
        std::vector<int> rows;
    };
    // With B and its second child open, B is row 1, its children are rows 2, 3 and 8, the four
    // grandchildren are 4 to 7, C is 9 and D is 10. Either end may come first, and an invalid
    // second end selects the first item alone.
    const Case cases[] = {
        {src.at({1}), src.at({1, 1, 0}), {1, 2, 3, 4}},
        {src.at({1, 1, 0}), src.at({1}), {1, 2, 3, 4}},
        {src.at({0}), src.at({2}), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {src.at({1, 1, 2}), src.at({3}), {6, 7, 8, 9, 10}},
        {src.at({1, 0}), src.at({1, 2}), {2, 3, 4, 5, 6, 7, 8}},
        {src.at({2}), src.at({2}), {9}},
        {src.at({2}), ItemIndex::kInvalidIndex, {9}},
    };
    for (const Case& c : cases) {
        ItemSelection s;
        state.buildSelection(c.a, c.b, s);
        EXPECT_EQ(rowsOf(s), c.rows) << c.a.row << ".." << c.b.row;
    }
    ItemSelection all;
    state.buildSelectionAll(all);
    EXPECT_EQ(int(rowsOf(all).size()), state.numVisibleRows());
}

TEST_F(TreeStateTest, RevealOfAnimatingSubtrees) {
    auto n = state.setExpanded(src.at({3}), true);
    state.setExpanded(src.at({3, 2}), true);
    auto& d = state.data(n);
    ASSERT_EQ(d.numChildren + d.nestedRows, 8);
    struct Case {
        uint8_t mode;
        float reveal;
        int first, last;
        float edge;
    };
    // D is row 3 and its 5 + 3 descendants are rows 4 to 11. Mode 0 reveals from the top, so 2.5
    // gives rows 4 to 6 with the last half shown; mode 1 reveals from the bottom, giving 9 to 11.
    // A whole 3.0 ends on a full row, and 20 is capped at the 8 rows present.
    const Case cases[] = {{0, 2.5f, 4, 6, 0.5f}, {1, 2.5f, 9, 11, 0.5f}, {0, 3.0f, 4, 6, 1.0f}, {0, 20.f, 4, 11, 1.0f}};
    for (const Case& c : cases) {
        d.reveal = c.reveal;
        d.revealMode = c.mode;
        const auto info = state.getRevealInfo(n);
        EXPECT_TRUE(info.valid);
        EXPECT_EQ(info.row, 3);
        EXPECT_EQ(info.firstRow, c.first) << c.reveal;
        EXPECT_EQ(info.lastRow, c.last) << c.reveal;
        EXPECT_FLOAT_EQ(info.edgeFraction, c.edge) << c.reveal;
    }
    d.reveal = ListviewTreeNodeState::kNotAnimating;
    EXPECT_FALSE(state.getRevealInfo(n).valid);
    EXPECT_DOUBLE_EQ(state.physicalReveal(n, 4.25), 4.25) << "nothing below is partly shown";
    auto child = state.findNode(src.at({3, 2}));
    state.data(child).reveal = 1.0f; // one of its three rows shows
    EXPECT_DOUBLE_EQ(state.fractionalChildren(n), 6.0);
    bool inAnimating = false;
    // Two rows before the child, the child's row, then its one shown row.
    EXPECT_DOUBLE_EQ(state.physicalReveal(n, 3.5, &inAnimating), 3.5);
    EXPECT_TRUE(inAnimating);
    // The 5.0 shown rows are children 0 to 2, one nested row and child 3. Adding the two hidden
    // nested rows gives 7.0.
    EXPECT_DOUBLE_EQ(state.physicalReveal(n, 5.0, &inAnimating), 7.0) << "skips the hidden two";
    EXPECT_FALSE(inAnimating);
}

TEST(TreeStateKeys, RootKeyAndUnboundLookups) {
    EXPECT_EQ(indexKey(ItemIndex{ItemIndex::kRootId, nullptr, 0, 0}), 0x7ADD90CF1708C9B5ull);
    TreeSource src;
    src.add(&src.root, 1);
    ListviewTreeState state;
    EXPECT_EQ(state.numVisibleRows(), 0);
    EXPECT_TRUE(state.isNone(state.findNode(src.getRootIndex())));
    state.setSource(&src);
    EXPECT_FALSE(state.isNone(state.findNode(src.getRootIndex())));
    // After this even the root is not found; clear() brings the count of one top-level row back
    // without another setSource.
    state.invalidateAllIndexes();
    EXPECT_TRUE(state.isNone(state.findNode(src.getRootIndex())));
    state.clear();
    EXPECT_EQ(state.numVisibleRows(), 1);
}

} // namespace
} // namespace zr
