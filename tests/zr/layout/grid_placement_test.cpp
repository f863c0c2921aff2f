/*
 * Checks how grid items get their cells, from the line numbers a container stores to the final
 * column and row ranges. resolveGridAxis() turns 1-based lines into 0-based ranges with an
 * exclusive end, or -1 with a span when the position is left open. placeGridItems() then fills in
 * the open positions and reports the grid's size. The occupancy map and the quick index-based
 * placement are also tried on their own.
 */
#include "zr/layout/grid_placement.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zr {
namespace {

TEST(GridPlacement, ResolvesLineFields) {
    // A negative field is a span: {2, -3} starts at cell 1 and ends at 4. {-3, 2} would start at 1
    // - 3 = -2, so the start is held at 0 and the end becomes 3. An end at or before the start
    // gives one cell. With two positive lines the span stays 1, so {2, 5} covers cells 1 to 4 with
    // span 1. If both are spans, the start's wins.
    struct Case {
        int s, e;
        int start, end, span;
    } cases[] = {
        {2, 2, 1, 2, 1},   {3, 2, 2, 3, 1},   {2, 5, 1, 4, 1},  {2, 0, 1, 2, 1},
        {2, -3, 1, 4, 3},  {-2, 4, 1, 3, 2},  {-3, 2, 0, 3, 3}, {0, 3, 1, 2, 1},
        {0, 1, 0, 0, 1},   {0, -2, -1, -1, 2}, {-4, 0, -1, -1, 4}, {0, 0, -1, -1, 1},
        {-2, -5, -1, -1, 2},
    };
    for (const auto& c : cases) {
        // 99 occurs in no expected result, so an output left unwritten shows up.
        int start = 99, end = 99, span = 99;
        resolveGridAxis(c.s, c.e, start, end, span);
        EXPECT_EQ(start, c.start) << c.s << "," << c.e;
        EXPECT_EQ(end, c.end) << c.s << "," << c.e;
        EXPECT_EQ(span, c.span) << c.s << "," << c.e;
    }
}

// Line fields of one item as a container stores them; 0 means automatic.
struct Lines {
    int colStart = 0, colEnd = 0, rowStart = 0, rowEnd = 0;
    int order = 0;
};

std::string cellsOf(const GridItemCalc& i) {
    return std::to_string(i.columnStart) + "-" + std::to_string(i.columnEnd) + "x" + std::to_string(i.rowStart) +
           "-" + std::to_string(i.rowEnd);
}

struct Placed {
    std::vector<std::string> cells; // in input order
    GridSize size;
};

Placed place(const std::vector<Lines>& lines, int columnDefs, int rowDefs, GridAutoFlow flow) {
    GridItemList items;
    for (size_t k = 0; k < lines.size(); ++k) {
        GridItemCalc item;
        // The pointer carries the input index plus one and is never dereferenced here. Placement
        // may reorder the list, and this number is what brings each result back to its input slot.
        item.widget = reinterpret_cast<ZRWidget*>(k + 1); // identity only
        resolveGridAxis(lines[k].colStart, lines[k].colEnd, item.columnStart, item.columnEnd, item.columnSpan);
        resolveGridAxis(lines[k].rowStart, lines[k].rowEnd, item.rowStart, item.rowEnd, item.rowSpan);
        item.order = int16_t(lines[k].order);
        items.push_back(item);
    }
    Placed out;
    out.size = placeGridItems(items, columnDefs, rowDefs, flow);
    out.cells.resize(lines.size());
    for (const auto& item : items)
        out.cells[reinterpret_cast<size_t>(item.widget) - 1] = cellsOf(item);
    return out;
}

TEST(GridPlacement, AutoFlowTable) {
    const Lines a; // one automatic cell
    const Lines span2{0, -2};
    // Cells read as columns x rows, 0-based with an exclusive end. In the sparse case two spans of
    // 2 cannot share three columns, so the second moves to row 1 and the single cell follows it to
    // 2-3x1-2. Dense flow searches again from the start and finds 2-3x0-1.
    struct Case {
        const char* what;
        std::vector<Lines> items;
        int columnDefs, rowDefs;
        GridAutoFlow flow;
        std::vector<std::string> cells;
        int columns, rows;
    } cases[] = {
        {"row flow fills rows", {a, a, a}, 2, 0, GridAutoFlow::Row, {"0-1x0-1", "1-2x0-1", "0-1x1-2"}, 2, 2},
        {"column flow grows columns", {a, a, a}, 2, 0, GridAutoFlow::Column,
         {"0-1x0-1", "1-2x0-1", "2-3x0-1"}, 3, 1},
        {"column flow with rows", {a, a, a}, 1, 2, GridAutoFlow::Column, {"0-1x0-1", "0-1x1-2", "1-2x0-1"}, 2, 2},
        {"explicit first, autos around it", {{1, 0, 1, 0}, a, a, a}, 2, 0, GridAutoFlow::Row,
         {"0-1x0-1", "1-2x0-1", "0-1x1-2", "1-2x1-2"}, 2, 2},
        {"sparse leaves the hole", {span2, span2, a}, 3, 0, GridAutoFlow::Row,
         {"0-2x0-1", "0-2x1-2", "2-3x1-2"}, 3, 2},
        {"dense fills the hole", {span2, span2, a}, 3, 0, GridAutoFlow::RowDense,
         {"0-2x0-1", "0-2x1-2", "2-3x0-1"}, 3, 2},
        {"span wider than the grid grows columns", {{0, -5}}, 3, 0, GridAutoFlow::Row, {"0-5x0-1"}, 5, 1},
        {"fixed column searches down", {{2, 0, 1, 0}, {2, 0, 0, 0}, a}, 2, 0, GridAutoFlow::Row,
         {"1-2x0-1", "1-2x1-2", "0-1x0-1"}, 2, 2},
        {"fixed row searches right and grows", {{1, 0, 1, 0}, {0, -2, 1, 0}}, 1, 1, GridAutoFlow::Row,
         {"0-1x0-1", "1-3x0-1"}, 3, 1},
        // Items locked to one axis are placed before every automatic item.
        {"one-axis items go before autos", {a, {0, 0, 1, 0}}, 2, 0, GridAutoFlow::Row, {"1-2x0-1", "0-1x0-1"}, 2, 1},
        {"overlapping explicit items are kept", {{1, 3, 1, 0}, {2, 0, 1, 0}}, 1, 0, GridAutoFlow::Row,
         {"0-2x0-1", "1-2x0-1"}, 2, 1},
        {"row span in column flow extends rows", {{0, 0, 0, -3}}, 1, 1, GridAutoFlow::Column, {"0-1x0-3"}, 1, 3},
        {"column dense restarts at the origin", {{0, 0, 0, -2}, a, a}, 1, 2, GridAutoFlow::ColumnDense,
         {"0-1x0-2", "1-2x0-1", "1-2x1-2"}, 2, 2},
        {"no items", {}, 0, 0, GridAutoFlow::Row, {}, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Placed p = place(c.items, c.columnDefs, c.rowDefs, c.flow);
        EXPECT_EQ(p.cells, c.cells);
        EXPECT_EQ(p.size.columns, c.columns);
        EXPECT_EQ(p.size.rows, c.rows);
    }
}

TEST(GridPlacement, OrderSortsStably) {
    const Placed p = place({{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, -1}}, 3, 0, GridAutoFlow::Row);
    // Order -1 comes first and takes column 0; the two items of equal order keep their input
    // sequence behind it.
    EXPECT_EQ(p.cells, (std::vector<std::string>{"1-2x0-1", "2-3x0-1", "0-1x0-1"}));
}

TEST(GridPlacement, WideGridsKeepCellsWhenColumnsGrow) {
    OccupiedGrid grid;
    grid.growCols(3);
    grid.markRect(0, 0, 3, 2);
    grid.markRect(1, 3, 2, 4); // grows rows to 4
    EXPECT_EQ(grid.rows, 4);
    grid.growCols(130); // three words a row now
    // Two 64-bit words hold 128 columns, so 130 need a third. The row stride changes with it, and
    // marks made at the old stride must be moved or they would be read as other cells.
    EXPECT_EQ(grid.wordsPerRow(), 3);
    EXPECT_FALSE(grid.isFree(2, 1, 3, 2));
    EXPECT_FALSE(grid.isFree(1, 3, 2, 4));
    EXPECT_TRUE(grid.isFree(0, 2, 130, 3));
    EXPECT_TRUE(grid.isFree(3, 0, 130, 2));
    // Columns 128 and 129 are marked; 130 to 199 do not exist and must not spill into the next
    // row's words.
    grid.markRect(128, 5, 200, 6); // columns past the count are skipped
    EXPECT_FALSE(grid.isFree(129, 5, 130, 6));
    EXPECT_TRUE(grid.isFree(0, 5, 128, 6));
    EXPECT_TRUE(grid.isFree(0, 50, 130, 60)); // rows past the map are free
}

TEST(GridPlacement, QuickPlacementFillsRowsByIndex) {
    GridItemList items(3);
    items[1].columnSpan = 2;
    items[2].rowStart = 4;
    items[2].rowEnd = 5;
    const GridSize size = quickPlaceGridItems(items, 2, 0);
    EXPECT_EQ(cellsOf(items[0]), "0-1x0-1");
    // Index 1 with a span of 2 ends at column 3 and grows the count from 2 to 3. Index 2 then
    // lands in column 2 % 3 = 2 instead of 2 % 2 = 0.
    EXPECT_EQ(cellsOf(items[1]), "1-3x0-1");
    // The third item divides by the grown column count.
    EXPECT_EQ(cellsOf(items[2]), "2-3x4-5");
    EXPECT_EQ(size.columns, 3);
    EXPECT_EQ(size.rows, 5);
}

} // namespace
} // namespace zr
