#include "zr/tree/tree_builder.h"

#include "zr/tree/tree_band_geometry.h"
#include "zr/tree/tree_geometry.h"
#include "zr/tree/tree_row_churn.h"
#include "zr/tree/zr_tree_view.h"

#include <algorithm>

namespace zr {

TreeBuilder::~TreeBuilder() = default;

void TreeBuilder::queueFullReset() {
    fullResetQueued = true;
    mutationsQueued = true;
    layoutDirty = true;
}

int TreeBuilder::visibleRowCount() const { return view.getNumExpandedRows(); }

void TreeBuilder::dropAllRows() {
    for (size_t i = built.size(); i-- > 0;) view.removeRowWidget(built[i]);
    built.clear();
}

void TreeBuilder::closeLimbo() {
    limboOpen = false;
    std::vector<ZRVirtualTreeRow*> parked;
    parked.swap(limbo);
    for (ZRVirtualTreeRow* row : parked) view.finalizeRemovedRow(row);
}

ZRVirtualTreeRow* TreeBuilder::takeLimboRow(const ItemIndex& index) {
    for (size_t i = 0; i < limbo.size(); ++i) {
        ZRVirtualTreeRow* row = limbo[i];
        if (!(row->getItemIndex() == index)) continue;
        limbo[i] = limbo.back();
        limbo.pop_back();
        return row;
    }
    return nullptr;
}

void TreeBuilder::queueDataChange(const ItemIndex& parent, const RowDataChange& change) {
    for (ZRVirtualTreeRow* row : built) {
        const ItemIndex& i = row->getItemIndex();
        if (!i.isValid() || !(i.source->getIndexParent(i) == parent)) continue;
        for (const RowRange& r : change.ranges)
            if (i.row >= r.first && i.row <= r.last) {
                dataChanges.emplace_back(i);
                break;
            }
    }
    if (!dataChanges.empty()) layoutDirty = true;
}

void TreeBuilder::update() {
    view.drainScrollCorrection();
    if (!anyDirty()) return;
    const detail::TreeRowChurnBuildScope churnPass(fullResetQueued, "update");
    std::vector<SafeItemIndex> changed;
    changed.swap(dataChanges);
    for (const SafeItemIndex& i : changed)
        if (ZRVirtualTreeRow* row = view.getRowWidget(i.get()))
            view.updateRowWidget(row, i.get(), ItemSource::DataChanged | ItemSource::FlagsChanged);
    const std::vector<Anchor> anchors = fullResetQueued || !(mutationsQueued || layoutDirty) ? std::vector<Anchor>()
                                                                                                : captureAnchors();
    // A caller that holds the limbo open keeps it across its updates.
    if (limboHold == 0) limboOpen = !fullResetQueued;
    if (fullResetQueued) {
        dropAllRows();
        view.setRowHeightEstimate(0);
        view.setContentHeight(0);
    }
    fullResetQueued = false;
    structural = mutationsQueued || layoutDirty;
    mutationsQueued = false;
    rowsStale = false;
    aimAtAnchor(anchors);
    build();
    restoreAnchor(anchors);
    lastBuiltPosition = view.getScrollPosition();
    windowDirty = false;
    layoutDirty = false;
    scrollInfoDirty = false;
    if (limboHold == 0) closeLimbo();
}

bool TreeBuilder::heldAtAnEnd() const {
    const int64_t pos = view.getScrollPosition();
    const int64_t max = view.getScrollInfo().y.max;
    const bool atBottom = view.getStickToBottom() && max > 0 && pos >= max;
    const bool atTop = view.getStickToTop() && pos <= 0;
    return atBottom || atTop;
}

std::vector<TreeBuilder::Anchor> TreeBuilder::captureAnchors() const {
    std::vector<Anchor> out;
    const int64_t pos = view.getScrollPosition();
    // A jump rebuilds from the estimate: the old rows are no reference.
    if (built.empty() || heldAtAnEnd()) return out;
    int64_t cacheTop = INT64_MAX, cacheBottom = INT64_MIN;
    for (ZRVirtualTreeRow* row : built) {
        cacheTop = std::min<int64_t>(cacheTop, row->getRect().y);
        cacheBottom = std::max<int64_t>(cacheBottom, row->getRect().y + row->getRect().h);
    }
    if (std::abs(pos - lastBuiltPosition) >= cacheBottom - cacheTop) return out;
    for (ZRVirtualTreeRow* row : built) {
        const qk::RectT<int> r = row->getRect();
        if (row->isSticky() || row->getVisibility() == Visibility::Gone || r.y + r.h <= pos) continue;
        // The row's tracked index already follows the change.
        out.push_back({row->tracked, int(r.y - pos)});
        if (out.size() == kMaxAnchors) break;
    }
    return out;
}

void TreeBuilder::restoreAnchor(const std::vector<Anchor>& anchors) {
    // The first anchor whose item survived goes back to where it was seen,
    // so changes above the viewport do not move what is on screen.
    for (const Anchor& a : anchors) {
        ZRVirtualTreeRow* row = a.index.get().isValid() ? view.getRowWidget(a.index.get()) : nullptr;
        if (row == nullptr || row->isSticky()) continue;
        const int64_t pos = view.getScrollPosition();
        const int64_t drift = row->getRect().y - pos - a.screenY;
        if (drift == 0) return;
        view.setScrollPosition(pos + drift);
        if (view.getScrollPosition() == pos) return;
        build();
        return;
    }
}

namespace {

// The item at a visible pre-order row: through the tree state for a tree,
// the root's child for a flat list.
ItemIndex indexAtRow(ZRTreeView& view, int row) {
    ItemSource* source = view.getSource();
    if (source == nullptr) return ItemIndex::kInvalidIndex;
    if (view.getIsTree()) return view.getTreeState().getItemIndexFromPreOrderRow(row);
    return source->getIndexChild(row, view.getRootIndex());
}

ItemIndex nextRow(ZRTreeView& view, const ItemIndex& index) {
    if (view.getIsTree()) return view.getTreeState().nextPreOrder(index);
    return index.source->getIndexNext(index);
}

int levelOf(ZRTreeView& view, const ItemIndex& index) {
    if (!view.getIsTree()) return 0;
    const ItemIndex root = view.getRootIndex();
    int level = 0;
    for (ItemIndex p = index.source->getIndexParent(index); p.isValid() && !(p == root);
         p = p.source->getIndexParent(p))
        ++level;
    return level;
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

// The rows that partly revealed subtrees hide, in pre-order, sorted.
std::vector<treeband::HiddenSpan> hiddenSpans(ZRTreeView& view) {
    std::vector<treeband::HiddenSpan> out;
    ListviewTreeState& state = view.getTreeState();
    for (const SafeItemIndex& s : view.getRevealingIndexes()) {
        const ItemIndex& i = s.get();
        if (!i.isValid() || !state.isExpanded(i)) continue;
        ListviewTreeState::Node node = state.findNode(i);
        if (state.isNone(node)) continue;
        const ListviewTreeNodeState& d = state.data(node);
        if (d.reveal == ListviewTreeNodeState::kNotAnimating) continue;
        const treeband::BandReveal band{d.reveal, state.numVisibleDescendants(i), d.revealMode == 1, false};
        const treeband::HiddenSpan span = treeband::hiddenRows(state.numVisibleRowsBefore(i), band);
        if (!span.empty()) out.push_back(span);
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Nested bands inside a hidden span add nothing.
    std::vector<treeband::HiddenSpan> merged;
    for (const treeband::HiddenSpan& h : out) {
        if (!merged.empty() && h.first <= merged.back().last + 1) merged.back().last = std::max(merged.back().last, h.last);
        else merged.push_back(h);
    }
    return merged;
}

// Shown (visual) row → pre-order row, and back.
int preOrderOfVisual(const std::vector<treeband::HiddenSpan>& spans, int visual) {
    int row = visual;
    for (const treeband::HiddenSpan& h : spans)
        if (h.first <= row) row += h.length();
    return row;
}
int visualOfPreOrder(const std::vector<treeband::HiddenSpan>& spans, int row) {
    int visual = row;
    for (const treeband::HiddenSpan& h : spans)
        if (h.last < row) visual -= h.length();
    return visual;
}
bool isHidden(const std::vector<treeband::HiddenSpan>& spans, int row) {
    for (const treeband::HiddenSpan& h : spans)
        if (row >= h.first && row <= h.last) return true;
    return false;
}

} // namespace

void TreeBuilder::build() {
    rowsCreatedLastBuild = 0;
    rowsReusedLastBuild = 0;
    const std::vector<treeband::HiddenSpan> spans = view.getSource() != nullptr ? hiddenSpans(view)
                                                                                : std::vector<treeband::HiddenSpan>();
    int hiddenCount = 0;
    for (const treeband::HiddenSpan& h : spans) hiddenCount += h.length();
    // Rows below count as shown rows: a band's hidden rows take no room.
    const int rows = view.getSource() != nullptr ? visibleRowCount() - hiddenCount : 0;
    if (rows <= 0) {
        dropAllRows();
        view.setContentHeight(0);
        view.setVerticalRange(0);
        updateStickyRows();
        return;
    }
    const double pitch = view.getRowHeightEstimate() > 0 ? view.getRowHeightEstimate() : 20.0;
    const int height = view.getViewportHeight();
    const int64_t maxPos = std::max<int64_t>(0, treegeom::roundAway(rows * pitch) - height);
    // A view kept at its end stays there while rows come and go.
    const bool stuck = view.getStickToBottom() && view.getScrollInfo().y.max > 0 &&
                       view.getScrollPosition() >= view.getScrollInfo().y.max;
    if (stuck) {
        view.setVerticalRange(maxPos);
        view.setScrollPosition(maxPos);
    }
    const int64_t pos = std::clamp<int64_t>(view.getScrollPosition(), 0, maxPos);
    treegeom::RowBand band = treegeom::bandForPosition(pos, height, view.getCacheExtentMinPx(), pitch, rows);
    // Rows already built stay while they are within the trim band (the
    // maximum extent), so scrolling back and forth does not rebuild them.
    if (!structural && !built.empty() && view.getCacheExtentMaxPx() > view.getCacheExtentMinPx()) {
        const treegeom::RowBand keep = treegeom::bandForPosition(pos, height, view.getCacheExtentMaxPx(), pitch, rows);
        int oldFirst = rows, oldLast = -1;
        for (ZRVirtualTreeRow* r : built) {
            oldFirst = std::min(oldFirst, visualOfPreOrder(spans, r->preOrderRow));
            oldLast = std::max(oldLast, visualOfPreOrder(spans, r->preOrderRow));
        }
        if (oldFirst <= band.last + 1 && oldLast >= band.first - 1) {
            band.first = std::max(keep.first, std::min(band.first, oldFirst));
            band.last = std::min(keep.last, std::max(band.last, oldLast));
        }
    }

    // Rows whose item went away leave; the others are renumbered.
    std::vector<ZRVirtualTreeRow*> old;
    old.swap(built);
    for (ZRVirtualTreeRow*& row : old) {
        const ItemIndex now = row->tracked.get();
        if (!now.isValid()) {
            // The item is gone: its row is no candidate for reuse.
            const detail::TreeRowChurnItemDeleteScope deleted;
            view.removeRowWidget(row);
            row = nullptr;
        } else if (!(now == row->getItemIndex())) {
            view.updateRowWidget(row, now, ItemSource::IndexChanged);
        }
    }
    auto take = [&](const ItemIndex& index, int preOrder) {
        ZRVirtualTreeRow* row = nullptr;
        for (ZRVirtualTreeRow*& r : old) {
            if (r != nullptr && r->getItemIndex() == index) {
                row = r;
                r = nullptr;
                ++rowsReusedLastBuild;
                break;
            }
        }
        if (row == nullptr && (row = takeLimboRow(index)) != nullptr) {
            view.getRootContainer().addChildRelative(row, WidgetZRel::Before, nullptr);
            ++rowsReusedLastBuild;
        }
        if (row == nullptr) {
            row = view.createRowWidget(index, unsigned(levelOf(view, index)));
            ++rowsCreatedLastBuild;
        }
        row->setLevel(unsigned(levelOf(view, index)));
        row->setExpandedFlag(view.getIsTree() && view.isIndexExpanded(index) &&
                             index.source->getHasChildren(index));
        row->preOrderRow = preOrder;
        built.push_back(row);
    };

    // The parents of the first row in view are built too, so they can stick.
    // The parents of the rows in view's upper half are built too, so they can
    // stick (a stack never reaches lower).
    if (view.getEnableStickyScroll() && view.getIsTree()) {
        std::vector<ItemIndex> parents;
        for (int64_t y : {pos, pos + height / 2}) {
            const int r = std::clamp(int(double(y) / std::max(pitch, 1.0)), 0, rows - 1);
            std::vector<ItemIndex> chain = ancestorsOf(view, indexAtRow(view, preOrderOfVisual(spans, r)));
            if (int(chain.size()) > view.getStickyScrollMaxRows()) chain.resize(size_t(view.getStickyScrollMaxRows()));
            for (const ItemIndex& p : chain)
                if (std::find(parents.begin(), parents.end(), p) == parents.end()) parents.push_back(p);
        }
        std::vector<std::pair<int, ItemIndex>> early;
        for (const ItemIndex& p : parents) {
            const int r = view.getTreeState().numVisibleRowsBefore(p);
            if (visualOfPreOrder(spans, r) < band.first) early.emplace_back(r, p);
        }
        std::sort(early.begin(), early.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [r, p] : early) take(p, r);
    }
    const int firstPre = preOrderOfVisual(spans, band.first);
    ItemIndex index = indexAtRow(view, firstPre);
    for (int r = firstPre, shown = band.first; shown <= band.last && index.isValid(); ++r) {
        if (!isHidden(spans, r)) {
            take(index, r);
            ++shown;
        }
        index = nextRow(view, index);
    }
    for (ZRVirtualTreeRow* r : old)
        if (r != nullptr) view.removeRowWidget(r);

    // Measure the band, then fold it into the estimate.
    int64_t sum = 0;
    int measured = 0;
    for (ZRVirtualTreeRow* row : built)
        if (row->preOrderRow >= firstPre && row->getVisibility() != Visibility::Gone) {
            sum += row->innerPrefHeightWithGap();
            ++measured;
        }
    if (measured > 0) view.setRowHeightEstimate(treegeom::smoothEstimate(view.getRowHeightEstimate(),
                                                                         double(sum) / measured));
    const double est = view.getRowHeightEstimate();
    view.setContentHeight(treegeom::roundAway(rows * est));
    view.setVerticalRange(std::max<int64_t>(0, view.getContentHeight() - height));
    placeRows(firstPre, band.first, spans);
    updateStickyRows();
}

void TreeBuilder::aimAtAnchor(const std::vector<Anchor>& anchors) {
    // Moves the scroll position to where the estimate puts the first
    // surviving anchor, so the build makes the rows around it at once
    // instead of rows that the correction afterwards drops again.
    ItemSource* source = view.getSource();
    if (source == nullptr) return;
    for (const Anchor& a : anchors) {
        const ItemIndex& index = a.index.get();
        if (!index.isValid()) continue;
        if (view.getIsTree() && !(view.getTreeState().getFirstParentVisibleInTree(index) == index)) continue;
        const int row = view.getIsTree() ? view.getTreeState().numVisibleRowsBefore(index) : index.row;
        const double est = view.getRowHeightEstimate() > 0 ? view.getRowHeightEstimate() : 20.0;
        const int64_t y = treegeom::roundAway(visualOfPreOrder(hiddenSpans(view), row) * est);
        const int64_t want = std::max<int64_t>(0, y - a.screenY);
        // The range is the old content's until the build measures the new.
        view.setVerticalRange(std::max<int64_t>(view.getScrollInfo().y.max, want));
        view.setScrollPosition(want);
        return;
    }
}

void TreeBuilder::placeRows(int firstRow, int firstShown, const std::vector<treeband::HiddenSpan>& spans) {
    const double est = std::max(view.getRowHeightEstimate(), 1.0);
    const int width = view.getRootContainer().getRect().w;
    int y = int(treegeom::roundAway(firstShown * est));
    for (ZRVirtualTreeRow* row : built) {
        // A hidden item keeps its place in the order but takes no room.
        const int h = row->getVisibility() == Visibility::Gone ? 0 : row->innerPrefHeightWithGap();
        if (row->preOrderRow < firstRow) {
            row->setRect(0, int(treegeom::roundAway(visualOfPreOrder(spans, row->preOrderRow) * est)), width, h);
            continue;
        }
        row->setRect(0, y, width, h);
        y += h;
    }
    view.getRootContainer().setChildTranslation(-int(view.getScrollPosition()));
}

int TreeBuilder::predictedStickyHeight(const ItemIndex& index) const {
    if (!view.getEnableStickyScroll() || !view.getIsTree() || !index.isValid()) return 0;
    const int count = std::min(int(ancestorsOf(view, index).size()), view.getStickyScrollMaxRows());
    const double est = view.getRowHeightEstimate() > 0 ? view.getRowHeightEstimate() : 20.0;
    return int(std::min<int64_t>(treegeom::roundAway(count * est), view.getViewportHeight() / 2));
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
            for (ZRVirtualTreeRow* r : built)
                if (r->getRect().y <= pos + stack && r->getRect().y + r->getRect().h > pos + stack) under = r;
            if (under == nullptr || under->getLevel() < level) break;
            ItemIndex want = under->getItemIndex();
            for (unsigned l = under->getLevel(); l > level; --l) want = want.source->getIndexParent(want);
            ZRVirtualTreeRow* row = view.getRowWidget(want);
            if (row == nullptr || !row->isExpanded()) break;
            const int last = row->preOrderRow + view.getTreeState().numVisibleDescendants(want);
            int64_t bottom = treegeom::roundAway((last + 1) * est);
            for (ZRVirtualTreeRow* r : built)
                if (r->preOrderRow == last) bottom = r->getRect().y + r->getRect().h;
            chainRows.push_back(row);
            // A header sticks once it, not the companion above it, reaches the stack.
            chain.push_back({int(row->getRect().y + row->headerTopInRow() - pos), row->pinnedHeaderPrefHeightWithGap(),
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
    if (ZRVirtualTreeRow* row = view.getRowWidget(target); row != nullptr && !row->isSticky()) {
        top = row->getRect().y;
        bottom = top + row->getRect().h;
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
    const bool opened = !limboOpen && !fullResetQueued;
    if (opened) limboOpen = true;
    ++limboHold;
    if (anyDirty()) update();
    const int64_t p = calcScrollToTargetPos(index, padding);
    if (p != view.getScrollPosition()) {
        view.setScrollPosition(p);
        windowDirty = true;
        update();
    }
    --limboHold;
    if (opened && limboHold == 0) closeLimbo();
}

} // namespace zr
