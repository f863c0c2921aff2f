#pragma once

#include "qk/container/small_vector.h"
#include "zr/layout/grid_enums.h"

#include <cstdint>

namespace zr {

class ZRWidget;

// One child during a grid layout pass. Ranges are 0-based, end-exclusive
// track indices; -1 in both fields while an axis is still automatic, in which
// case the span field gives its length.
struct GridItemCalc {
    ZRWidget* widget = nullptr;
    int columnStart = -1, columnEnd = -1;
    int rowStart = -1, rowEnd = -1;
    int columnSpan = 1, rowSpan = 1;
    int prefWidth = 0, prefHeight = 0;
    int minWidth = 0, minHeight = 0;
    int maxWidth = 0, maxHeight = 0;
    int16_t order = 0;
    GridAlignSelf justifySelf = GridAlignSelf::Auto;
    GridAlignSelf alignSelf = GridAlignSelf::Auto;
};

using GridItemList = qk::SmallVector<GridItemCalc, 16>;

// Taken cells, row-major, one bit a cell. Rows at or past `rows` count as free.
struct OccupiedGrid {
    int cols = 0;
    int rows = 0;
    qk::SmallVector<uint64_t, 16> bits;

    int wordsPerRow() const { return (cols + 63) / 64; }
    void markRect(int colStart, int rowStart, int colEnd, int rowEnd);
    void growCols(int newCols);
    void growRows(int newRows);
    bool isFree(int colStart, int rowStart, int colEnd, int rowEnd) const;
};

// Turns the start and end line fields of one axis (0 automatic, >0 a line,
// <0 a span) into [start, end); an automatic axis gets -1, -1 and its span.
void resolveGridAxis(int startLine, int endLine, int& start, int& end, int& span);

struct GridSize {
    int columns = 0;
    int rows = 0;
};

// Orders the items by their order field (stable), then places explicit
// items, items fixed on one axis and fully automatic ones in that sequence.
// Returns the final track counts; every item ends with non-negative starts.
GridSize placeGridItems(GridItemList& items, int columnDefCount, int rowDefCount, GridAutoFlow flow);

// A cheap estimate for measuring: items keep child order and fill rows by
// their index, with no occupancy check.
GridSize quickPlaceGridItems(GridItemList& items, int columnDefCount, int rowDefCount);

} // namespace zr
