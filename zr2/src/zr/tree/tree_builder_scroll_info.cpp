#include "zr/tree/tree_builder.h"

#include "zr/tree/tree_scroll_range.h"
#include "zr/tree/zr_tree_view.h"

#include <algorithm>

namespace zr {

namespace {

struct CachedRows {
    std::vector<ZRVirtualTreeRow*> band;
    ZRVirtualTreeRow* firstInView = nullptr;
    ZRVirtualTreeRow* lastInView = nullptr;
    int64_t pixels = 0;
};

// The band's rows from `firstPre` on (parents above it only hold it) and
// the rows at the viewport's edges.
CachedRows cachedRows(const std::vector<ZRVirtualTreeRow*>& built, int firstPre, int64_t pos, int viewportHeight) {
    CachedRows out;
    for (ZRVirtualTreeRow* r : built) {
        if (r->preOrderRow < firstPre || r->isOutsideCache()) continue;
        out.band.push_back(r);
        out.pixels += r->ownHeight;
        const int64_t top = r->builtY - pos;
        if (out.firstInView == nullptr && top + r->ownHeight > 0) out.firstInView = r;
        if (top < viewportHeight) out.lastInView = r;
    }
    if (out.band.empty()) return out;
    if (out.firstInView == nullptr) out.firstInView = out.band.back();
    if (out.lastInView == nullptr) out.lastInView = out.band.front();
    return out;
}

// Pixels per shown row inside the window of the viewport and the min cache
// extent on both sides, where the window is moved onto the content when an
// end of it shows; rows cut by the window count in part, so the pitch does
// not jump as whole rows enter the band.
double windowPitch(const CachedRows& rows, double shownRows, int top, int bottom, int viewportHeight, int extent,
                   bool firstIsFirst, bool lastIsLast) {
    const int v = firstIsFirst && top > 0 ? top : lastIsLast && bottom < viewportHeight ? bottom - viewportHeight : 0;
    const int windowTop = v - extent;
    const int windowBottom = windowTop + viewportHeight + 2 * extent;
    const int fh = std::max(rows.band.front()->ownHeight, 1);
    const int lh = std::max(rows.band.back()->ownHeight, 1);
    const int cutTop = std::max(windowTop - top, 0);
    const int cutBottom = std::max(bottom - windowBottom, 0);
    const double inWindow = shownRows - double(cutTop) / fh - double(cutBottom) / lh;
    const double pixels = double(rows.pixels - cutTop - cutBottom);
    return inWindow > 0 && pixels > 0 ? pixels / inWindow : 0;
}

bool thumbDragged(ZRTreeView& view) {
    return ZRWidget::getCapturedWidget() == &view.getVerticalScrollBar().getThumb();
}

} // namespace

bool TreeBuilder::chooseTranslation(int64_t pos) {
    const double est = view.getRowHeightEstimate();
    // Wheel and keys move the rows they see; only a dragged thumb asks
    // where the estimate puts the position, and the range then treats
    // the move as a jump.
    const bool thumb = thumbDragged(view);
    scrollState.scrolledByTranslation = !thumb && pos != lastBuiltPosition;
    if (!thumb || est <= 0 || pos == lastBuiltPosition) return true;
    const CachedRows rows = cachedRows(built, 0, lastBuiltPosition, view.getViewportHeight());
    if (rows.firstInView == nullptr) return false;
    const double row = double(pos) / est;
    const double before = rows.firstInView->preOrderRow;
    const double inside = rows.lastInView->preOrderRow - rows.firstInView->preOrderRow + 1;
    const double tolerance = 8 / est;
    return row >= before - tolerance && row <= before + inside + tolerance;
}

TreeBuilder::ScrollUpdate TreeBuilder::updateScrollInfo(const ScrollFacts& facts) {
    const bool translated = std::exchange(scrollState.scrolledByTranslation, false);
    const int64_t pos = view.getScrollPosition();
    const int vh = view.getViewportHeight();
    const CachedRows rows = facts.rows > 0 ? cachedRows(built, facts.firstPre, pos, vh) : CachedRows();
    if (rows.band.empty()) {
        // Nothing to measure: no estimate and no range.
        view.setRowHeightEstimate(0);
        view.setContentHeight(0);
        view.setVerticalRange(0);
        view.cancelScrollToSmooth();
        return {};
    }
    ZRVirtualTreeRow* firstCached = rows.band.front();
    ZRVirtualTreeRow* lastCached = rows.band.back();
    const int m = facts.rowsBefore(firstCached->preOrderRow);
    const int o = facts.rowsBefore(lastCached->preOrderRow);
    const bool animating = !view.getRevealingIndexes().empty() || !view.getRowAnims().empty();
    const bool firstIsFirst = firstCached->preOrderRow == 0;
    const bool lastIsLast = o == facts.rows - 1;
    const int cachedTop = int(firstCached->builtY - pos);
    const int cachedBottom = int(lastCached->builtY + lastCached->ownHeight - pos);
    const double pitch = windowPitch(rows, o - m + 1, cachedTop, cachedBottom, vh, view.getCacheExtentMinPx(),
                                     firstIsFirst, lastIsLast);

    // The estimate: measured on the band, smoothed unless the band jumped.
    double est = view.getRowHeightEstimate();
    const bool disjoint = m > scrollState.lastCachedRowsBefore || o < scrollState.firstCachedRowsBefore;
    bool adjust;
    if (!view.getRevealingIndexes().empty()) adjust = est <= 0;
    else adjust = !(est > 0 && !view.getRowAnims().empty()) || disjoint || scrollState.structureChanged;
    scrollState.firstCachedRowsBefore = m;
    scrollState.lastCachedRowsBefore = o;
    scrollState.structureChanged = false;
    if (adjust) {
        const treescroll::Estimate next = treescroll::smoothEstimate(est, pitch, disjoint);
        if (next.converging) {
            // Each frame moves it further until it settles.
            scrollInfoDirty = true;
            view.invalidateLayout(1);
        }
        est = next.value;
        view.setRowHeightEstimate(est);
    }

    auto edge = [&](ZRVirtualTreeRow* r) {
        return treescroll::EdgeRow{double(facts.rowsBefore(r->preOrderRow)), int(r->builtY - pos), r->ownHeight};
    };
    treescroll::RangeInput in;
    in.estimate = std::max(est, 0.0);
    in.totalRows = facts.rows;
    in.clippedPx = facts.clippedPx;
    in.viewportHeight = vh;
    in.minCacheExtent = view.getCacheExtentMinPx();
    in.position = pos;
    in.first = edge(rows.firstInView);
    in.last = edge(rows.lastInView);
    in.firstIsFirst = firstIsFirst;
    in.lastIsLast = lastIsLast;
    in.firstInViewIsFirstCached = rows.firstInView == firstCached;
    in.lastInViewIsLastCached = rows.lastInView == lastCached;
    in.cachedTop = cachedTop;
    in.cachedBottom = cachedBottom;
    in.lastCachedRowsBefore = o;
    in.lastCachedBottom = in.cachedBottom;
    in.scrolledByTranslation = translated;
    in.animating = animating;
    const treescroll::Range range = treescroll::deriveRange(in);

    // The rows keep their place on screen; the content coordinates follow
    // the position the estimate gives.
    int shift = int(range.position - pos);
    // Rows that end above the viewport's bottom at the tree's end move
    // down to it, unless that would open a gap above the first item.
    if (!animating && in.lastIsLast && in.lastInViewIsLastCached && range.max > 0 && range.position == range.max) {
        int gap = vh - in.cachedBottom;
        if (in.firstIsFirst) gap = std::min(gap, -in.cachedTop);
        if (gap > 0) {
            shift += gap;
            // What the move uncovers at the top is filled at the next update.
            if (!in.firstIsFirst && in.cachedTop + gap > 0) {
                scrollInfoDirty = true;
                view.invalidateLayout(1);
            }
        }
    }
    view.setContentHeight(range.contentHeight);
    if (shift != 0)
        for (ZRVirtualTreeRow* r : built) r->builtY += shift;
    view.setVerticalRange(range.max);
    view.setScrollPosition(range.position);
    // Rows placed at an estimate that was too high end short of the bottom.
    const bool uncovered = !lastIsLast && cachedBottom + shift - (range.position - pos) < vh;
    return {shift != 0, uncovered};
}

} // namespace zr
