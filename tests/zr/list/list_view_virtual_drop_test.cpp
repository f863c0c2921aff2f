/*
 * Checks how a virtual list shows where a dragged item would land. The tests fill the list, set a
 * target, run a frame and then look at two signs: the drop-target state on a row widget, gathered
 * by markedRows(), and the line returned by getDropMarker(). A drop into a row shows the first and
 * a drop before a row shows the second, never both at once. Either sign belongs to an item, so it
 * must come and go as scrolling brings that item in and out of view.
 */
#include "virtual_list_fixture.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

class VirtualDropTest : public VirtualListFixture {
protected:
    // Row widgets that carry the drop-target state, by the item they show.
    std::vector<int> markedRows() {
        // Walks the widgets that exist, not the items, so a mark left behind on a recycled row is
        // reported under the item that row shows now.
        std::vector<int> out;
        for (ZRWidget* w = rows().getFirstChild(); w != nullptr; w = w->getNextSibling())
            if (w->hasState(WidgetState::DropTarget)) out.push_back(static_cast<ZRVirtualListRow*>(w)->itemIndex.row);
        return out;
    }
    // Runs a frame after setting the target, so the checks that follow see the marks as they stand
    // after an update.
    void target(int row, int32_t position) {
        list->setDragDropTarget({source->at(row), position});
        runFrame();
    }
};

TEST_F(VirtualDropTest, AnIntoTargetMarksOnlyTheRowShowingItsItem) {
    show(100);
    target(3, DragDropInsertIndex::Into);
    EXPECT_EQ(markedRows(), std::vector<int>{3});
    EXPECT_EQ(list->getDropMarker(), nullptr) << "a drop into a row draws no line";
    target(5, DragDropInsertIndex::Into);
    EXPECT_EQ(markedRows(), std::vector<int>{5}) << "the mark moves, none is left behind";
    list->setDragDropTarget({});
    runFrame();
    EXPECT_TRUE(markedRows().empty());
    EXPECT_EQ(list->getDragDropTarget(), DragDropInsertIndex{});
}

TEST_F(VirtualDropTest, ABeforeTargetDrawsALineCentredOnTheTopEdgeOfItsRow) {
    show(100);
    // At 50 with rows of 20, row 2 is cut in half at the top and row 6 starts at 6 * 20 - 50 = 70.
    scrollTo(50);  // rows no longer start at the top of the container
    target(6, DragDropInsertIndex::Before);
    ZRWidget* line = list->getDropMarker();
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(markedRows().empty());
    const ZRVirtualListRow* row = list->getRowWidget(source->at(6));
    ASSERT_NE(row, nullptr);
    const qk::RectT<int> lr = line->getRectInRoot(), rr = row->getRectInRoot();
    EXPECT_EQ(lr.y + lr.h / 2, rr.y);
    EXPECT_EQ(lr.w, rr.w);
    target(6, DragDropInsertIndex::Into);
    EXPECT_EQ(list->getDropMarker(), nullptr) << "the line goes when the drop would go into the row";
}

// Rows are recycled for other items as the list scrolls: the mark has to
// stay with the item, not with the widget that once showed it.
TEST_F(VirtualDropTest, TheMarkFollowsItsItemAcrossScrollingAndRecycledRows) {
    show(1000);
    target(2, DragDropInsertIndex::Into);
    ASSERT_EQ(markedRows(), std::vector<int>{2});
    // Puts item 500 at the top, far enough from item 2 that no row in hand shows it.
    scrollTo(20 * 500);
    EXPECT_TRUE(markedRows().empty()) << "no recycled row keeps the state for another item";
    EXPECT_EQ(list->getDropTargetRow(), nullptr);

    target(700, DragDropInsertIndex::Before);
    EXPECT_EQ(list->getDropMarker(), nullptr) << "an item out of view shows no line";
    // Item 700 starts at 14000 and the view at 13900, so the line belongs 100 pixels below the top
    // of the view.
    scrollTo(20 * 695);
    ASSERT_NE(list->getDropMarker(), nullptr) << "the line appears once the item is in view";
    const ZRVirtualListRow* row = list->getRowWidget(source->at(700));
    ASSERT_NE(row, nullptr);
    const qk::RectT<int> lr = list->getDropMarker()->getRectInRoot();
    EXPECT_EQ(lr.y + lr.h / 2, row->getRectInRoot().y);
    scrollTo(0);
    EXPECT_EQ(list->getDropMarker(), nullptr);
}

TEST_F(VirtualDropTest, ATargetWithoutAnItemOrPositionClearsTheMark) {
    show(20);
    const DragDropInsertIndex cleared[] = {
        {ItemIndex::kInvalidIndex, DragDropInsertIndex::Into},
        {ItemIndex::kInvalidIndex, DragDropInsertIndex::Before},
        {source->at(1), DragDropInsertIndex::None},
    };
    for (const DragDropInsertIndex& t : cleared) {
        SCOPED_TRACE(testing::Message() << "position " << t.position);
        // A live line comes first in each round, otherwise the checks for its absence would pass
        // without anything having been cleared.
        target(1, DragDropInsertIndex::Before);
        ASSERT_NE(list->getDropMarker(), nullptr);
        list->setDragDropTarget(t);
        runFrame();
        EXPECT_EQ(list->getDropMarker(), nullptr);
        EXPECT_TRUE(markedRows().empty());
        EXPECT_EQ(list->getDragDropTarget(), DragDropInsertIndex{});
    }
}

} // namespace
} // namespace zr::test
