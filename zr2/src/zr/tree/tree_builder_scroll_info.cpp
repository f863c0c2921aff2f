#include "zr/tree/tree_builder.h"
#include "zr/tree/tree_scroll_range.h"
#include "zr/tree/zr_tree_view.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zr {

namespace {

constexpr double kPitchGrid = 4096;

// Measures the band's rows from `firstPre` on (parents above it only hold
// it): its ends, the rows at the viewport's edges, and the pixels per shown
// row inside the window of the viewport and the min cache extent on both
// sides, moved onto the content where one of its ends shows. Rows cut by
// the window count in part, so the pitch does not jump as rows come and go.
treescroll::RowCacheInfo measureCachedRows(const std::vector<ZRVirtualTreeRow*>& built,
                                           const treescroll::BuildFacts& facts, int64_t pos,
                                           int viewportHeight, int extent) {
    treescroll::RowCacheInfo out;
    auto measured = [&](ZRVirtualTreeRow* r) { return r->preOrderRow >= facts.firstPre && !r->isOutsideCache(); };
    for (ZRVirtualTreeRow* r : built) {
        if (!measured(r)) continue;
        if (out.firstCached == nullptr) out.firstCached = r;
        out.lastCached = r;
        const int64_t top = r->builtY - pos;
        if (out.firstInView == nullptr && top + r->ownHeight > 0) out.firstInView = r;
        if (top < viewportHeight) out.lastInView = r;
    }
    if (out.firstCached == nullptr) return out;
    if (out.firstInView == nullptr) out.firstInView = out.lastCached;
    if (out.lastInView == nullptr) out.lastInView = out.firstCached;
    out.firstIsFirst = out.firstCached->preOrderRow == 0;
    out.lastIsLast = facts.rowsBefore(out.lastCached->preOrderRow) == facts.rows - 1;
    out.top = int(out.firstCached->builtY - pos);
    out.bottom = int(out.lastCached->builtY + out.lastCached->ownHeight - pos);

    const int v = out.firstIsFirst && out.top > 0                 ? out.top
                  : out.lastIsLast && out.bottom < viewportHeight ? out.bottom - viewportHeight
                                                                  : 0;
    const int64_t windowTop = v - extent;
    const int64_t windowBottom = windowTop + viewportHeight + 2 * extent;
    // Each row counts by the share of it inside the window. Rows an
    // animation reshapes count neither pixels nor rows, wherever the window
    // cuts them, so the pitch stays that of the steady rows.
    int64_t pixels = 0;
    for (ZRVirtualTreeRow* r : built) {
        if (!measured(r) || ZRTreeView::isRowAnimShaped(r)) continue;
        const int64_t top = r->builtY - pos;
        if (r->ownHeight <= 0) {
            if (top >= windowTop && top < windowBottom) out.rows += 1;
            continue;
        }
        const int64_t inside = std::min(top + r->ownHeight, windowBottom) - std::max(top, windowTop);
        if (inside <= 0) continue;
        pixels += inside;
        out.rows += inside == r->ownHeight ? 1.0 : double(inside) / r->ownHeight;
    }
    // The cut rows' shares add up with rounding noise; on a fine binary grid
    // rows of one height give exactly that height, so the band's edge rows
    // do not flip between builds on a last bit.
    out.pitch = out.rows > 0 && pixels > 0 ? std::round(double(pixels) / out.rows * kPitchGrid) / kPitchGrid : 0;
    return out;
}

// The bottom of the last top-level row in viewport coordinates, once the
// rows are nested: its rect spans its children as the band clips show them.
int endBottom(const std::vector<ZRVirtualTreeRow*>& built, int64_t pos) {
    for (size_t k = built.size(); k-- > 0;)
        if (built[k]->getLevel() == 0) return int(built[k]->getRect().y + built[k]->getRect().h - pos);
    return 0;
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
    const ScrollFacts facts{0, view.getNumExpandedRows(), 0, [](int pre) { return pre; }};
    const treescroll::RowCacheInfo rows =
        measureCachedRows(built, facts, lastBuiltPosition, view.getViewportHeight(), 0);
    if (!rows.valid()) return false;
    const double row = double(pos) / est;
    const double before = rows.firstInView->preOrderRow;
    const double inside = rows.lastInView->preOrderRow - rows.firstInView->preOrderRow + 1;
    const double tolerance = 8 / est;
    return row >= before - tolerance && row <= before + inside + tolerance;
}

TreeBuilder::ScrollUpdate TreeBuilder::updateScrollInfo(const ScrollFacts& facts) {
    const bool translated = std::exchange(scrollState.scrolledByTranslation, false);
    // A position beyond the range (an elastic overscroll) is measured from
    // the end it passed and kept through the update.
    const ScrollInfo::Axis axis = view.getScrollInfo().y;
    const int64_t pos = std::clamp<int64_t>(axis.position, 0, std::max<int64_t>(axis.max, 0));
    const int64_t overscroll = axis.position - pos;
    const int vh = view.getViewportHeight();
    const treescroll::RowCacheInfo rows =
        facts.rows > 0 ? measureCachedRows(built, facts, pos, vh, view.getCacheExtentMinPx())
                       : treescroll::RowCacheInfo();
    if (!rows.valid()) {
        // Nothing to measure: no estimate and no range.
        view.setRowHeightEstimate(0);
        view.setContentHeight(0);
        view.setVerticalRange(0);
        view.cancelScrollToSmooth();
        return {};
    }
    const int m = facts.rowsBefore(rows.firstCached->preOrderRow);
    const int o = facts.rowsBefore(rows.lastCached->preOrderRow);
    const bool animating = !view.getRevealingIndexes().empty() || !view.getRowAnims().empty();

    // The estimate: measured on the band, smoothed unless the band jumped.
    double est = view.getRowHeightEstimate();
    const bool disjoint = m > scrollState.lastCachedRowsBefore || o < scrollState.firstCachedRowsBefore;
    bool adjust;
    if (!view.getRevealingIndexes().empty())
        adjust = est <= 0;
    else
        adjust = !(est > 0 && !view.getRowAnims().empty()) || disjoint || scrollState.structureChanged;
    scrollState.firstCachedRowsBefore = m;
    scrollState.lastCachedRowsBefore = o;
    scrollState.structureChanged = false;
    if (adjust) {
        const treescroll::Estimate next = treescroll::smoothEstimate(est, rows.pitch, disjoint);
        if (next.converging) {
            // Each frame moves it further until it settles.
            scrollInfoDirty = true;
            view.invalidateLayout(1);
        }
        est = next.value;
        view.setRowHeightEstimate(est);
    }

    // Rows that end above the viewport's bottom at the tree's end move down
    // to it (no further than puts the first item at the top); the range is
    // taken from where they then are.
    int gap = 0;
    if (!animating && rows.lastIsLast && rows.lastInView == rows.lastCached && rows.bottom < vh) {
        gap = vh - rows.bottom;
        if (rows.firstIsFirst) gap = std::max(0, std::min(gap, -rows.top));
    }
    auto edge = [&](ZRVirtualTreeRow* r) {
        return treescroll::EdgeRow{double(facts.rowsBefore(r->preOrderRow)), int(r->builtY - pos) + gap,
                                   r->ownHeight};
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
    in.firstIsFirst = rows.firstIsFirst;
    in.lastIsLast = rows.lastIsLast;
    in.firstInViewIsFirstCached = rows.firstInView == rows.firstCached;
    in.lastInViewIsLastCached = rows.lastInView == rows.lastCached;
    in.cachedTop = rows.top + gap;
    in.cachedBottom = rows.bottom + gap;
    in.lastCachedRowsBefore = o;
    in.lastCachedBottom = in.cachedBottom;
    in.endBottom = !view.getRevealingIndexes().empty() ? endBottom(built, pos) : in.cachedBottom;
    in.scrolledByTranslation = translated;
    in.animating = animating;
    const treescroll::Range range = treescroll::deriveRange(in);

    // The rows keep their place on screen (but for the move to the bottom);
    // their content coordinates follow the position the estimate gives.
    const int shift = int(range.position - pos) + gap;
    view.setContentHeight(range.contentHeight);
    if (shift != 0)
        for (ZRVirtualTreeRow* r : built)
            r->builtY += shift;
    view.setVerticalRange(range.max);
    if (overscroll == 0)
        view.setScrollPosition(range.position);
    else
        view.scrollTo({view.getScrollInfo().x.position, range.position + overscroll}, false);
    // Rows placed at an estimate that was too high end short of the bottom,
    // or, moved down to it, start below the top.
    const bool uncovered = rows.lastIsLast ? !rows.firstIsFirst && in.cachedTop > 0 : in.cachedBottom < vh;
    return {shift != 0, uncovered};
}

} // namespace zr
