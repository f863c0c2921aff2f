/*
 * Works out where a tree row's connector lines go, how thick they are and what colour they take,
 * keeping nothing between calls; each rectangle is x, y, width and height.
 */
#include "zr/tree/tree_lines.h"

#include <algorithm>
#include <cmath>

namespace zr::treelines {

std::vector<qk::RectT<int>> lineRects(const RowLines& row) {
    std::vector<qk::RectT<int>> out;
    if (row.level <= 0) return out;
    const int t = row.thickness;
    const int x = row.expanderLeft + row.expanderHalf;
    const int parentX = x - row.indent;
    // The parent's line comes down to this row and goes on past it only
    // when another sibling follows.
    const int end = row.hasNextSibling ? row.bottom : row.mid;
    out.push_back({parentX, row.top, t, end - row.top});
    if (row.expanderLeft > parentX) out.push_back({parentX, row.mid, row.expanderLeft - parentX, t});
    // With expanderLeft 40, expanderHalf 8 and indent 20, the row's own line is at x 48, its
    // parent's at 28 and the first ancestor's at 8.
    int ancestorX = parentX - row.indent;
    for (bool hasNext : row.ancestorHasNext) {
        if (hasNext) out.push_back({ancestorX, row.top, t, row.bottom - row.top});
        ancestorX -= row.indent;
    }
    if (row.towardChildren) out.push_back({x, row.mid, t, row.bottom - row.mid});
    return out;
}

int lineThickness(int srcDpi, int dstDpi) {
    if (srcDpi <= 0 || srcDpi == dstDpi) return 1;
    // Halves round up: 96 to 144 gives 1.5 and so 2.
    return std::max(1, int(std::lround(double(dstDpi) / srcDpi)));
}

qk::Color lineColor(qk::Color foreground) {
    qk::Color c = foreground;
    c.setA(uint8_t(std::clamp(std::lround(foreground.a() * 0.4), 0L, 255L)));
    return c;
}

} // namespace zr::treelines
