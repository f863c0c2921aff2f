/*
 * Drives selection, focus and clicks of a virtual list through keys, presses, hovering and direct
 * calls, and checks the events and callbacks that come out. SetUp() gives each test 40 rows and
 * the keyboard focus. Input is then sent to the root by key() and press(), so it travels the same
 * way as real input and may reach a handler that deletes the list. Focus and selection are
 * separate: some modifiers move one and leave the other. Selection is kept by item, so it follows
 * its item when rows are inserted or removed.
 */
#include "virtual_list_fixture.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

using namespace modifier;
using R = ItemSelectReason;

class VirtualSelectTest : public VirtualListFixture {
protected:
    void SetUp() override {
        VirtualListFixture::SetUp();
        show(40);
        // Keys are sent to the root and reach the list only while it has the focus.
        ZRWidget::setFocusedWidget(list, 0);
    }
    // Sends press and release but returns the answer to the press alone. Both go to the root, so
    // the release is still possible after a handler has deleted the list.
    bool key(Key k, ModifierKeys modifiers = 0) {
        const bool handled = ZRWidget::invokeKey(root, k, false, modifiers, true, 0, 0, k);
        ZRWidget::invokeKey(root, k, false, modifiers, false, 0, 0, k);
        return handled;
    }
    // Reads the selection itself and not the row widgets, so selected rows out of view are
    // included.
    std::vector<int> selectedRows() {
        std::vector<ItemIndex> indices;
        list->getSelection().getSelectedIndices(indices);
        std::vector<int> out;
        for (const ItemIndex& i : indices)
            out.push_back(i.row);
        return out;
    }
    ZRWidget* rowWidget(int row) { return rows().getRowWidget(row); }
    // A press and release at the middle of a widget inside the list.
    void press(ZRWidget* w, ModifierKeys modifiers = 0, int count = 1) {
        // Worked out before the press, since w may be gone once the press has been handled. The
        // release uses the same point, so the pointer does not move in between.
        const qk::Vec2T<int> p = w->convertToRoot(qk::Vec2T<int>{w->getRect().w / 2, w->getRect().h / 2});
        ZRWidget::invokeMouseDown(root, p, w, MouseButton::Left, count, modifiers, false);
        ZRWidget::invokeMouseUp(root, p, MouseButton::Left, modifiers, false);
    }
};

TEST_F(VirtualSelectTest, EveryReasonHasItsFixedIdAndUnknownIdsReadAsReasonZero) {
    const std::pair<R, uint32_t> table[] = {{R(0), 0x90D039FD}, {R(1), 0x0F48FD28}, {R(2), 0x687BC6AB},
                                            {R(3), 0x0EAFC439}, {R(4), 0xF986B1CB}, {R(5), 0xA9E14649},
                                            {R(6), 0xF55F26B2}, {R(7), 0x2B60C5CA}};
    for (const auto& [reason, id] : table) {
        EXPECT_EQ(ZRListViewVirtual::selectReasonToId(reason), id);
        EXPECT_EQ(ZRListViewVirtual::idToSelectReason(id), reason);
    }
    // 8 is the first number beyond the table. It gives id 0, and id 0 reads back as reason 0, so
    // unknown values do not survive the way there and back.
    EXPECT_EQ(ZRListViewVirtual::selectReasonToId(R(8)), 0u);
    EXPECT_EQ(ZRListViewVirtual::idToSelectReason(0x12345678), R(0));
    EXPECT_EQ(ZRListViewVirtual::idToSelectReason(0), R(0));
}

TEST_F(VirtualSelectTest, SelectionChangesSendChangedWithTheIdOfTheirReason) {
    struct Case {
        const char* what;
        std::function<void()> act;
        uint32_t id;
        int row;
    };
    // The cases build on each other and their order matters: the arrow key reaches row 4 only
    // because the setter before it chose row 3.
    const Case cases[] = {
        {"value setter", [this] { list->setValue(3); }, 0x90D039FD, 3},
        {"arrow key", [this] { key(Key::Down); }, 0x0F48FD28, 4},
        {"press", [this] { press(rowWidget(6)); }, 0x687BC6AB, 6},
        {"hover",
         [this] {
             list->setSelectOnHover(true);
             // The pointer is over the cell and not the row widget, so the list has to find the
             // row from a widget inside it.
             ZRWidget::setHoveredWidget(rowWidget(8)->getFirstChild(), false);
         },
         0x0EAFC439, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, last() could find the event of the case before.
        list->events.clear();
        c.act();
        const WidgetEvent* changed = list->last(EventType::Changed);
        ASSERT_NE(changed, nullptr);
        // The value is signed, and an id such as 0x90D039FD reads as a negative number there, so
        // it is cast back before comparing.
        EXPECT_EQ(uint32_t(changed->value), c.id);
        EXPECT_EQ(changed->getItemIndex().row, c.row);
        EXPECT_EQ(list->getValue(), c.row);
        EXPECT_TRUE(rowWidget(c.row)->hasState(WidgetState::Selected));
    }
    // Leaving the rows with select-on-hover deselects, also with reason 3.
    list->events.clear();
    ZRWidget::setHoveredWidget(root, false);
    ASSERT_NE(list->last(EventType::Changed), nullptr);
    EXPECT_EQ(uint32_t(list->last(EventType::Changed)->value), 0x0EAFC439u);
    EXPECT_EQ(list->getValue(), -1);
    EXPECT_FALSE(rowWidget(8)->hasState(WidgetState::Selected));
    // ... except in single-no-deselect mode.
    list->setSelectMode(ItemSelectMode::SingleNoDeselect);
    ZRWidget::setHoveredWidget(rowWidget(2), false);
    // The same step that cleared the value above now leaves row 2 selected.
    ZRWidget::setHoveredWidget(root, false);
    EXPECT_EQ(list->getValue(), 2);
}

TEST_F(VirtualSelectTest, SelectionsThatFollowSourceChangesSendNoChanged) {
    list->setValue(5);
    list->events.clear();
    source->insert(0, {{500, 20, 0}});
    source->remove(10, 11);
    runFrame();
    EXPECT_EQ(list->count(EventType::Changed), 0);
    // The insert at the top moves the selected item from 5 to 6; the removal of rows 10 and 11
    // lies below it and changes nothing.
    EXPECT_EQ(list->getValue(), 6);
    EXPECT_TRUE(rowWidget(6)->hasState(WidgetState::Selected));
    // Row 5 now shows another item, so the state must not have stayed behind at the old number.
    EXPECT_FALSE(rowWidget(5)->hasState(WidgetState::Selected));
}

// Modes and modifiers against focus and selection after Down from row 2.
TEST_F(VirtualSelectTest, ArrowKeysFollowTheModeAndModifiers) {
    struct Case {
        ItemSelectMode mode;
        ModifierKeys modifiers;
        int focus;
        std::vector<int> selected;
    };
    // Super alone moves the focus and leaves the selection at row 2, while Ctrl in single mode
    // moves neither. Shift extends the selection in multi mode only; in single mode it acts like
    // the plain key, even with Super held.
    const Case cases[] = {
        {ItemSelectMode::Single, kNone, 3, {3}},
        {ItemSelectMode::Single, kShift, 3, {3}},
        {ItemSelectMode::Single, kSuper, 3, {2}},
        {ItemSelectMode::Single, kCtrl, 2, {2}},
        {ItemSelectMode::SingleNoDeselect, kSuper | kShift, 3, {3}},
        {ItemSelectMode::Multi, kShift, 3, {2, 3}},
        {ItemSelectMode::Multi, kSuper, 3, {2}},
        {ItemSelectMode::Multi, kAlt, 3, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " modifiers " << c.modifiers);
        list->setSelectMode(c.mode);
        // Puts focus, selection and anchor back on row 2, so no case depends on the one before.
        list->selectIndex(2, R::Unknown);
        key(Key::Down, c.modifiers);
        EXPECT_EQ(list->getFocusedIndex().row, c.focus);
        EXPECT_EQ(selectedRows(), c.selected);
    }
    // Shift extends from the anchor over several steps, and back.
    list->setSelectMode(ItemSelectMode::Multi);
    list->selectIndex(5, R::Unknown);
    for (int i = 0; i < 3; ++i)
        key(Key::Down, kShift);
    EXPECT_EQ(selectedRows(), (std::vector<int>{5, 6, 7, 8}));
    key(Key::Up, kShift);
    // Shift-Up gives row 8 back because the range is taken anew from the anchor at 5 to the focus
    // at 7.
    EXPECT_EQ(selectedRows(), (std::vector<int>{5, 6, 7}));
}

TEST_F(VirtualSelectTest, NavigationSkipsRowsThatCannotBeChosenAndCyclesOnlyWhenAsked) {
    // After these changes the rows that can be chosen are 0 and 3 to 37, which is where all the
    // expected numbers below come from.
    source->change(1, {1, 20, ItemFlags::Separator});
    source->change(2, {2, 20, ItemFlags::Disabled});
    source->change(38, {38, 20, ItemFlags::Disabled});
    source->change(39, {39, 20, ItemFlags::Separator});
    list->setSelectMode(ItemSelectMode::Single);
    runFrame();
    list->selectIndex(0, R::Unknown);
    key(Key::Down);
    EXPECT_EQ(list->getValue(), 3);
    key(Key::Up);
    EXPECT_EQ(list->getValue(), 0);
    // Without cycling the key at the edge changes nothing and is still
    // reported as handled only while arrow keys are consumed.
    EXPECT_TRUE(key(Key::Up));
    EXPECT_EQ(list->getValue(), 0);
    list->setConsumeArrowKeys(false);
    EXPECT_FALSE(key(Key::Up));
    list->setArrowKeysCycle(true);
    // Consuming is still off, but this time the key does something, so it is reported as handled.
    // The step up from row 0 passes 39 and 38 and lands on 37.
    EXPECT_TRUE(key(Key::Up));
    EXPECT_EQ(list->getValue(), 37);
    key(Key::Down);
    EXPECT_EQ(list->getValue(), 0);
    key(Key::End);
    EXPECT_EQ(list->getValue(), 37);
    key(Key::Home);
    EXPECT_EQ(list->getValue(), 0);
    // The gamepad has its own cycle switch.
    list->selectIndex(0, R::Unknown);
    key(Key::GamepadUp);
    // Cycling for the arrow keys is still on here and has no effect on the gamepad key.
    EXPECT_EQ(list->getValue(), 0);
    list->setGamepadCycle(true);
    key(Key::GamepadUp);
    EXPECT_EQ(list->getValue(), 37);
}

TEST_F(VirtualSelectTest, PageHomeAndEndMoveTheViewAndTheFocusedRowStaysInView) {
    list->setSelectMode(ItemSelectMode::Single);
    // True only when the focused row has a widget and lies in the view with its whole height, from
    // 0 to 200.
    auto focusedInView = [this] {
        ZRWidget* row = rows().getRowWidget(list->getFocusedIndex());
        return row != nullptr && screenY(row) >= 0 && screenY(row) + row->getRect().h <= 200;
    };
    list->selectIndex(0, R::Unknown);
    key(Key::PageDown);
    // The next page step depends on which rows are in view, so the scroll has to come to rest
    // before another key is sent.
    settleScroll();
    // The last row in view was 9: the page goes to the one after it.
    EXPECT_EQ(list->getValue(), 10);
    EXPECT_EQ(scrollY(), 200);
    key(Key::PageDown);
    settleScroll();
    EXPECT_EQ(list->getValue(), 20);
    // Up from the first row in view (20), then a page up.
    key(Key::PageUp);
    settleScroll();
    EXPECT_EQ(list->getValue(), 19);
    // Row 19 ends at 400 and the view at 200 + 200, so paging up puts the new row at the bottom
    // edge.
    EXPECT_EQ(scrollY(), 200);
    // Runs from row 19 to row 34. The start is at the bottom edge, so the very first step already
    // has to scroll.
    for (int i = 0; i < 15; ++i) {
        key(Key::Down);
        settleScroll();
        EXPECT_TRUE(focusedInView()) << "after " << i + 1 << " downs";
    }
    key(Key::End);
    settleScroll();
    EXPECT_EQ(list->getValue(), 39);
    // 40 rows of 20 less the view of 200 leave 600 as the furthest position.
    EXPECT_EQ(scrollY(), 600);
    EXPECT_TRUE(focusedInView());
    key(Key::Home);
    settleScroll();
    EXPECT_EQ(list->getValue(), 0);
    EXPECT_EQ(scrollY(), 0);
    // Without select-on-page-navigation only the view moves.
    list->setSelectOnPageNavigation(false);
    key(Key::End);
    settleScroll();
    EXPECT_EQ(list->getValue(), 0);
    EXPECT_EQ(scrollY(), 600);
}

TEST_F(VirtualSelectTest, PressesSelectWithModifiersInMultiModeAndSelectAllTakesEveryRow) {
    list->setClickMode(ListClickMode::Down);
    press(rowWidget(2));
    // The plain press on row 2 set the anchor, and Shift takes everything from there to row 5.
    press(rowWidget(5), kShift);
    EXPECT_EQ(selectedRows(), (std::vector<int>{2, 3, 4, 5}));
    // Super switches the pressed row alone, so row 3, which was selected, drops out and the others
    // stay.
    press(rowWidget(3), kSuper);
    EXPECT_EQ(selectedRows(), (std::vector<int>{2, 4, 5}));
    // With both keys the range up to row 7 is added to the selection: it takes in row 3 again, and
    // row 2 stays.
    press(rowWidget(7), kSuper | kShift);
    EXPECT_EQ(selectedRows(), (std::vector<int>{2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(rowWidget(6)->hasState(WidgetState::Selected));
    // Single mode ignores the modifiers.
    list->setSelectMode(ItemSelectMode::Single);
    press(rowWidget(4), kShift);
    EXPECT_EQ(selectedRows(), (std::vector<int>{4}));
    list->setSelectMode(ItemSelectMode::Multi);
    WidgetEvent shortcut(EventType::Shortcut);
    // Select-all arrives as a shortcut event with the command id in its value, not as a key.
    shortcut.value = int32_t(ZRListViewVirtual::kSelectAllCommandId);
    EXPECT_TRUE(list->invokeEvent(shortcut));
    // All 40 rows count, though the view has room for ten: the selection does not need row
    // widgets.
    EXPECT_EQ(selectedRows().size(), 40u);
}

// Which presses and clicks select and click a row, by click mode and by
// whether the pointer is on the row itself or on a widget inside it.
TEST_F(VirtualSelectTest, ClickModesActOnThePressOrTheClick) {
    struct Case {
        ListClickMode mode;
        bool onCell;
        int clicksAfterPress;
        int clicksAfterRelease;
    };
    // The last number is 1 in each case: a row clicked on the press is not clicked again on the
    // release. ContentDown acts on the press only when the pointer is on a cell; on the bare row
    // it waits for the release, as Click does.
    const Case cases[] = {
        {ListClickMode::Down, false, 1, 1},       {ListClickMode::Down, true, 1, 1},
        {ListClickMode::ContentDown, true, 1, 1}, {ListClickMode::ContentDown, false, 0, 1},
        {ListClickMode::Click, true, 0, 1},       {ListClickMode::Click, false, 0, 1},
    };
    std::vector<std::pair<int, bool>> clicks;
    list->setItemClickCallback([&clicks](ZRListViewVirtual&, const ItemIndex& index, bool twice) {
        clicks.emplace_back(index.row, twice);
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "mode " << int(c.mode) << (c.onCell ? " on a cell" : " on the row"));
        list->setClickMode(c.mode);
        // Takes the selection of the case before away, so the check after the press can tell
        // whether this press made one.
        list->setValue(-1);
        clicks.clear();
        ZRWidget* target = c.onCell ? rowWidget(4)->getFirstChild() : rowWidget(4);
        const qk::Vec2T<int> p = target->convertToRoot(qk::Vec2T<int>{2, 2});
        ZRWidget::invokeMouseDown(root, p, target, MouseButton::Left, 1, 0, false);
        EXPECT_EQ(int(clicks.size()), c.clicksAfterPress);
        // Selecting and clicking go together: a press that does not click leaves the list without
        // a selection until the release.
        EXPECT_EQ(list->getValue(), c.clicksAfterPress > 0 ? 4 : -1);
        ZRWidget::invokeMouseUp(root, p, MouseButton::Left, 0, false);
        EXPECT_EQ(int(clicks.size()), c.clicksAfterRelease);
        EXPECT_EQ(list->getValue(), 4);
        if (!clicks.empty()) {
            EXPECT_EQ(clicks.back(), std::make_pair(4, false));
        }
    }
}

TEST_F(VirtualSelectTest, WithSelectOnHoverTheReleaseClicksTheHoveredItemOnce) {
    list->setSelectOnHover(true);
    list->setClickMode(ListClickMode::Click);
    std::vector<int> clicks;
    list->setItemClickCallback(
        [&clicks](ZRListViewVirtual&, const ItemIndex& index, bool) { clicks.push_back(index.row); });
    ZRWidget* cell = rowWidget(3)->getFirstChild();
    const qk::Vec2T<int> p = cell->convertToRoot(qk::Vec2T<int>{2, 2});
    ZRWidget::invokeMouseDown(root, p, cell, MouseButton::Left, 1, 0, false);
    // In this click mode a press alone selects nothing, as the test before shows. With
    // select-on-hover the row is selected already, but its click still waits for the release.
    EXPECT_EQ(list->getValue(), 3);
    EXPECT_TRUE(clicks.empty());
    // Drops what the press recorded, so only events of the release are counted.
    list->events.clear();
    ZRWidget::invokeMouseUp(root, p, MouseButton::Left, 0, false);
    EXPECT_EQ(clicks, std::vector<int>{3});
    // The list reports the row once.
    int withRow = 0;
    for (const WidgetEvent& e : list->events)
        if (e.type == EventType::Click && e.getItemIndex().isValid()) ++withRow;
    EXPECT_EQ(withRow, 1);
}

TEST_F(VirtualSelectTest, EnterClicksTheFocusedRowAsADoubleClick) {
    std::vector<std::pair<int, bool>> clicks;
    list->setItemClickCallback([&clicks](ZRListViewVirtual&, const ItemIndex& index, bool twice) {
        clicks.emplace_back(index.row, twice);
    });
    list->selectIndex(7, R::Unknown);
    key(Key::Enter);
    ASSERT_EQ(clicks.size(), 1u);
    // The second value is true although Enter was pressed once: the key stands for a double click,
    // and the event below carries a count of 2.
    EXPECT_EQ(clicks[0], std::make_pair(7, true));
    // The list reports the row once; the framework's own key click on the
    // list carries no row and goes no further.
    std::vector<const WidgetEvent*> rowClicks;
    for (const WidgetEvent& e : list->events)
        if (e.type == EventType::Click && e.getItemIndex().isValid()) rowClicks.push_back(&e);
    ASSERT_EQ(rowClicks.size(), 1u);
    EXPECT_EQ(rowClicks[0]->count, 2);
    EXPECT_EQ(rowClicks[0]->getItemIndex().row, 7);
}

TEST_F(VirtualSelectTest, AHitOnASeparatorGoesToItsNearestChoosableNeighbour) {
    source->change(5, {5, 20, ItemFlags::Separator});
    runFrame();
    const int x = 100;
    // The separator covers 100 to 119. A point 4 pixels into it is nearer to row 4, one 15 pixels
    // into it is nearer to row 6.
    EXPECT_EQ(list->getWidgetAt({x, 5 * 20 + 4}, true, nullptr), rowWidget(4));
    EXPECT_EQ(list->getWidgetAt({x, 5 * 20 + 15}, true, nullptr), rowWidget(6));
    // A separator with none beyond it hits nothing.
    source->change(0, {0, 20, ItemFlags::Separator});
    runFrame();
    // The point is in the upper half of row 0, which asks for a row above it. There is none, and
    // the hit does not turn to row 1 below.
    EXPECT_EQ(list->getWidgetAt({x, 3}, true, nullptr), nullptr);
}

TEST_F(VirtualSelectTest, APointerDraggedFromASelectedRowAsksForADragStart) {
    list->setClickMode(ListClickMode::Down);
    ZRWidget* row = rowWidget(3);
    const qk::Vec2T<int> p = row->convertToRoot(qk::Vec2T<int>{50, 10});
    ZRWidget::invokeMouseDown(root, p, row, MouseButton::Left, 1, 0, false);
    ASSERT_EQ(list->getValue(), 3);
    // Three pixels are still taken as an unsteady hand; the move to 12 pixels from the press point
    // below counts as a drag.
    ZRWidget::invokeMouseMove(root, {p.x + 3, p.y}, 0, false);
    EXPECT_EQ(list->count(EventType::Custom), 0);
    ZRWidget::invokeMouseMove(root, {p.x + 12, p.y + 2}, 0, false);
    const WidgetEvent* drag = list->last(EventType::Custom);
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(uint32_t(drag->value), ZRListViewVirtual::kDragStartEventId);
    // The event names the item that was pressed.
    EXPECT_EQ(drag->getItemIndex().row, 3);
    ZRWidget::invokeMouseUp(root, p, MouseButton::Left, 0, false);
}

TEST_F(VirtualSelectTest, RemovingTheFocusedRowPassesTheFocusToANeighbour) {
    list->setSelectMode(ItemSelectMode::Single);
    list->selectIndex(6, R::Unknown);
    // Both ends of the range are included, so this takes out row 6 alone.
    source->remove(6, 6);
    runFrame();
    ASSERT_TRUE(list->getFocusedIndex().isValid());
    // The old row 7 is now row 6, and the old row 5 has kept its number. The test leaves open
    // which side gets the focus, which is why the starting row for the next key is read from the
    // list.
    EXPECT_EQ(std::abs(list->getFocusedIndex().row - 6) <= 1, true) << list->getFocusedIndex().row;
    ZRWidget* focusedRow = list->getFocusedRowWidget();
    ASSERT_NE(focusedRow, nullptr);
    EXPECT_TRUE(focusedRow->hasState(WidgetState::Focused));
    // Keys go on from there.
    const int from = list->getFocusedIndex().row;
    key(Key::Down);
    EXPECT_EQ(list->getValue(), from + 1);
}

TEST_F(VirtualSelectTest, HandlersThatDeleteTheListEndTheHandlingQuietly) {
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"changed handler on a key", [this] { key(Key::Down); }},
        {"changed handler on a press", [this] { press(rowWidget(5)); }},
        {"click callback on enter", [this] { key(Key::Enter); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case deletes its list, so each one needs a new list with its own source, mode,
        // selection and focus.
        list = new RecordingList();
        list->setRect(0, 0, 300, 200);
        root->addChildRelative(list, WidgetZRel::Before, nullptr);
        list->setSource(source.get(), ItemIndex::kInvalidIndex);
        list->setClickMode(ListClickMode::Down);
        settle();
        list->selectIndex(2, R::Unknown);
        ZRWidget::setFocusedWidget(list, 0);
        // Turns null when the list is deleted, which makes the check possible without touching the
        // list itself.
        WidgetSafePtrT<ZRWidget> watch(list);
        list->onEventHook = [this](const WidgetEvent& e) {
            if (e.type == EventType::Changed) list->die();
            return false;
        };
        // Serves the Enter case: row 2 is selected already, so no Changed comes first and the
        // click callback is what deletes the list.
        list->setItemClickCallback([](ZRListViewVirtual& l, const ItemIndex&, bool) { l.die(); });
        list->onEventHook = [this](const WidgetEvent& e) {
            if (e.type != EventType::Changed) return false;
            // The list may not be used after this call, so the hook returns at once. In the press
            // case the release that press() sends afterwards finds the list gone.
            list->die();
            return true;
        };
        c.act();
        EXPECT_EQ(watch.get(), nullptr);
        // The pointer no longer leads to a list, so it is cleared before anything else can use it.
        // The frame after it shows that no work left over needs the deleted list.
        list = nullptr;
        runFrame();
    }
}

TEST_F(VirtualSelectTest, RemovingTheRootOverrideResetsTheListAndScrollingWaitsForQueuedRemovals) {
    auto tree = std::make_unique<VectorSource>(20);
    list->setSource(source.get(), source->at(3));
    settle();
    EXPECT_EQ(list->getRootIndex(), source->at(3));
    source->remove(2, 4);
    // The removal takes rows 2 to 4 and with them the root at 3. The list must not adopt the row
    // that has moved into the gap, and it falls back to the root at once, before any frame has
    // run.
    EXPECT_FALSE(list->getRootIndex() == source->at(2));
    EXPECT_TRUE(list->getRootIndex().isRoot());
    settle();
    list->setSource(source.get(), ItemIndex::kInvalidIndex);
    settle();
    source->remove(30, 31);
    // Refused while the removal is still queued, even though row 20 lies above the removed rows
    // and keeps its number. After the frame the same call goes through.
    EXPECT_FALSE(list->scrollToIndex(source->at(20)));
    runFrame();
    EXPECT_TRUE(list->scrollToIndex(source->at(20)));
}

} // namespace
} // namespace zr::test
