#include "tree_fixture.h"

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
