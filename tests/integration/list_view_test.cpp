/*
 * Drives a tree list view with real clicks, keys and drags, and compares its selection, scrolling,
 * expansion and drop marker with the model and the captured frame. The fixture addresses top-level
 * items by row number and looks their widgets up anew when a position is needed, because scrolling
 * and expanding move them. Input takes effect as frames run, so settle or step stands between an
 * action and its check. In the two drag tests a handler on the list plays the application, which
 * has to claim the drag and name the drop target.
 */
#include "window_app.h"
#include "zr/list/list_widget_registrations.h"
#include "zr/list/zr_list_view.h"
#include "zr/widget/widget_event.h"
#include "zr/widget/zr_widget.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <string>

// A tree list view in a real window, driven through XTest: clicks with
// modifiers, keys, expanding and collapsing, and an in-app drag that shows
// the drop line.

namespace e2e {
namespace {

// Sixteen top-level items: the folder at 0 with three children, then "Row i" at index i. At 20
// pixels or more a row they need at least 320 of the 150 pixels on hand, so the list has to
// scroll.
std::string scene() {
    std::string s = "ZRListView\n"
                    "\tid list\n"
                    "\tlp\n\t\twidth 220\n\t\theight 150\n"
                    "\ttree true\n"
                    "\tmultiselect true\n"
                    "\titems\n"
                    "\t\titem\n\t\t\ttext Folder\n"
                    "\t\t\titem\n\t\t\t\ttext Inner A\n"
                    "\t\t\titem\n\t\t\t\ttext Inner B\n"
                    "\t\t\titem\n\t\t\t\ttext Inner C\n";
    for (int i = 1; i < 16; ++i) s += "\t\titem\n\t\t\ttext Row " + std::to_string(i) + "\n";
    return s;
}

// Repeated from the style sheet below, for the selected row and the drop marker; the two must
// change together.
constexpr uint32_t kSelected = 0xC03030, kMarker = 0x30C030;

const char* const kSheet = "#root { background-color: #202020 }"
                           "ZRListView { background-color: #303030; color: #ffffff }"
                           "ZRListRow { min-height: 20px }"
                           ".expand-btn { width: 12px; height: 12px; background-color: #808080 }"
                           "ZRListRow:selected { background-color: #c03030 }"
                           ".drop-marker { background-color: #30c030 }";

// Opens the tree and offers helpers that take a top-level row number. list and items point into
// the window's widgets and are not owned here.
class ListViewWindowConcurrent : public WindowApp {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        if (HasFatalFailure()) return;
        // Registered ahead of open, which needs the list's types to build the scene.
        zr::registerListWidgets();
        const std::string text = scene();
        open(320, 240, text.c_str(), kSheet);
        if (HasFatalFailure()) return;
        settle();
        list = zr::typedCast<zr::ZRListView>(widget("list"));
        ASSERT_NE(list, nullptr);
        items = &list->getItems();
    }
    // Counts children of the root, not visible rows: at(5) is "Row 5" whether the folder is open
    // or closed.
    zr::ItemIndex at(int row) { return items->getIndexChild(row, items->getRootIndex()); }
    zr::ZRSubtreeLayout* subtree(int row) { return list->getSubtreeWidget(at(row), true); }
    // Measures the item's own row, so an open folder's children do not add to its height.
    qk::RectT<int> rowRect(zr::ZRSubtreeLayout* s) { return s->getRow()->getRectInRoot(); }
    // The right end of a row, clear of its text.
    qk::Vec2T<int> rowPoint(int row) {
        const qk::RectT<int> r = rowRect(subtree(row));
        return {r.x + r.w - 6, r.y + r.h / 2};
    }
    void clickRow(int row) {
        // Read at the moment of the click, as an earlier step may have scrolled the list.
        const qk::Vec2T<int> p = rowPoint(row);
        click(p.x, p.y);
        settle(2);
    }
    bool isSelected(int row) { return list->isSelected(at(row)); }
    // True when the focused row lies wholly inside the scroll area; a row cut off at either edge,
    // or no focused widget, gives false.
    bool focusedRowInView() {
        zr::ZRSubtreeLayout* f = list->getFocusedSubtreeWidget();
        if (f == nullptr) return false;
        const qk::RectT<int> r = rowRect(f);
        const qk::RectT<int> view = list->getScrollRoot()->getRectInRoot();
        return r.y >= view.y && r.y + r.h <= view.y + view.h;
    }

    zr::ZRListView* list = nullptr;
    zr::StringItemSource* items = nullptr;
};

TEST_F(ListViewWindowConcurrent, ClickShiftClickAndCtrlClick) {
    clickRow(1);
    EXPECT_TRUE(isSelected(1));
    const qk::Vec2T<int> p1 = rowPoint(1);
    EXPECT_TRUE(nearColour(capture().at(p1.x, p1.y), kSelected, 8)) << saveLastFrame("click");
    // Shift extends the selection from row 1, clicked before, to row 3. The key is let go at once
    // so that later clicks arrive without it.
    holdKey(XK_Shift_L, true);
    clickRow(3);
    holdKey(XK_Shift_L, false);
    EXPECT_TRUE(isSelected(1) && isSelected(2) && isSelected(3));
    EXPECT_FALSE(isSelected(4));
    // Ctrl arrives as the command key and toggles one row.
    holdKey(XK_Control_L, true);
    clickRow(2);
    holdKey(XK_Control_L, false);
    settle(2);
    EXPECT_FALSE(isSelected(2));
    EXPECT_TRUE(isSelected(1) && isSelected(3));
    const qk::Vec2T<int> p2 = rowPoint(2), p3 = rowPoint(3);
    // One frame serves both checks: row 2 has lost its highlight while row 3 beside it still has
    // one.
    const Screenshot shot = capture();
    EXPECT_FALSE(nearColour(shot.at(p2.x, p2.y), kSelected, 8)) << saveLastFrame("ctrl-click");
    EXPECT_TRUE(nearColour(shot.at(p3.x, p3.y), kSelected, 8)) << saveLastFrame("ctrl-click");
}

TEST_F(ListViewWindowConcurrent, KeysKeepTheFocusedRowInView) {
    clickRow(1);
    // The view holds about seven rows, so twelve steps down must scroll. Checking after each press
    // catches a row that is out of view for just one step.
    for (int i = 0; i < 12; ++i) {
        tapKey(XK_Down);
        settle(2);
        ASSERT_TRUE(focusedRowInView()) << "after " << i + 1 << " downs";
    }
    // Twelve presses from row 1 end at row 13; the closed folder adds no rows to the count.
    EXPECT_EQ(list->getSelection().focusIndex.get(), at(13));
    EXPECT_GT(list->getScrollInfo().y.position, 0);
    for (int i = 0; i < 12; ++i) {
        tapKey(XK_Up);
        settle(2);
        ASSERT_TRUE(focusedRowInView()) << "after " << i + 1 << " ups";
    }
    tapKey(XK_End);
    settle(3);
    EXPECT_EQ(list->getScrollInfo().y.position, list->getScrollInfo().y.max);
    tapKey(XK_Page_Up);
    settle(3);
    EXPECT_LT(list->getScrollInfo().y.position, list->getScrollInfo().y.max);
    tapKey(XK_Home);
    settle(3);
    EXPECT_EQ(list->getScrollInfo().y.position, 0);
}

TEST_F(ListViewWindowConcurrent, ExpandAndCollapseAnimate) {
    clickRow(0);
    zr::ZRSubtreeLayout* folder = subtree(0);
    ASSERT_FALSE(folder->isExpanded());
    // The top of "Row 1" serves as the gauge: it moves down by the height the folder's children
    // take.
    const int rowY = rowRect(subtree(1)).y;
    tapKey(XK_Right);
    // A frame that adds no time takes the key press in, then a tenth of a second catches the
    // animation under way.
    step(0);
    step(0.1);
    const int partWay = rowRect(subtree(1)).y;
    // Thirty steps of 1/30 make one second, time for the animation to finish.
    for (int i = 0; i < 30; ++i) step(1.0 / 30);
    settle(2);
    const int expandedY = rowRect(subtree(1)).y;
    EXPECT_TRUE(folder->isExpanded());
    EXPECT_GT(partWay, rowY) << "the rows below move down while the children grow in";
    EXPECT_LT(partWay, expandedY) << "part way through the animation";
    const int rowH = rowRect(folder).h;
    // A lower bound, so any spacing between the rows may add to the three heights.
    EXPECT_GE(expandedY - rowY, 3 * rowH) << "three child rows opened";
    tapKey(XK_Down);
    settle(2);
    // Down from an open folder enters it, so the focus is on its first child and not on "Row 1".
    EXPECT_EQ(list->getSelection().focusIndex.get(), items->getIndexChild(0, at(0)));
    // The focus is on a child, so it takes two presses: the first goes back to the folder, the
    // second closes it.
    tapKey(XK_Left);
    settle(2);
    tapKey(XK_Left);
    for (int i = 0; i < 30; ++i) step(1.0 / 30);
    settle(2);
    EXPECT_FALSE(folder->isExpanded());
    EXPECT_EQ(rowRect(subtree(1)).y, rowY);
    // The button beside the item opens it as well.
    const qk::RectT<int> b = folder->getWrapper()->getExpandButton()->getRectInRoot();
    ASSERT_GT(b.w, 0);
    click(b.x + b.w / 2, b.y + b.h / 2);
    for (int i = 0; i < 30; ++i) step(1.0 / 30);
    settle(2);
    EXPECT_TRUE(folder->isExpanded());
    EXPECT_EQ(rowRect(subtree(1)).y, expandedY);
}

TEST_F(ListViewWindowConcurrent, DragShowsTheDropLine) {
    bool dragging = false;
    zr::DragDropInsertIndex dropped;
    list->addEventHandler(
        [&](zr::ZRWidget*, const zr::WidgetEvent& e) {
            // Custom events share one type, and the value tells them apart. Returning true claims
            // the drag for this handler.
            if (e.type == zr::EventType::Custom && uint32_t(e.value) == zr::ZRListView::kDragStartEventId) {
                dragging = true;
                return true;
            }
            // Before a drag has started, moves and releases are left to the list.
            if (!dragging) return false;
            if (e.type == zr::EventType::MouseMove) {
                // The owner asks where a drop at the pointer would go.
                zr::ZRWidget* hit = list->getWidgetAt({e.targetX, e.targetY}, true, nullptr);
                if (hit == nullptr) return false;
                // The event's position is relative to the list, while the copy is aimed at the hit
                // widget. With the widget at y 100 in the list, a pointer at 105 becomes 5.
                const qk::RectT<int> r = hit->getRectInAncestor(list, false);
                zr::WidgetEvent over(zr::EventType::DragOver);
                over.target = hit;
                over.targetX = e.targetX - r.x;
                over.targetY = e.targetY - r.y;
                list->setDragDropTarget(list->getDragDropInsertIndex(over));
            } else if (e.type == zr::EventType::MouseUp) {
                // The target is read before it is cleared, since clearing it takes the marker away
                // as well.
                dropped = list->getDragDropTarget();
                list->setDragDropTarget({});
                dragging = false;
            }
            return false;
        },
        7);
    clickRow(2);
    // Held by the row's expand area: the text cell keeps drags for itself.
    const qk::Vec2T<int> from{rowRect(subtree(2)).x + 4, rowPoint(2).y};
    const qk::RectT<int> target = rowRect(subtree(5));
    pointerTo(from.x, from.y);
    settle(1);
    button(1, true);
    settle(1);
    // Moves in small steps, as a hand would. With rows of 20 pixels from y 0, the drag starts at
    // 50 and visits 62, 68 and so on to 98; the move after the loop lands on 102 exactly.
    for (int y = from.y + 12; y <= target.y + 2; y += 6) {
        pointerTo(from.x, y);
        settle(1);
    }
    pointerTo(from.x, target.y + 2);
    settle(3);
    EXPECT_TRUE(dragging) << "moving a selected row starts a drag";
    ASSERT_NE(list->getDropMarker(), nullptr);
    const qk::RectT<int> line = list->getDropMarker()->getRectInRoot();
    // The line marks the boundary above row 5, so its middle must be within 3 pixels of that row's
    // top.
    EXPECT_NEAR(line.y + line.h / 2, target.y, 3);
    EXPECT_TRUE(nearColour(capture().at(line.x + line.w / 2, line.y + line.h / 2), kMarker, 8))
        << saveLastFrame("drop-line");
    button(1, false);
    settle(2);
    // Two pixels below the top edge of row 5 means before that row, not into it.
    EXPECT_EQ(dropped.index, at(5));
    EXPECT_EQ(dropped.position, zr::DragDropInsertIndex::Before);
    EXPECT_EQ(list->getDropMarker(), nullptr);
}

TEST_F(ListViewWindowConcurrent, TreeLinesJoinTheChildrenOfAnOpenItem) {
    list->setDrawTreeLines(true);
    zr::ZRSubtreeLayout* folder = subtree(0);
    folder->setExpanded(true, false);
    settle(3);
    // The folder's third and last child, where the tree line ends.
    zr::ZRSubtreeLayout* last = list->getSubtreeWidget(items->getIndexChild(2, at(0)), false);
    ASSERT_NE(last, nullptr);
    const qk::RectT<int> b = folder->getWrapper()->getExpandButton()->getRectInRoot();
    const qk::RectT<int> top = rowRect(folder), end = rowRect(last);
    // The offset of 14 is scaled like the widget's own sizes, so the sample follows the display's
    // scale.
    const int x = b.x + b.w / 2 + folder->dimConv().scaleInt(14);
    // Halfway between the folder's lower edge and the middle of the last child. With rows of 20
    // pixels from y 0 that is (20 + 60 + 10) / 2 = 45, beside the second child.
    const int y = (top.y + top.h + end.y + end.h / 2) / 2;
    const Screenshot shot = capture();
    // The sheet gives the line no colour, so anything that differs from the list's background
    // counts as the line.
    EXPECT_FALSE(nearColour(shot.at(x, y), 0x303030, 4)) << saveLastFrame("tree-line");
    EXPECT_TRUE(nearColour(shot.at(x + 3, y), 0x303030, 4) || nearColour(shot.at(x + 3, y), kSelected, 4))
        << "the line is one unit wide " << saveLastFrame("tree-line");
    folder->setExpanded(false, false);
    settle(3);
    EXPECT_TRUE(nearColour(capture().at(x, top.y + top.h + 2), 0x303030, 4)) << "no line under a closed item "
                                                                             << saveLastFrame("closed");
}

TEST_F(ListViewWindowConcurrent, DraggingNearTheBottomEdgeScrolls) {
    bool dragging = false;
    list->addEventHandler(
        [&](zr::ZRWidget*, const zr::WidgetEvent& e) {
            if (e.type == zr::EventType::Custom && uint32_t(e.value) == zr::ZRListView::kDragStartEventId) {
                dragging = true;
                // One fixed target is set when the drag starts and stays as it is; this test is
                // about scrolling and not about where a drop would go.
                list->setDragDropTarget({at(2), zr::DragDropInsertIndex::Into});
                return true;
            }
            return false;
        },
        7);
    clickRow(2);
    const qk::Vec2T<int> from{rowRect(subtree(2)).x + 4, rowPoint(2).y};
    const qk::RectT<int> view = list->getScrollRoot()->getRectInRoot();
    pointerTo(from.x, from.y);
    settle(1);
    button(1, true);
    settle(1);
    // A move of 12 pixels with the button held is enough to turn the press into a drag.
    pointerTo(from.x, from.y + 12);
    settle(2);
    ASSERT_TRUE(dragging);
    // Inside the bottom zone, past its inner edge.
    pointerTo(from.x, view.y + view.h - 4);
    settle(2);
    const int64_t before = list->getScrollInfo().y.position;
    // The pointer rests during these ten frames, a sixth of a second in all, so the scrolling has
    // to come from the clock and not from further moves.
    for (int i = 0; i < 10; ++i) step(1.0 / 60);
    EXPECT_GT(list->getScrollInfo().y.position, before) << "the list scrolls toward the pointer";
    button(1, false);
    settle(2);
    // This handler does not act on the release, so the target is cleared by hand.
    list->setDragDropTarget({});
}

} // namespace
} // namespace e2e
