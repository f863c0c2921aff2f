/*
 * Checks how the gap between two list columns is found, pressed and dragged. A hit test turns a
 * point into a column index or -1. Starting a drag with that index and moving the pointer then
 * writes the column's gapScale, which the next settle turns into widths. In the fixed modes that
 * number is a width in pixels, in the adaptive modes a ratio to the laid out width. Some tests
 * call the drag methods directly, and the last one goes through pointer events on the root.
 */
#include "list_fixture.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

using Geometry = std::vector<std::pair<int, int>>;

// Two columns of 100 and 80 with spacing 4: the gap after column 0 spans
// x 100 to 104 in the rows' coordinates.
class ListGapDragTest : public ListFixture {
protected:
    void SetUp() override {
        ListFixture::SetUp();
        list->setColumnSpacing(4);
        list->setColumnDistribution(LayoutDistribution::Preferred);
        addRow({100, 80});
        settle();
    }
    qk::Vec2T<int> inRows(qk::Vec2T<int> p) const { return list->convertToWidget(p, &list->getListLayout()); }
    double scale(int column) const { return list->getColumns().columns[size_t(column)].gapScale; }
};

// The scale survives a change between modes of the same drag kind, such as 70 from FullFixed to
// HeaderFixed. A change of kind drops it, because 70 pixels make no sense as a ratio: it becomes
// 1.0 in an adaptive mode and 0.0 in a fixed one or in Off.
TEST_F(ListGapDragTest, SizingModeChangesResetGapScalesOnlyWhenTheDragKindChanges) {
    struct Case {
        ColumnSizing from, to;
        double before, after;
    };
    const Case cases[] = {
        {ColumnSizing::HeaderAdaptive, ColumnSizing::FullAdaptive, 0.5, 0.5},
        {ColumnSizing::HeaderAdaptive, ColumnSizing::HeaderFixed, 0.5, 0.0},
        {ColumnSizing::HeaderFixed, ColumnSizing::FullAdaptive, 70.0, 1.0},
        {ColumnSizing::FullFixed, ColumnSizing::HeaderFixed, 70.0, 70.0},
        {ColumnSizing::FullAdaptive, ColumnSizing::Off, 0.5, 0.0},
    };
    for (const Case& c : cases) {
        list->setColumnSizing(c.from);
        // Planted after the first mode is set, since entering that mode can itself reset the
        // scales.
        for (ListColumn& col : list->getColumnVector()) col.gapScale = c.before;
        list->setColumnSizing(c.to);
        EXPECT_EQ(scale(0), c.after) << int(c.from) << " to " << int(c.to);
        EXPECT_EQ(scale(1), c.after) << int(c.from) << " to " << int(c.to);
    }
    EXPECT_EQ(ZRListBoxBase::toGapDrag(ColumnSizing::FullFixed), LayoutGapDrag::Fixed);
    EXPECT_EQ(ZRListBoxBase::toGapDrag(ColumnSizing::HeaderAdaptive), LayoutGapDrag::Adaptive);
    EXPECT_EQ(ZRListBoxBase::toGapDrag(ColumnSizing::Off), LayoutGapDrag::Off);
}

// The widening is (9 - 4) / 2 = 2 in whole pixels, so the zone is 98 to 106 with both ends
// included. The touch tolerance gives (40 - 4) / 2 = 18, or 82 to 122, which is why 120 hits.
TEST_F(ListGapDragTest, GapHitZoneIsTheGapWidenedToTheMouseTolerance) {
    // Mouse tolerance 9 with spacing 4 widens the gap by 2 on each side.
    struct Case {
        ColumnSizing sizing;
        int x;
        int expected;
    };
    const Case cases[] = {
        {ColumnSizing::FullFixed, 97, -1}, {ColumnSizing::FullFixed, 98, 0},   {ColumnSizing::FullFixed, 102, 0},
        {ColumnSizing::FullFixed, 106, 0}, {ColumnSizing::FullFixed, 107, -1}, {ColumnSizing::FullAdaptive, 101, 0},
        {ColumnSizing::Off, 102, -1},      {ColumnSizing::HeaderFixed, 102, -1},
    };
    for (const Case& c : cases) {
        list->setColumnSizing(c.sizing);
        EXPECT_EQ(list->hitTestGap({c.x, 10}, false), c.expected) << int(c.sizing) << " at " << c.x;
    }
    list->setColumnSizing(ColumnSizing::FullFixed);
    EXPECT_EQ(list->getHitStatus({102, 10}, false), HitStatus::HitNoChildren) << "the list box takes the press";
    EXPECT_EQ(list->getHitStatus({50, 10}, false), HitStatus::Hit);
    EXPECT_EQ(list->hitTestGap({102, 10}, true), 0);
    EXPECT_EQ(list->hitTestGap({120, 10}, true), 0) << "touch tolerance 40 reaches further";
}

TEST_F(ListGapDragTest, OneColumnHasNoGap) {
    // The rows go first: one that stayed would report its two cells again and bring the second
    // column back after the reset.
    list->getListLayout().deleteAllChildren();
    list->resetColumns();
    addRow({100});
    list->setColumnSizing(ColumnSizing::FullFixed);
    settle();
    for (int x : {0, 99, 100, 102, 150}) EXPECT_EQ(list->hitTestGap({x, 10}, false), -1) << x;
}

TEST_F(ListGapDragTest, HeaderModesHitOnlyInsideTheShownHeader) {
    list->setColumnSizing(ColumnSizing::HeaderFixed);
    EXPECT_EQ(list->hitTestGap({102, 5}, false), -1) << "header hidden";
    // The failed hit test hands -1 to the start, which must leave the drag inactive.
    list->gapDragStart(inRows({102, 5}), list->hitTestGap({102, 5}, false));
    EXPECT_FALSE(list->isGapDragActive());
    list->setShowHeader(true);
    list->getHeader().setPadding({0, 8, 0, 8}); // buttons without a font are 0 high
    settle();
    const int h = list->getHeader().getRect().h;
    ASSERT_GT(h, 0);
    EXPECT_EQ(list->hitTestGap({102, h / 2}, false), 0);
    EXPECT_EQ(list->hitTestGap({102, h + 5}, false), -1) << "over the rows";
}

TEST_F(ListGapDragTest, FixedDragSetsTheWidthWithinMinimumAndNeverBelowOne) {
    list->setColumnSizing(ColumnSizing::FullFixed);
    struct Case {
        int pointerX;
        double scale;
        int width;
    };
    // The press lands 2 px right of the column's edge; min width 10.
    const Case cases[] = {{62, 60, 60}, {7, 10, 10}, {162, 160, 160}};
    for (const Case& c : cases) {
        // The distance from press to column edge, 102 - 100 = 2, is kept for the whole drag:
        // pointer 62 gives 60, and pointer 7 would give 5 but stops at the minimum of 10.
        list->gapDragStart({102, 5}, 0);
        ASSERT_TRUE(list->isGapDragActive());
        list->gapDragMove({c.pointerX, 5});
        list->gapDragStop();
        settle();
        EXPECT_EQ(scale(0), c.scale) << c.pointerX;
        EXPECT_EQ(columnGeometry()[0].second, c.width) << c.pointerX;
        // Drags the edge back to 100, so that the press at 102 fits the next case too.
        list->gapDragStart({columnGeometry()[0].second + 2, 5}, 0);
        list->gapDragMove({102, 5});
        list->gapDragStop();
        settle();
    }
    list->getColumnVector()[0].minWidth = 0;
    list->gapDragStart({102, 5}, 0);
    list->gapDragMove({-50, 5});
    EXPECT_EQ(scale(0), 1.0);
}

TEST_F(ListGapDragTest, AdaptiveDragTradesWidthBetweenTheTwoNeighbours) {
    list->setColumnSizing(ColumnSizing::FullAdaptive);
    settle();
    ASSERT_EQ(columnGeometry(), (Geometry{{0, 100}, {104, 80}}));
    list->gapDragStart({100, 5}, 0);
    // The ratios count the spacing in. Column 0 grows to 120, so (120 + 4) / (100 + 4), and column
    // 1 pays with 20 px, so (60 + 4) / (80 + 4).
    list->gapDragMove({120, 5});
    EXPECT_DOUBLE_EQ(scale(0), 124.0 / 104.0);
    EXPECT_DOUBLE_EQ(scale(1), 64.0 / 84.0);
    // The next column keeps its minimum of 10: the pointer far right stops
    // column 0 at 104 + 80 - 4 - 10 = 170.
    list->getColumnVector()[0].gapScale = 1.0;
    list->getColumnVector()[1].gapScale = 1.0;
    // No settle has run since the first move, so the ratios still start from the widths 100 and
    // 80.
    list->gapDragMove({400, 5});
    EXPECT_DOUBLE_EQ(scale(0), 174.0 / 104.0);
    EXPECT_DOUBLE_EQ(scale(1), 14.0 / 84.0);
}

TEST_F(ListGapDragTest, DragOverTheLastLaidOutColumnEndsAtTheFirstMove) {
    list->resetColumns();
    addRow({50, 50, 50});
    list->setColumnSizing(ColumnSizing::FullFixed);
    settle();
    // Column 1 now has no laid out neighbour on its right. The start still accepts its index, and
    // it is the move that ends the drag.
    list->setColumnVisible(2, false);
    settle();
    list->gapDragStart({52, 5}, 1);
    EXPECT_TRUE(list->isGapDragActive());
    list->gapDragMove({80, 5});
    EXPECT_FALSE(list->isGapDragActive());
    EXPECT_EQ(list->getDragColumn(), -1);
    list->gapDragStart({52, 5}, 7);
    EXPECT_FALSE(list->isGapDragActive()) << "an index out of range";
}

TEST_F(ListGapDragTest, PointerPressOnAGapDragsTheColumnAndIsConsumed) {
    list->setColumnSizing(ColumnSizing::FullFixed);
    // Pointer events enter at the root, hence the conversion. The press is 2 px right of the edge
    // at 100, so a move of 30 gives 130, and column 1 follows to 130 + 4 = 134.
    const qk::Vec2T<int> gap = list->convertToRoot(qk::Vec2T<int>{102, 10});
    ZRWidget::invokeMouseDown(root, gap, MouseButton::Left, 1, 0, false);
    EXPECT_TRUE(list->isGapDragActive());
    EXPECT_EQ(list->onGetMouseCursor().kind, int32_t(MouseCursorKind::ColResize));
    ZRWidget::invokeMouseMove(root, {gap.x + 30, gap.y}, 0, false);
    ZRWidget::invokeMouseUp(root, {gap.x + 30, gap.y}, MouseButton::Left, 0, false);
    EXPECT_FALSE(list->isGapDragActive());
    settle();
    EXPECT_EQ(columnGeometry(), (Geometry{{0, 130}, {134, 80}}));
}

} // namespace
} // namespace zr::test
