/*
 * Plays drags over a tree view with simulated pointer input and checks when a drag starts, what it
 * shows, where it would drop and who receives the drop. A drag begins by a press and a move, or
 * directly through startTreeDrag; the tests then find its handler through the mouse capture and
 * feed it moves, a drop or a cancel. The recording policy stands between view and test: its answer
 * steers the view, and its logs show what the view asked and delivered. The left button's state is
 * global, so tests set it before a drag and TearDown releases it.
 */
#include "tree_fixture.h"
#include "zr/controls/zr_label.h"
#include "zr/dragdrop/drag_drop.h"
#include "zr/input/input_state.h"
#include "zr/tree/tree_drag_row_image.h"
#include "zr/widget/widget_context_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zr::test {
namespace {

using P = TreeDropPosition;

// Accepts what `answer` says; leaves can be made to hand over to their
// parents. Records what it was asked and what was dropped.
class RecordingPolicy : public TreeDragAndDrop {
public:
    // Logs the question before answering, so asked.back() is the target the view settled on last.
    // The answer is copied, so a retarget set here does not leak into the next call.
    TreeDragOverResult onDragOver(const TreeDragData&, const ItemIndex& target, TreeDropPosition position,
                                  ModifierKeys) override {
        asked.push_back({target.id, position});
        TreeDragOverResult r = answer;
        // A target counts as a leaf when it neither claims possible children nor has any. A
        // collapsed parent with two children fails this test, so the handing over stops there.
        if (leavesRetarget && !target.maybeHasChildren() && target.source->getNumChildren(target) == 0)
            r.retarget = 1;
        return r;
    }
    // dropped grows with each drop, while droppedItems holds the items of the latest one.
    void drop(const TreeDragData& data, const ItemIndex& target, TreeDropPosition position, ModifierKeys) override {
        dropped.push_back({target.id, position});
        droppedItems.clear();
        for (const SafeItemIndex& i : data.items) droppedItems.push_back(i.get().id);
        dropView = data.targetView.get();
    }
    void onDragEnd() override { ++ends; }
    qk::ImmutableString getDragLabel(std::span<const ItemIndex>) override { return label; }

    struct At {
        uint64_t id;
        TreeDropPosition position;
        bool operator==(const At&) const = default;
    };
    // Accepts as a move, with no handing over to a parent and no opening on hover, until a test
    // changes a field.
    TreeDragOverResult answer{true, DropMove, 0, false};
    bool leavesRetarget = false;
    qk::ImmutableString label;
    std::vector<At> asked, dropped;
    std::vector<uint64_t> droppedItems;
    ZRTreeView* dropView = nullptr;
    int ends = 0;
};

// Rows 0..5 of 20 pixels, each a parent of two collapsed children.
class TreeDrag : public TreeViewFixture {
protected:
    // The frames at the end build the rows; rowOf and cellOf depend on that, since cellOf uses the
    // row without a null check.
    void SetUp() override {
        TreeViewFixture::SetUp();
        fill(6, 2);
        bind();
        view->setDragAndDrop(&policy);
        frames();
    }
    // A test may end, or stop at a failed ASSERT, with its drag still running. The drag is
    // cancelled and a frame run while view and policy still exist, and the button is released so
    // that the next test does not start with it held.
    void TearDown() override {
        if (ZRDragHandlerWidget* h = handler()) cancel(h);
        frames(1);
        setLeftButton(false);
        TreeViewFixture::TearDown();
    }
    // Sets the polled button state, which the tests keep apart from the events they send. The flag
    // and the count must agree; the count of 1 assumes no other button is down.
    static void setLeftButton(bool down) {
        MouseState& m = InputState::current()->mouse;
        m.buttonDown[int(MouseButton::Left)] = down;
        m.buttonsDown = down ? 1 : 0;
    }
    ZRVirtualTreeRow* rowOf(int r) { return view->getRowWidget(source.at({r})); }
    ZRWidget* cellOf(int r) { return rowOf(r)->getInnerRow().getLastChild(); }
    qk::Vec2T<int> centreOf(ZRWidget* w) {
        return w->convertToRoot(qk::Vec2T<int>{w->getRect().w / 2, w->getRect().h / 2});
    }
    // Presses on a row's cell and moves by (dx, dy) with the button held.
    void pressAndMove(int r, int dx, int dy, bool touch = false) {
        const qk::Vec2T<int> p = centreOf(cellOf(r));
        // A touch press leaves the left button up, so the touch cases do not look like a held
        // mouse button.
        setLeftButton(!touch);
        ZRWidget::invokeMouseDown(root, p, cellOf(r), MouseButton::Left, 1, 0, touch);
        // The whole distance is covered in one move, so the travel from the press is exactly (dx,
        // dy).
        ZRWidget::invokeMouseMove(root, {p.x + dx, p.y + dy}, 0, touch);
    }
    // The running drag; a cancelled one fades out and is not it.
    ZRDragHandlerWidget* handler() {
        auto* h = typedCast<ZRDragHandlerWidget>(ZRWidget::getCapturedWidget());
        return h != nullptr && !h->isDying() ? h : nullptr;
    }
    void cancel(ZRDragHandlerWidget* h) {
        h->invokeDragCancel();
        // The fading handler may still hold the capture; it is released here unless something else
        // has taken it by now.
        if (ZRWidget::getCapturedWidget() == h) ZRWidget::setCapturedWidget(nullptr, MouseButton::None, false);
        frames(1);
    }
    // The point `y` pixels into a row's header, in root coordinates.
    qk::Vec2T<int> intoRow(ZRTreeView* v, int r, int y) {
        // Measures from the header's top, not the row's, and takes the view because two views can
        // show the same source row. The row must be built in that view.
        ZRVirtualTreeInnerRow& inner = v->getRowWidget(source.at({r}))->getInnerRow();
        return inner.convertToRoot(qk::Vec2T<int>{40, y});
    }

    RecordingPolicy policy;
};

// The row is 40 pixels high. Mode 0 cuts off a quarter, 10 pixels, at each end: 9 is Before, 10 to
// 30 is Inside and 31 is After. Mode 1 gives Inside at both ends, mode 2 splits at half, between
// 19 and 20, and the unlisted mode 7 gives After at 31 like mode 0.
TEST(TreeDropPosition, ByModeAndDepthIntoTheRow) {
    struct Case {
        int mode, y;
        TreeDropPosition want;
    };
    const std::vector<Case> cases = {
        {0, 0, P::Before},  {0, 9, P::Before},  {0, 10, P::Inside}, {0, 30, P::Inside},
        {0, 31, P::After},  {0, 39, P::After},  {1, 0, P::Inside},  {1, 39, P::Inside},
        {2, 19, P::Before}, {2, 20, P::After},  {2, 0, P::Before},  {7, 31, P::After},
    };
    for (const Case& c : cases)
        EXPECT_EQ(treeDropPositionAt(c.mode, c.y, 40), c.want) << "mode " << c.mode << " y " << c.y;
}

// Pointer travel, touch and the row's selection -> whether a drag starts.
TEST_F(TreeDrag, ADragStartsPastTheThresholdFromASelectedRow) {
    struct Case {
        const char* what;
        int distance;
        bool touch;
        bool contentOnly;
        bool starts;
    };
    // Each pair sits on either side of a threshold: 5 and 6 for the mouse, 19 and 20 for touch. A
    // drag starts at the threshold itself, not one unit past it.
    const std::vector<Case> cases = {
        {"5 units with the mouse", 5, false, false, false},
        {"6 units with the mouse", 6, false, false, true},
        {"19 units by touch", 19, true, false, false},
        {"20 units by touch", 20, true, false, true},
        // The fixture's cells are plain widgets: all of them is content.
        {"from content only, on a cell", 8, false, true, true},
    };
    for (const Case& c : cases) {
        view->setDragFromContentOnly(c.contentOnly);
        pressAndMove(2, 0, c.distance, c.touch);
        ZRDragHandlerWidget* h = handler();
        EXPECT_EQ(h != nullptr, c.starts) << c.what;
        if (h != nullptr) {
            auto* data = typedCast<TreeDragData>(h->getDragDrop().getDragObject());
            ASSERT_NE(data, nullptr) << c.what;
            EXPECT_EQ(data->sourceView.get(), view) << c.what;
            ASSERT_EQ(data->items.size(), 1u) << c.what;
            EXPECT_EQ(data->items[0].get(), source.at({2})) << c.what;
            cancel(h);
        } else {
            // No drag took over, so the press is still open; without this release the next case
            // would begin in the middle of it.
            ZRWidget::invokeMouseUp(root, centreOf(cellOf(2)), MouseButton::Left, 0, c.touch);
        }
        frames(1);
        // Resets the selection so that no case starts with what an earlier press left selected.
        view->selectIndex(ItemIndex::kInvalidIndex, ItemSelectReason::Key);
    }
}

TEST_F(TreeDrag, WithoutAPolicyNoTreeDragStartsAndTheOwnerIsAsked) {
    view->setDragAndDrop(nullptr);
    int asked = 0;
    struct Owner : WidgetListener {
        int* count;
        bool onWidgetInvokeEvent(ZRWidget*, const WidgetEvent& e) override {
            // Counts just the custom event with this id; other events reach the listener too and
            // must not add to the count.
            if (e.type == EventType::Custom && uint32_t(e.value) == uint32_t(makeZRID("drag_start"))) ++*count;
            return false;
        }
    } owner;
    owner.count = &asked;
    view->addListener(owner);
    // Ten units are past the mouse threshold of 6, so the missing policy is what keeps the drag
    // from starting.
    pressAndMove(1, 0, 10);
    EXPECT_EQ(handler(), nullptr);
    EXPECT_EQ(asked, 1);
    // The listener is a local object and must be taken off before it goes out of scope. The checks
    // above are EXPECTs, so a failure still reaches this line.
    view->removeListener(owner);
}

// What the drag shows: the policy's label, the single item's text, the
// count, or a copy of the row.
TEST_F(TreeDrag, TheDragImage) {
    view->selectIndex(source.at({0}), ItemSelectReason::Key);
    view->selectIndex(source.at({1}), ZRTreeView::SelectOperation::Add, ItemSelectReason::Key);
    view->selectIndex(source.at({2}), ZRTreeView::SelectOperation::Add, ItemSelectReason::Key);
    frames(1);
    struct Case {
        const char* what;
        int row;
        const char* label;
        bool rowCopy;
        std::string want; // the label's text, or "+N" of a row copy
    };
    // Dragging row 1, which is selected, takes all three selected rows; row 4 is not selected and
    // goes alone. The row copy shows one row and counts the others, 3 - 1, hence "+2".
    const std::vector<Case> cases = {
        {"three selected", 1, "", false, "3 items"},
        {"the policy's label", 1, "three", false, "three"},
        {"a row copy of three", 1, "", true, "+2"},
        {"one unselected row", 4, "", false, "r4"},
    };
    for (const Case& c : cases) {
        policy.label = qk::ImmutableString(c.label);
        // Set in each case, so the row copy of one case does not carry over to the next.
        view->useRowDragImage = c.rowCopy;
        setLeftButton(true);
        ASSERT_TRUE(view->startTreeDrag(source.at({c.row}))) << c.what;
        ZRDragHandlerWidget* h = handler();
        ASSERT_NE(h, nullptr) << c.what;
        ZRWidget* image = h->getFirstChild();
        if (c.rowCopy) {
            auto* copy = typedCast<ZRTreeDragRowImage>(image);
            ASSERT_NE(copy, nullptr) << c.what;
            ASSERT_NE(copy->countLabel, nullptr) << c.what;
            EXPECT_EQ(std::string(copy->countLabel->getText().view()), c.want) << c.what;
        } else {
            ASSERT_NE(typedCast<ZRLabel>(image), nullptr) << c.what;
            EXPECT_EQ(std::string(image->getText().view()), c.want) << c.what;
        }
        cancel(h);
    }
}

// Drags over rows: where the feedback goes and what is dropped where,
// within one view and into a second one.
TEST_F(TreeDrag, DraggingOverRowsShowsWhereTheyWouldGoAndDrops) {
    // Headers are 20 pixels high, so a quarter is 5: the moves below at 10, 2 and 18 pixels into a
    // row mean Inside, Before and After.
    setLeftButton(true);
    ASSERT_TRUE(view->startTreeDrag(source.at({0})));
    ZRDragHandlerWidget* h = handler();
    ASSERT_NE(h, nullptr);

    // The middle of row 2: inside, highlighted.
    h->invokeDragMove(intoRow(view, 2, 10));
    EXPECT_TRUE(view->isDragOver());
    EXPECT_EQ(view->getDropTargetRow(), rowOf(2));
    EXPECT_TRUE(rowOf(2)->getInnerRow().hasState(WidgetState::DropTarget));
    EXPECT_EQ(view->getDropMarker(), nullptr);
    EXPECT_EQ(h->getDragDrop().getAcceptedDropEffect(), uint32_t(DropMove));

    // The top quarter of row 3: a line halfway between rows 2 and 3.
    h->invokeDragMove(intoRow(view, 3, 2));
    EXPECT_FALSE(rowOf(2)->getInnerRow().hasState(WidgetState::DropTarget));
    ASSERT_NE(view->getDropMarker(), nullptr);
    // Rows and line are compared in the scroll root's coordinates. The mean of row 2's bottom and
    // row 3's top holds with or without a gap between rows; when both are 60, the line is centred
    // on 60.
    const qk::RectT<int> r2 = rowOf(2)->getInnerRow().getRectInAncestor(view->getScrollRoot(), false);
    const qk::RectT<int> r3 = rowOf(3)->getInnerRow().getRectInAncestor(view->getScrollRoot(), false);
    const qk::RectT<int> line = view->getDropMarker()->getOuterRect();
    EXPECT_EQ(line.y + line.h / 2, (r2.y + r2.h + r3.y) / 2);
    EXPECT_EQ(line.x, r3.x);
    EXPECT_EQ(line.w, r3.w);

    // After the last row the line lies on its bottom edge.
    h->invokeDragMove(intoRow(view, 5, 18));
    const qk::RectT<int> r5 = rowOf(5)->getInnerRow().getRectInAncestor(view->getScrollRoot(), false);
    EXPECT_EQ(view->getDropMarker()->getOuterRect().y + 1, r5.y + r5.h);

    // A refused target: the forbidden state, no feedback.
    policy.answer.accepted = false;
    h->invokeDragMove(intoRow(view, 4, 10));
    EXPECT_EQ(h->getDragDrop().getAcceptedDropEffect(), uint32_t(DropNone));
    EXPECT_EQ(view->getDropMarker(), nullptr);
    EXPECT_EQ(view->getDropTargetRow(), nullptr);
    // The policy is asked afresh for each point, so it has to accept again before the drop below.
    policy.answer.accepted = true;

    // The last move was refused at 10 pixels into row 4, and the drop comes at 2 with no move
    // between. Getting Before shows that the drop judges its own point.
    h->invokeDrop(intoRow(view, 4, 2));
    frames(1);
    ASSERT_EQ(policy.dropped.size(), 1u);
    EXPECT_EQ(policy.dropped[0], (RecordingPolicy::At{idOf({4}), P::Before}));
    EXPECT_EQ(policy.droppedItems, std::vector<uint64_t>{idOf({0})});
    EXPECT_EQ(policy.ends, 1);
    EXPECT_FALSE(view->isDragOver());
    EXPECT_EQ(view->getDropMarker(), nullptr);
}

TEST_F(TreeDrag, ALeafThatRefusesHandsTheDropToItsParent) {
    view->setIndexExpanded(source.at({1}), true);
    frames(2);
    // The answer still has accepted set; the retarget of 1 alone sends the question up one level.
    policy.leavesRetarget = true;
    setLeftButton(true);
    ASSERT_TRUE(view->startTreeDrag(source.at({0})));
    ZRDragHandlerWidget* h = handler();
    ZRVirtualTreeRow* leaf = view->getRowWidget(source.at({1, 0}));
    ASSERT_NE(leaf, nullptr);
    // The top quarter of the leaf would be "before"; the parent takes it inside.
    h->invokeDragMove(leaf->getInnerRow().convertToRoot(qk::Vec2T<int>{40, 2}));
    EXPECT_EQ(view->getDropTargetRow(), rowOf(1));
    ASSERT_GE(policy.asked.size(), 2u);
    EXPECT_EQ(policy.asked.back(), (RecordingPolicy::At{idOf({1}), P::Inside}));
    // The drop point is still on the leaf, so the policy must be handed the parent here as well,
    // not just during the move.
    h->invokeDrop(leaf->getInnerRow().convertToRoot(qk::Vec2T<int>{40, 2}));
    frames(1);
    ASSERT_EQ(policy.dropped.size(), 1u);
    EXPECT_EQ(policy.dropped[0], (RecordingPolicy::At{idOf({1}), P::Inside}));
}

TEST_F(TreeDrag, HoveringACollapsedRowHalfASecondOpensIt) {
    policy.answer.expandOnHover = true;
    setLeftButton(true);
    ASSERT_TRUE(view->startTreeDrag(source.at({0})));
    ZRDragHandlerWidget* h = handler();
    h->invokeDragMove(intoRow(view, 2, 10));
    EXPECT_EQ(view->getHoverExpandIndex(), source.at({2}));
    // Moving on to another row before the time restarts the wait there.
    backend.time += 0.4;
    frames(1);
    EXPECT_FALSE(view->isIndexExpanded(source.at({2})));
    h->invokeDragMove(intoRow(view, 3, 10));
    EXPECT_EQ(view->getHoverExpandIndex(), source.at({3}));
    // By now 0.8 seconds have passed since the drag began hovering, but just 0.4 on row 3. A wait
    // that had not restarted would have opened the row here; the next 0.1 completes the half
    // second.
    backend.time += 0.4;
    frames(1);
    EXPECT_FALSE(view->isIndexExpanded(source.at({3})));
    backend.time += 0.1;
    frames(1);
    EXPECT_TRUE(view->isIndexExpanded(source.at({3})));
    EXPECT_FALSE(view->isIndexExpanded(source.at({2})));
    // Opening the row also ends the wait, so nothing is left to fire again.
    EXPECT_FALSE(view->getHoverExpandIndex().isValid());
}

TEST_F(TreeDrag, RowsDraggedIntoASecondViewDropThere) {
    auto* second = new TreeView();
    second->setRowSpacing(0);
    second->setRect(0, 210, 300, 80);
    root->addChildRelative(second, WidgetZRel::After, root->getLastChild());
    // Both views share source and cells, so one item index finds a row in either; a separate
    // policy tells which view took the drop.
    second->setSource(&source, ItemIndex::kInvalidIndex, &cells);
    RecordingPolicy other;
    second->setDragAndDrop(&other);
    frames(2);

    view->selectIndex(source.at({0}), ItemSelectReason::Key);
    view->selectIndex(source.at({3}), ZRTreeView::SelectOperation::Add, ItemSelectReason::Key);
    frames(1);
    setLeftButton(true);
    ASSERT_TRUE(view->startTreeDrag(source.at({3})));
    ZRDragHandlerWidget* h = handler();
    h->invokeDragMove(intoRow(view, 1, 10));
    EXPECT_TRUE(view->isDragOver());
    h->invokeDragMove(intoRow(second, 1, 10));
    EXPECT_FALSE(view->isDragOver());
    EXPECT_EQ(view->getDropTargetRow(), nullptr);
    EXPECT_TRUE(second->isDragOver());
    h->invokeDrop(intoRow(second, 1, 10));
    frames(1);
    // The view under the pointer decides: its policy receives the drop, and the one of the view
    // where the drag began does not.
    EXPECT_TRUE(policy.dropped.empty());
    ASSERT_EQ(other.dropped.size(), 1u);
    EXPECT_EQ(other.dropped[0], (RecordingPolicy::At{idOf({1}), P::Inside}));
    EXPECT_EQ(other.dropView, second);
    std::vector<uint64_t> items = other.droppedItems;
    // Sorted because the test cares which items arrive, not in what order.
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (std::vector<uint64_t>{idOf({0}), idOf({3})}));
    // The view goes before `other` leaves scope, since it was given that policy's address.
    root->removeChild(second);
    delete second;
}

TEST_F(TreeDrag, APointerNearAnEdgeScrollsFasterTheDeeperItIs) {
    // A hundred rows of 20 pixels make 2000, so position 400 leaves room both ways and a result of
    // 0 cannot come from hitting an end.
    source.reset(100);
    frames(2);
    view->setScrollPosition(400);
    frames(2);
    setLeftButton(true);
    // After scrolling, row 0 is out of view, so the drag starts from a row that is showing.
    ASSERT_TRUE(view->startTreeDrag(view->getFirstRowInView()->getItemIndex()));
    ZRDragHandlerWidget* h = handler();
    auto scrolledBy = [&](int y) {
        const qk::Vec2T<int> at = view->getScrollRoot()->convertToRoot(qk::Vec2T<int>{40, y});
        // The stored pointer position is set as well as the move sent, because the frames below
        // run without further moves.
        ZRWidget::setMouseMoveRootPos(at);
        h->invokeDragMove(at);
        // Read after the move, so the result counts what the ten frames scroll and not what the
        // move itself did. Negative means upwards.
        const int64_t before = view->getScrollPosition();
        for (int i = 0; i < 10; ++i) frames(1);
        return view->getScrollPosition() - before;
    };
    const int64_t middle = scrolledBy(100);
    const int64_t nearTop = scrolledBy(20);
    const int64_t aboveTop = scrolledBy(-20);
    EXPECT_EQ(middle, 0);
    EXPECT_LT(nearTop, 0);
    EXPECT_LT(aboveTop, nearTop);
    EXPECT_GT(scrolledBy(190), 0);
}

} // namespace
} // namespace zr::test
