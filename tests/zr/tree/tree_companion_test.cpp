#include "tree_companion_cells.h"
#include "tree_fixture.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

class TreeCompanions : public TreeViewFixture {
protected:
    void bindWithCompanions() { view->setSource(&source, ItemIndex::kInvalidIndex, &companions); }
    ZRVirtualTreeRow* rowOf(std::initializer_list<int> path) { return view->getRowWidget(source.at(path)); }
    CompanionCells companions;
};

// Companions add to their row's height and sit above and below the
// header inside it; the rows below move down by exactly that much.
TEST_F(TreeCompanions, RowsMakeRoomForTheirCompanions) {
    fill(8);
    struct Case {
        int row, above, below;
    };
    const std::vector<Case> cases = {{0, 0, 0}, {1, 7, 0}, {2, 0, 5}, {3, 4, 6}, {4, 0, 0}};
    for (const Case& c : cases) companions.wants[idOf({c.row})] = {c.above, c.below};
    bindWithCompanions();
    frames();
    int y = 0;
    for (const Case& c : cases) {
        ZRVirtualTreeRow* row = rowOf({c.row});
        ASSERT_NE(row, nullptr) << c.row;
        EXPECT_EQ(row->getRect().y, y) << c.row;
        EXPECT_EQ(row->getRect().h, c.above + 20 + c.below) << c.row;
        EXPECT_EQ(row->getInnerRow().getRect().y, c.above) << c.row;
        EXPECT_EQ(row->getInnerRow().getRect().h, 20) << c.row;
        ZRWidget* above = row->getCompanion(ItemSource::Above);
        ZRWidget* below = row->getCompanion(ItemSource::Below);
        EXPECT_EQ(above != nullptr, c.above > 0) << c.row;
        EXPECT_EQ(below != nullptr, c.below > 0) << c.row;
        if (above != nullptr) {
            EXPECT_EQ(above->getRect(), qk::RectT<int>(0, 0, 300, c.above)) << c.row;
        }
        if (below != nullptr) {
            EXPECT_EQ(below->getRect(), qk::RectT<int>(0, c.above + 20, 300, c.below)) << c.row;
        }
        y += c.above + 20 + c.below;
    }
}

// A data change that no longer wants a companion takes it away; one that
// wants a different one replaces it; an unchanged one is kept.
TEST_F(TreeCompanions, DataChangesFollowTheCompanionsWanted) {
    fill(4);
    companions.wants[idOf({0})] = {6, 6};
    companions.wants[idOf({1})] = {6, 0};
    bindWithCompanions();
    frames();
    ZRWidget* keptBelow = rowOf({0})->getCompanion(ItemSource::Below);
    ASSERT_NE(keptBelow, nullptr);
    const int made = companions.companionsMade;
    companions.wants[idOf({0})] = {0, 6};
    companions.wants[idOf({1})] = {9, 0};
    source.invokeAfterItemDataChanged(source.getRootIndex(), RowDataChange{{0, 1}});
    frames();
    EXPECT_EQ(rowOf({0})->getCompanion(ItemSource::Above), nullptr);
    EXPECT_EQ(rowOf({0})->getCompanion(ItemSource::Below), keptBelow);
    EXPECT_EQ(rowOf({0})->getRect().h, 26);
    EXPECT_EQ(rowOf({1})->getRect(), qk::RectT<int>(0, 26, 300, 29));
    EXPECT_EQ(companions.companionsMade, made + 1);
}

// A row taken from the pool for a source without companions drops the
// ones it showed for the source before.
TEST_F(TreeCompanions, PooledRowsLoseCompanionsOfAnEarlierSource) {
    fill(3);
    companions.wants[idOf({0})] = {5, 5};
    bindWithCompanions();
    frames();
    TreeSource plain;
    for (int i = 0; i < 3; ++i) plain.add(&plain.root, i, "p" + std::to_string(i));
    view->setSource(&plain, ItemIndex::kInvalidIndex, &cells);
    frames();
    for (ZRVirtualTreeRow* r : view->getTreeBuilder().getBuiltRows()) {
        EXPECT_EQ(r->getCompanion(ItemSource::Above), nullptr);
        EXPECT_EQ(r->getCompanion(ItemSource::Below), nullptr);
        EXPECT_EQ(r->getRect().h, 20);
    }
}

// A sticky row pins only its header: its companions stay where the row
// lays them out and scroll away with it, while the stack counts only the
// header.
TEST_F(TreeCompanions, StickyRowsPinTheHeaderAndLeaveTheCompanions) {
    fill(2, 20);
    companions.wants[idOf({0})] = {8, 12};
    bindWithCompanions();
    frames();
    view->setIndexExpanded(source.at({0}), true);
    frames();
    scrollTo(100);
    ASSERT_EQ(view->getStickyRows().size(), 1u);
    ZRVirtualTreeRow* row = view->getStickyRows()[0].row.get();
    ASSERT_EQ(row, rowOf({0}));
    EXPECT_EQ(row->getInnerRow().getRect().h, 20);
    EXPECT_EQ(topInViewport(*view, row->getInnerRow()), 0);
    // The row's own content lies above the band: its companions are laid
    // out out of sight, not pinned with the header.
    for (uint32_t which : {uint32_t(ItemSource::Above), uint32_t(ItemSource::Below)}) {
        ZRWidget* companion = row->getCompanion(which);
        EXPECT_LE(topInViewport(*view, *companion) + companion->getRect().h, 0) << which;
    }
    EXPECT_EQ(view->getStickyHeaderHeight(), 20);
    scrollTo(0);
    EXPECT_FALSE(row->isSticky());
    EXPECT_EQ(row->getCompanion(ItemSource::Below)->getRect().y, 28);
}

// Only widgets inside a companion count as its targets.
TEST_F(TreeCompanions, CompanionTargets) {
    fill(1);
    companions.wants[idOf({0})] = {5, 5};
    bindWithCompanions();
    frames();
    ZRVirtualTreeRow* row = rowOf({0});
    auto* inside = new ZRWidget();
    row->getCompanion(ItemSource::Below)->addChildRelative(inside, WidgetZRel::Before, nullptr);
    EXPECT_TRUE(row->isCompanionTarget(row->getCompanion(ItemSource::Above)));
    EXPECT_TRUE(row->isCompanionTarget(inside));
    EXPECT_FALSE(row->isCompanionTarget(&row->getInnerRow()));
    EXPECT_FALSE(row->isCompanionTarget(&row->getExpander()));
    EXPECT_FALSE(row->isCompanionTarget(row));
    EXPECT_FALSE(row->isCompanionTarget(nullptr));
}

// Rows of mixed heights, scrolled by less than the band: every row that
// stays built keeps its widget and moves by exactly the scroll, whatever
// the row estimate learns meanwhile; reaching the top puts row 0 at 0.
TEST_F(TreeCompanions, SmallScrollsMoveRowsOfMixedHeightsByTheScrollOnly) {
    fill(300);
    for (int r = 0; r < 300; r += 3) companions.wants[idOf({r})] = {0, 25 + r % 7};
    bindWithCompanions();
    frames();
    scrollTo(2000);
    for (int delta : {7, 13, 30, -25, 60, -3, -90, 45}) {
        std::map<uint64_t, std::pair<ZRVirtualTreeRow*, int>> before;
        for (ZRVirtualTreeRow* r : view->getTreeBuilder().getBuiltRows())
            before[r->getItemIndex().id] = {r, topInViewport(*view, *r)};
        const int64_t from = view->getScrollPosition();
        scrollTo(from + delta);
        // The thumb follows the estimate: the position counts the rows
        // above the top of the viewport at the estimated height.
        double rowsAbove = -1;
        for (ZRVirtualTreeRow* r : view->getTreeBuilder().getBuiltRows()) {
            const int top = topInViewport(*view, *r);
            if (top + r->getRect().h <= 0) continue;
            rowsAbove = r->getItemIndex().row + std::max(0.0, -double(top) / r->getRect().h);
            break;
        }
        ASSERT_NEAR(double(view->getScrollPosition()), rowsAbove * view->getRowHeightEstimate(), 1.0)
            << "delta " << delta;
        int stayed = 0;
        for (ZRVirtualTreeRow* r : view->getTreeBuilder().getBuiltRows()) {
            auto it = before.find(r->getItemIndex().id);
            if (it == before.end()) continue;
            ++stayed;
            EXPECT_EQ(it->second.first, r) << "delta " << delta;
            EXPECT_EQ(topInViewport(*view, *r), it->second.second - delta) << "delta " << delta;
        }
        EXPECT_GT(stayed, 2) << "delta " << delta;
    }
    scrollTo(40);
    scrollTo(0);
    EXPECT_EQ(topInViewport(*view, *view->getRowWidget(source.at({0}))), 0);
}

// Keeping a row in place keeps its header where it was: a companion above
// the header moves the row's top up instead.
TEST_F(TreeCompanions, AnAnchoredRowPutsItsHeaderAtTheAnchor) {
    fill(30);
    companions.wants[idOf({10})] = {7, 0};
    bindWithCompanions();
    frames();
    view->getTreeBuilder().updateAnchorTop(source.at({10}), 50);
    frames(1);
    ZRVirtualTreeRow* row = rowOf({10});
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(topInViewport(*view, row->getInnerRow()), 50);
    EXPECT_EQ(topInViewport(*view, *row), 43);
}

} // namespace
} // namespace zr::test
