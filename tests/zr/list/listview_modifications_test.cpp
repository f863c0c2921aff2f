/*
 * Changes to a small tree source travel through a forwarding viewer into a ListViewModifications
 * queue, and the tests read back what the queue then holds. A typical test puts in nodes for
 * chosen rows, changes the source, and compares the rows those nodes now stand for. The fixture
 * attaches the queue to the source before the viewer, so that no announcement meets a queue
 * without a source.
 */
#include "../model/tree_source.h"
#include "zr/list/listview_modifications.h"
#include "zr/model/item_source_viewer.h"

#include <gtest/gtest.h>

#include <vector>

// The queue of a list view: records per parent and the re-keying of its
// nodes as the source changes.

namespace zr::test {
namespace {

// Hands the source's announcements to a queue the way the list view does.
class Forwarder : public ItemSourceViewer {
public:
    explicit Forwarder(ListViewModifications& q) : q(q) {}
    void onBeforeSourceDelete() override { q.onBeforeSourceDelete(); }
    void onBeforeSourceChange() override {}
    void onAfterSourceChanged() override {}
    void onBeforeSourceReset() override { q.onBeforeSourceReset(); }
    void onAfterSourceReset() override { q.onAfterSourceReset(); }
    void onAfterItemDataChanged(const ItemIndex& p, const RowDataChange& c) override { q.onAfterItemDataChanged(p, c); }
    void onBeforeItemsInsert(const ItemIndex& p, const RowInsertion& i) override { q.onBeforeItemsInsert(p, i); }
    // The after calls drop the parent and the ranges, because the queue has already been given
    // them in the matching before call. The two must therefore arrive as a pair and in that order.
    void onAfterItemsInserted(const ItemIndex&, const RowInsertion&) override { q.onAfterItemsInserted(); }
    void onBeforeItemsRemove(const ItemIndex& p, const RowRemoval& r) override { q.onBeforeItemsRemove(p, r); }
    void onAfterItemsRemoved(const ItemIndex&, const RowRemoval&) override { q.onAfterItemsRemoved(); }
    void onBeforeItemsSort(std::span<const SafeItemIndex> p) override { q.onBeforeItemsSort(p); }
    void onAfterItemsSorted(std::span<const SafeItemIndex>) override { q.onAfterItemsSorted(); }
    ListViewModifications& q;
};

class ListViewModificationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 8; ++i) src.add(&src.root, i);
        q.setSource(&src);
        // The queue takes no records while this is set, so the checks for records would fail
        // without clearing it.
        q.fullResetPending = false; // as after the view's first full build
        forwarder.setSource(&src);
    }
    void TearDown() override { forwarder.setSource(nullptr); }
    // The rows of the nodes under the root's node, in child order.
    std::vector<int> childRows() {
        std::vector<int> rows;
        const auto root = q.findNode(src.getRootIndex());
        // Sorted before the walk because nodes may have been inserted in any order.
        q.sortChildNodes(root);
        for (auto c = q.firstChildNode(root); !q.isNone(c); c = q.nextSiblingNode(c)) rows.push_back(q.data(c).index.row);
        return rows;
    }
    TreeSource src;
    ListViewModifications q;
    // Holds a reference to q, so it is declared after it and destroyed before it.
    Forwarder forwarder{q};
};

TEST_F(ListViewModificationsTest, InsertionRunsShiftNodes) {
    for (int r : {0, 2, 5}) q.insertNode(src.at({r}));
    ASSERT_EQ(childRows(), (std::vector<int>{0, 2, 5}));
    // Both runs count rows as they were before the insertion. Row 0 moves by 1 to 1, row 2 by 1 to
    // 3, and row 5 by 1 + 2 to 8. If the second run counted rows after the first, the node of row
    // 2 would be pushed on to 5.
    src.insert(src.getRootIndex(), RowInsertion{{0, 1}, {3, 2}});
    EXPECT_EQ(childRows(), (std::vector<int>{1, 3, 8}));
    for (int r : {1, 3, 8}) EXPECT_FALSE(q.isNone(q.findNode(src.at({r})))) << "row " << r << " is found by its key";
    ASSERT_TRUE(q.hasRecords());
    const ListMutations& m = q.data(q.findNode(src.getRootIndex())).mutations;
    EXPECT_EQ(m.insertions.rowCount(), 3);
}

TEST_F(ListViewModificationsTest, RemovalDeletesNodesWithDescendantsAndShiftsTheRest) {
    TreeSource::Node* n1 = src.find(src.at({1}).id);
    src.add(n1, 100);
    q.insertNode(src.at({0}));
    q.insertNode(src.at({1, 0})); // brings the node of row 1 with it
    q.insertNode(src.at({4}));
    const size_t before = q.keyCount();
    // The range includes both ends, so rows 1 and 2 go and the node of row 4 becomes row 2. Row 2
    // had no node, which is why the key count falls by two and not three.
    src.remove(src.getRootIndex(), 1, 2);
    EXPECT_EQ(childRows(), (std::vector<int>{0, 2}));
    EXPECT_EQ(q.keyCount(), before - 2) << "the node of row 1 and its child are gone";
}

TEST_F(ListViewModificationsTest, ClearKeepsTheRootAndInvalidateForgetsIt) {
    q.insertNode(src.at({3}));
    q.clearRecords(&src);
    EXPECT_FALSE(q.hasRecords());
    EXPECT_FALSE(q.isNone(q.findNode(src.getRootIndex())));
    EXPECT_TRUE(q.isNone(q.findNode(src.at({3}))));
    q.invalidateAllIndexes();
    EXPECT_TRUE(q.isNone(q.findNode(src.getRootIndex())));
}

TEST_F(ListViewModificationsTest, NodesComeBackInRowOrder) {
    for (int r : {5, 2, 7}) q.insertNode(src.at({r}));
    EXPECT_EQ(childRows(), (std::vector<int>{2, 5, 7}));
}

TEST_F(ListViewModificationsTest, NoRecordsWhileAFullResetIsPending) {
    q.fullResetPending = true;
    src.insert(src.getRootIndex(), 0, 1);
    src.invokeAfterItemDataChanged(src.at({0}));
    EXPECT_FALSE(q.hasRecords());
    q.fullResetPending = false;
    // Called on the queue directly with the flag lowered again, so the invalid parent is the only
    // reason left for recording nothing.
    q.onAfterItemDataChanged(ItemIndex::kInvalidIndex, RowDataChange{{0, 0}});
    EXPECT_FALSE(q.hasRecords()) << "an invalid parent records nothing";
    // Losing the source puts the queue back to waiting for a full reset, and it lets go of its
    // source pointer.
    q.onBeforeSourceDelete();
    EXPECT_TRUE(q.fullResetPending);
    EXPECT_EQ(q.getSource(), nullptr);
}

} // namespace
} // namespace zr::test
