#include "tree_fixture.h"
#include "zr/list/zr_column_button.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

using namespace modifier;
using R = ItemSelectReason;
using Mode = TreeClickMode;

class TreeMouse : public TreeViewFixture {
protected:
    void SetUp() override {
        TreeViewFixture::SetUp();
        fill(6, 2);
        bind();
        frames();
    }
    ZRVirtualTreeRow* rowOf(int r) { return view->getRowWidget(source.at({r})); }
    ZRWidget* cellOf(int r) { return rowOf(r)->getInnerRow().getLastChild(); }
    void pressOn(ZRWidget* w, int count = 1, ModifierKeys modifiers = 0) {
        const qk::Vec2T<int> p = w->convertToRoot(qk::Vec2T<int>{w->getRect().w / 2, w->getRect().h / 2});
        ZRWidget::invokeMouseDown(root, p, w, MouseButton::Left, count, modifiers, false);
    }
    void releaseOn(ZRWidget* w, ModifierKeys modifiers = 0) {
        const qk::Vec2T<int> p = w->convertToRoot(qk::Vec2T<int>{w->getRect().w / 2, w->getRect().h / 2});
        ZRWidget::invokeMouseUp(root, p, MouseButton::Left, modifiers, false);
        frames(1);
    }
    std::vector<int> selectedRows() {
        std::vector<ItemIndex> all;
        view->getSelectedIndices(all);
        std::vector<int> out;
        for (const ItemIndex& i : all) out.push_back(i.row);
        return out;
    }
};

// Click mode x event -> select, double action, single activation.
TEST_F(TreeMouse, ClickModeTable) {
    struct Case {
        Mode mode;
        bool hoverSelects, onRowItself;
        EventType type;
        int count;
        MouseButton button;
        bool select, twice, single;
    };
    const auto L = MouseButton::Left, Rb = MouseButton::Right;
    const auto D = EventType::MouseDown, U = EventType::MouseUp, C = EventType::Click;
    const std::vector<Case> cases = {
        {Mode::Down, false, false, D, 1, L, true, false, true},
        {Mode::Down, false, false, D, 2, L, false, true, false},
        {Mode::Down, false, false, D, 1, Rb, false, false, false},
        {Mode::Down, false, false, C, 1, L, false, false, false},
        {Mode::ContentDown, false, false, D, 1, L, true, false, true},
        {Mode::ContentDown, false, true, D, 1, L, false, false, false},
        {Mode::ContentDown, false, true, C, 1, L, true, false, true},
        {Mode::Click, false, false, D, 1, L, false, false, false},
        {Mode::Click, false, false, D, 2, L, false, true, false},
        {Mode::Click, false, false, C, 1, L, true, false, true},
        {Mode::Click, false, false, C, 2, L, false, false, true},
        {Mode::Click, false, false, C, 1, Rb, false, false, true},
        {Mode::Click, true, false, D, 1, L, true, false, false},
        {Mode::Click, true, false, D, 2, L, false, true, false},
        {Mode::Click, true, false, U, 1, L, false, false, true},
        {Mode::Click, true, false, C, 1, L, false, false, false},
    };
    for (size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        view->setClickMode(c.mode);
        view->setSelectOnHover(c.hoverSelects);
        WidgetEvent e(c.type);
        e.count = c.count;
        e.button = c.button;
        const ZRTreeView::ClickActions a = view->clickActions(e, c.onRowItself);
        EXPECT_EQ(a.select, c.select) << "case " << k;
        EXPECT_EQ(a.twice, c.twice) << "case " << k;
        EXPECT_EQ(a.single, c.single) << "case " << k;
    }
}

// content-down: a press on a cell selects and activates at once; a press
// on the row's own background waits for the click.
TEST_F(TreeMouse, ContentPressesActAtOnceBackgroundWaitsForTheClick) {
    pressOn(cellOf(2));
    EXPECT_EQ(selectedRows(), std::vector<int>{2});
    ASSERT_EQ(view->clicks.size(), 1u);
    EXPECT_EQ(view->clicks[0].count, 1);
    EXPECT_EQ(view->clicks[0].getItemIndex(), source.at({2}));
    releaseOn(cellOf(2));
    EXPECT_EQ(view->clicks.size(), 1u);

    view->clicks.clear();
    pressOn(rowOf(4));
    EXPECT_EQ(selectedRows(), std::vector<int>{2});
    releaseOn(rowOf(4));
    EXPECT_EQ(selectedRows(), std::vector<int>{4});
    EXPECT_EQ(view->clicks.size(), 1u);
}

// A press on one of several selected rows keeps them (for a drag); the
// click without a drag then selects only that row.
TEST_F(TreeMouse, PressOnASelectedRowKeepsTheSelectionUntilTheClick) {
    view->setClickMode(Mode::Down);
    view->selectFromMousePress(source.at({1}), 0);
    view->selectFromMousePress(source.at({3}), kShift);
    frames(1);
    pressOn(cellOf(2));
    EXPECT_EQ(selectedRows(), (std::vector<int>{1, 2, 3}));
    releaseOn(cellOf(2));
    EXPECT_EQ(selectedRows(), std::vector<int>{2});
}

// A double press toggles a parent open and closed and activates it with
// two clicks; with single-click expansion the click toggles instead.
TEST_F(TreeMouse, DoublePressesAndSingleClickExpansion) {
    view->setClickMode(Mode::Click);
    pressOn(cellOf(1));
    releaseOn(cellOf(1));
    pressOn(cellOf(1), 2);
    EXPECT_TRUE(view->isIndexExpanded(source.at({1})));
    ASSERT_FALSE(view->clicks.empty());
    EXPECT_EQ(view->clicks.back().count, 2);
    releaseOn(cellOf(1));
    frames(1);
    EXPECT_TRUE(view->isIndexExpanded(source.at({1})));
    pressOn(cellOf(1), 2);
    EXPECT_FALSE(view->isIndexExpanded(source.at({1})));
    releaseOn(cellOf(1));

    view->setSingleClickExpand(true);
    frames(1);
    pressOn(cellOf(4));
    releaseOn(cellOf(4));
    EXPECT_TRUE(view->isIndexExpanded(source.at({4})));
    pressOn(cellOf(4), 1, kShift);
    releaseOn(cellOf(4), kShift);
    EXPECT_TRUE(view->isIndexExpanded(source.at({4})));
}

} // namespace
} // namespace zr::test

namespace zr::test {
namespace {

// Hovering a row marks it (not for touches), forgets items that cannot be
// interacted with, and with hover selection selects what is hovered.
TEST_F(TreeMouse, HoverMarksRowsAndCanSelect) {
    source.find(idOf({3}))->flags = ItemFlags::Disabled;
    source.invokeAfterItemDataChanged(source.getRootIndex(), RowDataChange{{3, 3}});
    frames(1);
    auto hover = [&](ZRWidget* w, bool touch) {
        ZRWidget::setHoveredWidget(w, touch);
        WidgetEvent e(EventType::HoverChanged);
        e.touch = touch;
        view->invokeEvent(e);
    };
    hover(cellOf(2), false);
    EXPECT_EQ(view->getHoveredRow(), rowOf(2));
    EXPECT_TRUE(rowOf(2)->getInnerRow().hasState(WidgetState::Hovered));
    EXPECT_EQ(view->getHoveredIndex(), source.at({2}));
    hover(cellOf(4), true);
    EXPECT_FALSE(rowOf(2)->getInnerRow().hasState(WidgetState::Hovered));
    EXPECT_FALSE(rowOf(4)->getInnerRow().hasState(WidgetState::Hovered));
    EXPECT_EQ(view->getHoveredRow(), rowOf(4));
    hover(cellOf(3), false);
    EXPECT_FALSE(view->getHoveredIndex().isValid());
    EXPECT_TRUE(selectedRows().empty());

    view->setSelectOnHover(true);
    hover(cellOf(5), false);
    EXPECT_EQ(selectedRows(), std::vector<int>{5});
    ASSERT_FALSE(view->changes.empty());
    EXPECT_EQ(ZRTreeView::idToSelectReason(uint32_t(view->changes.back().value)), R::Hover);
    hover(nullptr, false);
    EXPECT_EQ(view->getHoveredRow(), nullptr);
    ZRWidget::setHoveredWidget(nullptr, false);
}

// A context menu on a row reaches the owner from the view, with the row's
// item and the position in the view.
TEST_F(TreeMouse, ContextMenusCarryTheRowsItem) {
    ZRWidget* cell = cellOf(3);
    WidgetEvent menu(EventType::ContextMenu);
    menu.targetX = 4;
    menu.targetY = 5;
    cell->invokeEvent(menu);
    ASSERT_EQ(view->menus.size(), 1u);
    EXPECT_EQ(view->menus[0].getItemIndex(), source.at({3}));
    const qk::Vec2T<int> want = view->convertFromRoot(cell->convertToRoot(qk::Vec2T<int>{4, 5}));
    EXPECT_EQ(view->menus[0].x, want.x);
    EXPECT_EQ(view->menus[0].y, want.y);
}

// The item of any widget inside a row, and activation by item.
TEST_F(TreeMouse, ItemsOfWidgetsAndActivationByItem) {
    EXPECT_EQ(view->findItemIndex(cellOf(2)), source.at({2}));
    EXPECT_EQ(view->findItemIndex(&rowOf(4)->getExpander()), source.at({4}));
    EXPECT_FALSE(view->findItemIndex(view).isValid());
    EXPECT_FALSE(view->findItemIndex(root).isValid());
    EXPECT_TRUE(view->invokeRowClick(source.at({1}), 2));
    ASSERT_EQ(view->clicks.size(), 1u);
    EXPECT_EQ(view->clicks[0].count, 2);
    EXPECT_EQ(view->clicks[0].getItemIndex(), source.at({1}));
    EXPECT_FALSE(view->invokeRowClick(source.at({1, 0}), 1));
    EXPECT_FALSE(view->invokeRowClick(ItemIndex::kInvalidIndex, 1));
}

// A source that records the sorts asked of it.
class SortingSource : public TreeSource {
public:
    bool canSort() override { return sortable; }
    bool sort(SortOrder order, int column) override {
        asked.emplace_back(order, column);
        return true;
    }
    bool sortable = true;
    std::vector<std::pair<SortOrder, int>> asked;
};

class TreeHeaderSort : public TreeViewFixture {};

// Header clicks cycle a column through ascending, descending and the
// source's own order; another column starts again at ascending.
TEST_F(TreeHeaderSort, ClicksCycleTheSort) {
    using O = ItemSource::SortOrder;
    SortingSource sorting;
    sorting.add(&sorting.root, 0, "a");
    view->setSource(&sorting, ItemIndex::kInvalidIndex, &cells);
    frames();
    ZRColumnButton first, second;
    first.setColumnIndex(0);
    second.setColumnIndex(1);
    auto click = [&](ZRColumnButton& b) {
        WidgetEvent e(EventType::Click);
        e.target = &b;
        return view->handleHeaderButtonClick(e);
    };
    struct Step {
        ZRColumnButton* button;
        O order;
        int column;
        int indicatorColumn;
        ColumnSort indicator;
    };
    const std::vector<Step> steps = {
        {&first, O::Ascending, 0, 0, ColumnSort::Ascending},
        {&first, O::Descending, 0, 0, ColumnSort::Descending},
        {&first, O::Ascending, -1, -1, ColumnSort::Ascending},
        {&second, O::Ascending, 1, 1, ColumnSort::Ascending},
        {&first, O::Ascending, 0, 0, ColumnSort::Ascending},
    };
    for (size_t k = 0; k < steps.size(); ++k) {
        const Step& s = steps[k];
        EXPECT_TRUE(click(*s.button)) << k;
        ASSERT_EQ(sorting.asked.size(), k + 1);
        EXPECT_EQ(sorting.asked.back(), std::make_pair(s.order, s.column)) << k;
        EXPECT_EQ(view->getHeader().getSortIndicatorColumn(), s.indicatorColumn) << k;
        EXPECT_EQ(view->getHeader().getSortIndicatorDirection(), s.indicator) << k;
    }
    sorting.sortable = false;
    EXPECT_FALSE(click(first));
    EXPECT_EQ(sorting.asked.size(), steps.size());
    view->setSource(nullptr);
}

} // namespace
} // namespace zr::test

namespace zr::test {
namespace {

// A press on a separator row lands on its nearest other row: the one
// below for its lower half, the one above for its upper half, and the
// other side when there is none on the first.
TEST_F(TreeMouse, SeparatorsHandThePointToANeighbour) {
    for (int r : {0, 3}) source.find(idOf({r}))->flags = ItemFlags::Separator;
    source.invokeAfterItemDataChanged(source.getRootIndex(), RowDataChange{{0, 3}});
    frames(1);
    struct Case {
        int row;
        int yInRow;
        int want;
    };
    const std::vector<Case> cases = {{3, 15, 4}, {3, 4, 2}, {0, 3, 1}, {0, 16, 1}};
    for (const Case& c : cases) {
        ZRVirtualTreeRow* sep = rowOf(c.row);
        const qk::Vec2T<int> p = view->convertFromRoot(sep->convertToRoot(qk::Vec2T<int>{10, c.yInRow}));
        ZRWidget* hit = view->getWidgetAt(p, true, nullptr);
        EXPECT_EQ(hit, rowOf(c.want)) << "row " << c.row << " y " << c.yInRow;
    }
}

} // namespace
} // namespace zr::test
