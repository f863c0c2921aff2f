/*
 * Drives a tree view as a user or a caller would and checks which rows end up selected, focused
 * and scrolled into view. The source supplies the item indices, the view takes presses and
 * selection calls, and its selection source holds the outcome that the checks read back. Widget
 * states are checked on built rows, so those tests run frames first. Key and mouse presses go
 * through tables that replay a sequence on one shared view. The scroll test works on a far longer
 * list, stepping frame by frame to catch a scroll midway.
 */
#include "tree_fixture.h"

#include <gtest/gtest.h>

#include <utility>

namespace zr::test {
namespace {

using namespace modifier;
using R = ItemSelectReason;
using Mode = ItemSelectMode;

// Starts each test with ten top-level rows of three children each, bound and laid out. The parents
// are closed until a test opens one, so a plain range over top-level rows takes in no children.
class TreeSelection : public TreeViewFixture {
protected:
    void SetUp() override {
        TreeViewFixture::SetUp();
        fill(10, 3);
        bind();
        frames();
    }
    // Looks the position up at the time of the call: after a removal the same number names the row
    // that has moved there.
    ItemIndex row(int r) { return source.at({r}); }
    // Keeps only the row number within the parent and drops the parent, so it suits selections of
    // top-level rows. The order is the view's own, and the tables expect it ascending even when
    // the presses went upwards.
    std::vector<int> selectedRows() {
        std::vector<ItemIndex> indices;
        view->getSelectedIndices(indices);
        std::vector<int> out;
        for (const ItemIndex& i : indices) out.push_back(i.row);
        return out;
    }
    // False means either that the state is missing or that the row has no widget at the moment.
    bool innerHas(const ItemIndex& index, WidgetState state) {
        ZRVirtualTreeRow* r = view->getRowWidget(index);
        return r != nullptr && r->getInnerRow().hasState(state);
    }
};

struct Press {
    int row;
    ModifierKeys modifiers;
};

struct SelectCase {
    const char* what;
    Mode mode;
    std::vector<Press> presses;
    bool result;  // of the last press
    int focus;    // -1: none
    std::vector<int> selected;
};

// Key presses: the mode drops modifiers it ignores, then shift extends from
// the anchor, super moves only the focus, shift+super adds a range, ctrl
// does nothing.
TEST_F(TreeSelection, KeyPressesByModeAndModifiers) {
    // The result says whether the last press selected something, not whether it did anything:
    // super on row 5 moves the focus there and still returns false. A shift range is measured from
    // the anchor each time. After 2, shift 5 and shift 3, the anchor is still 2, so the range
    // shrinks from 2..5 to 2..3.
    const std::vector<SelectCase> cases = {
        {"multi, plain", Mode::Multi, {{2, 0}, {5, 0}}, true, 5, {5}},
        {"multi, shift extends from the anchor", Mode::Multi, {{2, 0}, {5, kShift}}, true, 5, {2, 3, 4, 5}},
        {"multi, a second shift step replaces the first range", Mode::Multi, {{2, 0}, {5, kShift}, {3, kShift}}, true,
         3, {2, 3}},
        {"multi, shift upwards", Mode::Multi, {{6, 0}, {4, kShift}}, true, 4, {4, 5, 6}},
        {"multi, super moves the focus only", Mode::Multi, {{2, 0}, {5, kSuper}}, false, 5, {2}},
        {"multi, shift+super adds to what is selected", Mode::Multi, {{2, 0}, {4, kShift | kSuper}, {7, kShift | kSuper}},
         true, 7, {2, 3, 4, 5, 6, 7}},
        {"multi, alt is ignored", Mode::Multi, {{2, 0}, {4, kShift | kAlt}}, true, 4, {2, 3, 4}},
        {"multi, ctrl does nothing", Mode::Multi, {{2, 0}, {5, kCtrl}}, false, 2, {2}},
        {"single, shift is ignored", Mode::Single, {{2, 0}, {5, kShift}}, true, 5, {5}},
        {"single, super keeps the selection", Mode::Single, {{2, 0}, {5, kSuper}}, false, 5, {2}},
        {"single, ctrl does nothing", Mode::Single, {{2, 0}, {5, kCtrl}}, false, 2, {2}},
        {"single-no-deselect ignores every modifier", Mode::SingleNoDeselect, {{2, 0}, {5, kSuper | kCtrl}}, true, 5,
         {5}},
        {"no-interact refuses keys", Mode::NoInteract, {{5, 0}}, false, -1, {}},
        {"none refuses everything", Mode::None, {{5, 0}}, false, -1, {}},
    };
    for (const SelectCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one view, so the selection and focus of the previous case must go first.
        // Clearing happens in Multi, before the case's own mode is set, so it runs under the same
        // mode every time.
        view->setSelectMode(Mode::Multi);
        view->getSelectionSource().clearSelection(true);
        view->getSelectionSource().clearFocusIndex(true);
        view->setSelectMode(c.mode);
        bool result = false;
        for (const Press& p : c.presses) result = view->selectFromKeyPress(row(p.row), p.modifiers);
        EXPECT_EQ(result, c.result);
        // An invalid index becomes -1, the tables' mark for no focus.
        EXPECT_EQ(view->getFocusedIndex().isValid() ? view->getFocusedIndex().row : -1, c.focus);
        EXPECT_EQ(selectedRows(), c.selected);
    }
}

// Presses: super toggles, shift extends, ctrl is taken and does nothing;
// outside multi mode only plain presses select.
TEST_F(TreeSelection, MousePressesByModeAndModifiers) {
    // Here the result says whether the press was taken, so ctrl returns true where the key table
    // has false. A super press also moves the anchor: after 0 and super 5, shift+super 7 adds 5..7
    // to row 0, giving 0, 5, 6, 7 and not 0..7. Toggling a row out still focuses it.
    const std::vector<SelectCase> cases = {
        {"multi, super toggles a row in", Mode::Multi, {{2, 0}, {5, kSuper}}, true, 5, {2, 5}},
        {"multi, super toggles a row out", Mode::Multi, {{2, 0}, {5, kSuper}, {2, kSuper}}, true, 2, {5}},
        {"multi, shift extends", Mode::Multi, {{2, 0}, {5, kShift}}, true, 5, {2, 3, 4, 5}},
        {"multi, shift twice from one anchor", Mode::Multi, {{4, 0}, {8, kShift}, {1, kShift}}, true, 1,
         {1, 2, 3, 4}},
        {"multi, shift+super keeps the earlier selection", Mode::Multi, {{0, 0}, {5, kSuper}, {7, kShift | kSuper}},
         true, 7, {0, 5, 6, 7}},
        {"multi, ctrl is taken but selects nothing", Mode::Multi, {{2, 0}, {5, kCtrl}}, true, 2, {2}},
        {"single, shift is ignored", Mode::Single, {{2, 0}, {5, kShift}}, true, 5, {5}},
        {"single, super is ignored", Mode::Single, {{2, 0}, {5, kSuper}}, true, 5, {5}},
        {"single, ctrl is taken", Mode::Single, {{2, 0}, {5, kCtrl}}, true, 2, {2}},
        {"no-interact refuses presses", Mode::NoInteract, {{5, 0}}, false, -1, {}},
    };
    for (const SelectCase& c : cases) {
        SCOPED_TRACE(c.what);
        view->setSelectMode(Mode::Multi);
        view->getSelectionSource().clearSelection(true);
        view->getSelectionSource().clearFocusIndex(true);
        view->setSelectMode(c.mode);
        bool result = false;
        for (const Press& p : c.presses) result = view->selectFromMousePress(row(p.row), p.modifiers);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(view->getFocusedIndex().isValid() ? view->getFocusedIndex().row : -1, c.focus);
        EXPECT_EQ(selectedRows(), c.selected);
    }
}

// The owner hears every user change as Changed with the id of its reason
// and the first selected item; changes that follow the source are silent.
TEST_F(TreeSelection, ChangedCarriesTheReasonAndSourceChangesAreSilent) {
    // Reasons 0 to 7 must survive the trip to an id and back. 8 is the first value past them and
    // gets id 0.
    for (uint32_t r = 0; r < 8; ++r) EXPECT_EQ(ZRTreeView::idToSelectReason(ZRTreeView::selectReasonToId(R(r))), R(r));
    EXPECT_EQ(ZRTreeView::selectReasonToId(R(8)), 0u);
    EXPECT_EQ(ZRTreeView::idToSelectReason(0x12345678), R::Unknown);

    view->selectFromMousePress(row(3), 0);
    ASSERT_EQ(view->changes.size(), 1u);
    EXPECT_EQ(ZRTreeView::idToSelectReason(uint32_t(view->changes[0].value)), R::Click);
    EXPECT_EQ(view->changes[0].getItemIndex(), row(3));
    view->selectFromKeyPress(row(4), kShift);
    ASSERT_EQ(view->changes.size(), 2u);
    EXPECT_EQ(ZRTreeView::idToSelectReason(uint32_t(view->changes[1].value)), R::Key);
    // The shift press selected 3 and 4 and was aimed at 4, yet the first selected row is reported.
    EXPECT_EQ(view->getSelectedIndex(), row(3));

    view->selectFromMousePress(row(3), 0);
    view->selectFromMousePress(row(4), kSuper);
    const size_t heard = view->changes.size();
    // The id is read before the removal, because afterwards position 4 belongs to the old row 5.
    const uint64_t fourth = idOf({4});
    // Takes away one of the two selected rows. The other slides to position 3 and must stay
    // selected under its old id.
    source.remove(source.getRootIndex(), 3, 3);
    frames();
    EXPECT_EQ(view->changes.size(), heard);
    EXPECT_EQ(view->getSelectedIndex().id, fourth);
}

// Selected rows carry the selected state, also when they are built again
// after scrolling away; the focus row is focused only while the view has
// the keyboard focus.
TEST_F(TreeSelection, RowStatesFollowSelectionFocusAndRebuilds) {
    // The view is already bound, so the reset calls announce the replaced rows to it. With 300
    // rows the list is long enough to scroll the selected ones out of reach.
    fill(300);
    source.invokeBeforeSourceReset();
    source.invokeAfterSourceReset();
    frames();
    view->selectFromKeyPress(row(1), 0);
    view->selectFromKeyPress(row(3), kShift);
    frames();
    for (int r : {1, 2, 3}) EXPECT_TRUE(innerHas(row(r), WidgetState::Selected)) << r;
    EXPECT_FALSE(innerHas(row(0), WidgetState::Selected));
    EXPECT_FALSE(innerHas(row(4), WidgetState::Selected));
    EXPECT_FALSE(innerHas(row(3), WidgetState::Focused));
    // No frame runs between the focus changes and the checks: a built row has to pick up the state
    // at once.
    ZRWidget::setFocusedWidget(view, FocusReason(0));
    EXPECT_TRUE(innerHas(row(3), WidgetState::Focused));
    ZRWidget::setFocusedWidget(nullptr, FocusReason(0));
    EXPECT_FALSE(innerHas(row(3), WidgetState::Focused));
    // Focus is given back before scrolling, so that row 3 has to come back focused when it is
    // built again.
    ZRWidget::setFocusedWidget(view, FocusReason(0));

    // At 20 pixels a row this is row 200, far from rows 1 to 3, whose widgets are dropped.
    scrollTo(4000);
    frames();
    EXPECT_EQ(view->getRowWidget(row(2)), nullptr);
    for (ZRVirtualTreeRow* r : view->getTreeBuilder().getBuiltRows())
        EXPECT_FALSE(r->getInnerRow().hasState(WidgetState::Selected)) << r->getItemIndex().row;
    EXPECT_EQ(view->getFocusRow(), nullptr);
    scrollTo(0);
    frames();
    for (int r : {1, 2, 3}) EXPECT_TRUE(innerHas(row(r), WidgetState::Selected)) << r;
    EXPECT_FALSE(innerHas(row(5), WidgetState::Selected));
    EXPECT_TRUE(innerHas(row(3), WidgetState::Focused));
    EXPECT_EQ(view->getFocusRow(), view->getRowWidget(row(3)));
    ZRWidget::setFocusedWidget(nullptr, FocusReason(0));
}

// Select all takes what is visible in a tree, is refused where a single
// selection already exists, and has nothing to take in an empty list.
TEST_F(TreeSelection, SelectAll) {
    view->setIndexExpanded(row(1), true);
    frames();
    EXPECT_TRUE(view->selectAll(R::Key));
    std::vector<ItemIndex> all;
    view->getSelectedIndices(all);
    // Ten top-level rows plus the three children of open row 1; the children of closed rows don't
    // count.
    EXPECT_EQ(all.size(), 13u);
    EXPECT_TRUE(view->isSelected(source.at({1, 2})));
    EXPECT_FALSE(view->isSelected(source.at({2, 0})));

    view->setSelectMode(Mode::Single);
    view->selectIndex(row(4), R::Unknown);
    EXPECT_FALSE(view->selectAll(R::Key));
    EXPECT_EQ(selectedRows(), std::vector<int>{4});
    // With nothing selected, select all in single mode succeeds but takes just the first row.
    view->getSelectionSource().clearSelection(false);
    EXPECT_TRUE(view->selectAll(R::Key));
    EXPECT_EQ(selectedRows(), std::vector<int>{0});

    view->setSelectMode(Mode::Multi);
    view->setIsTree(false);
    source.reset(0);
    frames();
    EXPECT_FALSE(view->selectAll(R::Key));
}

// A view that users cannot select in still takes programmatic selection.
TEST_F(TreeSelection, NoInteractTakesProgrammaticSelection) {
    view->setSelectMode(Mode::NoInteract);
    EXPECT_FALSE(view->selectFromKeyPress(row(1), 0));
    EXPECT_TRUE(view->selectIndex(row(6), R::Unknown));
    EXPECT_EQ(selectedRows(), std::vector<int>{6});
    view->setValue(2);
    EXPECT_EQ(view->getValue(), 2);
}

} // namespace
} // namespace zr::test

namespace zr::test {
namespace {

// Leaves filling and binding to the test, which needs its own list size.
class TreeSmoothScroll : public TreeViewFixture {};

// A smooth scroll moves over several frames of the context's clock, ends
// with the row in view, and an immediate scroll ends it at once. Scrolling
// to a hidden child opens its parents first.
TEST_F(TreeSmoothScroll, MovesOverFramesAndYieldsToImmediateScrolls) {
    fill(1000, 2);
    bind();
    frames();
    const ItemIndex target = source.at({500});
    view->scrollToIndexSmooth(target, 0);
    EXPECT_TRUE(view->isSmoothScrollingToIndex());
    frames(1);
    const int64_t partway = view->getScrollPosition();
    EXPECT_GT(partway, 0);
    // Row 500 starts at 10000, and the viewport is 200 high. Its last 20 pixels come into view at
    // 10000 - 180 = 9820, so any smaller position is still on the way.
    EXPECT_LT(partway, 500 * 20 - 180);
    // The limit of 600 frames turns a scroll that never ends into a failed check instead of a
    // hang.
    for (int i = 0; i < 600 && view->isSmoothScrollingToIndex(); ++i) frames(1);
    EXPECT_FALSE(view->isSmoothScrollingToIndex());
    ZRVirtualTreeRow* row = view->getRowWidget(target);
    ASSERT_NE(row, nullptr);
    const int64_t top = topInViewport(*view, *row);
    EXPECT_GE(top, 0);
    EXPECT_LE(top + 20, 200);

    view->scrollToIndexSmooth(source.at({10}), 0);
    // One frame puts the second smooth scroll under way, so the immediate one has something to
    // interrupt.
    frames(1);
    view->scrollToIndex(source.at({900, 1}), 0);
    EXPECT_FALSE(view->isSmoothScrollingToIndex());
    // Checked before any frame: the parent is opened within the scroll call itself, while the
    // child's widget needs the frames below.
    EXPECT_TRUE(view->isIndexExpanded(source.at({900})));
    frames(3);
    ZRVirtualTreeRow* child = view->getRowWidget(source.at({900, 1}));
    ASSERT_NE(child, nullptr);
    EXPECT_LE(topInViewport(*view, *child) + 20, 200);
}

} // namespace
} // namespace zr::test
