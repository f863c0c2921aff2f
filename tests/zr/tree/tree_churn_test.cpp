#include "tree_fixture.h"
#include "zr/tree/tree_row_churn.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

class TreeChurn : public TreeViewFixture {
protected:
    void SetUp() override {
        TreeViewFixture::SetUp();
        setDetectTreeRowChurn(true);
    }
    void TearDown() override {
        setDetectTreeRowChurn(false);
        TreeViewFixture::TearDown();
    }
};

// The pass rules on their own: a row dropped and made again for one item
// within a pass is one violation; a pass allowed to churn counts none;
// rows of deleted items count in the totals only.
TEST_F(TreeChurn, PassRules) {
    fill(3);
    const ItemIndex a = source.at({0}), b = source.at({1});
    const TreeRowStats before = treeRowStats();
    detail::treeRowChurnBeginBuild(false, "update");
    detail::treeRowChurnOnRemove(a);
    detail::treeRowChurnOnCreate(a);
    detail::treeRowChurnOnCreate(b);
    detail::treeRowChurnEndBuild();
    EXPECT_EQ(treeRowChurnViolations(), 1);

    detail::treeRowChurnBeginBuild(false, "update");
    detail::treeRowChurnBeginBuild(true, "scroll-into-view");
    detail::treeRowChurnOnRemove(a);
    detail::treeRowChurnOnCreate(a);
    detail::treeRowChurnEndBuild();
    detail::treeRowChurnEndBuild();
    EXPECT_EQ(treeRowChurnViolations(), 1);

    detail::treeRowChurnBeginBuild(false, "update");
    {
        const detail::TreeRowChurnItemDeleteScope deleting;
        detail::treeRowChurnOnRemove(b);
    }
    detail::treeRowChurnOnCreate(b);
    detail::treeRowChurnEndBuild();
    EXPECT_EQ(treeRowChurnViolations(), 1);
    const TreeRowStats after = treeRowStats();
    EXPECT_EQ(after.created - before.created, 4u);
    EXPECT_EQ(after.removed - before.removed, 3u);
    EXPECT_EQ(after.churned - before.churned, 1u);

    setDetectTreeRowChurn(false);
    detail::treeRowChurnBeginBuild(false, "update");
    detail::treeRowChurnOnRemove(a);
    detail::treeRowChurnOnCreate(a);
    detail::treeRowChurnEndBuild();
    EXPECT_EQ(treeRowStats().created, after.created);
}

// The view's own builds: scrolls, jumps back and forth, changes above and
// below the viewport and expansions keep every surviving item's row.
TEST_F(TreeChurn, BuildsKeepTheRowsOfSurvivingItems) {
    fill(2000, 3);
    bind();
    frames();
    resetTreeRowChurnViolations();
    const TreeRowStats start = treeRowStats();
    for (int64_t y : {7, 55, 400, 380, 20000, 20013, 100}) scrollTo(y);
    view->setIndexExpanded(source.at({2}), true);
    frames(1);
    source.insert(source.getRootIndex(), 1, 4);
    frames(1);
    source.remove(source.getRootIndex(), 0, 2);
    frames(1);
    view->scrollToIndex(source.at({1500, 2}), 0);
    frames(1);
    EXPECT_EQ(treeRowChurnViolations(), 0);
    EXPECT_GT(treeRowStats().created, start.created);
    EXPECT_GT(treeRowStats().removed, start.removed);
}

// Expanding the row at the top of the viewport, which then sticks: the
// row and the rows around it stay where they were seen, so none of the new
// children is made and dropped again within the update.
TEST_F(TreeChurn, ExpandingTheTopRowKeepsItInPlace) {
    fill(30, 4);
    bind();
    frames();
    for (int64_t pos : {100, 103, 117}) {
        view->setIndexExpanded(source.at({5}), false);
        frames();
        scrollTo(pos);
        resetTreeRowChurnViolations();
        view->setIndexExpanded(source.at({5}), true);
        frames(1);
        EXPECT_EQ(treeRowChurnViolations(), 0) << pos;
        EXPECT_EQ(view->getScrollPosition(), pos);
        ZRVirtualTreeRow* child = view->getRowWidget(source.at({5, 0}));
        ASSERT_NE(child, nullptr) << pos;
        EXPECT_EQ(topInViewport(*view, *child), 120 - pos);
    }
}

} // namespace
} // namespace zr::test
