#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zr::treegeom {

// Rounds half away from zero, as every pixel conversion of the tree does.
inline int64_t roundAway(double v) { return int64_t(v < 0 ? v - 0.5 : v + 0.5); }

// One parent that could stick: its header top and height and the bottom of
// its whole visible subtree, in viewport coordinates (0 = viewport top).
struct StickyCandidate {
    int top = 0;
    int headerHeight = 0;
    int subtreeBottom = 0;
};

// A header stuck at y; `pushed` when the end of its subtree moves it up.
struct StickyPlace {
    int y = 0;
    bool pushed = false;
};

// Places the chain of parents (outermost first) of the row at the viewport
// top: each header sticks below the previous one until its subtree's end
// pushes it up. Stops at maxRows, before a header would pass half the
// viewport, and at the first header that needs no sticking.
std::vector<StickyPlace> placeStickyHeaders(std::span<const StickyCandidate> chain, int viewportHeight,
                                            int maxRows, int64_t scrollPosition);

// The scroll position that shows the span [top, bottom) of content
// coordinates below `stickyAbove` pixels of headers with `padding`, or the
// current position when it is visible already.
struct ScrollIntoView {
    int64_t position = 0;
    int64_t maxPosition = 0;
    int viewportHeight = 0;
    int stickyStack = 0;
};
int64_t scrollToShow(const ScrollIntoView& view, int64_t top, int64_t bottom, int stickyAbove, int padding);

// The band of pre-order rows to build for a scroll position: rows whose
// estimated slot touches [position - extent, position + viewport + extent].
struct RowBand {
    int first = 0;
    int last = -1;
};
RowBand bandForPosition(int64_t position, int viewportHeight, int extent, double pitch, int rows);

} // namespace zr::treegeom
