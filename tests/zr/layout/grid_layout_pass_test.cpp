/*
 * Runs whole layout passes on a real grid and checks the rectangles its children end up with. Each
 * case sets the grid's size, tracks and gaps, adds children of known size, calls layout() and
 * compares; the last one asks for the preferred size without a pass. A pass does its work only
 * while the grid is marked invalid, so several cases depend on which calls set that mark.
 */
#include "zr/layout/zr_grid.h"

#include "../widget/widget_fixture.h"

#include <gtest/gtest.h>

namespace zr {
namespace {

using Rect = qk::RectT<int>;

// A child with a fixed measured size that counts its measurements.
class SizedWidget : public ZRWidget {
public:
    explicit SizedWidget(PreferredSize s) : size(s) {}
    PreferredSize getPreferredSize(SizeConstraints) override {
        ++measured;
        return size;
    }
    PreferredSize size;
    int measured = 0;
};

PreferredSize sized(int minW, int prefW, int maxW, int minH, int prefH, int maxH) {
    PreferredSize s;
    s.minWidth = minW;
    s.prefWidth = prefW;
    s.maxWidth = maxW;
    s.minHeight = minH;
    s.prefHeight = prefH;
    s.maxHeight = maxH;
    return s;
}

class GridLayoutPass : public test::WidgetFixture {
protected:
    SizedWidget* add(PreferredSize s) {
        auto* child = new SizedWidget(s);
        // Before with a null sibling puts the child last, so automatic placement follows the order
        // of the add() calls.
        grid.addChildRelative(child, WidgetZRel::Before, nullptr);
        return child;
    }
    void layout() { grid.validateLayout({uint16_t(grid.getRect().w), uint16_t(grid.getRect().h)}); }
    void TearDown() override {
        // The children are heap objects made by add(), while the grid is a member that outlives
        // TearDown(), so they are deleted here, ahead of the base tear-down.
        grid.deleteAllChildren();
        test::WidgetFixture::TearDown();
    }
    ZRGrid grid;
};

TEST_F(GridLayoutPass, ItemAlignmentInsideItsArea) {
    grid.setRect(0, 0, 100, 50);
    grid.setPadding(qk::EdgeInset(7, 3, 0, 0));
    grid.setColumnDefsFromString("100px");
    grid.setRowDefsFromString("40px");
    SizedWidget* child = add(sized(0, 40, 60, 0, 10, 10000));
    // The area is 100 x 40 at (7, 3), inside the padding. A 40 x 10 child ends at x 7 + 100 - 40 =
    // 67 or y 3 + 40 - 10 = 33, and centres at x 7 + 30 = 37, y 3 + 15 = 18.
    struct Case {
        GridAlignSelf justify, align;
        Rect want;
    } cases[] = {
        {GridAlignSelf::Auto, GridAlignSelf::Auto, {7, 3, 60, 40}}, // stretch up to the maximum
        {GridAlignSelf::Start, GridAlignSelf::End, {7, 33, 40, 10}},
        {GridAlignSelf::Center, GridAlignSelf::Center, {37, 18, 40, 10}},
        {GridAlignSelf::End, GridAlignSelf::Stretch, {67, 3, 40, 40}},
    };
    for (const auto& c : cases) {
        // Both setters must mark the grid invalid; otherwise the pass below would do nothing and
        // the rect of the previous case would remain.
        ZRGrid::setJustifySelf(child, c.justify);
        ZRGrid::setAlignSelf(child, c.align);
        layout();
        EXPECT_EQ(child->getRect(), c.want) << int(c.justify) << "," << int(c.align);
    }
}

TEST_F(GridLayoutPass, ContainerDefaultsApplyWithoutSelfAlignment) {
    grid.setRect(0, 0, 100, 100);
    grid.setColumnDefsFromString("100px");
    grid.setRowDefsFromString("100px");
    grid.setJustifyItems(GridAlignItems::End);
    grid.setAlignItems(GridAlignItems::Center);
    SizedWidget* child = add(sized(0, 20, 10000, 0, 30, 10000));
    layout();
    EXPECT_EQ(child->getRect(), Rect(80, 35, 20, 30));
}

TEST_F(GridLayoutPass, SpanAcrossScaledGap) {
    grid.setRect(0, 0, 300, 100);
    grid.invokeUIScaleUpdate(1.5f, true);
    grid.setColumnGap(10); // 15 pixels
    grid.setRowGap(-3);    // -4.5 rounds away from zero
    grid.setColumnDefsFromString("50px 60px 20px");
    grid.setRowDefsFromString("30px 30px");
    SizedWidget* wide = add(sized(0, 0, 10000, 0, 0, 10000));
    ZRGrid::setColStart(wide, 1);
    ZRGrid::setColEnd(wide, -2);
    ZRGrid::setRowStart(wide, 1);
    ZRGrid::setRowEnd(wide, 3);
    SizedWidget* last = add(sized(0, 0, 10000, 0, 0, 10000));
    ZRGrid::setColStart(last, 3);
    ZRGrid::setRowStart(last, 2);
    layout();
    // Gaps are scaled but px tracks are not: 50 + 15 + 60 = 125 wide and 30 - 5 + 30 = 55 high. An
    // end of -2 means a span of two columns. The next item starts at x 125 + 15 = 140 and y 30 - 5
    // = 25.
    EXPECT_EQ(wide->getRect(), Rect(0, 0, 125, 55));
    EXPECT_EQ(last->getRect(), Rect(140, 25, 20, 30));
}

TEST_F(GridLayoutPass, RunsOnlyWhenInvalidAndSkipsGoneChildren) {
    grid.setRect(0, 0, 90, 30);
    grid.setColumnDefsFromString("1fr 1fr 1fr");
    SizedWidget* a = add(sized(0, 0, 10000, 0, 10, 10000));
    SizedWidget* gone = add(sized(0, 0, 10000, 0, 10, 10000));
    SizedWidget* b = add(sized(0, 0, 10000, 0, 10, 10000));
    gone->setVisibility(Visibility::Gone);
    gone->setRect(1, 2, 3, 4);
    layout();
    EXPECT_EQ(a->getRect(), Rect(0, 0, 30, 10));
    // The gone child takes no cell, so this one gets the second column, not the third.
    EXPECT_EQ(b->getRect(), Rect(30, 0, 30, 10));
    EXPECT_EQ(gone->getRect(), Rect(1, 2, 3, 4));
    EXPECT_EQ(gone->measured, 0);
    EXPECT_FALSE(grid.isLayoutInvalid());

    const int measuredBefore = a->measured;
    b->setRect(0, 0, 1, 1);
    layout(); // clean: nothing happens
    EXPECT_EQ(b->getRect(), Rect(0, 0, 1, 1));
    EXPECT_EQ(a->measured, measuredBefore);

    // The fr columns use up the full 90 pixels, so End has no free space to shift. The call
    // matters because it marks the grid invalid, which puts b back in place.
    grid.setJustifyContent(GridAlignContent::End);
    layout();
    EXPECT_EQ(b->getRect(), Rect(30, 0, 30, 10));
}

TEST_F(GridLayoutPass, ResizeInvalidatesAndFractionsFollow) {
    grid.setRect(0, 0, 100, 20);
    grid.setColumnDefsFromString("1fr 1fr 1fr");
    SizedWidget* a = add(sized(0, 0, 10000, 0, 0, 10000));
    SizedWidget* b = add(sized(0, 0, 10000, 0, 0, 10000));
    SizedWidget* c = add(sized(0, 0, 10000, 0, 0, 10000));
    layout();
    // Leftover pixels go to the later columns: 100 is 33 + 33 + 34, and 101 below is 33 + 34 + 34.
    EXPECT_EQ(c->getRect(), Rect(66, 0, 34, 0));
    grid.setRect(0, 0, 101, 20);
    EXPECT_TRUE(grid.isLayoutInvalid());
    layout();
    EXPECT_EQ(a->getRect().w, 33);
    EXPECT_EQ(b->getRect(), Rect(33, 0, 34, 0));
    EXPECT_EQ(c->getRect(), Rect(67, 0, 34, 0));
}

TEST_F(GridLayoutPass, EmptyGridLeavesEverythingAlone) {
    grid.setRect(0, 0, 100, 100);
    layout();
    EXPECT_FALSE(grid.isLayoutInvalid());
}

TEST_F(GridLayoutPass, PreferredContentSize) {
    grid.setColumnDefsFromString("100px 2fr");
    PreferredSize empty = grid.onCalculatePreferredContentSize({});
    // Without children the 100px column gives 100 and the 2fr column the other 20, though there is
    // no space to share out.
    EXPECT_EQ(empty, sized(0, 120, 10000, 0, 0, 10000));

    grid.setColumnDefsFromString("auto auto");
    grid.setColumnGap(4);
    add(sized(10, 30, 10000, 5, 8, 10000));
    add(sized(10, 50, 10000, 5, 12, 10000));
    add(sized(10, 20, 10000, 5, 7, 10000)); // wraps to the second row
    PreferredSize s = grid.onCalculatePreferredContentSize({});
    // The first column holds 30 and the wrapped 20, so it needs 30. The rows need max(8, 12) and
    // 7.
    EXPECT_EQ(s.prefWidth, 30 + 4 + 50);
    EXPECT_EQ(s.prefHeight, 12 + 7);
    EXPECT_EQ(s.minWidth, 0);
    EXPECT_EQ(s.dependency, 0u);
}

} // namespace
} // namespace zr
