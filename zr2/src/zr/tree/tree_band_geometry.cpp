/*
 * Turns an animating subtree's fractional reveal into whole hidden rows, one clipped row and pixel
 * heights. The functions keep no state and round alike, so the row from partialRow borders the
 * span from hiddenRows. Both return an empty result once the band is fully revealed.
 */
#include "zr/tree/tree_band_geometry.h"

#include "zr/tree/tree_geometry.h"

#include <algorithm>
#include <cmath>

namespace zr::treeband {

// With parentRow 10 and 2.3 of 5 rows revealed, a drawer hides rows 11 to 12 and a top-first band
// 14 to 15; row 13 shows in part.
HiddenSpan hiddenRows(int parentRow, const BandReveal& band) {
    if (band.rows <= 0 || band.revealed >= band.rows) return {};
    const double revealed = std::max(band.revealed, 0.0);
    if (band.drawer) {
        const int hidden = int(std::floor(band.rows - revealed));
        return {parentRow + 1, parentRow + hidden};
    }
    return {parentRow + 1 + int(std::ceil(revealed)), parentRow + band.rows};
}

void addBandToBound(Bound& bound, int parentRow, const BandReveal& band) {
    if (band.revealed >= band.rows) return;
    if (band.drawer) {
        // Taking the max here and the min below lets nested bands only tighten the bound, in
        // whatever order they are added.
        bound.upper = std::max(bound.upper, parentRow + 1 + int(std::floor(band.rows - band.revealed)));
        if (band.capped) bound.lower = std::min(bound.lower, parentRow + band.rows);
    } else {
        bound.lower = std::min(bound.lower, parentRow + int(std::ceil(band.revealed)));
    }
}

int drawerHidePx(const BandReveal& band, int rowHeight) {
    if (!band.drawer) return 0;
    const double hidden = band.rows - band.revealed;
    const int h = std::max(rowHeight, 1);
    // Overshoot keeps its full distance, not just the fraction: 5.5 of 5 rows at height 20 gives
    // -10.
    if (hidden < 0) return int(treegeom::roundAway(hidden * h));
    const double frac = hidden - std::floor(hidden);
    return frac > 0 ? int(treegeom::roundAway(frac * h)) : 0;
}

PartialRow partialRow(int parentRow, const BandReveal& band, int rowHeight) {
    if (band.rows <= 0 || band.revealed >= band.rows) return {};
    const double revealed = std::max(band.revealed, 0.0);
    if (band.drawer) return {parentRow + 1 + int(std::floor(band.rows - revealed)), std::max(0, drawerHidePx(band, rowHeight))};
    const int shown = int(std::ceil(revealed));
    if (shown == 0) return {};
    return {parentRow + shown, int(treegeom::roundAway((shown - revealed) * std::max(rowHeight, 1)))};
}

int bandClipHeight(const BandReveal& band, int headTop, int hide, int lastBottom, int window) {
    window = std::max(window, 0);
    // A negative hide widens the window by as much as it lengthens the band.
    if (band.drawer) return std::min(lastBottom - (headTop + hide), window + std::max(-hide, 0));
    return std::min(lastBottom - headTop, window);
}

} // namespace zr::treeband
