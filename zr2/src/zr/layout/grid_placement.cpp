/*
 * Gives grid items cell ranges, zero-based with the end excluded, and returns the grid's final
 * size. resolveGridAxis turns line numbers into such ranges, or -1 for an axis left to automatic
 * placement. placeGridItems works in three passes, for items fixed on both axes, on one and on
 * none, marking each in a shared bit grid so later automatic ones avoid it. quickPlaceGridItems
 * skips the bit grid and counts cells instead.
 */
#include "zr/layout/grid_placement.h"

#include <algorithm>
#include <cstdlib>

namespace zr {

// Rows are appended at the end of bits, so existing ones keep their place.
void OccupiedGrid::growRows(int newRows) {
    if (newRows <= rows)
        return;
    rows = newRows;
    bits.resize(size_t(wordsPerRow()) * size_t(rows), 0);
}

void OccupiedGrid::growCols(int newCols) {
    if (newCols <= cols)
        return;
    const int oldStride = wordsPerRow();
    const int newStride = (newCols + 63) / 64;
    // A changed word count per row moves each row's start: 60 to 70 columns goes from 1 word to 2.
    if (newStride != oldStride && rows > 0) {
        qk::SmallVector<uint64_t, 16> grown(size_t(newStride) * size_t(rows), 0);
        for (int r = 0; r < rows; ++r)
            for (int w = 0; w < oldStride; ++w)
                grown[size_t(r * newStride + w)] = bits[size_t(r * oldStride + w)];
        bits = std::move(grown);
    }
    cols = newCols;
}

// Rows grow as needed, but columns past the grid are left unmarked, so callers grow the columns
// first.
void OccupiedGrid::markRect(int colStart, int rowStart, int colEnd, int rowEnd) {
    if (colStart >= colEnd)
        return;
    for (int r = std::max(rowStart, 0); r < rowEnd; ++r) {
        growRows(r + 1);
        for (int c = std::max(colStart, 0); c < colEnd && c < cols; ++c)
            bits[size_t(r * wordsPerRow() + c / 64)] |= uint64_t(1) << (c % 64);
    }
}

// Cells beyond the grid count as free.
bool OccupiedGrid::isFree(int colStart, int rowStart, int colEnd, int rowEnd) const {
    for (int r = rowStart; r < rowEnd && r < rows; ++r)
        for (int c = colStart; c < colEnd && c < cols; ++c)
            if (bits[size_t(r * wordsPerRow() + c / 64)] & (uint64_t(1) << (c % 64)))
                return false;
    return true;
}

// Positive values are 1-based lines, negative ones are spans and 0 is automatic.
void resolveGridAxis(int s, int e, int& start, int& end, int& span) {
    span = s < 0 ? -s : (e < 0 ? -e : 1);
    if (s >= 1) {
        start = s - 1;
        // s = 2 gives 1 to 4 with e = 5 or e = -3, and 1 to 2 with e = 0; a positive end not past
        // the start counts as one cell.
        end = e >= 1 ? (e > s ? e - 1 : s) : (e < 0 ? s - 1 - e : s);
    } else if (s < 0 && e >= 1) {
        // A span before a line that would cross line 1 starts there instead.
        start = std::max(0, e - 1 + s);
        // s = -3 and e = 2 give 0 to 3, keeping the full span.
        end = start - s;
    } else if (s == 0 && e >= 1) {
        start = e == 1 ? 0 : e - 2;
        end = e - 1;
    } else {
        start = end = -1;
    }
}

namespace {

bool isExplicit(int start) { return start >= 0; }

void placeFixedColumn(OccupiedGrid& grid, GridItemCalc& item) {
    // Ends at the latest below the last marked row, since fresh rows are free.
    for (int r = 0;; ++r) {
        grid.growRows(r + item.rowSpan);
        if (grid.isFree(item.columnStart, r, item.columnEnd, r + item.rowSpan)) {
            item.rowStart = r;
            item.rowEnd = r + item.rowSpan;
            break;
        }
    }
}

void placeFixedRow(OccupiedGrid& grid, GridItemCalc& item) {
    for (int c = 0;; ++c) {
        grid.growCols(c + item.columnSpan);
        if (grid.isFree(c, item.rowStart, c + item.columnSpan, item.rowEnd)) {
            item.columnStart = c;
            item.columnEnd = c + item.columnSpan;
            break;
        }
    }
}

struct Cursor {
    int row = 0;
    int column = 0;
};

void placeRowFlow(OccupiedGrid& grid, GridItemCalc& item, Cursor& cursor) {
    const int cs = item.columnSpan, rs = item.rowSpan;
    // Without room for the span the column loop would never run and the row loop never end.
    grid.growCols(cs);
    for (int r = cursor.row;; ++r) {
        for (int c = r == cursor.row ? cursor.column : 0; c + cs <= grid.cols; ++c) {
            grid.growRows(r + rs);
            if (grid.isFree(c, r, c + cs, r + rs)) {
                item.columnStart = c;
                item.rowStart = r;
                item.columnEnd = c + cs;
                item.rowEnd = r + rs;
                // In 4 columns a span of 2 placed at column 2 sends the cursor to column 0 of the
                // next row.
                cursor = c + cs < grid.cols ? Cursor{r, c + cs} : Cursor{r + 1, 0};
                return;
            }
        }
    }
}

void placeColumnFlow(OccupiedGrid& grid, GridItemCalc& item, Cursor& cursor) {
    const int cs = item.columnSpan, rs = item.rowSpan;
    for (int c = cursor.column;; ++c) {
        grid.growCols(c + cs);
        // Only the cursor's own column starts part-way down; later ones start at row 0.
        const int r0 = c == cursor.column ? cursor.row : 0;
        // The first row is tried even when the item reaches past the last row.
        for (int r = r0; r == r0 || r + rs <= grid.rows; ++r) {
            grid.growRows(r + rs);
            if (grid.isFree(c, r, c + cs, r + rs)) {
                item.columnStart = c;
                item.rowStart = r;
                item.columnEnd = c + cs;
                item.rowEnd = r + rs;
                cursor = r + rs < grid.rows ? Cursor{r + rs, c} : Cursor{0, c + 1};
                return;
            }
        }
    }
}

} // namespace

GridSize placeGridItems(GridItemList& items, int columnDefCount, int rowDefCount, GridAutoFlow flow) {
    // Equal orders keep their sequence, and the sort is skipped when every order is 0.
    if (std::any_of(items.begin(), items.end(), [](const GridItemCalc& i) { return i.order != 0; }))
        std::stable_sort(items.begin(), items.end(),
                         [](const GridItemCalc& a, const GridItemCalc& b) { return a.order < b.order; });

    OccupiedGrid grid;
    int cols = std::max(1, columnDefCount), rows = std::max(0, rowDefCount);
    for (const GridItemCalc& item : items) {
        cols = std::max(cols, item.columnEnd);
        rows = std::max(rows, item.rowEnd);
    }
    grid.growCols(cols);
    grid.growRows(rows);

    for (const GridItemCalc& item : items)
        if (isExplicit(item.columnStart) && isExplicit(item.rowStart))
            grid.markRect(item.columnStart, item.rowStart, item.columnEnd, item.rowEnd);

    for (GridItemCalc& item : items) {
        const bool col = isExplicit(item.columnStart), row = isExplicit(item.rowStart);
        // Items fixed on both axes are marked already; those fixed on none wait for the last pass.
        if (col == row)
            continue;
        if (col)
            placeFixedColumn(grid, item);
        else
            placeFixedRow(grid, item);
        grid.markRect(item.columnStart, item.rowStart, item.columnEnd, item.rowEnd);
    }

    const bool columnMajor = (int(flow) & 1) != 0;
    const bool dense = (int(flow) & 2) != 0;
    Cursor cursor;
    for (GridItemCalc& item : items) {
        if (isExplicit(item.columnStart) || isExplicit(item.rowStart))
            continue;
        // Dense flow searches from the origin for each item, so it fills earlier holes.
        if (dense)
            cursor = {};
        if (columnMajor)
            placeColumnFlow(grid, item, cursor);
        else
            placeRowFlow(grid, item, cursor);
        grid.markRect(item.columnStart, item.rowStart, item.columnEnd, item.rowEnd);
    }
    return {grid.cols, grid.rows};
}

// No overlap test is made, so spans and fixed items can share cells with others. With 3 columns,
// index 4 lands in column 1, row 1.
GridSize quickPlaceGridItems(GridItemList& items, int columnDefCount, int rowDefCount) {
    GridSize size{std::max(1, columnDefCount), std::max(1, rowDefCount)};
    int index = 0;
    for (GridItemCalc& item : items) {
        if (!isExplicit(item.columnStart)) {
            item.columnStart = index % size.columns;
            item.columnEnd = item.columnStart + item.columnSpan;
        }
        if (!isExplicit(item.rowStart)) {
            item.rowStart = index / size.columns;
            item.rowEnd = item.rowStart + item.rowSpan;
        }
        // A wider item raises the column count used to place the items after it.
        size.columns = std::max(size.columns, item.columnEnd);
        size.rows = std::max(size.rows, item.rowEnd);
        ++index;
    }
    return size;
}

} // namespace zr
