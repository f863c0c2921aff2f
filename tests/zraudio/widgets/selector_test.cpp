/*
 * Tests ZRSelector, a grid of options in which at most one is selected. The first tests use bare
 * selectors to check how indices map to cells, points and values and how arrow moves wrap. The
 * fixture tests then send pointer and key events to a placed selector with an incomplete last row,
 * whose empty cells are an edge case of their own. Pending and settled changes are counted
 * separately.
 */
#include "gesture_fixture.h"
#include "zraudio/widgets/zr_selector.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zr::test {
namespace {

const char* const kSeven[] = {"a", "b", "c", "d", "e", "f", "g"};

// The cell is given as column, then row, whichever way the options fill the grid.
struct CellCase {
    bool rowsFirst;
    int columns, count, index;
    qk::Vec2T<int> cell;
};

TEST(SelectorGrid, OptionsFillRowsOrColumns) {
    // Seven options in 3 columns need 3 rows. Filling rows first, index 6 is column 0 of row 2;
    // filling columns first, it is 6 / 3 = column 2, row 0. In the last case the 5 columns shrink
    // to the 3 options.
    const CellCase cases[] = {
        {true, 3, 7, 4, {1, 1}}, {true, 3, 7, 6, {0, 2}},  {false, 3, 7, 4, {1, 1}},
        {false, 3, 7, 6, {2, 0}}, {false, 2, 6, 3, {1, 0}}, {true, 5, 3, 2, {2, 0}},
    };
    for (const CellCase& c : cases) {
        ZRSelector s;
        s.setOptions(kSeven, c.count);
        s.setColumns(c.columns);
        s.setHorizontalFirst(c.rowsFirst);
        EXPECT_EQ(s.cellOf(c.index), c.cell) << c.rowsFirst << " " << c.columns << " " << c.index;
        EXPECT_EQ(s.indexOfCell(c.cell.x, c.cell.y), c.index);
    }
    ZRSelector s;
    s.setOptions(kSeven, 3);
    s.setColumns(5);
    // columnCount() is limited by the number of options, while columns() returns the setting,
    // which is at least 1.
    EXPECT_EQ(s.columnCount(), 3);
    s.setColumns(0);
    EXPECT_EQ(s.columns(), 1);
    s.setColumns(-4);
    EXPECT_EQ(s.columns(), 1);
}

TEST(SelectorGrid, MarginFollowsTheShortSide) {
    struct Case {
        int w, h, margin;
    };
    // A short side of 60 gives 3. The same ratio would give 1 for 20 and 10 for 200, but the
    // margins there are 2 and 8.
    for (const Case& c : {Case{40, 20, 2}, Case{200, 200, 8}, Case{100, 60, 3}}) {
        ZRSelector s;
        s.setRect(0, 0, c.w, c.h);
        EXPECT_EQ(s.grid().m, c.margin) << c.w << "x" << c.h;
    }
}

TEST(SelectorGrid, HitTestsMapPointsToOptions) {
    // 7 options in rows of 3 over a 100 x 60 grid area (margin 3 of 106 x 66).
    ZRSelector s;
    s.setRect(0, 0, 106, 66);
    s.setOptions(kSeven, 7);
    s.setColumns(3);
    s.setHorizontalFirst(true);
    struct Case {
        qk::Vec2T<int> point;
        int index;
    };
    // Cells are 33.3 by 20 inside the margin. 40, 30 is 37, 27 from the grid's corner, so column 1
    // of row 1, option 4. Points in the margin count for the nearest cell, as 105, 10 does for
    // option 2. The last row holds only option 6, so its other two cells give -1.
    const Case cases[] = {
        {{4, 4}, 0},   {{0, 0}, 0},    {{40, 30}, 4}, {{102, 62}, -1}, {{50, 62}, -1},
        {{10, 62}, 6}, {{105, 10}, 2}, {{37, 23}, 4}, {{35, 22}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(s.indexAt(c.point), c.index) << c.point.x << "," << c.point.y;
    ZRSelector empty;
    empty.setRect(0, 0, 100, 60);
    EXPECT_EQ(empty.indexAt({50, 30}), -1);
}

TEST(SelectorValue, ValuesRoundToOptions) {
    struct Case {
        double value;
        bool allowNone;
        int selected;
    };
    // Halves round up, so 2.5 selects 3. -0.6 rounds to -1, which stands for no selection where
    // that is allowed and is raised to 0 where it is not. 99 stops at the last of the four
    // options.
    const Case cases[] = {{2.5, false, 3}, {-0.4, false, 0}, {-0.6, true, -1}, {-0.6, false, 0}, {99, false, 3}};
    for (const Case& c : cases) {
        ZRSelector s;
        s.setOptions(kSeven, 4);
        s.setAllowNoSelection(c.allowNone);
        s.setValueDouble(c.value);
        EXPECT_EQ(s.selectedIndex(), c.selected) << c.value;
    }
    ZRSelector s;
    s.setRange(10, 20);
    // Without options the value is still the minimum of the range.
    EXPECT_EQ(s.getValueDouble(), 10);
    s.setOptions(kSeven, 4);
    s.setValueDouble(12);
    // Options are one unit apart from the minimum and are not spread over the range: 12 is two
    // above 10 and so option 2, although the range goes on to 20.
    EXPECT_EQ(s.selectedIndex(), 2);
    EXPECT_EQ(s.getValueDouble(), 12);
}

struct MoveCase {
    const char* name;
    bool rowsFirst;
    int columns, count, start, dx, dy, expected;
};

TEST(SelectorKeys, ArrowsMoveThroughTheGrid) {
    // A move past the end of a row or column goes on in the next one, and from the last option to
    // the first. With 7 options in rows of 3, right from 6 meets two empty cells, passes over both
    // and ends at 0; left from 0 does the reverse.
    const MoveCase cases[] = {
        {"down wraps into the next column", false, 2, 6, 2, 0, 1, 3},
        {"up wraps into the previous column", false, 2, 6, 3, 0, -1, 2},
        {"up from the first wraps to the last", false, 2, 6, 0, 0, -1, 5},
        {"right wraps to the next row", true, 3, 6, 2, 1, 0, 3},
        {"right from the last wraps to the first", true, 3, 6, 5, 1, 0, 0},
        {"left wraps to the previous row", true, 3, 6, 3, -1, 0, 2},
        {"right skips empty cells", true, 3, 7, 6, 1, 0, 0},
        {"left onto empty cells skips them", true, 3, 7, 0, -1, 0, 6},
        {"down in one column", false, 1, 4, 1, 0, 1, 2},
    };
    for (const MoveCase& c : cases) {
        ZRSelector s;
        s.setOptions(kSeven, c.count);
        s.setColumns(c.columns);
        s.setHorizontalFirst(c.rowsFirst);
        s.setSelectedIndex(c.start);
        s.moveSelection(c.dx, c.dy);
        EXPECT_EQ(s.selectedIndex(), c.expected) << c.name;
    }
    ZRSelector s;
    s.setOptions(kSeven, 4);
    s.setAllowNoSelection(true);
    // With nothing selected, a move starts from the previous option, so down from 2 gives 3.
    s.setPreviousSelected(2);
    s.moveSelection(0, 1);
    EXPECT_EQ(s.selectedIndex(), 3);
}

class SelectorTest : public GestureFixture {
protected:
    void SetUp() override {
        GestureFixture::SetUp();
        // 7 options in rows of 3; cells of 100 / 3 x 20 from (103, 103).
        selector = place(new ZRSelector(), {100, 100, 106, 66});
        selector->setOptions(kSeven, 7);
        selector->setColumns(3);
        selector->setHorizontalFirst(true);
    }
    ZRSelector* selector = nullptr;
};

TEST_F(SelectorTest, ClicksSelectAndEmptyCellsDoNothing) {
    press({140, 130});
    release({140, 130});
    EXPECT_EQ(selector->selectedIndex(), 4);
    pause();
    // This point is 50, 62 inside the widget, an empty cell of the last row. The selection stays,
    // because no selection is not allowed here.
    press({150, 162});
    release({150, 162});
    EXPECT_EQ(selector->selectedIndex(), 4);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(pendingChanges, 0);
}

TEST_F(SelectorTest, HoverPreviewsArePending) {
    selector->setChangeOnHover(true);
    selector->setPointerPending(true);
    selector->setAllowNoSelection(true);
    moveTo({105, 105});
    moveTo({140, 110});
    moveTo({140, 130});
    EXPECT_EQ(selector->selectedIndex(), 4);
    EXPECT_EQ(selector->hoverIndex(), 4);
    // The three moves cross options 0, 1 and 4, and each one counts as a pending change.
    EXPECT_EQ(pendingChanges, 3);
    // An empty cell of the incomplete last row clears the selection.
    moveTo({150, 162});
    EXPECT_EQ(selector->selectedIndex(), -1);
    EXPECT_EQ(changes, 0);
}

TEST_F(SelectorTest, HoverChangesNothingWhileTheSelectorHoldsThePointer) {
    selector->setChangeOnHover(true);
    press({105, 105});
    EXPECT_EQ(selector->selectedIndex(), 0);
    // The drag rules select instead, and with no-selection allowed a drag
    // that leaves the widget clears it.
    moveTo({140, 130});
    EXPECT_EQ(selector->selectedIndex(), 4);
    selector->setAllowNoSelection(true);
    // x 300 is beyond the right edge at 206. The button is still down, so the selector keeps
    // receiving the drag.
    moveTo({300, 130});
    EXPECT_EQ(selector->selectedIndex(), -1);
    release({300, 130});
}

TEST_F(SelectorTest, CloseRestoresThePreviousOptionAndTravelsOn) {
    selector->setAllowNoSelection(true);
    selector->setPreviousSelected(2);
    selector->setSelectedIndex(5);
    WidgetEvent close(EventType::Shortcut);
    close.value = int32_t(makeZRID("close"));
    close.target = selector;
    // The event is acted on but reported as not handled, so whoever holds the selector can react
    // to it too, as a popup does by closing.
    EXPECT_FALSE(selector->onEvent(close));
    EXPECT_EQ(selector->selectedIndex(), 2);
}

TEST_F(SelectorTest, ArrowKeysAreHandled) {
    selector->setSelectedIndex(0);
    WidgetEvent key(EventType::KeyDown);
    key.key = Key::Right;
    key.target = selector;
    EXPECT_TRUE(selector->onEvent(key));
    EXPECT_EQ(selector->selectedIndex(), 1);
    key.key = Key::Enter;
    // Enter is left to the owner of the selector; a selector box uses it to commit the choice.
    EXPECT_FALSE(selector->onEvent(key));
}

} // namespace
} // namespace zr::test
