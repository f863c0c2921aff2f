#include "tree_fixture.h"
#include "tree_navigation_check.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

// 12 top-level rows of 3 children; rows 1 and 1.1 expanded (1.1 has two
// grandchildren): the first 8 rows fill the viewport.
class TreeRowWalks : public TreeViewFixture {
protected:
    void SetUp() override {
        TreeViewFixture::SetUp();
        fill(12, 3);
        TreeSource::Node* mid = source.find(idOf({1, 1}));
        for (int g = 0; g < 2; ++g) source.add(mid, 700000 + g, "g" + std::to_string(g));
        bind();
        frames();
        for (const std::vector<int>& p : std::vector<std::vector<int>>{{1}, {1, 1}})
            view->setIndexExpanded(indexAt(p), true);
        frames();
    }
    ZRVirtualTreeRow* rowOf(const std::vector<int>& path) { return view->getRowWidget(indexAt(path)); }
    uint64_t idOfRow(const ZRVirtualTreeRow* r) { return r != nullptr ? r->getItemIndex().id : 0; }
};

TEST_F(TreeRowWalks, WalksMatchTheBuiltPreOrder) { EXPECT_EQ(checkRowNavigation(*view), ""); }

// With `shownOnly` the walks step over gone and fully transparent rows,
// into and out of child containers; without, they visit every row.
TEST_F(TreeRowWalks, ShownOnlyWalksSkipGoneAndTransparentRows) {
    rowOf({1, 0})->setVisibility(Visibility::Gone);
    rowOf({1, 2})->setOpacity(0);
    struct Case {
        std::vector<int> from;
        bool forward;
        bool shownOnly;
        std::vector<int> to; // empty: none
    };
    const Case cases[] = {
        {{1}, true, true, {1, 1}},       // into the children, over a gone first child
        {{1}, true, false, {1, 0}},      // onto it without the filter
        {{1, 1, 1}, true, true, {2}},    // over a transparent sibling, out of two levels
        {{1, 1, 1}, true, false, {1, 2}},
        {{2}, true, false, {3}},
        {{2}, false, true, {1, 2}},      // down to the last child that is not gone
        {{1, 2}, false, true, {1, 1, 1}}, // the previous sibling's deepest last descendant
        {{1, 1}, false, true, {1}},      // over a gone sibling to the parent
        {{1, 1}, false, false, {1, 0}},
        {{0}, false, true, {}},
        {{0}, true, true, {1}},
    };
    for (const Case& c : cases) {
        ZRVirtualTreeRow* from = rowOf(c.from);
        ASSERT_NE(from, nullptr);
        ZRVirtualTreeRow* got = c.forward ? from->nextRowPreOrder(c.shownOnly) : from->prevRowPreOrder(c.shownOnly);
        EXPECT_EQ(idOfRow(got), c.to.empty() ? 0 : idOfRow(rowOf(c.to)))
            << "from " << idOfRow(from) << (c.forward ? " forward" : " back") << (c.shownOnly ? " shown" : "");
    }
    EXPECT_EQ(rowOf({1})->firstChildRow(true), rowOf({1, 1}));
    EXPECT_EQ(rowOf({1})->firstChildRow(false), rowOf({1, 0}));
    EXPECT_EQ(rowOf({1, 1})->nextVisibleRow(), nullptr);
    EXPECT_EQ(rowOf({1, 1})->prevVisibleRow(), nullptr);
    EXPECT_EQ(rowOf({1})->lastRowPreOrder(false), rowOf({1, 2}));
    EXPECT_EQ(rowOf({2})->lastRowPreOrder(false), nullptr);
    EXPECT_EQ(rowOf({1})->getChildContainer()->firstNonHiddenRow(), rowOf({1, 1}));
    EXPECT_EQ(rowOf({1})->getChildContainer()->lastNonHiddenRow(), rowOf({1, 2}));
    // The container's own walk starts from its last shown child.
    EXPECT_EQ(rowOf({1})->getChildContainer()->lastRowPreOrder(false), rowOf({1, 1, 1}));
}

// A collapsed row is not open: its built children stay out of the walks.
TEST_F(TreeRowWalks, ACollapsedRowHidesItsContainerFromTheWalks) {
    ZRVirtualTreeRow* one = rowOf({1});
    one->setExpandedFlag(false);
    EXPECT_EQ(one->firstChildRow(false), nullptr);
    EXPECT_EQ(one->nextRowPreOrder(false), rowOf({2}));
    EXPECT_EQ(rowOf({2})->prevRowPreOrder(false), one);
}

// Lookups by item row within the built range; a sparse container scans,
// and the index lookup wants the very item, not just its row number.
TEST_F(TreeRowWalks, ContainerLookupsByRowAndIndex) {
    ZRTreeViewContainer* c = rowOf({1})->getChildContainer();
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->sparse);
    EXPECT_EQ(c->firstRowIdx(), 0);
    EXPECT_EQ(c->getRowWidget(3), nullptr);
    EXPECT_EQ(c->getRowWidget(-1), nullptr);
    EXPECT_EQ(c->parentIndex(), indexAt({1}));
    EXPECT_EQ(view->getRootContainer().parentIndex(), view->getRootIndex());
    ItemIndex other = indexAt({1, 1});
    other.id = idOf({2, 1});
    EXPECT_EQ(c->getRowWidget(other), nullptr);
    EXPECT_EQ(c->getRowWidget(indexAt({1, 1})), rowOf({1, 1}));

    // Drop the middle child: the built rows are no longer one run.
    ZRVirtualTreeRow* middle = rowOf({1, 1});
    middle->getChildContainer()->removeAllRowWidgets();
    view->getTreeBuilder().releaseRow(middle);
    view->removeRowWidget(middle);
    c->noteBuiltRows();
    EXPECT_TRUE(c->sparse);
    EXPECT_EQ(c->firstBuiltRow, 0);
    EXPECT_EQ(c->lastBuiltRow, 2);
    EXPECT_EQ(c->getRowWidget(1), nullptr);
    EXPECT_EQ(c->getRowWidgetOrNext(1), rowOf({1, 2}));
    EXPECT_EQ(c->getRowWidget(2), rowOf({1, 2}));
    EXPECT_EQ(c->getRowWidgetOrNext(3), nullptr);
}

// Emptying a container removes its rows and theirs from the builder too,
// resets its bookkeeping, and the next frame builds them again.
TEST_F(TreeRowWalks, RemovingAllRowsOfAContainerLeavesNoneBehind) {
    ZRTreeViewContainer* c = rowOf({1})->getChildContainer();
    ASSERT_NE(c, nullptr);
    c->setChildTranslation(7);
    c->removeAllRowWidgets();
    EXPECT_EQ(c->getChildCount(), 0);
    EXPECT_EQ(c->getChildTranslation1D(), 0);
    EXPECT_EQ(c->firstBuiltRow, -1);
    EXPECT_EQ(c->lastBuiltRow, -1);
    for (const std::vector<int>& p : std::vector<std::vector<int>>{{1, 0}, {1, 1}, {1, 1, 0}})
        EXPECT_EQ(rowOf(p), nullptr);
    view->getTreeBuilder().layoutDirty = true;
    frames();
    EXPECT_NE(rowOf({1, 1, 0}), nullptr);
    EXPECT_EQ(checkRowNavigation(*view), "");
}

} // namespace
} // namespace zr::test
