#include "tree_fixture.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

// Three levels: 20 top-level rows of 3 children each, and 4 grandchildren
// below child 2.1; rows 0, 2, 2.1 and 5 expanded.
class TreeNesting : public TreeViewFixture {
protected:
    void SetUp() override {
        TreeViewFixture::SetUp();
        fill(20, 3);
        TreeSource::Node* mid = source.find(idOf({2, 1}));
        for (int g = 0; g < 4; ++g) source.add(mid, 500000 + g, "g" + std::to_string(g));
        bind();
        frames();
        for (const std::vector<int>& p : std::vector<std::vector<int>>{{0}, {2}, {2, 1}, {5}})
            view->setIndexExpanded(indexAt(p), true);
        frames();
    }
    ZRVirtualTreeRow* rowOf(const std::vector<int>& path) { return view->getRowWidget(indexAt(path)); }
    // The row a press at the middle of the header would reach.
    ZRVirtualTreeRow* rowHitAtHeaderOf(ZRVirtualTreeRow* r) {
        ZRWidget& inner = r->getInnerRow();
        const qk::Vec2T<int> p = inner.convertToRoot(qk::Vec2T<int>{inner.getRect().w / 2, inner.getRect().h / 2});
        for (ZRWidget* w = root->getWidgetAt(p, true, nullptr); w != nullptr; w = w->getParent())
            if (auto* row = typedCast<ZRVirtualTreeRow>(w)) return row;
        return nullptr;
    }
};

// At each scroll position every built row sits in the container of its
// parent's row, shows its header at its place in the pre-order, and a press
// on that header reaches it, not the row that holds it.
TEST_F(TreeNesting, RowsSitInTheirParentsContainersAndTakeTheirPresses) {
    for (bool sticky : {false, true}) {
        view->setEnableStickyScroll(sticky);
        for (int64_t pos : {0, 35, 90, 150, 300}) {
            scrollTo(pos);
            const std::string at = "scroll " + std::to_string(pos) + (sticky ? " sticky" : "");
            const int stack = view->getStickyHeaderHeight();
            for (ZRVirtualTreeRow* r : view->getTreeBuilder().getBuiltRows()) {
                const ItemIndex parent = source.getIndexParent(r->getItemIndex());
                ZRVirtualTreeRow* up = r->parentRow();
                if (parent.isRoot()) {
                    EXPECT_EQ(r->getParent(), &view->getRootContainer()) << at;
                } else {
                    ASSERT_TRUE(up != nullptr && up->getItemIndex() == parent) << at;
                }
                if (up != nullptr) {
                    EXPECT_EQ(up->getChildContainer(), r->parentContainer()) << at;
                }
                EXPECT_EQ(r->getChildContainer() != nullptr, view->isIndexExpanded(r->getItemIndex())) << at;
                if (r->isSticky()) continue;
                const int top = topInViewport(*view, *r);
                if (r->isOutsideCache()) {
                    // A parent whose header lies above the band holds its
                    // shown children and takes no room itself.
                    EXPECT_LE(view->getTreeBuilder().preOrderOf(*r) * 20 + 20 - int(pos), 0) << at;
                    ASSERT_NE(r->getChildContainer(), nullptr) << at;
                    EXPECT_EQ(topInViewport(*view, *r->getChildContainer()), top) << at;
                    continue;
                }
                EXPECT_EQ(top, view->getTreeBuilder().preOrderOf(*r) * 20 - int(pos)) << at;
                if (ZRTreeViewContainer* c = r->getChildContainer()) {
                    EXPECT_EQ(topInViewport(*view, *c), top + 20) << at;
                }
                if (top >= stack && top + 20 <= view->getViewportHeight()) {
                    EXPECT_EQ(rowHitAtHeaderOf(r), r) << at;
                }
            }
        }
    }
}

// A press on a sticky header reaches the sticky row, above the rows that
// scroll under it.
TEST_F(TreeNesting, AStickyHeaderTakesThePressesOverTheRowsUnderIt) {
    scrollTo(5 * 20 + 30);
    ASSERT_FALSE(view->getStickyRows().empty());
    ZRVirtualTreeRow* top = view->getStickyRows()[0].row.get();
    ASSERT_EQ(top, rowOf({2}));
    EXPECT_EQ(topInViewport(*view, top->getInnerRow()), 0);
    EXPECT_EQ(rowHitAtHeaderOf(top), top);
}

// Collapsing drops the child container and its rows; expanding again nests
// them anew; a parent removed from the source takes its children's rows.
TEST_F(TreeNesting, ContainersFollowExpansionAndRemoval) {
    ZRVirtualTreeRow* two = rowOf({2});
    ASSERT_NE(two->getChildContainer(), nullptr);
    EXPECT_EQ(rowOf({2, 1})->parentRow(), two);
    ASSERT_NE(rowOf({2, 1, 0}), nullptr);
    EXPECT_EQ(rowOf({2, 1, 0})->parentRow(), rowOf({2, 1}));
    const ZRTreeViewContainer& children = *two->getChildContainer();
    EXPECT_EQ(children.firstBuiltRow, 0);
    // 2.2 lies below the band, after 2.1's children.
    EXPECT_EQ(children.lastBuiltRow, 1);
    EXPECT_FALSE(children.sparse);
    EXPECT_EQ(children.getRowWidget(1), rowOf({2, 1}));
    EXPECT_EQ(children.getRowWidget(2), nullptr);
    view->setIndexExpanded(indexAt({2}), false);
    frames();
    EXPECT_EQ(two->getChildContainer(), nullptr);
    EXPECT_EQ(rowOf({2, 1}), nullptr);
    view->setIndexExpanded(indexAt({2}), true);
    frames();
    ASSERT_NE(rowOf({2, 1, 0}), nullptr);
    ASSERT_NE(rowOf({2, 1, 0})->parentRow(), nullptr);
    EXPECT_EQ(rowOf({2, 1, 0})->parentRow()->parentRow(), rowOf({2}));
    source.remove(source.getRootIndex(), 2, 2);
    frames();
    for (ZRVirtualTreeRow* r : view->getTreeBuilder().getBuiltRows()) {
        EXPECT_NE(r->getItemIndex().id, 500000u);
        EXPECT_TRUE(r->parentContainer() != nullptr);
    }
    std::vector<uint64_t> order;
    naivePreOrder(source.getRootIndex(), order);
    std::vector<uint64_t> ids;
    for (const Placed& p : placed()) ids.push_back(p.id);
    EXPECT_EQ(ids, std::vector<uint64_t>(order.begin(), order.begin() + long(ids.size())));
}

} // namespace
} // namespace zr::test
