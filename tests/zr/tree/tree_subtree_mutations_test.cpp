#include "tree_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

namespace zr::test {
namespace {

// Counts, per item, the cell refreshes the view asks for with a cell to reuse.
class RefreshCountingBuilder : public FixedCellBuilder {
public:
    ZRWidget* createItemWidget(ItemSource* source, const ItemIndex& index, int column, ZRWidget* reuse,
                               ItemSourceViewer* viewer, int& span) override {
        if (reuse != nullptr && column == 0) ++refreshed[index.id];
        return FixedCellBuilder::createItemWidget(source, index, column, reuse, viewer, span);
    }
    std::map<uint64_t, int> refreshed;
};

// 12 top-level rows of 4 children, rows 1 and 3 expanded, in a view tall
// enough that all 20 visible rows are built.
class TreeSubtreeMutations : public TreeViewFixture {
protected:
    void SetUp() override {
        TreeViewFixture::SetUp();
        view->setRect(0, 0, 300, 600);
        fill(12, 4);
        view->setSource(&source, ItemIndex::kInvalidIndex, &counting);
        frames();
        view->setIndexExpanded(source.at({1}), true);
        view->setIndexExpanded(source.at({3}), true);
        frames();
    }

    TreeBuilder& builder() { return view->getTreeBuilder(); }
    std::map<uint64_t, ZRVirtualTreeRow*> builtById() {
        std::map<uint64_t, ZRVirtualTreeRow*> out;
        for (ZRVirtualTreeRow* r : builder().getBuiltRows()) out[r->getItemIndex().id] = r;
        return out;
    }
    std::vector<ZRTreeViewContainer*> containers() {
        std::vector<ZRTreeViewContainer*> out{&view->getRootContainer()};
        for (ZRVirtualTreeRow* r : builder().getBuiltRows())
            if (r->getChildContainer() != nullptr) out.push_back(r->getChildContainer());
        return out;
    }
    // Each container's built range and sparse flag describe its child rows,
    // which come in ascending row order.
    std::string containerFault(ZRTreeViewContainer& c) {
        std::vector<int> rows;
        for (ZRWidget* w = c.getFirstChild(); w != nullptr; w = w->getNextSibling())
            if (auto* r = typedCast<ZRVirtualTreeRow>(w)) rows.push_back(r->getItemIndex().row);
        for (size_t k = 1; k < rows.size(); ++k)
            if (rows[k] <= rows[k - 1]) return "rows out of order";
        const int first = rows.empty() ? -1 : rows.front();
        const int last = rows.empty() ? -1 : rows.back();
        if (c.firstBuiltRow != first || c.lastBuiltRow != last) return "built range";
        const bool sparse = !rows.empty() && int(rows.size()) != last - first + 1;
        if (c.sparse != sparse) return "sparse flag";
        return {};
    }

    RefreshCountingBuilder counting;
};

// Changes queued before one update are applied in place: every row whose
// item survived keeps its widget and shows the item's current index, rows
// of removed items (and their built children) leave the build, and each
// container's range and sparse flag match the rows it keeps.
TEST_F(TreeSubtreeMutations, QueuedChangesKeepSurvivorsAndRenumberThem) {
    struct Case {
        const char* what;
        std::function<void(TreeSource&)> change;
        bool rootSparse;
    };
    const std::vector<Case> cases = {
        {"insert at the top", [](TreeSource& s) { s.insert(s.getRootIndex(), 0, 2); }, false},
        {"insert inside the built run", [](TreeSource& s) { s.insert(s.getRootIndex(), 5, 1); }, true},
        {"insert after the last row", [](TreeSource& s) { s.insert(s.getRootIndex(), 12, 3); }, false},
        {"remove plain rows", [](TreeSource& s) { s.remove(s.getRootIndex(), 6, 7); }, false},
        {"remove an expanded row and its children", [](TreeSource& s) { s.remove(s.getRootIndex(), 3, 3); }, false},
        {"remove the first rows", [](TreeSource& s) { s.remove(s.getRootIndex(), 0, 1); }, false},
        {"insert under a nested parent", [](TreeSource& s) { s.insert(s.at({1}), 2, 2); }, false},
        {"remove under a nested parent", [](TreeSource& s) { s.remove(s.at({3}), 0, 1); }, false},
        {"remove every child of a parent", [](TreeSource& s) { s.remove(s.at({1}), 0, 3); }, false},
        {"two ranges in one removal", [](TreeSource& s) { s.remove(s.getRootIndex(), RowRemoval{{0, 0}, {5, 6}}); },
         false},
        {"two ranges in one insertion",
         [](TreeSource& s) { s.insert(s.getRootIndex(), RowInsertion{{2, 1}, {8, 2}}); }, true},
        {"remove, insert and change merged",
         [](TreeSource& s) {
             s.remove(s.getRootIndex(), 0, 0);
             s.insert(s.getRootIndex(), 4, 2);
             s.remove(s.at({2}), 1, 1);
             s.insert(s.at({0}), 0, 1);
             s.invokeAfterItemDataChanged(s.at({7}));
         },
         true},
        {"inserted rows removed again",
         [](TreeSource& s) {
             s.insert(s.getRootIndex(), 2, 3);
             s.remove(s.getRootIndex(), 2, 4);
         },
         false},
        {"a change under a parent, then the parent removed",
         [](TreeSource& s) {
             s.invokeAfterItemDataChanged(s.at({1, 0}));
             s.insert(s.at({1}), 1, 1);
             s.remove(s.getRootIndex(), 1, 1);
         },
         false},
        {"remove below a parent, then above it",
         [](TreeSource& s) {
             s.remove(s.at({3}), 2, 3);
             s.remove(s.getRootIndex(), 0, 2);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (&c != &cases.front()) {
            TearDown();
            source.reset(0);
            SetUp();
        }
        const std::map<uint64_t, ZRVirtualTreeRow*> before = builtById();
        ASSERT_EQ(before.size(), 20u);
        c.change(source);
        EXPECT_GT(builder().getMutationPool().liveCount(), 0);
        builder().applySubtreeMutations();
        EXPECT_EQ(builder().getMutationPool().liveCount(), 0);
        const std::map<uint64_t, ZRVirtualTreeRow*> after = builtById();
        for (const auto& [id, row] : before) {
            TreeSource::Node* node = source.find(id);
            if (node == nullptr) {
                EXPECT_EQ(after.count(id), 0u) << "removed item " << id << " keeps a row";
                continue;
            }
            ASSERT_EQ(after.count(id), 1u) << "item " << id;
            EXPECT_EQ(after.at(id), row) << "item " << id << " lost its widget";
            EXPECT_EQ(row->getItemIndex(), source.indexOf(node)) << "item " << id << " not renumbered";
        }
        for (ZRTreeViewContainer* k : containers()) EXPECT_EQ(containerFault(*k), "");
        EXPECT_EQ(view->getRootContainer().sparse, c.rootSparse);
        // The build that follows only adds the rows of new items.
        frames();
        std::vector<uint64_t> order;
        naivePreOrder(source.getRootIndex(), order);
        std::vector<uint64_t> shown;
        for (ZRVirtualTreeRow* r : builder().getBuiltRows()) shown.push_back(r->getItemIndex().id);
        EXPECT_EQ(shown, order);
        for (ZRTreeViewContainer* k : containers()) EXPECT_EQ(containerFault(*k), "") << "after the build";
        for (const auto& [id, row] : builtById()) {
            if (before.count(id) != 0) {
                EXPECT_EQ(row, before.at(id)) << "item " << id << " rebuilt";
            }
        }
    }
}

// A data change refreshes the cells of exactly the built rows it names,
// counted in the numbering after the structural changes queued with it.
TEST_F(TreeSubtreeMutations, DataChangesRefreshOnlyTheChangedRows) {
    const uint64_t changedTop = idOf({6});
    const uint64_t changedChild = idOf({3, 2});
    counting.refreshed.clear();
    source.invokeAfterItemDataChanged(source.at({6}));
    source.insert(source.getRootIndex(), 0, 1);
    source.invokeAfterItemDataChanged(source.at({4, 2}));
    source.remove(source.at({4}), 0, 0);
    builder().applySubtreeMutations();
    EXPECT_EQ(counting.refreshed, (std::map<uint64_t, int>{{changedTop, 1}, {changedChild, 1}}));
}

// Changes under a parent without built child rows are not filed: the next
// build makes that subtree's rows from the tree state anyway.
TEST_F(TreeSubtreeMutations, UnbuiltSubtreesAndForeignParentsFileNothing) {
    const std::map<uint64_t, ZRVirtualTreeRow*> before = builtById();
    source.remove(source.at({5}), 0, 1);
    source.insert(source.at({7}), 0, 2);
    source.invokeAfterItemDataChanged(source.at({8, 1}));
    EXPECT_EQ(builder().getMutationPool().liveCount(), 0);
    for (const auto& [id, row] : before) EXPECT_EQ(row->getItemIndex(), source.indexOf(source.find(id)));

    // A flat list counts only changes of its root's children.
    view->setIsTree(false);
    frames();
    source.remove(source.at({1}), 0, 0);
    source.invokeAfterItemDataChanged(source.at({2, 0}));
    EXPECT_EQ(builder().getMutationPool().liveCount(), 0);
    source.invokeAfterItemDataChanged(source.at({2}));
    EXPECT_EQ(builder().getMutationPool().liveCount(), 1);
}

// A record goes with its container: collapsing or removing the parent
// before the update frees it, and a full reset drops every record.
TEST_F(TreeSubtreeMutations, RecordsNeverOutliveTheirContainer) {
    source.insert(source.at({1}), 0, 1);
    source.insert(source.at({3}), 0, 1);
    ASSERT_EQ(builder().getMutationPool().liveCount(), 2);
    ZRTreeViewContainer* c1 = view->getRowWidget(source.at({1}))->getChildContainer();
    ASSERT_NE(c1->mutationHandle, SubtreeMutationPool::kNone);
    view->getRowWidget(source.at({1}))->deleteChildContainer();
    EXPECT_EQ(builder().getMutationPool().liveCount(), 1);

    ZRTreeViewContainer* c3 = view->getRowWidget(source.at({3}))->getChildContainer();
    source.sortChildren(ItemIndex::kInvalidIndex, true);
    EXPECT_EQ(builder().getMutationPool().liveCount(), 0);
    EXPECT_EQ(c3->mutationHandle, SubtreeMutationPool::kNone);
    EXPECT_TRUE(builder().fullResetQueued);
    // Nothing more is filed until the reset is done.
    source.insert(source.getRootIndex(), 0, 1);
    EXPECT_EQ(builder().getMutationPool().liveCount(), 0);
    frames();
    source.insert(source.getRootIndex(), 0, 1);
    EXPECT_EQ(builder().getMutationPool().liveCount(), 1);
    frames();
    EXPECT_EQ(builder().getMutationPool().liveCount(), 0);
}

// Rows parked during a build are taken back only by an exact index match;
// what is left when the limbo closes goes to the pool.
TEST_F(TreeSubtreeMutations, LimboGivesBackOnlyTheSameIndex) {
    std::vector<ZRVirtualTreeRow*> parked;
    for (int r : {8, 9, 10}) {
        ZRVirtualTreeRow* row = view->getRowWidget(source.at({r}));
        ASSERT_NE(row, nullptr);
        builder().releaseRow(row);
        view->detachRowWidget(row);
        builder().parkInLimbo(row);
        parked.push_back(row);
    }
    const size_t pooled = view->getPooledRowCount();
    ItemIndex other = source.at({9});
    other.extra = 1;
    EXPECT_EQ(builder().takeLimboRow(other), nullptr);
    EXPECT_EQ(builder().takeLimboRow(source.at({11})), nullptr);
    EXPECT_EQ(builder().takeLimboRow(source.at({9})), parked[1]);
    EXPECT_EQ(builder().takeLimboRow(source.at({9})), nullptr);
    EXPECT_EQ(builder().takeLimboRow(source.at({8})), parked[0]);
    builder().flushLimbo();
    EXPECT_FALSE(builder().isLimboOpen());
    EXPECT_EQ(view->getPooledRowCount(), pooled + 1);
    EXPECT_FALSE(parked[2]->getItemIndex().isValid());
    // The two taken rows belong to the test now.
    delete parked[0];
    delete parked[1];
}

// Dropped rows are kept for reuse up to 128; the rest are deleted.
TEST_F(TreeSubtreeMutations, PoolKeepsAtMost128Rows) {
    counting.rowHeight = 1;
    view->setRect(0, 0, 300, 4000);
    source.reset(300);
    frames(10);
    ASSERT_GT(builder().getBuiltRows().size(), ZRTreeView::kRowPoolSize);
    source.reset(0);
    frames();
    EXPECT_EQ(view->getPooledRowCount(), ZRTreeView::kRowPoolSize);
    // The pool serves the next rows before new ones are made.
    source.reset(50);
    frames();
    EXPECT_EQ(view->getPooledRowCount(), ZRTreeView::kRowPoolSize - 50);
}

// The pool grows by doubling from 8 records and holds at most 1023.
TEST_F(TreeSubtreeMutations, PoolGrowsByDoublingUpTo1023Records) {
    // Declared first so the containers outlive the pool.
    std::vector<std::unique_ptr<ZRTreeViewContainer>> owned;
    SubtreeMutationPool pool;
    EXPECT_EQ(pool.capacity(), 8u);
    std::vector<uint64_t> capacities;
    for (int i = 0; i < 1024; ++i) {
        owned.push_back(std::make_unique<ZRTreeViewContainer>(*view, false));
        SubtreeMutations* r = pool.attach(*owned.back());
        if (i < 1023) {
            ASSERT_NE(r, nullptr) << i;
            EXPECT_EQ(r->container, owned.back().get());
            EXPECT_TRUE(r->mutations.empty());
            // Attaching again finds the same record.
            EXPECT_EQ(pool.attach(*owned.back()), r);
        } else {
            EXPECT_EQ(r, nullptr);
            EXPECT_EQ(owned.back()->mutationHandle, SubtreeMutationPool::kNone);
        }
        if (capacities.empty() || capacities.back() != pool.capacity()) capacities.push_back(pool.capacity());
    }
    EXPECT_EQ(capacities, (std::vector<uint64_t>{8, 16, 32, 64, 128, 256, 512, 1023}));
    EXPECT_EQ(pool.liveCount(), 1023);
    // Freeing one makes room for the next; a handle of 0xFFFF is ignored.
    const uint16_t h = owned[5]->mutationHandle;
    pool.free(h);
    pool.free(SubtreeMutationPool::kNone);
    EXPECT_EQ(owned[5]->mutationHandle, SubtreeMutationPool::kNone);
    EXPECT_EQ(pool.get(h), nullptr);
    EXPECT_NE(pool.attach(*owned[1023]), nullptr);
    pool.reset();
    EXPECT_EQ(pool.liveCount(), 0);
    EXPECT_EQ(pool.capacity(), 1023u);
    for (const auto& c : owned) EXPECT_EQ(c->mutationHandle, SubtreeMutationPool::kNone);
}

// With more than 1023 parents holding changes in one frame the frame's
// work becomes a full reset.
TEST_F(TreeSubtreeMutations, The1024thParentTurnsTheFrameIntoAFullReset) {
    counting.rowHeight = 1;
    view->setRect(0, 0, 300, 20000);
    source.reset(1030);
    for (int i = 0; i < 1030; ++i) source.insert(source.at({i}), 0, 1);
    frames();
    for (int i = 0; i < 1030; ++i) view->setIndexExpanded(source.at({i}), true);
    frames(10);
    ASSERT_EQ(builder().getBuiltRows().size(), 2060u);
    for (int i = 0; i < 1023; ++i) source.invokeAfterItemDataChanged(source.at({i, 0}));
    EXPECT_EQ(builder().getMutationPool().liveCount(), 1023);
    EXPECT_FALSE(builder().fullResetQueued);
    source.invokeAfterItemDataChanged(source.at({1023, 0}));
    EXPECT_TRUE(builder().fullResetQueued);
    EXPECT_EQ(builder().getMutationPool().liveCount(), 0);
    frames();
    EXPECT_FALSE(builder().fullResetQueued);
    ASSERT_FALSE(builder().getBuiltRows().empty());
    EXPECT_EQ(builder().getBuiltRows().front()->getItemIndex(), source.at({0}));
}

// A kept row takes its expanded look from the tree state, unless an
// expand or collapse animation of its item owns that look.
TEST_F(TreeSubtreeMutations, KeptRowsTakeTheirExpandedLookFromTheTreeState) {
    ZRVirtualTreeRow* open = view->getRowWidget(source.at({1}));
    ZRVirtualTreeRow* closed = view->getRowWidget(source.at({0}));
    open->setExpandedFlag(false);
    closed->setExpandedFlag(true);
    builder().syncKeptRowFromState(open);
    builder().syncKeptRowFromState(closed);
    EXPECT_TRUE(open->isExpanded());
    EXPECT_FALSE(closed->isExpanded());

    view->setEnableExpandAnim(true);
    view->setExpandAnimDuration(1.0);
    ZRVirtualTreeRow* animated = view->getRowWidget(source.at({3}));
    ASSERT_TRUE(view->startExpandAnim(source.at({3}), false));
    ASSERT_NE(view->findExpandAnim(source.at({3})), nullptr);
    // Whatever the tree state says meanwhile, the row keeps its look.
    const bool look = !view->isIndexExpanded(source.at({3}));
    animated->setExpandedFlag(look);
    builder().syncKeptRowFromState(animated);
    EXPECT_EQ(animated->isExpanded(), look);
}

} // namespace
} // namespace zr::test
