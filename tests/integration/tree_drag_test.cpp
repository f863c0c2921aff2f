/*
 * Drives two tree views side by side with press, stepped motion and release, and checks both what
 * is drawn during the drag and what the policy recorded at the drop. The views share one policy
 * and one cell builder but have separate row sources, so a recorded drop names the view that
 * received it. Points are computed from the live row widgets, which means a view must be settled
 * before they are asked for. A drag is left hanging with the button down so that a test can
 * inspect its frames, and release then ends it.
 */
#include "tree_window_rows.h"
#include "window_app.h"
#include "zr/model/item_source.h"
#include "zr/model/item_source_viewer.h"
#include "zr/tree/tree_widget_registrations.h"
#include "zr/tree/zr_tree_view.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>

#include <string>
#include <vector>

// Rows of tree views dragged through XTest in a real window: within one
// view onto the gap between two rows, into a second view onto a row, and to
// the bottom edge, which scrolls. A test policy accepts every position and
// records the drops; the frames show the insertion line and the target row.

namespace e2e {
namespace {

// One recorded drop in plain values. The view pointer is not owned and serves for comparison.
struct Dropped {
    const zr::ZRTreeView* view;
    int row;
    zr::TreeDropPosition position;
    std::vector<int> items;
};

class AcceptAll : public zr::TreeDragAndDrop {
public:
    // The answer does not depend on the data, target or position, so the position that a test
    // later reads from the record is the one the view worked out from the pointer.
    zr::TreeDragOverResult onDragOver(const zr::TreeDragData&, const zr::ItemIndex&, zr::TreeDropPosition,
                                      zr::ModifierKeys) override {
        return {true, zr::DropMove, 0, false};
    }
    void drop(const zr::TreeDragData& data, const zr::ItemIndex& target, zr::TreeDropPosition position,
              zr::ModifierKeys) override {
        Dropped d{data.targetView.get(), target.row, position, {}};
        // Row numbers are copied out during the drop, so the record does not depend on the indices
        // staying valid afterwards.
        for (const zr::SafeItemIndex& i : data.items) d.items.push_back(i.get().row);
        drops.push_back(d);
    }
    std::vector<Dropped> drops;
};

const char* const kScene = "ZRBoxLayout\n"
                           "\taxis x\n"
                           "\tZRTreeView\n"
                           "\t\tid left\n"
                           "\t\trow-spacing 0\n"
                           "\t\tlp\n\t\t\twidth 150\n\t\t\theight 200\n"
                           "\tZRTreeView\n"
                           "\t\tid right\n"
                           "\t\trow-spacing 0\n"
                           "\t\tlp\n\t\t\twidth 150\n\t\t\theight 200\n";

// These repeat the colours of .cell, .drop-marker and .tree-drop-target .cell in kSheet; change
// both together, or the pixel checks fail.
constexpr uint32_t kCell = 0x40D040, kMarker = 0xFF00FF, kTarget = 0x2020F0;

// The 2px bottom margin opens a strip of background between neighbouring cells, which is where the
// insertion line is looked for.
const char* const kSheet = "#root { background-color: #202020 }"
                           "ZRTreeView { background-color: #202020 }"
                           ".cell { background-color: #40d040; margin-bottom: 2px }"
                           ".drop-marker { background-color: #ff00ff }"
                           ".tree-drop-target .cell { background-color: #2020f0 }"
                           ".badge { background-color: #ffffff }"
                           "ZRScrollBar { width: 8px; background-color: #000000 }";

class TreeDragWindowConcurrent : public WindowApp {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        zr::registerTreeWidgets();
        open(320, 240, kScene, kSheet);
        if (HasFatalFailure()) return;
        left = zr::typedCast<zr::ZRTreeView>(widget("left"));
        right = zr::typedCast<zr::ZRTreeView>(widget("right"));
        ASSERT_NE(left, nullptr);
        ASSERT_NE(right, nullptr);
        // Both views draw through the same cells object, while each keeps its own rows.
        left->setSource(&leftRows, zr::ItemIndex::kInvalidIndex, &cells);
        right->setSource(&rightRows, zr::ItemIndex::kInvalidIndex, &cells);
        left->setDragAndDrop(&policy);
        right->setDragAndDrop(&policy);
        settle();
    }
    // The sources are detached while the views still exist, before the base class tears the window
    // down. The pointers are still null if SetUp returned early, hence the checks.
    void TearDown() override {
        if (left != nullptr) left->setSource(nullptr);
        if (right != nullptr) right->setSource(nullptr);
        WindowApp::TearDown();
    }
    // A point `y` pixels into a row of a view, in window pixels.
    qk::Vec2T<int> at(zr::ZRTreeView* view, int row, int y) {
        // The row is counted among the children of the view's root index. A row without a widget
        // yields (-1, -1), which a test can recognise by its negative x.
        zr::ZRVirtualTreeRow* r = view->getRowWidget(view->getSource()->getIndexChild(row, view->getRootIndex()));
        if (r == nullptr) return {-1, -1};
        const qk::RectT<int> inner = r->getInnerRow().getRectInRoot();
        return {inner.x + 40, inner.y + y};
    }
    // Presses at `from`, moves in small steps to `to` and stays there.
    void dragTo(qk::Vec2T<int> from, qk::Vec2T<int> to) {
        pointerTo(from.x, from.y);
        settle(1);
        button(1, true);
        settle(1);
        // Multiplying before dividing makes the last step land exactly on the target despite
        // integer arithmetic. Going from x 40 to 200, step 1 is at 60 and step 8 at 200. A frame
        // runs after every move, so the view sees a gradual motion and not a single leap.
        for (int k = 1; k <= 8; ++k) {
            pointerTo(from.x + (to.x - from.x) * k / 8, from.y + (to.y - from.y) * k / 8);
            step(1.0 / 60);
        }
        settle(2);
    }
    void release() {
        button(1, false);
        settle();
    }

    // A hundred rows overflow the 200 pixel view, which the edge scrolling test needs.
    TreeRows leftRows{100};
    TreeRows rightRows{6};
    TreeCells cells;
    AcceptAll policy;
    zr::ZRTreeView* left = nullptr;
    zr::ZRTreeView* right = nullptr;
};

TEST_F(TreeDragWindowConcurrent, ARowDraggedBetweenTwoRowsShowsTheLineAndDropsThere) {
    // One pixel below the top of row 4 is close enough to its edge to mean Before; the next test
    // aims 10 pixels into a row and expects Inside.
    const qk::Vec2T<int> from = at(left, 1, 8), to = at(left, 4, 1);
    ASSERT_GE(from.x, 0) << saveLastFrame("no-row");
    dragTo(from, to);
    ASSERT_TRUE(left->isDragOver()) << saveLastFrame("no-drag");
    ASSERT_NE(left->getDropMarker(), nullptr) << saveLastFrame("no-marker");
    // The line sits in the gap above row 4, across the cell.
    const qk::RectT<int> line = left->getDropMarker()->getRectInRoot();
    const qk::Vec2T<int> row4 = at(left, 4, 0);
    // The middle of the 2 pixel gap is one pixel above row 4. If row 4 starts at 80, the line's
    // centre must be between 78 and 80.
    EXPECT_LE(std::abs(line.y + line.h / 2 - (row4.y - 1)), 1);
    EXPECT_TRUE(nearColour(capture().at(row4.x, line.y + line.h / 2), kMarker, 8)) << saveLastFrame("marker");
    release();
    ASSERT_EQ(policy.drops.size(), 1u) << saveLastFrame("dropped");
    EXPECT_EQ(policy.drops[0].view, left);
    EXPECT_EQ(policy.drops[0].row, 4);
    EXPECT_EQ(policy.drops[0].position, zr::TreeDropPosition::Before);
    EXPECT_EQ(policy.drops[0].items, std::vector<int>{1});
    EXPECT_EQ(left->getDropMarker(), nullptr);
}

TEST_F(TreeDragWindowConcurrent, RowsDraggedIntoTheSecondViewLandOnItsRow) {
    // Shift-click extends the selection to rows 2..3; both go along.
    click(at(left, 2, 8).x, at(left, 2, 8).y);
    holdKey(XK_Shift_L, true);
    click(at(left, 3, 8).x, at(left, 3, 8).y);
    holdKey(XK_Shift_L, false);
    settle();
    // The press lands on row 3, which is already selected, and must not reduce the selection to
    // that row, or row 2 would stay behind.
    dragTo(at(left, 3, 8), at(right, 2, 10));
    ASSERT_TRUE(right->isDragOver()) << saveLastFrame("not-over-right");
    EXPECT_FALSE(left->isDragOver());
    ASSERT_EQ(right->getDropTargetRow(), right->getRowWidget(rightRows.getIndexChild(2, rightRows.getRootIndex())));
    const qk::Vec2T<int> target = at(right, 2, 4);
    // This samples 10 pixels into the row, 30 to the left of the column where the pointer rests.
    EXPECT_TRUE(nearColour(capture().at(target.x - 30, target.y), kTarget, 8)) << saveLastFrame("target");
    EXPECT_TRUE(nearColour(capture().at(at(left, 2, 4).x, at(left, 2, 4).y), kCell, 8)) << saveLastFrame("left");
    release();
    ASSERT_EQ(policy.drops.size(), 1u) << saveLastFrame("dropped");
    EXPECT_EQ(policy.drops[0].view, right);
    EXPECT_EQ(policy.drops[0].row, 2);
    EXPECT_EQ(policy.drops[0].position, zr::TreeDropPosition::Inside);
    std::vector<int> items = policy.drops[0].items;
    // The order in which the dragged items arrive is not part of the check, so they are sorted
    // first.
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (std::vector<int>{2, 3}));
}

TEST_F(TreeDragWindowConcurrent, HoldingARowAtTheBottomEdgeScrollsTheView) {
    const qk::RectT<int> r = windowRect("left");
    // The pointer rests 4 pixels above the lower edge, still inside the view, at 196 of its 200
    // pixels.
    dragTo(at(left, 2, 8), {r.x + 40, r.y + r.h - 4});
    ASSERT_TRUE(left->isDragOver()) << saveLastFrame("no-drag");
    // The view may have begun to scroll during dragTo, so the position is read now and the gain is
    // measured over the next 30 frames, half a second, with the pointer still.
    const int64_t before = left->getScrollPosition();
    for (int i = 0; i < 30; ++i) step(1.0 / 60);
    const int64_t after = left->getScrollPosition();
    EXPECT_GT(after, before + 20) << saveLastFrame("no-scroll");
    release();
}

} // namespace
} // namespace e2e
