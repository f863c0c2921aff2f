#pragma once

#include <cstdint>
#include <limits>

namespace zr::treeband {

// How much of an animating subtree shows: `revealed` of its `rows`
// visible rows, sliding out from under the parent (drawer) or uncovered
// from the top down (top-first).
struct BandReveal {
    double revealed = 0;
    int rows = 0;
    bool drawer = true;
    bool capped = false;
};

// Visible pre-order rows a band hides, [first, last]; empty when first > last.
struct HiddenSpan {
    int first = 0;
    int last = -1;
    bool empty() const { return first > last; }
    int length() const { return empty() ? 0 : last - first + 1; }
};

// The rows a band below the parent at pre-order row `parentRow` hides: a
// drawer hides the head of the subtree, top-first the tail.
HiddenSpan hiddenRows(int parentRow, const BandReveal& band);

// Bounds of the rows shown by the enclosing bands, as visible-row numbers:
// rows at or above `upper` and at or beyond `lower` are hidden.
struct Bound {
    int lower = std::numeric_limits<int>::max();
    int upper = std::numeric_limits<int>::min();
};
void addBandToBound(Bound& bound, int parentRow, const BandReveal& band);
// The band's bound is set on the side given.
inline bool hidesHead(const Bound& b) { return b.upper != std::numeric_limits<int>::min(); }
inline bool hidesTail(const Bound& b) { return b.lower != std::numeric_limits<int>::max(); }

// Pixels by which a drawer's partly hidden first row is pushed up under
// the parent: its hidden fraction of the row height; negative reveals
// beyond the subtree give a negative shift.
int drawerHidePx(const BandReveal& band, int rowHeight);

// The row a band shows only in part, as a pre-order row, and the pixels
// its clip takes from the rows after it: a drawer's first shown row (the
// rows from it on move up), a top-first band's last one (the rows after it
// move up). Zero pixels when the band shows whole rows only.
struct PartialRow {
    int row = -1;
    int px = 0;
};
PartialRow partialRow(int parentRow, const BandReveal& band, int rowHeight);

// The height a band shows: a drawer from its partly hidden first row down
// to its last row's bottom, a top-first band from its first row, both at
// most the window that reaches the viewport's end.
int bandClipHeight(const BandReveal& band, int headTop, int hide, int lastBottom, int window);

} // namespace zr::treeband
