#pragma once

#include "qk/math/color.h"
#include "qk/math/rect.h"

#include <vector>

namespace zr::treelines {

// What a row's tree lines depend on, in the row's own pixels.
struct RowLines {
    int level = 0;
    int indent = 0;
    int thickness = 1;
    // Left edge of the row's expander and the distance to its centre.
    int expanderLeft = 0;
    int expanderHalf = 0;
    // Middle of the header, top of the companion above, bottom of the
    // companion below plus the row spacing.
    int mid = 0;
    int top = 0;
    int bottom = 0;
    bool hasNextSibling = false;
    // For each ancestor of level 1 or deeper, nearest first: whether it has
    // a next sibling, whose line then runs past this row.
    std::vector<bool> ancestorHasNext;
    // The row shows its children (or is collapsing them): its own line
    // runs down to them.
    bool towardChildren = false;
};

// The solid rectangles of a row's tree lines; none for a top-level row.
std::vector<qk::RectT<int>> lineRects(const RowLines& row);

// Lines are as thick as display pixels per design pixel, at least 1.
int lineThickness(int srcDpi, int dstDpi);

// The foreground with 40 % of its alpha.
qk::Color lineColor(qk::Color foreground);

} // namespace zr::treelines
