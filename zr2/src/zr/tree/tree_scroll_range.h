#pragma once

#include <cstdint>
#include <functional>
#include <limits>

namespace zr {
class ZRVirtualTreeRow;
}

namespace zr::treescroll {

// What a build hands to the scroll range: the band's first pre-order row,
// the shown rows of the tree, the pixels band clips take, and the shown
// rows above a pre-order row.
struct BuildFacts {
    int firstPre = 0;
    int rows = 0;
    int64_t clippedPx = 0;
    std::function<int(int)> rowsBefore;
};

// What a measurement of the built band found.
struct RowCacheInfo {
    // Shown rows inside the measuring window (in part at its edges), less
    // those an animation reshapes, and pixels per such row (0 when unknown).
    double rows = 0;
    double pitch = 0;
    // The first cached row shows the tree's first row; the last its last one.
    bool firstIsFirst = false;
    bool lastIsLast = false;
    ZRVirtualTreeRow* firstCached = nullptr;
    ZRVirtualTreeRow* lastCached = nullptr;
    // The rows at the viewport's top and bottom edges.
    ZRVirtualTreeRow* firstInView = nullptr;
    ZRVirtualTreeRow* lastInView = nullptr;
    // Top of the first and bottom of the last cached row, in viewport coordinates.
    int top = 0;
    int bottom = 0;
    bool valid() const { return firstInView != nullptr && lastInView != nullptr; }
};

// What the builder remembers between scroll-range updates.
struct State {
    // Shown rows above the first and the last cached row at the last update.
    int firstCachedRowsBefore = 0;
    int lastCachedRowsBefore = std::numeric_limits<int32_t>::max();
    // Mutations were applied since the last update.
    bool structureChanged = false;
    // The last build only moved the rows (a wheel or key scroll, not the thumb).
    bool scrolledByTranslation = false;
};

// Moves the row-height estimate toward the measured pitch: at once for a
// first measurement, after a jump (`snap`) or without a pitch, otherwise a
// share of the way. `converging` says that another update must follow.
struct Estimate {
    double value = 0;
    bool converging = false;
};
Estimate smoothEstimate(double old, double pitch, bool snap);

// A built row at an edge of the viewport, in viewport coordinates.
struct EdgeRow {
    double rowsBefore = 0; // shown rows above it
    int top = 0;
    int height = 0;
};

// Everything the range is derived from after a build.
struct RangeInput {
    double estimate = 0;
    double totalRows = 0;
    // Pixels that band clips take from the content.
    int64_t clippedPx = 0;
    int viewportHeight = 0;
    int minCacheExtent = 0;
    int64_t position = 0;
    // The first and last rows that touch the viewport.
    EdgeRow first, last;
    // The first cached row shows the tree's first row; the last its last one.
    bool firstIsFirst = false;
    bool lastIsLast = false;
    // The rows at the viewport edges are the cached band's own ends.
    bool firstInViewIsFirstCached = false;
    bool lastInViewIsLastCached = false;
    // Top of the first and bottom of the last cached row.
    int cachedTop = 0;
    int cachedBottom = 0;
    // Where the content shows its end when the last row is built: the
    // bottom of the last top-level row, band clips included.
    int endBottom = 0;
    // The last cached row: shown rows above it and its slot's bottom.
    double lastCachedRowsBefore = 0;
    int lastCachedBottom = 0;
    bool scrolledByTranslation = false;
    // Expand or row animations run: the position stays where it is.
    bool animating = false;
    // Expand animations run and the pinned row is built: the position is
    // where the pin holds its place, and the range reaches it.
    bool expanding = false;
    bool pinBuilt = false;
    // Row animations alone run: the shown rows above the viewport's top as
    // the rows at its top count them; negative when not known.
    double rowAnimRowsAbove = -1;
};

struct Range {
    int64_t contentHeight = 0;
    int64_t max = 0;
    int64_t position = 0;
    bool exact = false;
};

// The content height, the scroll maximum and the position that puts the
// first row in view where the estimate counts it.
Range deriveRange(const RangeInput& in);

} // namespace zr::treescroll
