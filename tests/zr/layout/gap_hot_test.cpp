/*
 * Drives the hover highlight, dragging and resize cursor of the gaps between a box's children,
 * using small widget trees and a clock set by hand. The boxes keep the hot and the dragged gap in
 * one shared GapDragState, so the cases act on a box and then read that state. A gap is named by
 * the child before it. Fades advance when a frame is processed, and rects are read after a layout
 * run. The last case blends rule colours alone.
 */
#include "zr/layout/gap_drag_state.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/input/input_state.h"
#include "zr/runtime/context.h"
#include "zr/widget/process_props.h"
#include "zr/widget/widget_fixture.h"

#include <gtest/gtest.h>

#include "detached/linux/cursors.h"

namespace zr {
namespace {

using test::LogWidget;

class GapHotTest : public test::WidgetFixture {
protected:
    void TearDown() override {
        // forget() takes the fixture's context, so it runs before the base class tears the fixture
        // down.
        GapDragState::forget(context);
        WidgetFixture::TearDown();
    }
    static LogWidget* leaf(ZRBoxLayout* box) {
        auto* child = new LogWidget("leaf");
        child->hasContentSize = true;
        child->contentSize = {10, 50, 10000, 10, 50, 10000, 0};
        child->setGravity(Gravity(15));
        box->addChildRelative(child, WidgetZRel::After, box->getLastChild());
        return child;
    }
    static ZRBoxLayout* makeBox(LayoutAxis axis, LayoutGapDrag mode) {
        auto* box = new ZRBoxLayout(axis);
        // With no spacing the boundaries are plain fractions of the width: two leaves in 200
        // pixels meet at x 100, three near 67 and 133.
        box->setSpacing(0);
        box->setMainAxisDistribution(LayoutDistribution::Available);
        box->setGapDragMode(mode);
        return box;
    }
    // Lays out the box and the boxes inside it.
    static void layOut(ZRBoxLayout* box) {
        box->validateLayout();
        // The outer box goes first because its layout sets the sizes that the inner boxes divide.
        // Leaves are not boxes, so the cast gives null and the recursion ends there.
        for (ZRWidget* c = box->getFirstChild(); c != nullptr; c = c->getNextSibling())
            if (auto* inner = typedCast<ZRBoxLayout>(c)) layOut(inner);
    }
    void process(ZRBoxLayout* box, double t) {
        // The frame time is taken from the context, so a test steps the fades by hand.
        context->renderTime = t;
        box->onProcess(ProcessProps{});
    }
    GapDragState& state() { return *GapDragState::current(); }
};

TEST_F(GapHotTest, GapLightsAfterTheDelayAndFadesWhenLeft) {
    ZRBoxLayout* box = makeBox(LayoutAxis::X, LayoutGapDrag::Fixed);
    box->setRect(0, 0, 200, 20);
    LogWidget* a = leaf(box);
    LogWidget* b = leaf(box);
    LogWidget* c = leaf(box);
    layOut(box);
    process(box, 10.0);
    box->setHotGap(a, {67, 5}, false);
    EXPECT_TRUE(box->isHotGapOwner());
    EXPECT_EQ(state().hotGap.get(), a);
    process(box, 10.0);
    process(box, 10.2);
    // This frame shortens the next step: 10.26 - 10.21 = 0.05 s, half of the fade. Stepping
    // straight from 10.2 would give 0.06 s and an amount near 0.6.
    process(box, 10.21);
    EXPECT_EQ(box->gapHighlightAmount(a), 0); // still in the delay
    process(box, 10.26); // half of the 0.1 s fade since the last frame
    EXPECT_NEAR(box->gapHighlightAmount(a), 0.5, 1e-4);
    EXPECT_EQ(box->gapHighlightAmount(b), 0);
    process(box, 10.5);
    EXPECT_EQ(box->gapHighlightAmount(a), 1);

    // Staying on the gap keeps it lit; another gap starts the delay again.
    box->setHotGap(a, {66, 5}, false);
    EXPECT_EQ(state().highlight.amount, 1);
    box->setHotGap(b, {133, 5}, false);
    // The reset happens inside setHotGap() itself, before another frame is processed.
    EXPECT_EQ(state().highlight.amount, 0);
    EXPECT_EQ(state().hotGap.get(), b);

    // Leaving: the fade runs out and the box lets go of the lit gap.
    process(box, 11.0);
    process(box, 11.5);
    ZRBoxLayout::clearHotGap();
    process(box, 11.6);
    process(box, 12.0);
    EXPECT_FALSE(box->isHotGapOwner());
    EXPECT_EQ(state().hotGap.get(), nullptr);
    (void)c;
    delete box;
}

TEST_F(GapHotTest, DeletedOwnerLeavesNoDanglingState) {
    ZRBoxLayout* box = makeBox(LayoutAxis::X, LayoutGapDrag::Fixed);
    box->setRect(0, 0, 200, 20);
    LogWidget* a = leaf(box);
    leaf(box);
    layOut(box);
    box->gapDragStart({100, 5}, a, false);
    EXPECT_TRUE(box->isGapDragOwner());
    EXPECT_EQ(state().dragGap.get(), a);
    delete box;
    // Box and leaf are gone by now, so the shared references have to read as null instead of
    // keeping the old addresses.
    EXPECT_EQ(state().dragOwner.get(), nullptr);
    EXPECT_EQ(state().dragGap.get(), nullptr);
    EXPECT_EQ(state().hotOwner.get(), nullptr);
}

// A vertical box of two rows, each row a horizontal box of two children,
// all 200 x 200 with the row gaps lined up at x 100 and the box's gap at y 100.
struct Crossing {
    ZRBoxLayout* outer;
    ZRBoxLayout* rows[2];
    LogWidget* cells[2][2];
};

TEST_F(GapHotTest, CrossingGapsMoveTogetherInAdaptiveModeOnly) {
    for (LayoutGapDrag mode : {LayoutGapDrag::Adaptive, LayoutGapDrag::Fixed}) {
        SCOPED_TRACE(int(mode));
        Crossing x;
        x.outer = makeBox(LayoutAxis::Y, mode);
        x.outer->setRect(0, 0, 200, 200);
        for (int r = 0; r < 2; ++r) {
            x.rows[r] = makeBox(LayoutAxis::X, mode);
            x.rows[r]->setGravity(Gravity(15));
            x.outer->addChildRelative(x.rows[r], WidgetZRel::After, x.outer->getLastChild());
            for (int c = 0; c < 2; ++c)
                x.cells[r][c] = leaf(x.rows[r]);
        }
        layOut(x.outer);
        ASSERT_EQ(x.rows[1]->getRect(), qk::RectT<int>(0, 100, 200, 100));
        // Rects are relative to the parent: this cell starts at y 0 although its row starts at y
        // 100.
        ASSERT_EQ(x.cells[1][1]->getRect(), qk::RectT<int>(100, 0, 100, 100));

        // The pointer at the crossing, as the top row sees it: the outer box
        // takes the drag and both rows' gaps come along.
        x.rows[0]->gapDragStart({100, 100}, x.cells[0][0], false);
        EXPECT_TRUE(x.outer->isGapDragOwner());
        EXPECT_EQ(state().dragGap.get(), x.rows[0]);
        EXPECT_EQ(state().dragInnerBefore.get(), x.cells[0][0]);
        EXPECT_EQ(state().dragInnerAfter.get(), x.cells[1][0]);

        x.outer->gapDragMove({130, 120}, false);
        layOut(x.outer);
        EXPECT_EQ(x.rows[0]->getRect().h, 120);
        // The outer gap follows y in both modes, from 100 to 120. The rows' gaps are recorded in
        // both modes too, but follow x only in adaptive mode: 100 + (130 - 100) = 130, against 100
        // in fixed mode.
        const int innerWidth = mode == LayoutGapDrag::Adaptive ? 130 : 100;
        EXPECT_EQ(x.cells[0][0]->getRect().w, innerWidth);
        EXPECT_EQ(x.cells[1][0]->getRect().w, innerWidth);
        ZRBoxLayout::gapDragStop();
        EXPECT_FALSE(x.outer->isGapDragOwner());
        delete x.outer;
    }
}

TEST_F(GapHotTest, CursorShowsHowAGapWouldMove) {
    using detached::MouseCursor;
    auto cursorAt = [](ZRBoxLayout* box, qk::Vec2T<int> rootPoint) {
        // The box finds the pointer in the shared input state, in root coordinates, so it must be
        // set before the cursor is asked for.
        InputState::current()->pointer.mouseMoveRootPos = rootPoint;
        return MouseCursor(box->onGetMouseCursor().kind);
    };
    Crossing x;
    x.outer = makeBox(LayoutAxis::Y, LayoutGapDrag::Adaptive);
    x.outer->setRect(0, 0, 200, 200);
    for (int r = 0; r < 2; ++r) {
        x.rows[r] = makeBox(LayoutAxis::X, LayoutGapDrag::Adaptive);
        x.rows[r]->setGravity(Gravity(15));
        x.outer->addChildRelative(x.rows[r], WidgetZRel::After, x.outer->getLastChild());
        for (int c = 0; c < 2; ++c)
            x.cells[r][c] = leaf(x.rows[r]);
    }
    layOut(x.outer);

    EXPECT_EQ(cursorAt(x.rows[0], {100, 40}), MouseCursor::ColResize);
    EXPECT_EQ(cursorAt(x.outer, {40, 100}), MouseCursor::RowResize);
    EXPECT_EQ(cursorAt(x.rows[0], {40, 40}), MouseCursor::Default); // no gap: the base's
    // Where the gaps cross, from either box.
    EXPECT_EQ(cursorAt(x.outer, {100, 100}), MouseCursor::Move);
    // y 99 is the last pixel line inside the top row, one short of the outer gap at 100, so a gap
    // is also hit from beside its line.
    EXPECT_EQ(cursorAt(x.rows[0], {100, 99}), MouseCursor::Move);

    // During a drag the cursor follows the drag wherever the pointer is.
    x.outer->gapDragStart({40, 100}, x.rows[0], false);
    // The point lies on no gap, and the box asked is not the owner of the drag.
    EXPECT_EQ(cursorAt(x.rows[1], {10, 150}), MouseCursor::RowResize);
    ZRBoxLayout::gapDragStop();
    x.outer->gapDragStart({100, 100}, x.rows[0], false);
    EXPECT_EQ(cursorAt(x.outer, {10, 10}), MouseCursor::Move);
    ZRBoxLayout::gapDragStop();

    x.rows[0]->setGapDragMode(LayoutGapDrag::Off);
    EXPECT_EQ(cursorAt(x.rows[0], {100, 40}), MouseCursor::Default);
    delete x.outer;
}

TEST_F(GapHotTest, RuleColoursBlendPerChannel) {
    const qk::Color a(0, 100, 200, 255), b(200, 100, 0, 55);
    EXPECT_EQ(ZRBoxLayout::blendGapRuleColor(a, b, 0.0f), a);
    EXPECT_EQ(ZRBoxLayout::blendGapRuleColor(a, b, 1.0f), b);
    // A quarter of the way from a to b: red 0 + 50, green stays at 100, blue 200 - 50, alpha 255 -
    // 50. Alpha is blended like the colours.
    EXPECT_EQ(ZRBoxLayout::blendGapRuleColor(a, b, 0.25f), qk::Color(50, 100, 150, 205));
}

} // namespace
} // namespace zr
