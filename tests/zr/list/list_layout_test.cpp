/*
 * Checks how rows and their cells share one set of columns. The cells' measured sizes set the
 * width of each column, the list box distributes the columns over its own width, and the cells get
 * their x and width back from their columns. A settle carries a change through these steps, so
 * rectangles, visibility and column figures are read after one. The tests cover spans, hidden
 * columns, excluded cells, alignment, insets, distribution, nested layouts and the lookup of rows.
 */
#include "list_fixture.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

using Rects = std::vector<qk::RectT<int>>;
using Geometry = std::vector<std::pair<int, int>>;
using Vis = std::vector<Visibility>;
constexpr Visibility kShown = Visibility::Visible, kHidden = Visibility::Invisible, kGone = Visibility::Gone;

class ListLayoutTest : public ListFixture {
protected:
    void SetUp() override {
        ListFixture::SetUp();
        list->setColumnSpacing(4);
        list->setRowSpacing(2);
        // With Preferred the columns keep their measured widths, so cell widths plus the spacing
        // of 4 predict each x in the tests that leave this setting alone.
        list->setColumnDistribution(LayoutDistribution::Preferred);
    }
};

// Column 1 is max(30, 60) = 60 wide and starts at 50 + 4 = 54. Column 2 starts at 54 + 60 + 4 =
// 118, and the total is 118 + 25 = 143, with no spacing after the last column. Cells take the
// width of their column but the height of their own row, 20 or 16.
TEST_F(ListLayoutTest, ColumnsTakeTheWidestCellAndRowsStack) {
    ZRListRow* a = addRow({50, 30, 20});
    ZRListRow* b = addRow({40, 60, 25}, 16);
    settle();
    EXPECT_EQ(columnGeometry(), (Geometry{{0, 50}, {54, 60}, {118, 25}}));
    EXPECT_EQ(cellRects(a), (Rects{{0, 0, 50, 20}, {54, 0, 60, 20}, {118, 0, 25, 20}}));
    EXPECT_EQ(cellRects(b), (Rects{{0, 0, 50, 16}, {54, 0, 60, 16}, {118, 0, 25, 16}}));
    EXPECT_EQ(a->getRect().y, 0);
    EXPECT_EQ(b->getRect().y, 22) << "row spacing 2 between the rows";
    EXPECT_EQ(list->getColumns().laidOutWidth, 143);
    EXPECT_EQ(list->getSumColumnsPrefSize().pref, 143) << "the root layout's preferred width";
}

// Each case: the row's widths and spans over a fixed set of four columns
// (50, 60, 25, 30 wide), and where the cells land.
TEST_F(ListLayoutTest, SpansCoverTheirColumnsAndZeroSpanTakesTheRest) {
    // A span includes the spacing between its columns: 2 from column 0 end at 114, and the next 2
    // run from 118 to 177, so 59. Span 0 takes 177 - 54 = 123, which leaves no column for the cell
    // after it; that cell keeps its empty rectangle and is still Visible.
    struct Case {
        const char* what;
        std::vector<int> spans;
        Rects expected;
        Vis visibility;
    };
    // Column x: 0, 54, 118, 147; right edges 50, 114, 143, 177.
    const Case cases[] = {
        {"span 1 each", {1, 1, 1, 1}, {{0, 0, 50, 20}, {54, 0, 60, 20}, {118, 0, 25, 20}, {147, 0, 30, 20}},
         {kShown, kShown, kShown, kShown}},
        {"second spans to the end, third is not placed", {1, 0, 1},
         {{0, 0, 50, 20}, {54, 0, 123, 20}, {0, 0, 0, 0}}, {kShown, kShown, kShown}},
        {"span 2 then span 2", {2, 2}, {{0, 0, 114, 20}, {118, 0, 59, 20}}, {kShown, kShown}},
        {"span beyond the count ends at the last column", {3, 5}, {{0, 0, 143, 20}, {147, 0, 30, 20}},
         {kShown, kShown}},
    };
    // This row fixes the four widths. The cells under test prefer 1 px, so they follow the columns
    // without widening them, and the rows of earlier cases can stay in the list.
    addRow({50, 60, 25, 30});
    for (const Case& c : cases) {
        auto* row = new ZRListRow();
        for (size_t i = 0; i < c.spans.size(); ++i) {
            auto* cell = new SizedCell(1, 1, 10000, 20);
            row->addChildRelative(cell, WidgetZRel::Before, nullptr);
            row->setChildColumnSpan(cell, c.spans[i]);
        }
        list->getListLayout().addChildRelative(row, WidgetZRel::Before, nullptr);
        settle();
        EXPECT_EQ(cellRects(row), c.expected) << c.what;
        EXPECT_EQ(cellVisibility(row), c.visibility) << c.what;
        EXPECT_EQ(columnGeometry(), (Geometry{{0, 50}, {54, 60}, {118, 25}, {147, 30}})) << c.what;
    }
}

// Minimum and preferred width have the spacing added: 10 + 20 + 4 = 34 and 50 + 60 + 4 = 114. The
// maximum of 100 + 100 is raised to 10000 first and then loses the spacing, which gives 9996. A
// gone cell adds neither width nor spacing; if it counted, a second gap of 4 would appear.
TEST_F(ListLayoutTest, RowWidthsTakeTheSpacingOffAfterTheMaximumIsRaised) {
    struct Case {
        const char* what;
        bool goneBetween;
    };
    for (const Case& c : {Case{"two cells", false}, Case{"a gone cell between", true}}) {
        SCOPED_TRACE(c.what);
        ZRListRow row;
        row.addChildRelative(new SizedCell(10, 50, 100, 20), WidgetZRel::Before, nullptr);
        if (c.goneBetween) {
            auto* gone = new SizedCell(1, 1, 1, 20);
            gone->setVisibility(kGone);
            row.addChildRelative(gone, WidgetZRel::Before, nullptr);
        }
        row.addChildRelative(new SizedCell(20, 60, 100, 20), WidgetZRel::Before, nullptr);
        // The row is not in the list here; the list is passed in and supplies the spacing of 4.
        const PreferredSize ps = ZRListRow::calculatePrefSizes(&row, list, SizeConstraints{}, qk::EdgeInset{}, 0);
        EXPECT_EQ(ps.minWidth, 34);
        EXPECT_EQ(ps.prefWidth, 114);
        EXPECT_EQ(ps.maxWidth, 9996);
    }
}

TEST_F(ListLayoutTest, HiddenColumnsMakeTheirCellsGoneAndShowingRestoresEachCellsVisibility) {
    ZRListRow* a = addRow({50, 60, 25});
    ZRListRow* b = addRow({50, 60, 25});
    auto* spanning = new ZRListRow();
    auto* wide = new SizedCell(1, 1, 10000, 20);
    spanning->addChildRelative(wide, WidgetZRel::Before, nullptr);
    spanning->setChildColumnSpan(wide, 2);
    list->getListLayout().addChildRelative(spanning, WidgetZRel::Before, nullptr);
    // Invisible by its own setting before the column is hidden. Showing the column again must
    // bring this state back and not make the cell Visible, so the state has to outlast the time as
    // Gone.
    b->getChild(1)->setVisibility(kHidden);
    settle();
    EXPECT_EQ(cellVisibility(b), (Vis{kShown, kHidden, kShown}));

    // Hiding column 1 removes its width and one spacing: column 2 moves from 118 to 54, and the
    // span of 2 shrinks from 114 to 50. The first and last laid out columns stay 0 and 2, since
    // the hidden one lies between them.
    list->setColumnVisible(1, false);
    settle();
    EXPECT_EQ(cellVisibility(a), (Vis{kShown, kGone, kShown}));
    EXPECT_EQ(cellVisibility(b), (Vis{kShown, kGone, kShown}));
    EXPECT_EQ(cellRects(a)[2], (qk::RectT<int>{54, 0, 25, 20})) << "the third column moves left";
    EXPECT_EQ(cellRects(spanning)[0], (qk::RectT<int>{0, 0, 50, 20})) << "a span over a hidden column";
    EXPECT_EQ(list->getColumns().firstLaidOutColumn, 0);
    EXPECT_EQ(list->getColumns().lastLaidOutColumn, 2);

    list->setColumnVisible(1, true);
    settle();
    EXPECT_EQ(cellVisibility(a), (Vis{kShown, kShown, kShown}));
    EXPECT_EQ(cellVisibility(b), (Vis{kShown, kHidden, kShown})) << "invisible before, invisible again";
}

TEST_F(ListLayoutTest, ExcludedCellKeepsItsPlaceAndConsumesNoColumn) {
    addRow({50, 60});
    auto* row = new ZRListRow();
    auto* free = new SizedCell(1, 5, 10000, 8);
    // Set by hand to a place that no column would give. The free cell also comes first among the
    // children, so if it used up a column, the next cell would land at x 54.
    free->setRect(200, 3, 7, 8);
    auto* first = new SizedCell(1, 1, 10000, 20);
    row->addChildRelative(free, WidgetZRel::Before, nullptr);
    row->addChildRelative(first, WidgetZRel::Before, nullptr);
    row->setExcludeFromColumnLayout(free, true);
    list->getListLayout().addChildRelative(row, WidgetZRel::Before, nullptr);
    settle();
    EXPECT_EQ(free->getRect(), (qk::RectT<int>{200, 3, 7, 8}));
    EXPECT_EQ(first->getRect(), (qk::RectT<int>{0, 0, 50, 20})) << "the next cell takes column 0";
    EXPECT_EQ(row->getChildColumnIdx(first), 0);
    list->setColumnSpacing(10);
    settle();
    EXPECT_EQ(free->getRect(), (qk::RectT<int>{200, 3, 7, 8})) << "column layouts never move it";
}

TEST_F(ListLayoutTest, CrossAxisAlignmentAndSizeOfCells) {
    // End gives 30 - 10 = 20 and Center (30 - 10) / 2 = 10. Available fills the row up to the
    // cell's maximum, min(30, 24) = 24. When gravity decides the size, 12 grows the cell to 24,
    // centred at (30 - 24) / 2 = 3, while 4 leaves it at its preferred 10.
    struct Case {
        CrossAxisSize size;
        CrossAxisAlign align;
        Gravity gravity;
        int y, h;
    };
    // A 30 high row; the cell prefers 10 and may grow to 24.
    const Case cases[] = {
        {CrossAxisSize::Preferred, CrossAxisAlign::Start, Gravity(1), 0, 10},
        {CrossAxisSize::Preferred, CrossAxisAlign::End, Gravity(1), 20, 10},
        {CrossAxisSize::Preferred, CrossAxisAlign::Center, Gravity(1), 10, 10},
        {CrossAxisSize::Preferred, CrossAxisAlign::Gravity, Gravity(8), 20, 10},
        {CrossAxisSize::Preferred, CrossAxisAlign::Gravity, Gravity(12), 10, 10},
        {CrossAxisSize::Preferred, CrossAxisAlign::Gravity, Gravity(4), 0, 10},
        {CrossAxisSize::Available, CrossAxisAlign::Start, Gravity(1), 0, 24},
        {CrossAxisSize::Gravity, CrossAxisAlign::Center, Gravity(12), 3, 24},
        {CrossAxisSize::Gravity, CrossAxisAlign::Center, Gravity(4), 10, 10},
    };
    auto* row = new ZRListRow();
    auto* tall = new SizedCell(1, 40, 10000, 30);
    auto* cell = new SizedCell(1, 40, 10000, 10);
    cell->size.maxHeight = 24;
    row->addChildRelative(tall, WidgetZRel::Before, nullptr);
    row->addChildRelative(cell, WidgetZRel::Before, nullptr);
    list->getListLayout().addChildRelative(row, WidgetZRel::Before, nullptr);
    for (const Case& c : cases) {
        row->setCrossAxisSize(c.size);
        row->setCrossAxisAlign(c.align);
        row->setCrossAxisSize(CrossAxisSize::Preferred); // the tall cell sets the row height first
        settle();
        row->setCrossAxisSize(c.size);
        tall->size.maxHeight = 30;
        cell->setGravity(c.gravity);
        row->invalidateLayout(3);
        settle();
        // The expected y and height are worked out for a row of 30, so a different row height has
        // to stop the test here.
        ASSERT_EQ(row->getRect().h, 30);
        EXPECT_EQ(cell->getRect().y, c.y) << int(c.size) << "/" << int(c.align) << "/" << int(c.gravity);
        EXPECT_EQ(cell->getRect().h, c.h) << int(c.size) << "/" << int(c.align) << "/" << int(c.gravity);
    }
}

TEST_F(ListLayoutTest, RowPaddingAndIndentInsetTheOuterCellsAndWidenTheirColumns) {
    auto* row = addRow({50, 60});
    // Left padding and indent add up to 3 + 10 = 13. The inset counts towards the width of the
    // first column, 13 + 50 = 63, and the right padding towards the last, 60 + 5 = 65. It moves
    // the cells of this row alone: those of the plain row fill both columns.
    row->setPadding({3, 0, 5, 0});
    row->setIndent(10);
    ZRListRow* plain = addRow({20, 20});
    settle();
    // The first column holds 13 of inset plus 50, the last 60 plus 5.
    EXPECT_EQ(columnGeometry(), (Geometry{{0, 63}, {67, 65}}));
    EXPECT_EQ(cellRects(row), (Rects{{13, 0, 50, 20}, {67, 0, 60, 20}}));
    EXPECT_EQ(cellRects(plain), (Rects{{0, 0, 63, 20}, {67, 0, 65, 20}}));
}

TEST_F(ListLayoutTest, DistributionsShareTheLeftoverWidth) {
    // Gravity gives what is left to the column with the stretching cell, 300 - 54 = 246. Equal
    // makes both columns as wide as the wider one, 100, and leaves 300 - 204 = 96 px unused.
    struct Case {
        LayoutDistribution distribution;
        Geometry expected;
    };
    // Two columns of 50 and 100 over 300 pixels with spacing 4; the second
    // cell stretches (left|right).
    const Case cases[] = {
        {LayoutDistribution::Preferred, {{0, 50}, {54, 100}}},
        {LayoutDistribution::Gravity, {{0, 50}, {54, 246}}},
        {LayoutDistribution::Equal, {{0, 100}, {104, 100}}},
    };
    ZRListRow* row = addRow({50, 100});
    row->getChild(1)->setGravity(Gravity(3));
    for (const Case& c : cases) {
        list->setColumnDistribution(c.distribution);
        settle();
        EXPECT_EQ(columnGeometry(), c.expected) << int(c.distribution);
    }
}

TEST_F(ListLayoutTest, ColumnsGrowWhileMeasuredAndShrinkOnlyAfterAReset) {
    ZRListRow* row = addRow({80, 40});
    settle();
    ASSERT_EQ(columnGeometry(), (Geometry{{0, 80}, {84, 40}}));
    // A plain field write, which the layout cannot notice, so the cell is invalidated to be
    // measured again. The column keeps the largest width seen, 80, over the new 30 until the reset
    // drops it.
    static_cast<SizedCell*>(row->getChild(0))->size.prefWidth = 30;
    row->getChild(0)->invalidateLayout(3);
    settle();
    EXPECT_EQ(columnGeometry(), (Geometry{{0, 80}, {84, 40}})) << "a narrower cell does not shrink the column";
    list->resetAllColumnsPrefSize();
    settle();
    EXPECT_EQ(columnGeometry(), (Geometry{{0, 30}, {34, 40}}));
}

TEST_F(ListLayoutTest, LayoutVersionMovesOncePerChangeAndNotOnIdleFrames) {
    addRow({50, 60});
    settle();
    const uint16_t settled = list->getColumns().layoutVersion;
    settle();
    EXPECT_EQ(list->getColumns().layoutVersion, settled) << "nothing changed";
    list->setColumnSpacing(8);
    settle();
    // The cast keeps the difference right across a wrap. The operands are promoted to int, so a
    // step from 65535 to 0 would give -65535, which is 1 again as uint16_t.
    EXPECT_EQ(uint16_t(list->getColumns().layoutVersion - settled), 1);
    list->setColumnSpacing(8);
    settle();
    EXPECT_EQ(uint16_t(list->getColumns().layoutVersion - settled), 1) << "the same spacing again";
}

TEST_F(ListLayoutTest, NestedListLayoutInARowAdoptsTheListBoxAndItsRowsShareTheColumns) {
    ZRListRow* top = addRow({50, 60});
    auto* holder = new ZRListRow();
    auto* nested = new ZRListBoxLayout();
    holder->addChildRelative(nested, WidgetZRel::Before, nullptr);
    // Span 0 gives the nested layout the full width from x 0, so its rows line up with the top row
    // and the cell rectangles can be compared directly.
    holder->setChildColumnSpan(nested, 0);
    list->getListLayout().addChildRelative(holder, WidgetZRel::Before, nullptr);
    auto* inner = new ZRListRow();
    inner->addChildRelative(new SizedCell(1, 20, 10000, 20), WidgetZRel::Before, nullptr);
    inner->addChildRelative(new SizedCell(1, 90, 10000, 20), WidgetZRel::Before, nullptr);
    nested->addChildRelative(inner, WidgetZRel::Before, nullptr);
    // Adding the widgets does not connect the nested layout; the settle does. After that the inner
    // row's 90 counts in the measuring of column 1.
    EXPECT_EQ(nested->getListBox(), nullptr);
    settle();
    EXPECT_EQ(nested->getListBox(), list);
    EXPECT_EQ(inner->getListBox(), list);
    EXPECT_EQ(list->getFirstListLayout(), nested);
    EXPECT_EQ(columnGeometry(), (Geometry{{0, 50}, {54, 90}})) << "the inner row widened column 1";
    EXPECT_EQ(cellRects(top), cellRects(inner));

    holder->removeChild(nested);
    delete nested;
    // Null although the box still has its own row layout, so that one is not reported here. The
    // destroyed layout has to unlink itself, or the list box would be left with a dangling
    // pointer.
    EXPECT_EQ(list->getFirstListLayout(), nullptr) << "a destroyed layout leaves the list";
}

TEST_F(ListLayoutTest, DestroyingTheListBoxDetachesAdoptedLayouts) {
    auto* loose = new ZRListBoxLayout();
    auto* row = new ZRListRow();
    loose->addChildRelative(row, WidgetZRel::Before, nullptr);
    // Adopting does not mean owning. The loose layout outlives the list box, whose destruction has
    // to clear the pointer in the layout and in its row, and the test deletes the layout itself.
    loose->setListBox(list);
    EXPECT_EQ(row->getListBox(), list);
    root->removeChild(list);
    delete list;
    // The member belongs to the fixture and would otherwise point to freed memory.
    list = nullptr;
    EXPECT_EQ(loose->getListBox(), nullptr);
    EXPECT_EQ(row->getListBox(), nullptr);
    delete loose;
}

TEST_F(ListLayoutTest, WidgetsFindTheirRowAndColumn) {
    ZRListRow* row = addRow({50, 60});
    auto* inner = new ZRWidget();
    row->getChild(1)->addChildRelative(inner, WidgetZRel::Before, nullptr);
    settle();
    // The lookup gives -1 or an index, so a value of -2 left here would show that the output was
    // not written. The search goes up through the parents: inner sits in the second cell, which
    // gives column 1.
    int column = -2;
    EXPECT_EQ(list->getParentRowWidgetAndColumnIdx(inner, column), row);
    EXPECT_EQ(column, 1);
    EXPECT_EQ(list->getParentRowWidgetAndColumnIdx(row->getChild(0), column), row);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(list->getParentRowWidgetAndColumnIdx(row, column), row);
    EXPECT_EQ(column, -1) << "the row itself has no column";
    EXPECT_EQ(list->getParentRowWidget(inner), row);

    ZRListBox other;
    auto* foreign = new ZRListRow();
    other.getListLayout().addChildRelative(foreign, WidgetZRel::Before, nullptr);
    // The search does meet a row, but one that belongs to the other list box, so it is refused and
    // the column is set back to -1.
    EXPECT_EQ(list->getParentRowWidgetAndColumnIdx(foreign, column), nullptr) << "another list's row";
    EXPECT_EQ(column, -1);
    EXPECT_EQ(list->getParentRowWidget(&list->getListLayout()), nullptr);
}

TEST_F(ListLayoutTest, RowsTakePressesInTheGapsBetweenThem) {
    list->setRowSpacing(6);
    ZRListRow* a = addRow({50});
    ZRListRow* b = addRow({50});
    settle();
    ASSERT_EQ(b->getRect().y - (a->getRect().y + a->getRect().h), 6);
    // The points are in each row's own coordinates. Half of the spacing of 6 is 3, so b reaches up
    // to -3. Its -4 is the same place as y 22 in a, which is 20 high, so the two rows share the
    // gap without a hole.
    EXPECT_EQ(a->getHitStatus({10, 22}, false), HitStatus::Hit) << "within half the gap below";
    EXPECT_EQ(b->getHitStatus({10, -3}, false), HitStatus::Hit) << "within half the gap above";
    EXPECT_EQ(b->getHitStatus({10, -4}, false), HitStatus::None);
    b->setVisibility(kHidden);
    // The point lies inside the rectangle of b, so it is the visibility alone that turns the press
    // away.
    EXPECT_EQ(b->getHitStatus({10, 5}, false), HitStatus::None);
}

} // namespace
} // namespace zr::test
