#include "zr/tree/tree_scroll_range.h"

#include "zr/tree/tree_geometry.h"

#include <algorithm>
#include <cmath>

namespace zr::treescroll {

namespace {
// Share of the way to the measured pitch one update moves the estimate:
// enough to settle in a few frames, little enough that the thumb does not
// jump with every new row height.
constexpr double kSmoothing = 0.35;
constexpr double kSettled = 0.001;
} // namespace

Estimate smoothEstimate(double old, double pitch, bool snap) {
    if (old == pitch) return {old, false};
    const double next = old <= 0 || snap || pitch <= 0 ? pitch : old + (pitch - old) * kSmoothing;
    if (std::abs(next - pitch) > kSettled) return {next, true};
    return {pitch, false};
}

Range deriveRange(const RangeInput& in) {
    Range out;
    const int vh = in.viewportHeight;
    out.contentHeight = std::max<int64_t>(0, treegeom::roundAway(in.estimate * in.totalRows) - in.clippedPx);
    // Everything built and about a viewport high: the real height wins.
    if (!in.animating && in.firstIsFirst && in.lastIsLast &&
        in.cachedBottom - in.cachedTop <= vh + in.minCacheExtent) {
        out.contentHeight = in.cachedBottom - in.cachedTop;
        out.exact = true;
    }
    if (out.contentHeight <= vh) return out;

    const int fTop = in.first.top;
    const int lBottom = in.last.top + in.last.height;
    const bool topExact = in.firstIsFirst && in.firstInViewIsFirstCached && fTop >= 0;
    const bool bottomExact = in.lastIsLast && in.lastInViewIsLastCached && lBottom <= vh;
    const int a = topExact ? fTop : bottomExact ? lBottom - vh : 0;
    const double j = std::clamp(double(a - fTop) / std::max(in.first.height, 1), 0.0, 1.0);
    const double x = std::clamp(double(lBottom - vh - a) / std::max(in.last.height, 1), 0.0, 1.0);
    const double inView = in.last.rowsBefore - in.first.rowsBefore + 1;
    // Rows that stop short of the viewport's top leave pixels that count as
    // shown: the viewport is as high as it is.
    const int64_t uncovered = in.firstInViewIsFirstCached && !topExact ? std::max(fTop - a, 0) : 0;
    const int64_t shown = treegeom::roundAway((inView - x - j) * in.estimate) + uncovered;
    int64_t max = std::max<int64_t>(out.contentHeight - (out.exact ? vh : shown), 0);

    if (in.animating) {
        // Bands and row animations move the rows themselves; the thumb
        // stays where the user left it.
        out.max = std::max<int64_t>(0, out.contentHeight - vh);
        // With the end built the range ends where the end shows.
        if (in.lastIsLast) out.max = std::max<int64_t>(0, in.position + in.endBottom - vh);
        // A collapse under the pin shrinks the content below it, which must
        // not pull the pin away while the band closes.
        if (in.expanding && in.pinBuilt) out.max = std::max(out.max, in.position);
        // Row animations alone: a translated scroll goes on where it stands.
        if (!in.expanding && in.scrolledByTranslation && in.position > 0)
            out.max = std::max(out.max, in.position + (bottomExact ? 0 : 1));
        // Ghosts and growing rows change the rows above the viewport from
        // frame to frame: the thumb follows what they count, unless a
        // translated scroll or an end of the content holds it.
        const bool follows = !in.expanding && in.rowAnimRowsAbove >= 0 && !in.scrolledByTranslation &&
                             !topExact && !bottomExact;
        const int64_t p = follows ? treegeom::roundAway(in.estimate * in.rowAnimRowsAbove) : in.position;
        out.position = std::clamp<int64_t>(p, 0, out.max);
        return out;
    }
    int64_t p;
    if (out.exact)
        p = -in.cachedTop;
    else if (topExact)
        p = -fTop;
    else if (bottomExact)
        p = max - (lBottom - vh);
    else
        p = treegeom::roundAway(in.estimate * (in.first.rowsBefore + j));
    // A translated scroll must be able to go on where it stands.
    if (in.scrolledByTranslation && p > 0) max = std::max(max, p + (bottomExact ? 0 : 1));
    if (!bottomExact) {
        // Room for the rest of the last cached row and the rows after it.
        const int64_t tail = std::clamp<int64_t>(in.lastCachedBottom - vh, 0, vh);
        const int64_t after =
            treegeom::roundAway(std::max(in.totalRows - 1 - in.lastCachedRowsBefore, 0.0) * in.estimate);
        max = std::max(max, p + tail + after);
    }
    out.max = max;
    out.position = std::min(std::max<int64_t>(p, 0), max);
    return out;
}

} // namespace zr::treescroll
