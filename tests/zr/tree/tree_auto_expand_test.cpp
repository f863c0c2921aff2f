#include "tree_fixture.h"
#include "tree_navigation_check.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zr::test {
namespace {

// 30 top-level rows; rows 0 and 1 have two children, and child 0.0 has two
// grandchildren. The viewport shows 10 rows.
class TreeAutoExpandOnBuild : public TreeViewFixture {
protected:
    void SetUp() override {
        TreeViewFixture::SetUp();
        for (int i = 0; i < 30; ++i) {
            TreeSource::Node* p = source.add(&source.root, i, "r" + std::to_string(i));
            for (int k = 0; i < 2 && k < 2; ++k) {
                TreeSource::Node* c = source.add(p, 100 + i * 10 + k, "c");
                for (int g = 0; i == 0 && k == 0 && g < 2; ++g) source.add(c, 1000 + g, "g");
            }
        }
    }
    bool expanded(const std::vector<int>& path) { return view->isIndexExpanded(indexAt(path)); }
    // The built rows keep the visible pre-order and leave no gap in it,
    // except after the parents built above the band.
    void expectBuiltRowsFollowThePreOrder() {
        std::vector<uint64_t> order;
        naivePreOrder(source.getRootIndex(), order);
        const std::vector<ZRVirtualTreeRow*>& rows = view->getTreeBuilder().getBuiltRows();
        ASSERT_FALSE(rows.empty());
        std::vector<long> pos;
        for (ZRVirtualTreeRow* r : rows)
            pos.push_back(std::find(order.begin(), order.end(), r->getItemIndex().id) - order.begin());
        for (size_t i = 0; i + 1 < rows.size(); ++i) {
            ASSERT_LT(pos[i], pos[i + 1]) << "row " << i;
            if (pos[i + 1] == pos[i] + 1) continue;
            // A gap only below a parent of the next row.
            ItemIndex up = source.getIndexParent(rows[i + 1]->getItemIndex());
            while (up.isValid() && !up.isRoot() && !(up == rows[i]->getItemIndex())) up = source.getIndexParent(up);
            EXPECT_EQ(up, rows[i]->getItemIndex()) << "gap after row " << i;
        }
        EXPECT_EQ(checkRowNavigation(*view), "");
    }
};

// Which items open when their rows are first built.
TEST_F(TreeAutoExpandOnBuild, ItemsOpenOnFirstBuildByPropertyOrFlag) {
    struct Case {
        const char* name;
        bool tree, autoExpand;
        std::vector<int> flagged; // marked expanded by default
        std::vector<std::vector<int>> open, closed;
    };
    const Case cases[] = {
        {"neither", true, false, {}, {}, {{0}, {1}, {0, 0}}},
        {"auto-expand opens every level", true, true, {}, {{0}, {0, 0}, {1}}, {{0, 1}, {2}}},
        {"a flagged item alone", true, false, {1}, {{1}}, {{0}, {0, 0}}},
        {"a flagged grandparent's child stays", true, false, {0}, {{0}}, {{0, 0}, {1}}},
        {"a flat list opens nothing", false, true, {0}, {}, {{0}, {1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->setSource(nullptr, ItemIndex::kInvalidIndex, nullptr);
        frames(1);
        for (int i = 0; i < 2; ++i) source.find(idOf({i}))->flags = 0;
        for (int i : c.flagged) source.find(idOf({i}))->flags = ItemFlags::ExpandedByDefault;
        view->setIsTree(c.tree);
        view->setAutoExpand(c.autoExpand);
        bind();
        frames();
        for (const std::vector<int>& p : c.open) EXPECT_TRUE(expanded(p)) << p.size() << ":" << p.back();
        for (const std::vector<int>& p : c.closed) EXPECT_FALSE(expanded(p)) << p.size() << ":" << p.back();
        expectBuiltRowsFollowThePreOrder();
    }
}

// Only rows that get built open: one far below opens when scrolled to.
TEST_F(TreeAutoExpandOnBuild, RowsOpenWhenTheyAreFirstBuilt) {
    source.find(idOf({29}))->flags = ItemFlags::ExpandedByDefault;
    source.add(source.find(idOf({29})), 5000, "late");
    bind();
    frames();
    EXPECT_FALSE(expanded({29}));
    // The frame that opens the row leaves the rows in order...
    scrollTo(10000);
    EXPECT_TRUE(expanded({29}));
    expectBuiltRowsFollowThePreOrder();
    // ... and the child it revealed is there at the new end.
    scrollTo(10000);
    EXPECT_EQ(view->getTreeBuilder().getBuiltRows().back()->getItemIndex(), indexAt({29, 0}));
    expectBuiltRowsFollowThePreOrder();
}

// A collapse by the user stays when the row is built again.
TEST_F(TreeAutoExpandOnBuild, ACollapsedItemStaysCollapsedWhenRebuilt) {
    view->setAutoExpand(true);
    bind();
    frames();
    ASSERT_TRUE(expanded({0}));
    view->setIndexExpanded(indexAt({0}), false);
    frames();
    scrollTo(10000);
    scrollTo(0);
    frames();
    EXPECT_FALSE(expanded({0}));
    EXPECT_TRUE(expanded({1}));
    expectBuiltRowsFollowThePreOrder();
}

} // namespace
} // namespace zr::test
