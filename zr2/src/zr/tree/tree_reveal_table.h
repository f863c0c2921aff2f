#pragma once

#include <vector>

namespace zr {

class ZRTreeView;
class TreeExpandAnim;
struct ItemIndex;
class ZRTreeViewContainer;

namespace treeanim {

// A run of `rows` rows of a band (fractional for a partly shown run) that
// together are `pixels` high.
struct RevealEntry {
    double rows = 0;
    double pixels = 0;
};
using RevealTable = std::vector<RevealEntry>;

// Pixels the first `rows` rows of the table take; rows past its end take
// `defaultRowHeight` each.
double pixelsForRows(const RevealTable& table, double rows, double defaultRowHeight);
// Rows shown by the first `pixels` pixels, at most `limit`. A run of no
// height still costs one pixel, so the walk always moves on.
double rowsForPixels(const RevealTable& table, double pixels, double limit, double defaultRowHeight);

// The band's rows below the animation's item, in reveal order (the bottom
// first for a drawer): measured heights for built rows, the estimate for
// the others, and no height for rows an inner band hides. False when the
// band has no rows.
bool collectRevealTable(ZRTreeView& view, const TreeExpandAnim& anim, bool drawer, RevealTable& out);
// What the entries above a row of the band take: the reveal, in rows, and
// the pixels of the rows before it.
struct RevealPrefix {
    int row = -1; // pre-order row, set by the caller
    double rows = 0;
    double pixels = 0;
};

// The same for the band below `item`, whatever sets its reveal; `band` is
// the container holding its rows when the caller has it. With `prefix`,
// also the share of the table above `prefix->row`, rows the band no longer
// holds included.
bool collectRevealTable(ZRTreeView& view, const ItemIndex& item, bool drawer, RevealTable& out,
                        ZRTreeViewContainer* band = nullptr, RevealPrefix* prefix = nullptr);

} // namespace treeanim
} // namespace zr
