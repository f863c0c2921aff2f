#include "zr/tree/tree_builder.h"

#include "zr/tree/tree_container_rows.h"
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
treescroll::RowCacheInfo measureCachedRows(const TreeBuilder& builder, const treescroll::BuildFacts& facts,
                                           int64_t pos, int viewportHeight, int extent) {
    const std::vector<ZRVirtualTreeRow*>& built = builder.getBuiltRows();
    treescroll::RowCacheInfo out;
    auto measured = [&](ZRVirtualTreeRow* r) { return builder.preOrderOf(*r) >= facts.firstPre && !r->isOutsideCache(); };
    for (ZRVirtualTreeRow* r : built) {
        if (!measured(r)) continue;
        if (out.firstCached == nullptr) out.firstCached = r;
        out.lastCached = r;
        const int64_t top = builder.builtTop(*r) - pos;
        if (out.firstInView == nullptr && top + treewalk::ownHeight(*r) > 0) out.firstInView = r;
        if (top < viewportHeight) out.lastInView = r;
    }
    if (out.firstCached == nullptr) return out;
    if (out.firstInView == nullptr) out.firstInView = out.lastCached;
    if (out.lastInView == nullptr) out.lastInView = out.firstCached;
    out.firstIsFirst = builder.preOrderOf(*out.firstCached) == 0;
    out.lastIsLast = facts.rowsBefore(builder.preOrderOf(*out.lastCached)) == facts.rows - 1;
    out.top = int(builder.builtTop(*out.firstCached) - pos);
    out.bottom = int(builder.builtTop(*out.lastCached) + treewalk::ownHeight(*out.lastCached) - pos);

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
        const int64_t top = builder.builtTop(*r) - pos;
        const int height = treewalk::ownHeight(*r);
        if (height <= 0) {
            if (top >= windowTop && top < windowBottom) out.rows += 1;
            continue;
        }
        const int64_t inside = std::min(top + height, windowBottom) - std::max(top, windowTop);
        if (inside <= 0) continue;
        pixels += inside;
        out.rows += inside == height ? 1.0 : double(inside) / height;
    }
    // The cut rows' shares add up with rounding noise; on a fine binary grid
    // rows of one height give exactly that height, so the band's edge rows
    // do not flip between builds on a last bit.
    out.pitch = out.rows > 0 && pixels > 0 ? std::round(double(pixels) / out.rows * kPitchGrid) / kPitchGrid : 0;
    return out;
}

// The bottom of the last top-level row in viewport coordinates, once the
// rows are nested: its rect spans its children as the band clips show them.
int endBottom(const std::vector<ZRVirtualTreeRow*>& built, int64_t translation) {
    for (size_t k = built.size(); k-- > 0;)
        if (built[k]->getLevel() == 0) return int(built[k]->getRect().y + built[k]->getRect().h + translation);
    return 0;
}

} // namespace

TreeBuilder::ScrollUpdate TreeBuilder::updateScrollInfo(const ScrollFacts& facts) {
    const bool translated = std::exchange(scrollState.scrolledByTranslation, false);
    // A position beyond the range (an elastic overscroll) is measured from
    // the end it passed and kept through the update.
    const ScrollInfo::Axis axis = view.getScrollInfo().y;
    const int64_t pos = std::clamp<int64_t>(axis.position, 0, std::max<int64_t>(axis.max, 0));
    const int64_t overscroll = axis.position - pos;
    const int vh = view.getViewportHeight();
    const treescroll::RowCacheInfo rows =
        facts.rows > 0 ? measureCachedRows(*this, facts, pos, vh, view.getCacheExtentMinPx())
                       : treescroll::RowCacheInfo();
    if (!rows.valid()) {
        // Nothing to measure: no estimate and no range.
        view.setRowHeightEstimate(0);
        view.setContentHeight(0);
        spanCacheDirty = true;
        lastBuiltPosition = 0;
        view.getRootContainer().firstBuiltRow = view.getRootContainer().lastBuiltRow = -1;
        setScrollInfo({}, 0);
        view.cancelScrollToSmooth();
        return {};
    }
    // Jumps are told by the tree state's rows, which bands do not reshape.
    const int m = preOrderOf(*rows.firstCached);
    const int o = preOrderOf(*rows.lastCached);
    // A reveal no animation moves is a shorter subtree, measured as such.
    const bool animating = !view.getExpandAnims().empty() || !view.getRowAnims().empty();

    // The estimate: measured on the band, smoothed unless the band jumped.
    double est = view.getRowHeightEstimate();
    const bool disjoint = m > scrollState.lastCachedRowsBefore || o < scrollState.firstCachedRowsBefore;
    bool adjust;
    if (!view.getExpandAnims().empty())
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
        // Band reveals snap to the estimate's pixels.
        spanCacheDirty = true;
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
        return treescroll::EdgeRow{double(facts.rowsBefore(preOrderOf(*r))), int(builtTop(*r) - pos) + gap,
                                   treewalk::ownHeight(*r)};
    };
    treescroll::RangeInput in;
    in.estimate = std::max(est, 0.0);
    // Rows beyond the cap of capped animations count by the share shown.
    in.totalRows = facts.rows + (animating ? metricRowsTotalScroll() - metricRowsTotal() : 0);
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
    in.lastCachedRowsBefore = facts.rowsBefore(o);
    in.lastCachedBottom = in.cachedBottom;
    in.endBottom = !view.getRevealingIndexes().empty() ? endBottom(built, rangeEndOnScreen ? view.getRootContainer().getChildTranslation1D() : -pos) : in.cachedBottom;
    in.scrolledByTranslation = translated;
    in.animating = animating;
    in.expanding = !view.getExpandAnims().empty();
    in.pinBuilt = in.expanding && pinValid() && !view.getRowWidget(getPinIndex())->isOutsideCache();
    if (!view.getRowAnims().empty() && !in.expanding && in.estimate > 0)
        in.rowAnimRowsAbove = rowAnimRowsAbove(*rows.firstInView, in.estimate);
    const treescroll::Range range = treescroll::deriveRange(in);

    // The rows keep their place on screen (but for the move to the bottom);
    // their content coordinates follow the position the estimate gives.
    const int shift = int(range.position - pos) + gap;
    view.setContentHeight(range.contentHeight);
    builtOrigin += shift;
    // An elastic overscroll stays on top of the derived position; the rows
    // are built for the position inside the range.
    setScrollInfo({0, range.max, range.position + overscroll}, int(overscroll));
    // Rows placed at an estimate that was too high end short of the bottom,
    // or, moved down to it, start below the top.
    const bool uncovered = rows.lastIsLast ? !rows.firstIsFirst && in.cachedTop > 0 : in.cachedBottom < vh;
    return {shift != 0, uncovered};
}

double TreeBuilder::rowAnimRowsAbove(ZRVirtualTreeRow& first, double estimate) {
    const int t = view.getRootContainer().getChildTranslation1D();
    // Ghosts above a header are rows above it: the header's place on screen
    // says how much of the rows above shows.
    if (view.hostsGhosts(&first))
        return metricRowsBefore(first.getItemIndex()) - double(treewalk::headerTopInRoot(first) + t) / estimate;
    const double before = metricRowsBefore(first.getItemIndex());
    // The built rows are in pre-order.
    auto at = std::find(built.begin(), built.end(), &first);
    if (at != built.end()) at = std::find_if(at + 1, built.end(), [](ZRVirtualTreeRow* r) { return !r->isOutsideCache(); });
    if (at != built.end()) {
        ZRVirtualTreeRow* next = *at;
        // The first row counts as less (a growing run) or more (ghosts above
        // the next header) than one row: read at the next row instead.
        const double nextBefore = metricRowsBefore(next->getItemIndex());
        if (std::abs(nextBefore - (before + 1)) > 0.001) {
            const int top = view.hostsGhosts(next) ? treewalk::headerTopInRoot(*next) : treewalk::yInRoot(*next);
            return nextBefore - double(top + t) / estimate;
        }
    }
    const int top = treewalk::yInRoot(first) + t;
    const double cut = std::clamp(double(-top) / std::max(first.innerPrefHeightWithGap(), 1), 0.0, 1.0);
    return before + cut;
}

void TreeBuilder::setScrollInfo(const ScrollInfo::Axis& axis, int offset) {
    const ScrollInfo::Axis& now = view.getScrollInfo().y;
    // The bars follow only a range or position that changed.
    if (now.min != axis.min || now.max != axis.max || now.position != axis.position) view.setVerticalAxis(axis);
    lastBuiltPosition = axis.position - offset;
    // A smooth scroll to a row aims again at where the new range puts it.
    view.updateScrollToSmooth();
}

void TreeBuilder::clampContentTopOverflow() {
    ZRTreeViewContainer& root = view.getRootContainer();
    const ZRVirtualTreeRow* head = treewalk::firstRow(root);
    if (head == nullptr || head->getItemIndex().row != 0) return;
    const ScrollInfo::Axis& axis = view.getScrollInfo().y;
    const int64_t c = std::clamp<int64_t>(axis.position, axis.min, std::max(axis.min, axis.max));
    if (c > 0 && view.getExpandAnims().empty()) return;
    // The first row's top on screen must not lie above where the content
    // starts, below the top padding.
    const int64_t target = root.getScrollPadding().top - std::max<int64_t>(c, 0);
    const int64_t top = head->getRect().y + root.getChildTranslation1D();
    if (top >= target) return;
    const int shift = int(target - top);
    root.setChildTranslation(root.getChildTranslation1D() + shift);
    // The built rows' tops in content coordinates move along.
    builtOrigin += shift;
    if (pinValid()) pinY += shift;
}

} // namespace zr
