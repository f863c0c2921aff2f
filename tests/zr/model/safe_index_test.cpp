/*
 * Tests that safe indexes keep pointing at their items while a tree source inserts, removes, sorts
 * or resets rows. A test takes handles from plain indexes, changes the source, and then resolves
 * the handles to compare rows and node values. Handles to one item share a counted entry in the
 * source's map, which also holds entries for the item's ancestors, so some tests check the map's
 * size and counts too.
 */
#include "tree_source.h"

#include <gtest/gtest.h>

namespace zr {
namespace {

using test::TreeSource;

// Ten top-level rows; row 4 has three children, its child 1 one grandchild.
class SafeIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The value equals the starting row, so a moved item can still be recognised by it.
        // Children of row 4 hold 40 to 42 and the grandchild 410.
        for (int i = 0; i < 10; ++i) src.add(&src.root, i);
        auto* four = src.root.children[4].get();
        for (int i = 0; i < 3; ++i) src.add(four, 40 + i);
        src.add(four->children[1].get(), 410);
    }
    // Needs a handle whose item still exists, as the node is read without a check.
    int valueOf(const SafeItemIndex& s) { return src.nodeOf(s.get())->value; }
    TreeSource src;
};

TEST_F(SafeIndexTest, RowsShiftWithInsertionsAndRemovalsBeforeThem) {
    struct Case {
        const char* name;
        std::function<void(TreeSource&)> change;
        int rowOf3, rowOf6;
    };
    // Insertions take a row and a count, removals a first and last row. Several insertions in one
    // change use the old row numbers: with {1, 1} and {4, 2}, row 3 moves only to 4, as the second
    // goes in after it, and row 6 moves by 1 + 2 to 9.
    const Case cases[] = {
        {"insert before both", [](TreeSource& s) { s.insert(s.getRootIndex(), 0, 2); }, 5, 8},
        {"insert between", [](TreeSource& s) { s.insert(s.getRootIndex(), 5, 1); }, 3, 7},
        {"insert at the row moves it", [](TreeSource& s) { s.insert(s.getRootIndex(), 3, 1); }, 4, 7},
        {"two insertions", [](TreeSource& s) { s.insert(s.getRootIndex(), RowInsertion{{1, 1}, {4, 2}}); }, 4, 9},
        {"append", [](TreeSource& s) { s.insert(s.getRootIndex(), 10, 3); }, 3, 6},
        {"remove before", [](TreeSource& s) { s.remove(s.getRootIndex(), 0, 1); }, 1, 4},
        {"remove between", [](TreeSource& s) { s.remove(s.getRootIndex(), RowRemoval{{4, 4}, {8, 9}}); }, 3, 5},
        {"remove the row", [](TreeSource& s) { s.remove(s.getRootIndex(), 2, 3); }, -1, 4},
    };
    for (const Case& c : cases) {
        TreeSource s;
        for (int i = 0; i < 10; ++i) s.add(&s.root, i);
        SafeItemIndex three(s.at({3}));
        SafeItemIndex six(s.at({6}));
        c.change(s);
        EXPECT_EQ(three.get().row, c.rowOf3) << c.name;
        EXPECT_EQ(six.get().row, c.rowOf6) << c.name;
        // A removed item resolves to row -1 and has no node to read.
        if (c.rowOf3 >= 0) {
            EXPECT_EQ(s.nodeOf(three.get())->value, 3) << c.name;
        }
        EXPECT_EQ(s.nodeOf(six.get())->value, 6) << c.name;
    }
}

TEST_F(SafeIndexTest, DescendantsKeepTheirRowsAndDieWithTheirAncestor) {
    SafeItemIndex grandchild(src.at({4, 1, 0}));
    SafeItemIndex child(src.at({4, 2}));
    src.insert(src.getRootIndex(), 0, 1);
    EXPECT_EQ(grandchild.get(), src.at({5, 1, 0}));
    EXPECT_EQ(child.get(), src.at({5, 2}));
    // Removes the first child of the item now at row 5, so child 1 becomes 0 and child 2 becomes
    // 1, while the grandchild keeps row 0 under its parent.
    src.remove(src.at({5}), 0, 0);
    EXPECT_EQ(grandchild.get(), src.at({5, 0, 0}));
    EXPECT_EQ(child.get(), src.at({5, 1}));
    src.remove(src.getRootIndex(), 5, 5);
    EXPECT_FALSE(grandchild.get().isValid());
    EXPECT_FALSE(child.get().isValid());
    // The entries of the removed items leave the map although both handles are still held.
    EXPECT_EQ(src.getSafeIndexMap().size(), 1u) << "only the root's entry is left";
}

TEST_F(SafeIndexTest, IndexesFollowTheirItemsThroughASort) {
    std::vector<SafeItemIndex> all;
    for (int r = 0; r < 10; ++r) all.emplace_back(src.at({r}));
    SafeItemIndex deep(src.at({4, 1, 0}));
    // Reverses the top-level rows, so row r goes to 9 - r and item 4 to row 5; its descendants
    // change only in their ancestor's row.
    src.sortChildren(ItemIndex::kInvalidIndex, true);
    for (int r = 0; r < 10; ++r) {
        EXPECT_EQ(valueOf(all[size_t(r)]), r);
        EXPECT_EQ(all[size_t(r)].get().row, 9 - r);
    }
    EXPECT_EQ(deep.get(), src.at({5, 1, 0}));
    SafeItemIndex c0(src.at({5, 0}));
    src.sortChildren(src.at({5}), true);
    // The children 40, 41, 42 become 42, 41, 40. Child 41 stays in the middle, so the grandchild
    // below it keeps its path.
    EXPECT_EQ(c0.get().row, 2);
    EXPECT_EQ(deep.get(), src.at({5, 1, 0}));
}

TEST_F(SafeIndexTest, ResetAndHandleLifetimes) {
    SafeItemIndex a(src.at({1}));
    SafeItemIndex b = a;
    SafeItemIndex moved = std::move(b);
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(moved.getEntry(), a.getEntry());
    // The move hands over its reference without adding one: "a" and "moved" hold the two.
    EXPECT_EQ(SafeIndexMap::getRefCount(a.getEntry()), 2);
    a = src.at({2});
    EXPECT_EQ(SafeIndexMap::getRefCount(moved.getEntry()), 1);
    moved.reset();
    a.reset();
    EXPECT_EQ(src.getSafeIndexMap().size(), 0u) << "released entries and their ancestors are freed";

    SafeItemIndex kept(src.at({4, 1}));
    EXPECT_EQ(src.getSafeIndexMap().size(), 3u) << "the entry, its parent's and the root's";
    src.reset(3);
    EXPECT_FALSE(kept.get().isValid());
    EXPECT_EQ(src.getSafeIndexMap().size(), 0u);
    // Releasing a handle must still work after the reset has emptied the map.
    kept.reset();
    EXPECT_TRUE(SafeItemIndex(ItemIndex::kInvalidIndex).empty());
    EXPECT_EQ(SafeItemIndex::createEntry(ItemIndex::kInvalidIndex), nullptr);
}

TEST_F(SafeIndexTest, BatchReKeyingPermutesWithoutCollisions) {
    SafeItemIndex one(src.at({1}));
    SafeItemIndex two(src.at({2}));
    auto& map = src.getSafeIndexMap();
    const ItemIndex olds[] = {src.at({1}), src.at({2})};
    // Swaps rows 1 and 2 in the map alone; the source isn't touched. Each id stays with its item,
    // so only the rows trade places.
    ItemIndex news[] = {olds[1], olds[0]};
    news[0].id = olds[0].id;
    news[1].id = olds[1].id;
    // Both change in one call because each new place is still taken by the other entry; one at a
    // time, the first would collide with the second.
    map.updateEntryIndexes(olds, news);
    EXPECT_EQ(one.get().row, 2);
    EXPECT_EQ(two.get().row, 1);
    EXPECT_EQ(map.findEntry(news[0]), one.getEntry());
    map.updateEntryIndex(news[1], ItemIndex::kInvalidIndex);
    EXPECT_FALSE(two.get().isValid());
    // The entry sits directly under the root, so the answer is its own new row, 2.
    EXPECT_EQ(SafeIndexMap::getRowInAncestorEntry(map.findEntry(src.getRootIndex()), one.getEntry()), 2);
}

} // namespace
} // namespace zr
