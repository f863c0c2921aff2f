#include "tree_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

namespace zr::test {
namespace {

class TreeViewBand : public TreeViewFixture {};

// Only the rows that touch the viewport are built, whatever the source's
// size, and each sits at its row's slot.
TEST_F(TreeViewBand, LargeFlatSourceBuildsOnlyTheViewportRows) {
    fill(100000);
    bind();
    frames();
    EXPECT_EQ(view->getRowHeightEstimate(), 20.0);
    EXPECT_EQ(view->getContentHeight(), 2000000);
    EXPECT_EQ(view->getScrollInfo().y.max, 2000000 - 200);
    const std::vector<Placed> top = placed();
    ASSERT_EQ(top.size(), 10u);
    for (size_t i = 0; i < top.size(); ++i) EXPECT_EQ(top[i], (Placed{idOf({int(i)}), int(i) * 20}));
    EXPECT_EQ(cells.cellsCreated, 10);
}

} // namespace
} // namespace zr::test

namespace zr::test {
namespace {

// Scrolling by less than the band keeps every row that stays in it: only
// the uncovered edge gets new widgets.
TEST_F(TreeViewBand, SmallScrollReusesTheOverlappingRows) {
    fill(1000);
    bind();
    frames();
    std::vector<ZRVirtualTreeRow*> before = view->getTreeBuilder().getBuiltRows();
    scrollTo(50);
    const TreeBuilder& b = view->getTreeBuilder();
    // Rows 2..12 cover 50..250: rows 2..9 stay, 10 to 12 are new.
    ASSERT_EQ(placed().front(), (Placed{idOf({2}), -10}));
    ASSERT_EQ(placed().back(), (Placed{idOf({12}), 190}));
    EXPECT_EQ(b.rowsCreatedLastBuild, 3);
    EXPECT_EQ(b.rowsReusedLastBuild, 8);
    for (ZRVirtualTreeRow* r : b.getBuiltRows())
        if (r->getItemIndex().row <= 9) {
            EXPECT_NE(std::find(before.begin(), before.end(), r), before.end());
        }
}

// A jump far away builds from the estimated row. The rows that left
// wait in the pool, and the next jump takes them from there, cells and all.
TEST_F(TreeViewBand, JumpBuildsAroundTheEstimatedRowAndReusesThePool) {
    fill(100000);
    bind();
    frames();
    scrollTo(1000000);
    const std::vector<Placed> p = placed();
    ASSERT_EQ(p.size(), 10u);
    EXPECT_EQ(p.front(), (Placed{idOf({50000}), 0}));
    EXPECT_EQ(view->getPooledRowCount(), 10u);
    const int made = cells.cellsCreated;
    scrollTo(view->getScrollInfo().y.max);
    EXPECT_EQ(placed().back(), (Placed{idOf({99999}), 180}));
    EXPECT_EQ(view->getTreeBuilder().rowsCreatedLastBuild, 10);
    EXPECT_EQ(cells.cellsCreated, made);
    EXPECT_EQ(view->getPooledRowCount(), 10u);
}

// A table of scroll positions and the rows they show, in a tree with
// expanded parents: the band is the slice of the visible pre-order.
TEST_F(TreeViewBand, BuiltRowsAreTheBandsSliceOfThePreOrder) {
    fill(20, 3);
    bind();
    view->setEnableStickyScroll(false);
    frames();
    for (int r : {0, 4, 7}) view->setIndexExpanded(source.at({r}), true);
    frames();
    std::vector<uint64_t> order;
    naivePreOrder(source.getRootIndex(), order);
    ASSERT_EQ(order.size(), 29u);
    ASSERT_EQ(view->getNumExpandedRows(), 29);
    // The band's first row is built inside the rows of its parents, which
    // are built above the band.
    struct Case {
        int64_t scroll;
        int firstRow;
        int lastRow;
        std::vector<int> parentRows;
    };
    const std::vector<Case> cases = {{0, 0, 9, {}}, {15, 0, 10, {}}, {200, 10, 19, {7}}, {380, 19, 28, {}}};
    for (const Case& c : cases) {
        scrollTo(c.scroll);
        std::vector<uint64_t> ids;
        for (const Placed& p : placed()) ids.push_back(p.id);
        std::vector<uint64_t> want;
        for (int r : c.parentRows) want.push_back(order[size_t(r)]);
        want.insert(want.end(), order.begin() + c.firstRow, order.begin() + c.lastRow + 1);
        EXPECT_EQ(ids, want) << "scroll " << c.scroll;
        EXPECT_EQ(placed()[c.parentRows.size()].y, c.firstRow * 20 - int(view->getScrollPosition())) << "scroll " << c.scroll;
    }
}

// The level indents the cells; expanders show only on rows with children.
TEST_F(TreeViewBand, RowsIndentByLevelAndShowExpandersOnParents) {
    fill(3, 2);
    bind();
    frames();
    view->setIndexExpanded(source.at({1}), true);
    frames();
    ZRVirtualTreeRow* parent = view->getRowWidget(source.at({1}));
    ZRVirtualTreeRow* child = view->getRowWidget(source.at({1, 0}));
    ASSERT_NE(parent, nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(parent->getLevel(), 0u);
    EXPECT_EQ(child->getLevel(), 1u);
    EXPECT_TRUE(parent->isExpanded());
    EXPECT_EQ(parent->getExpander().getVisibility(), Visibility::Visible);
    EXPECT_EQ(child->getExpander().getVisibility(), Visibility::Invisible);
    EXPECT_EQ(child->getLeftLevelPadding() - parent->getLeftLevelPadding(), view->getLevelIndentPx());
    EXPECT_EQ(child->getExpander().getRect().x, view->getLevelIndentPx());
    // Leaves give the expander column back with the branch indent.
    view->setExpanderIndent(ExpanderIndent::Branch);
    EXPECT_EQ(child->leafAwarePadStart(), view->getLevelIndentPx());
    EXPECT_EQ(parent->leafAwarePadStart(), parent->getExpander().getPreferredSize(SizeConstraints{}).prefWidth);
    view->setExpanderIndent(ExpanderIndent::None);
    EXPECT_EQ(parent->getExpander().getVisibility(), Visibility::Gone);
    EXPECT_EQ(parent->leafAwarePadStart(), 0);
}

// Rows dropped for good go to a pool of at most 128; the rest are deleted.
TEST_F(TreeViewBand, ThePoolKeepsAtMost128Rows) {
    fill(400);
    bind();
    view->setRect(0, 0, 300, 4000);
    frames();
    ASSERT_GT(view->getTreeBuilder().getBuiltRows().size(), 150u);
    view->setRect(0, 0, 300, 200);
    frames();
    EXPECT_EQ(view->getTreeBuilder().getBuiltRows().size(), 10u);
    EXPECT_EQ(view->getPooledRowCount(), ZRTreeView::kRowPoolSize);
}

} // namespace
} // namespace zr::test

namespace zr::test {
namespace {

// A data change reaches the built row at the next frame, in place; the
// hidden flag takes the row's room unless the view ignores it.
TEST_F(TreeViewBand, DataChangesUpdateRowsInPlaceAndHiddenRowsTakeNoRoom) {
    fill(20);
    bind();
    frames();
    ZRVirtualTreeRow* row = view->getRowWidget(source.at({2}));
    ASSERT_NE(row, nullptr);
    source.find(idOf({2}))->flags = Hidden;
    source.invokeAfterItemDataChanged(source.at({2}));
    EXPECT_EQ(row->getInnerRow().appliedFlags, 0u) << "nothing is rebuilt inside the source's call";
    frames();
    EXPECT_EQ(view->getRowWidget(source.at({2})), row);
    EXPECT_EQ(row->getInnerRow().appliedFlags, uint32_t(Hidden));
    EXPECT_EQ(row->getVisibility(), Visibility::Gone);
    EXPECT_EQ(placed()[3], (Placed{idOf({3}), 40}));

    view->setIgnoreIsHiddenFlag(true);
    frames();
    ZRVirtualTreeRow* again = view->getRowWidget(source.at({2}));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getVisibility(), Visibility::Gone) << "a full update hides it in both cases";
}

} // namespace
} // namespace zr::test

namespace zr::test {
namespace {

// The fill band (minimum extent) decides what gets built, the trim band
// (maximum extent) what stays built while scrolling.
TEST_F(TreeViewBand, FillAndTrimBands) {
    fill(1000);
    bind();
    view->setCacheExtentMin(20);
    view->setCacheExtentMax(100);
    frames();
    // 0..200 plus 20 below: rows 0..10.
    EXPECT_EQ(placed().back().id, idOf({10}));
    scrollTo(200);
    // Filled to 180..420 (rows 9..20); rows from 100 (row 5) on are kept.
    EXPECT_EQ(placed().front().id, idOf({5}));
    EXPECT_EQ(placed().back().id, idOf({20}));
    scrollTo(400);
    EXPECT_EQ(placed().front().id, idOf({15})) << "kept back to 300, 100 above the viewport";
    EXPECT_EQ(placed().back().id, idOf({30}));
    // A structural change keeps what the trim extents in use held.
    source.insert(source.getRootIndex(), 999, 1);
    frames();
    EXPECT_EQ(placed().front().id, idOf({15}));
    EXPECT_EQ(placed().back().id, idOf({30}));
}

// Corrections asked by children move the position and the rows' offset
// together; horizontal ones are refused; at the bottom with stick-to-bottom
// they are dropped so the view stays at the end.
TEST_F(TreeViewBand, ScrollCorrections) {
    fill(100);
    bind();
    frames();
    scrollTo(100);
    ZRVirtualTreeRow* first = view->getTreeBuilder().getBuiltRows().front();
    const int onScreen = first->getRect().y + view->getRootContainer().getChildTranslation1D();
    EXPECT_FALSE(view->onScrollCorrection(view, {5, 0}));
    EXPECT_TRUE(view->onScrollCorrection(view, {0, 30}));
    EXPECT_EQ(view->getPendingScrollCorrection(), 30);
    view->drainScrollCorrection();
    EXPECT_EQ(view->getScrollPosition(), 130);
    EXPECT_EQ(view->getRootContainer().getChildTranslation1D(), -130);
    EXPECT_EQ(first->getRect().y + view->getRootContainer().getChildTranslation1D(), onScreen - 30)
        << "the rows stay where the grown child pushed them";

    view->setStickToBottom(true);
    scrollTo(view->getScrollInfo().y.max);
    const int64_t bottom = view->getScrollPosition();
    view->onScrollCorrection(view, {0, -40});
    frames();
    EXPECT_EQ(view->getScrollPosition(), bottom);
    EXPECT_EQ(view->getPendingScrollCorrection(), 0);
}

// Stick to bottom: rows added at the end keep the view at its end.
TEST_F(TreeViewBand, StickToBottomFollowsInsertions) {
    fill(100);
    bind();
    view->setStickToBottom(true);
    frames();
    scrollTo(view->getScrollInfo().y.max);
    source.insert(source.getRootIndex(), 100, 5);
    frames();
    EXPECT_EQ(view->getScrollPosition(), 105 * 20 - 200);
    EXPECT_EQ(placed().back(), (Placed{idOf({104}), 180}));
    // Away from the end nothing follows.
    scrollTo(100);
    source.insert(source.getRootIndex(), 105, 5);
    frames();
    EXPECT_EQ(view->getScrollPosition(), 100);
}

} // namespace
} // namespace zr::test

namespace zr::test {
namespace {

// A subtree partly revealed (as an expand animation's frame sets it): a
// drawer builds the bottom of the subtree under its parent, top-first the
// top; the hidden rows are not built and take no room, and a partly shown
// row shows only its fraction: the band's container clips it (a drawer's
// first row slides up under the parent, a top-first band's last row is cut
// at the band's end) and the rows below follow the band's end.
TEST_F(TreeViewBand, PartlyRevealedSubtreesBuildOnlyTheirShownRows) {
    fill(6, 4);
    bind();
    frames();
    view->setIndexExpanded(source.at({1}), true);
    frames();
    struct Row {
        std::vector<int> path;
        int y;
    };
    struct Case {
        ExpandRevealMode mode;
        double revealed;
        std::vector<Row> rows;
        int bandHeight;
    };
    const std::vector<Case> cases = {
        {ExpandRevealMode::Drawer, 2.0, {{{0}, 0}, {{1}, 20}, {{1, 2}, 40}, {{1, 3}, 60}, {{2}, 80}, {{3}, 100}, {{4}, 120}, {{5}, 140}}, 40},
        {ExpandRevealMode::Drawer, 1.5, {{{0}, 0}, {{1}, 20}, {{1, 2}, 30}, {{1, 3}, 50}, {{2}, 70}, {{3}, 90}, {{4}, 110}, {{5}, 130}}, 30},
        {ExpandRevealMode::Drawer, 0.25, {{{0}, 0}, {{1}, 20}, {{1, 3}, 25}, {{2}, 45}, {{3}, 65}, {{4}, 85}, {{5}, 105}}, 5},
        {ExpandRevealMode::TopFirst, 1.5, {{{0}, 0}, {{1}, 20}, {{1, 0}, 40}, {{1, 1}, 60}, {{2}, 70}, {{3}, 90}, {{4}, 110}, {{5}, 130}}, 30},
        {ExpandRevealMode::TopFirst, 0.0, {{{0}, 0}, {{1}, 20}, {{2}, 40}, {{3}, 60}, {{4}, 80}, {{5}, 100}}, 0},
        {ExpandRevealMode::Drawer, -1.0,
         {{{0}, 0}, {{1}, 20}, {{1, 0}, 40}, {{1, 1}, 60}, {{1, 2}, 80}, {{1, 3}, 100}, {{2}, 120}, {{3}, 140}, {{4}, 160}, {{5}, 180}}, -1},
    };
    for (const Case& c : cases) {
        const std::string at = "revealed " + std::to_string(c.revealed);
        view->setExpandRevealMode(c.mode);
        view->setIndexReveal(source.at({1}), c.revealed);
        frames();
        std::vector<Placed> want;
        for (const Row& r : c.rows) want.push_back({indexAt(r.path).id, r.y});
        EXPECT_EQ(placed(), want) << at;
        const Row& end = c.rows.back();
        EXPECT_EQ(view->getContentHeight(), end.y + 20) << at;
        ZRTreeViewContainer* band = view->getRowWidget(source.at({1}))->getChildContainer();
        if (c.bandHeight < 0) {
            EXPECT_TRUE(band == nullptr || !band->animating) << at;
            continue;
        }
        ASSERT_NE(band, nullptr) << at;
        EXPECT_TRUE(band->animating) << at;
        EXPECT_EQ(band->getRect().h, c.bandHeight) << at;
        EXPECT_EQ(topInViewport(*view, *band), 40) << at;
    }
}

} // namespace
} // namespace zr::test

namespace zr::test {
namespace {

// Changes around the viewport keep the rows the user sees where they were:
// the first surviving row of the viewport's top comes back to its place,
// and the scroll position absorbs the rows that came or went above it.
TEST_F(TreeViewBand, ChangesKeepTheTopRowsOnScreen) {
    struct Case {
        const char* what;
        bool stickToTop;
        int64_t scroll;
        std::function<void(TreeSource&, ZRTreeView&)> change;
        int anchorRow;  // a top-level row seen before the change
        int64_t wantScroll;
        int moved = 0;  // how far it moves on screen
    };
    auto insertAt = [](int row, int n) {
        return [=](TreeSource& s, ZRTreeView&) { s.insert(s.getRootIndex(), row, n); };
    };
    auto removeRows = [](int first, int last) {
        return [=](TreeSource& s, ZRTreeView&) { s.remove(s.getRootIndex(), first, last); };
    };
    const std::vector<Case> cases = {
        {"rows inserted above", false, 2010, insertAt(10, 5), 100, 2110},
        {"rows removed above", false, 2010, removeRows(10, 14), 100, 1910},
        {"rows inserted below", false, 2010, insertAt(400, 5), 100, 2010},
        {"the top row itself removed", false, 2010, removeRows(100, 100), 101, 2010 - 20},
        {"a row above expanded", false, 2010, [](TreeSource& s, ZRTreeView& v) { v.setIndexExpanded(s.at({3}), true); },
         100, 2070},
        {"inserted at the very top", false, 0, insertAt(0, 2), 0, 40},
        {"inserted at the very top, stuck to the top", true, 0, insertAt(0, 2), 0, 0, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view->setSource(nullptr);
        source.reset(0);
        fill(1000);
        for (int k = 0; k < 3; ++k) source.add(source.find(idOf({3})), 9000 + k, "k");
        view->setStickToTop(c.stickToTop);
        bind();
        frames();
        scrollTo(c.scroll);
        const int before = topInViewport(*view, *view->getRowWidget(source.at({c.anchorRow})));
        const uint64_t anchor = idOf({c.anchorRow});
        c.change(source, *view);
        frames();
        EXPECT_EQ(view->getScrollPosition(), c.wantScroll);
        ZRVirtualTreeRow* row = view->getRowWidget(source.indexOf(source.find(anchor)));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(topInViewport(*view, *row), before + c.moved);
    }
}

} // namespace
} // namespace zr::test
