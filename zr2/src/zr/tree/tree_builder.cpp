#include "zr/tree/tree_builder.h"

#include "zr/tree/tree_band_geometry.h"
#include "zr/tree/tree_container_rows.h"
#include "zr/tree/tree_geometry.h"
#include "zr/tree/tree_row_churn.h"
#include "zr/tree/zr_tree_view.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace zr {

TreeBuilder::~TreeBuilder() = default;

int TreeBuilder::visibleRowCount() const { return view.getNumExpandedRows(); }

void TreeBuilder::dropAllRows() {
    for (size_t i = built.size(); i-- > 0;) view.removeRowWidget(built[i]);
    built.clear();
}

TreeBuilder::LimboScope::LimboScope(TreeBuilder& builder)
    : builder(builder), owns(!builder.limboOpen && !builder.fullResetQueued) {
    if (owns) builder.limboOpen = true;
}

TreeBuilder::LimboScope::~LimboScope() {
    if (owns) builder.closeLimboKeepingRange();
}

void TreeBuilder::closeLimbo() {
    limboOpen = false;
    std::vector<ZRVirtualTreeRow*> parked;
    parked.swap(limboRows);
    for (ZRVirtualTreeRow* row : parked) view.finalizeRemovedRow(row);
}

ZRVirtualTreeRow* TreeBuilder::takeLimboRow(const ItemIndex& index) {
    for (size_t i = 0; i < limboRows.size(); ++i) {
        ZRVirtualTreeRow* row = limboRows[i];
        if (!(row->getItemIndex() == index)) continue;
        limboRows[i] = limboRows.back();
        limboRows.pop_back();
        return row;
    }
    return nullptr;
}

void TreeBuilder::update() {
    view.beforeTreeBuild();
    view.drainScrollCorrection();
    if (!anyDirty()) return;
    updateByContainers();
}

void TreeBuilder::closeLimboKeepingRange() {
    const size_t rowAnims = view.getRowAnims().size();
    closeLimbo();
    spanCacheDirty = true;
    // Ghosts leave with the row that carried them out of the band, after
    // the range counted them: the next update measures without them.
    if (view.getRowAnims().size() >= rowAnims || built.empty()) return;
    layoutDirty = true;
}

void TreeBuilder::growTrimExtents() {
    const int lo = view.getCacheExtentMinPx();
    const int hi = std::max(lo, view.getCacheExtentMaxPx());
    const int64_t delta = view.getScrollPosition() - lastBuiltPosition;
    const int step = int(std::min<int64_t>(std::abs(delta), hi));
    if (built.empty()) extentAbove = extentBelow = lo;
    // Rows scrolled past stay for a while, so scrolling back finds them.
    targetExtentAbove = std::clamp(extentAbove + (delta > 0 ? step : 0), lo, hi);
    targetExtentBelow = std::clamp(extentBelow + (delta < 0 ? step : 0), lo, hi);
}

void TreeBuilder::noteTrimExtents() {
    const int lo = view.getCacheExtentMinPx();
    int64_t above = 0, below = 0;
    if (!built.empty()) {
        const int64_t pos = view.getScrollPosition();
        above = pos - builtTop(*built[bandStart()]);
        below = builtTop(*built.back()) + treewalk::ownHeight(*built.back()) - (pos + view.getViewportHeight());
    }
    // An extent shrinks back to what the rows reach, never below the minimum.
    extentAbove = int(std::min<int64_t>(targetExtentAbove, std::max<int64_t>(above, lo)));
    extentBelow = int(std::min<int64_t>(targetExtentBelow, std::max<int64_t>(below, lo)));
}

size_t TreeBuilder::bandStart() const {
    if (built.empty()) return 0;
    size_t start = built.size() - 1;
    for (int at = preOrderOf(*built[start]); start > 0; --start, --at)
        if (preOrderOf(*built[start - 1]) != at - 1) break;
    return start;
}

TreeBuilder::StuckEnd TreeBuilder::stuckEnd() const {
    const int64_t pos = view.getScrollPosition();
    // Content that fits is at both ends at once.
    const bool bottom = view.getStickToBottom() && pos >= view.getScrollInfo().y.max;
    const bool top = view.getStickToTop() && pos <= 0;
    if (bottom && top) return view.getLayoutFromBottom() ? StuckEnd::Bottom : StuckEnd::Top;
    return bottom ? StuckEnd::Bottom : top ? StuckEnd::Top : StuckEnd::None;
}

bool TreeBuilder::heldAtAnEnd() const { return stuckEnd() != StuckEnd::None; }

namespace {

// The item at a visible pre-order row: through the tree state for a tree,
// the root's child for a flat list.
ItemIndex indexAtRow(ZRTreeView& view, int row) {
    ItemSource* source = view.getSource();
    if (source == nullptr) return ItemIndex::kInvalidIndex;
    if (view.getIsTree()) return view.getTreeState().getItemIndexFromPreOrderRow(row);
    return source->getIndexChild(row, view.getRootIndex());
}

// The parents of an item below the view's root, outermost first.
std::vector<ItemIndex> ancestorsOf(ZRTreeView& view, const ItemIndex& index) {
    std::vector<ItemIndex> out;
    if (!index.isValid() || !view.getIsTree()) return out;
    const ItemIndex root = view.getRootIndex();
    for (ItemIndex p = index.source->getIndexParent(index); p.isValid() && !(p == root);
         p = p.source->getIndexParent(p))
        out.push_back(p);
    std::reverse(out.begin(), out.end());
    return out;
}

// How much of the item's subtree shows while a reveal runs on it; false
// when none runs.
bool bandRevealOf(ZRTreeView& view, const ItemIndex& i, treeband::BandReveal& out) {
    // The tree state, not the view: a collapsing row already answers that it
    // is collapsed, while its band still hides rows until the collapse ends.
    ListviewTreeState& state = view.getTreeState();
    if (!i.isValid() || !state.isExpanded(i)) return false;
    // Under a collapsed parent the subtree shows no rows to hide.
    if (!(state.getFirstParentVisibleInTree(i) == i)) return false;
    ListviewTreeState::Node node = state.findNode(i);
    if (state.isNone(node)) return false;
    const ListviewTreeNodeState& d = state.data(node);
    if (d.reveal == ListviewTreeNodeState::kNotAnimating) return false;
    // The reveal counts an inner band by what it shows; hiding works in rows.
    out = {state.physicalReveal(node, d.reveal), state.numVisibleDescendants(i), d.revealMode == 1, false};
    return true;
}

// The rows that partly revealed subtrees hide, in pre-order, sorted.
std::vector<treeband::HiddenSpan> wholeHiddenRows(ZRTreeView& view) {
    std::vector<treeband::HiddenSpan> out;
    ListviewTreeState& state = view.getTreeState();
    for (const SafeItemIndex& s : view.getRevealingIndexes()) {
        const ItemIndex& i = s.get();
        treeband::BandReveal band;
        if (!bandRevealOf(view, i, band)) continue;
        const treeband::HiddenSpan span = treeband::hiddenRows(state.numVisibleRowsBefore(i), band);
        if (!span.empty()) out.push_back(span);
    }
    view.appendRowAnimHiddenSpans(out);
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Nested bands inside a hidden span add nothing.
    std::vector<treeband::HiddenSpan> merged;
    for (const treeband::HiddenSpan& h : out) {
        if (!merged.empty() && h.first <= merged.back().last + 1) merged.back().last = std::max(merged.back().last, h.last);
        else merged.push_back(h);
    }
    return merged;
}

// A hidden row takes no room: it sits where the next shown row does.
int visualOfPreOrder(const std::vector<treeband::HiddenSpan>& spans, int row) {
    int visual = row;
    for (const treeband::HiddenSpan& h : spans)
        if (h.last < row) visual -= h.length();
        else if (h.first <= row) visual -= row - h.first;
    return visual;
}
bool isHidden(const std::vector<treeband::HiddenSpan>& spans, int row) {
    for (const treeband::HiddenSpan& h : spans)
        if (row >= h.first && row <= h.last) return true;
    return false;
}

// The height of pre-order row `row` while an insert run grows it: what its
// clip leaves of `height`.
int growingRowHeight(const std::vector<treeanim::RowShift>& shifts, int row, int height) {
    for (const treeanim::RowShift& s : shifts)
        if (s.preOrderRow == row && s.px > 0) return height - s.px;
    return height;
}

// Pixels the clips of partly shown rows move the top of shown row
// `visual` up: a drawer's partly shown row moves itself and the rows after
// it (`throughDrawer` counts one at `visual` too), a top-first band's only
// the rows after it. Rows are placed as if every shown row above was built,
// so where a row lands does not hang on which rows the band holds.
int64_t clippedPxAbove(ZRTreeView& view, const std::vector<treeband::HiddenSpan>& spans, int visual, bool throughDrawer) {
    int64_t px = 0;
    ListviewTreeState& state = view.getTreeState();
    const int height = int(treegeom::roundAway(view.getRowHeightEstimate() > 0 ? view.getRowHeightEstimate() : 20.0));
    std::vector<treeanim::RowShift> shifts;
    view.appendRowAnimShifts(shifts, height);
    for (const SafeItemIndex& s : view.getRevealingIndexes()) {
        treeband::BandReveal band;
        if (!bandRevealOf(view, s.get(), band)) continue;
        const int parentRow = state.numVisibleRowsBefore(s.get());
        treeband::PartialRow part = treeband::partialRow(parentRow, band, height);
        // A built row is clipped by its own height, as its band is.
        ZRVirtualTreeRow* row = part.row >= 0 ? view.getRowWidget(indexAtRow(view, part.row)) : nullptr;
        if (row != nullptr)
            part = treeband::partialRow(parentRow, band,
                                        row->getVisibility() == Visibility::Gone ? 0 : row->innerPrefHeightWithGap());
        else if (const int grown = growingRowHeight(shifts, part.row, height); grown != height)
            // A growing row not built yet is as high as it will be built.
            part = treeband::partialRow(parentRow, band, grown);
        if (part.row < 0 || part.px == 0 || isHidden(spans, part.row)) continue;
        const int v = visualOfPreOrder(spans, part.row);
        if (v < visual || (v == visual && band.drawer && throughDrawer)) px += part.px;
    }
    for (const treeanim::RowShift& s : shifts)
        if (!isHidden(spans, s.preOrderRow) && visualOfPreOrder(spans, s.preOrderRow) < visual) px += s.px;
    return px;
}

// What the scroll range takes from a build whose band starts at `firstPre`.
treescroll::BuildFacts buildFacts(ZRTreeView& view, const std::vector<treeband::HiddenSpan>& spans, int firstPre,
                                  int rows) {
    return {firstPre, rows, clippedPxAbove(view, spans, std::numeric_limits<int>::max(), true),
            [&spans](int pre) { return visualOfPreOrder(spans, pre); }};
}

} // namespace

std::vector<treeband::HiddenSpan> TreeBuilder::collectWholeHiddenRows() { return wholeHiddenRows(view); }

treescroll::BuildFacts TreeBuilder::rangeFacts(int firstPre) {
    const std::vector<treeband::HiddenSpan>& spans = placementSpans();
    int hiddenCount = 0;
    for (const treeband::HiddenSpan& h : spans) hiddenCount += h.length();
    return buildFacts(view, spans, firstPre, visibleRowCount() - hiddenCount);
}

bool TreeBuilder::shouldAutoExpand(const ItemIndex& index) const {
    if (!view.getIsTree() || !index.isValid() || !index.source->getHasChildren(index)) return false;
    return view.getAutoExpand() || (index.source->getFlags(index) & ItemFlags::ExpandedByDefault) != 0;
}

double TreeBuilder::rowHeightGuess(ZRVirtualTreeRow* near) const {
    const double estimate = view.getRowHeightEstimate();
    if (estimate >= 1 || near == nullptr) return std::max(estimate, 1.0);
    return std::max(double(near->innerPrefHeightWithGap()), 1.0);
}

int TreeBuilder::predictedStickyHeight(const ItemIndex& index) const {
    if (!view.getEnableStickyScroll() || !view.getIsTree() || !index.isValid()) return 0;
    const int count = std::min(int(ancestorsOf(view, index).size()), view.getStickyScrollMaxRows());
    const double est = view.getRowHeightEstimate() > 0 ? view.getRowHeightEstimate() : 20.0;
    return int(std::min<int64_t>(treegeom::roundAway(count * est), view.getViewportHeight() / 2));
}

int64_t TreeBuilder::stickyHeaderTop(ZRVirtualTreeRow* row) const {
    // A header outside the cache lies above its built children, and above
    // the children before them that are not built.
    if (row->isOutsideCache() && row->getChildContainer() != nullptr)
        return builtTop(*row) - int64_t(row->uncappedPrefHeightWithGap()) * (1 + std::max(row->getChildContainer()->firstBuiltRow, 0));
    return builtTop(*row) + row->headerTopInRow();
}

void TreeBuilder::updateStickyRows() {
    std::vector<ZRTreeView::StickyRow> next;
    int stackHeight = 0;
    const int64_t pos = view.getScrollPosition();
    if (view.getEnableStickyScroll() && view.getIsTree() && !built.empty()) {
        // Level by level: the parent, at that level, of the row under the
        // bottom of the stack so far.
        std::vector<ZRVirtualTreeRow*> chainRows;
        std::vector<treegeom::StickyCandidate> chain;
        const double est = std::max(view.getRowHeightEstimate(), 1.0);
        int stack = 0;
        for (unsigned level = 0; int(chain.size()) < view.getStickyScrollMaxRows(); ++level) {
            ZRVirtualTreeRow* under = nullptr;
            for (ZRVirtualTreeRow* r : built) {
                const int64_t top = builtTop(*r);
                if (top <= pos + stack && top + treewalk::ownHeight(*r) > pos + stack) under = r;
            }
            if (under == nullptr || under->getLevel() < level) break;
            ItemIndex want = under->getItemIndex();
            for (unsigned l = under->getLevel(); l > level; --l) want = want.source->getIndexParent(want);
            ZRVirtualTreeRow* row = view.getRowWidget(want);
            if (row == nullptr || !row->isExpanded()) break;
            const int last = preOrderOf(*row) + view.getTreeState().numVisibleDescendants(want);
            int64_t bottom = treegeom::roundAway((last + 1) * est);
            for (ZRVirtualTreeRow* r : built)
                if (preOrderOf(*r) == last) bottom = builtTop(*r) + treewalk::ownHeight(*r);
            chainRows.push_back(row);
            // A header sticks once it, not the companion above it, reaches the stack.
            chain.push_back({int(stickyHeaderTop(row) - pos), row->pinnedHeaderPrefHeightWithGap(),
                             int(std::clamp<int64_t>(bottom - pos, -1000000, 1000000))});
            const std::vector<treegeom::StickyPlace> sofar =
                treegeom::placeStickyHeaders(chain, view.getViewportHeight(), view.getStickyScrollMaxRows(), pos);
            if (sofar.size() < chain.size() || sofar.back().pushed || chain.back().top == stack) break;
            stack = sofar.back().y + chain.back().headerHeight;
        }
        const std::vector<treegeom::StickyPlace> placed =
            treegeom::placeStickyHeaders(chain, view.getViewportHeight(), view.getStickyScrollMaxRows(), pos);
        for (size_t i = 0; i < placed.size(); ++i) {
            ZRTreeView::StickyRow s;
            s.row = chainRows[i];
            s.offset = placed[i].y;
            next.push_back(std::move(s));
            stackHeight = placed[i].y + chain[i].headerHeight;
        }
    }
    view.setStickyRows(std::move(next), stackHeight);
}

int64_t TreeBuilder::calcScrollToTargetPos(const ItemIndex& index, int padding) {
    const int64_t now = view.getScrollPosition();
    if (!index.isValid() || index.id == ItemIndex::kRootId || index.source != view.getSource()) return now;
    const ItemIndex target = view.getIsTree() ? view.getTreeState().getFirstParentVisibleInTree(index) : index;
    if (!target.isValid()) return now;
    const double est = view.getRowHeightEstimate() > 0 ? view.getRowHeightEstimate() : 20.0;
    int64_t top, bottom;
    if (ZRVirtualTreeRow* row = view.getRowWidget(target); row != nullptr) {
        top = builtTop(*row);
        bottom = top + treewalk::ownHeight(*row);
    } else {
        const int r = view.getIsTree() ? view.getTreeState().numVisibleRowsBefore(target) : target.row;
        top = treegeom::roundAway(r * est);
        bottom = treegeom::roundAway(r * est + est);
    }
    treegeom::ScrollIntoView geometry;
    geometry.position = now;
    geometry.maxPosition = view.getScrollInfo().y.max;
    geometry.viewportHeight = view.getViewportHeight();
    geometry.stickyStack = view.getStickyHeaderHeight();
    return treegeom::scrollToShow(geometry, top, bottom, predictedStickyHeight(target), padding);
}

void TreeBuilder::updateScrollIntoView(const ItemIndex& index, int padding) {
    if (!index.isValid() || index.id == ItemIndex::kRootId || index.source != view.getSource()) return;
    const detail::TreeRowChurnBuildScope churnPass(false, "scroll-into-view");
    // Both updates share one limbo, so rows the first drops can come back
    // in the second.
    const LimboScope limboScope(*this);
    if (anyDirty()) update();
    if (deferScrollIntoView(index, padding)) return;
    const int64_t p = calcScrollToTargetPos(index, padding);
    if (p != view.getScrollPosition()) {
        // An explicit scroll decides what shows: the pin gives way.
        pinIndex.reset();
        view.setScrollPosition(p);
        windowDirty = true;
        update();
    }
}

void TreeBuilder::updateAnchorTop(const ItemIndex& index, int y) {
    if (!index.isValid() || index.id == ItemIndex::kRootId || index.source != view.getSource()) return;
    if (view.getIsTree() && !(view.getTreeState().getFirstParentVisibleInTree(index) == index)) return;
    const detail::TreeRowChurnBuildScope churnPass(false, "anchor-top");
    pinIndex.reset();
    const LimboScope limboScope(*this);
    BParams params(view);
    const qk::EdgeInset pad = view.getRootContainer().getScrollPadding();
    const ItemIndex first = view.getSource()->getIndexChild(0, view.getRootIndex());
    const double estimate = view.getRowHeightEstimate();
    const int64_t all = treegeom::roundAway(metricRowsTotalScroll() * estimate) + pad.top + pad.bottom;
    if (estimate > 0 && view.getViewportHeight() >= all && first.isValid()) {
        // Everything fits: the content starts at the top, wherever the row asked to be.
        buildFromIndex(params, first, RowAlign::Top, pad.top);
        measureBuiltRows(true);
    } else {
        if (!buildFromIndex(params, index, RowAlign::Top, y)) return;
        keepHeaderAt(params, index, y);
        measureBuiltRows(true);
        if (view.getViewportHeight() >= view.getContentHeight() && first.isValid() && !(first == index)) {
            buildFromIndex(params, first, RowAlign::Top, pad.top);
            measureBuiltRows(true);
        }
    }
    updateStickyRows();
    windowDirty = layoutDirty = false;
}

void TreeBuilder::keepHeaderAt(BParams& params, const ItemIndex& index, int y) {
    collectBuiltRows();
    ZRVirtualTreeRow* row = view.getRowWidget(index);
    ZRTreeViewContainer& root = view.getRootContainer();
    if (row == nullptr || row->isOutsideCache() || row->parentContainer() != &root) return;
    const int t = root.getChildTranslation1D();
    const int inner =
        treewalk::headerTopInRoot(*row) + t + treewalk::companionAboveHeight(*row, treewalk::rowConstraints(view));
    if (row->getRect().y + t == y && inner != y) buildFromIndex(params, index, RowAlign::Top, 2 * y - inner);
}

bool TreeBuilder::deferScrollIntoView(const ItemIndex& index, int padding) {
    if (view.getExpandAnims().empty()) return false;
    const ItemIndex target = view.getIsTree() ? view.getTreeState().getFirstParentVisibleInTree(index) : index;
    const ZRVirtualTreeRow* row = target.isValid() ? view.getRowWidget(target) : nullptr;
    // A built row outside the bands keeps its place: scrolling to it now
    // lands right. Anything else moves until the bands settle.
    if (row != nullptr && !row->isOutsideCache() && row->parentContainer() != nullptr &&
        row->parentContainer()->settled)
        return false;
    scrollIntoViewIndex = SafeItemIndex(index);
    scrollIntoViewPadding = padding;
    return true;
}

bool TreeBuilder::scrollIntoViewDue() const {
    return scrollIntoViewIndex.get().isValid() && view.getExpandAnims().empty();
}

void TreeBuilder::applyDeferredScrollIntoView() {
    if (!scrollIntoViewDue()) return;
    const ItemIndex index = scrollIntoViewIndex.get();
    scrollIntoViewIndex.reset();
    updateScrollIntoView(index, scrollIntoViewPadding);
}

} // namespace zr
