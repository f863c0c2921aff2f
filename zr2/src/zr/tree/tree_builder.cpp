#include "zr/tree/tree_builder.h"

#include "zr/tree/tree_band_geometry.h"
#include "zr/tree/tree_geometry.h"
#include "zr/tree/tree_row_churn.h"
#include "zr/tree/tree_row_nesting.h"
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
    const detail::TreeRowChurnBuildScope churnPass(fullResetQueued, "update");
    applySubtreeMutations();
    const std::vector<Anchor> anchors = fullResetQueued || !(mutationsQueued || layoutDirty) ? std::vector<Anchor>()
                                                                                                : captureAnchors();
    // Laid out from the bottom, a relayout keeps the bottom of the view.
    const std::optional<Anchor> bottom = !fullResetQueued && layoutDirty && view.getLayoutFromBottom() &&
                                                 view.getScrollPosition() == lastBuiltPosition && !heldAtAnEnd()
                                             ? captureBottomAnchor()
                                             : std::nullopt;
    const LimboScope limboScope(*this);
    if (fullResetQueued) {
        dropAllRows();
        view.setRowHeightEstimate(0);
        view.setContentHeight(0);
    }
    fullResetQueued = false;
    if (mutationsQueued) scrollState.structureChanged = true;
    structural = mutationsQueued || layoutDirty;
    mutationsQueued = false;
    rowsStale = false;
    // The range update of this build may ask for another one.
    scrollInfoDirty = false;
    growTrimExtents();
    // While rows open or close around it, the pinned row holds its place
    // on screen; the rows at the top give way.
    const bool pinned = !view.getExpandAnims().empty() && pinValid();
    if (!pinned && !bottom) aimAtAnchor(anchors);
    build();
    if (pinned) keepPinInPlace();
    else if (bottom) restoreBottomAnchor(*bottom);
    else restoreAnchor(anchors);
    syncPinY();
    noteTrimExtents();
    lastBuiltPosition = view.getScrollPosition();
    windowDirty = false;
    layoutDirty = false;
    applyDeferredScrollIntoView();
}

void TreeBuilder::closeLimboKeepingRange() {
    const size_t rowAnims = view.getRowAnims().size();
    closeLimbo();
    // Ghosts leave with the row that carried them out of the band, after
    // the range counted them: it is taken again without them, and the rows
    // keep their place on screen.
    if (view.getRowAnims().size() < rowAnims && !built.empty()) rangeWithoutLeftGhosts();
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
        above = pos - built[bandStart()]->builtY;
        below = built.back()->builtY + built.back()->ownHeight - (pos + view.getViewportHeight());
    }
    // An extent shrinks back to what the rows reach, never below the minimum.
    extentAbove = int(std::min<int64_t>(targetExtentAbove, std::max<int64_t>(above, lo)));
    extentBelow = int(std::min<int64_t>(targetExtentBelow, std::max<int64_t>(below, lo)));
}

size_t TreeBuilder::bandStart() const {
    if (built.empty()) return 0;
    size_t start = built.size() - 1;
    while (start > 0 && built[start - 1]->preOrderRow == built[start]->preOrderRow - 1) --start;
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

std::vector<TreeBuilder::Anchor> TreeBuilder::captureAnchors() const {
    std::vector<Anchor> out;
    const int64_t pos = view.getScrollPosition();
    // A jump rebuilds from the estimate: the old rows are no reference.
    if (built.empty() || heldAtAnEnd()) return out;
    int64_t cacheTop = INT64_MAX, cacheBottom = INT64_MIN;
    for (ZRVirtualTreeRow* row : built) {
        cacheTop = std::min<int64_t>(cacheTop, row->builtY);
        cacheBottom = std::max<int64_t>(cacheBottom, row->builtY + row->ownHeight);
    }
    if (std::abs(pos - lastBuiltPosition) >= cacheBottom - cacheTop) return out;
    for (ZRVirtualTreeRow* row : built) {
        // A sticky row counts where it was built, not where its header shows.
        const int64_t y = row->builtY;
        if (row->getVisibility() == Visibility::Gone || y + row->ownHeight <= pos) continue;
        // A row an animation reshapes, or reshaped since the last build
        // (its ghosts went), is no steady reference.
        if (ZRTreeView::isRowAnimShaped(row) || row->ownHeight != row->innerPrefHeightWithGap()) continue;
        // The row's tracked index already follows the change.
        out.push_back({row->tracked, int(y - pos)});
        if (out.size() == kMaxAnchors) break;
    }
    return out;
}

std::optional<TreeBuilder::Anchor> TreeBuilder::captureBottomAnchor() const {
    const int64_t pos = view.getScrollPosition();
    const int height = view.getViewportHeight();
    const ZRVirtualTreeRow* last = nullptr;
    // The last row whose top lies above the viewport's bottom edge.
    for (const ZRVirtualTreeRow* row : built) {
        if (row->isOutsideCache() || row->getVisibility() == Visibility::Gone) continue;
        if (row->builtY - pos >= height) break;
        last = row;
    }
    if (last == nullptr) return std::nullopt;
    return Anchor{last->tracked, int(last->builtY + last->ownHeight - pos - height)};
}

void TreeBuilder::restoreBottomAnchor(const Anchor& anchor) {
    ZRVirtualTreeRow* row = anchor.index.get().isValid() ? view.getRowWidget(anchor.index.get()) : nullptr;
    if (row == nullptr) return;
    const int64_t pos = view.getScrollPosition();
    scrollByDrift(row->builtY + row->ownHeight - pos - view.getViewportHeight() - anchor.screenY);
}

void TreeBuilder::scrollByDrift(int64_t drift) {
    if (drift == 0) return;
    const int64_t pos = view.getScrollPosition();
    view.setScrollPosition(pos + drift);
    if (view.getScrollPosition() == pos) return;
    // The rows were just measured and placed: this is a plain scroll, so
    // they keep their places instead of being placed anew from the estimate.
    structural = false;
    build();
}

void TreeBuilder::restoreAnchor(const std::vector<Anchor>& anchors) {
    // The first anchor whose item survived goes back to where it was seen,
    // so changes above the viewport do not move what is on screen.
    for (const Anchor& a : anchors) {
        ZRVirtualTreeRow* row = a.index.get().isValid() ? view.getRowWidget(a.index.get()) : nullptr;
        // A row built only to hold shown children has no place on screen.
        if (row == nullptr || row->isOutsideCache()) continue;
        scrollByDrift(row->builtY - view.getScrollPosition() - a.screenY);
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
std::vector<treeband::HiddenSpan> hiddenSpans(ZRTreeView& view) {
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

// Shown (visual) row → pre-order row, and back.
int preOrderOfVisual(const std::vector<treeband::HiddenSpan>& spans, int visual) {
    int row = visual;
    for (const treeband::HiddenSpan& h : spans)
        if (h.first <= row) row += h.length();
    return row;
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

bool TreeBuilder::shouldAutoExpand(const ItemIndex& index) const {
    if (!view.getIsTree() || !index.isValid() || !index.source->getHasChildren(index)) return false;
    return view.getAutoExpand() || (index.source->getFlags(index) & ItemFlags::ExpandedByDefault) != 0;
}

void TreeBuilder::autoExpandNewRow(const ItemIndex& index) {
    // Only an item the tree state has never seen: a collapse by the user
    // leaves its node behind, and that choice stays.
    ListviewTreeState& state = view.getTreeState();
    if (!shouldAutoExpand(index) || !state.isNone(state.findNode(index))) return;
    // Inside a moving band the view queues it to open at the next frame.
    if (!view.getExpandAnims().empty()) {
        bool inBand = false, inDrawer = false;
        view.enclosingAnimModes(index, inBand, inDrawer);
        if (inBand) return;
    }
    view.expandWithoutAnimation(index);
    autoExpandedInBuild = true;
}

void TreeBuilder::build() {
    rowsCreatedLastBuild = 0;
    rowsReusedLastBuild = 0;
    // An expansion on first sight changes the visible order under the
    // build: build again until no new row expands (each pass goes one
    // level deeper, so a few passes settle any real tree).
    for (int pass = 0; pass < kAutoExpandPasses; ++pass) {
        autoExpandedInBuild = false;
        buildOnce();
        if (!autoExpandedInBuild) return;
        structural = true;
    }
    // Still expanding: the next frame goes on.
    layoutDirty = layoutDirty || autoExpandedInBuild;
}

void TreeBuilder::buildOnce() {
    const std::vector<treeband::HiddenSpan> spans = view.getSource() != nullptr ? hiddenSpans(view)
                                                                                : std::vector<treeband::HiddenSpan>();
    int hiddenCount = 0;
    for (const treeband::HiddenSpan& h : spans) hiddenCount += h.length();
    // Rows below count as shown rows: a band's hidden rows take no room.
    const int rows = view.getSource() != nullptr ? visibleRowCount() - hiddenCount : 0;
    if (rows <= 0) {
        dropAllRows();
        updateScrollInfo({});
        updateStickyRows();
        return;
    }
    const double pitch = view.getRowHeightEstimate() > 0 ? view.getRowHeightEstimate() : 20.0;
    const int height = view.getViewportHeight();
    const int64_t clipped = clippedPxAbove(view, spans, std::numeric_limits<int>::max(), true);
    const int64_t maxPos = std::max<int64_t>(0, treegeom::roundAway(rows * pitch) - clipped - height);
    // A view kept at its end stays there while rows come and go.
    const bool stuck = stuckEnd() == StuckEnd::Bottom;
    // Laid out from the bottom, a view that knows nothing of its rows yet
    // (new, or after a reset) starts at its end.
    const bool startAtEnd = built.empty() && view.getLayoutFromBottom() && view.getRowHeightEstimate() <= 0;
    if (stuck || startAtEnd) {
        view.setVerticalRange(maxPos);
        view.setScrollPosition(maxPos);
    }
    // While scrolling, the measured range may reach past the estimated one.
    const int64_t reach = structural ? maxPos : std::max(maxPos, view.getScrollInfo().y.max);
    const int64_t pos = std::clamp<int64_t>(view.getScrollPosition(), 0, reach);
    treegeom::RowBand band = treegeom::bandForPosition(pos, height, view.getCacheExtentMinPx(), pitch, rows);
    // A clipped band shows less than its rows: one more row for each keeps
    // the viewport's bottom covered.
    band.last = std::min(rows - 1, band.last + int(view.getRevealingIndexes().size()));
    // Growing rows show less, ghosts push rows down: more rows cover both ends.
    int slackAbove = 0, slackBelow = 0;
    view.rowAnimBandSlack(slackAbove, slackBelow);
    band.first = std::max(0, band.first - slackAbove);
    band.last = std::min(rows - 1, band.last + slackBelow);
    // Rows already built stay while they are within the trim band (the
    // maximum extent), so scrolling back and forth does not rebuild them.
    if (!structural && !built.empty() && view.getCacheExtentMaxPx() > view.getCacheExtentMinPx()) {
        const treegeom::RowBand keep = treegeom::bandForPosition(pos - targetExtentAbove, height + targetExtentAbove + targetExtentBelow,
                                                                 0, pitch, rows);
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

    ZRVirtualTreeRow* anchor =
        !structural && !stuck && view.getRevealingIndexes().empty() ? translationAnchor(pos) : nullptr;
    if (anchor != nullptr && !chooseTranslation(pos)) anchor = nullptr;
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
                // Children may have come or gone under the same item.
                row->refreshExpanderVisibility();
                break;
            }
        }
        if (row == nullptr && (row = takeLimboRow(index)) != nullptr) {
            view.getRootContainer().addChildRelative(row, WidgetZRel::Before, nullptr);
            row->refreshExpanderVisibility();
            ++rowsReusedLastBuild;
        }
        if (row == nullptr) {
            row = view.createRowWidget(index, unsigned(levelOf(view, index)));
            ++rowsCreatedLastBuild;
            autoExpandNewRow(index);
        }
        row->setLevel(unsigned(levelOf(view, index)));
        row->setExpandedFlag(view.getIsTree() && view.isIndexExpanded(index) &&
                             index.source->getHasChildren(index));
        row->preOrderRow = preOrder;
        row->setOutsideCache(false);
        built.push_back(row);
        return row;
    };
    // A shown row whose parent a band hides still needs that parent's row
    // to sit in: it is built with its header out of the view.
    auto takeHiddenParents = [&](const ItemIndex& index) {
        std::vector<ItemIndex> missing;
        const ItemIndex root = view.getRootIndex();
        for (ItemIndex p = index.source->getIndexParent(index); p.isValid() && !(p == root); p = p.source->getIndexParent(p)) {
            if (std::any_of(built.begin(), built.end(), [&](ZRVirtualTreeRow* r) { return r->getItemIndex() == p; })) break;
            missing.push_back(p);
        }
        for (size_t k = missing.size(); k-- > 0;)
            take(missing[k], view.getTreeState().numVisibleRowsBefore(missing[k]))->setOutsideCache(true);
    };
    auto scrollFacts = [&](int firstPre) {
        bandFirstPre = firstPre;
        return buildFacts(view, spans, firstPre, rows);
    };
    if (anchor != nullptr) {
        // A scroll by less than the band: the rows keep their places.
        auto kept = [&](const ItemIndex& i) {
            return std::any_of(old.begin(), old.end(), [&](ZRVirtualTreeRow* r) { return r != nullptr && r->getItemIndex() == i; });
        };
        const int firstPre = fillAroundAnchor(anchor, pos, take, kept);
        const int bandTop = built.empty() ? 0 : std::min_element(built.begin(), built.end(), [](auto* a, auto* b) {
                                                    return a->preOrderRow < b->preOrderRow;
                                                })[0]->builtY;
        const double est = std::max(view.getRowHeightEstimate(), 1.0);
        for (const ItemIndex& p : ancestorsOf(view, indexAtRow(view, firstPre))) {
            const int pre = view.getTreeState().numVisibleRowsBefore(p);
            ZRVirtualTreeRow* row = take(p, pre);
            row->ownHeight = row->getVisibility() == Visibility::Gone ? 0 : row->innerPrefHeightWithGap();
            row->builtY = bandTop - int(treegeom::roundAway((firstPre - pre) * est));
        }
        std::sort(built.begin(), built.end(), [](auto* a, auto* b) { return a->preOrderRow < b->preOrderRow; });
        for (ZRVirtualTreeRow* r : built) r->bandClip = -1;
        for (ZRVirtualTreeRow* r : old)
            if (r != nullptr) view.removeRowWidget(r);
        settleTranslatedEnds(firstPre);
        updateScrollInfo(scrollFacts(firstPre));
        nestAndTranslate();
        updateStickyRows();
        return;
    }

    // Every parent of the band's first row is built too, above the band:
    // its rows sit in the parents' child containers, and the parents can stick.
    const int firstPre = preOrderOfVisual(spans, band.first);
    ItemIndex index = indexAtRow(view, firstPre);
    for (const ItemIndex& p : ancestorsOf(view, index)) {
        const int pre = view.getTreeState().numVisibleRowsBefore(p);
        take(p, pre)->setOutsideCache(isHidden(spans, pre));
    }
    for (int r = firstPre, shown = band.first; shown <= band.last && index.isValid(); ++r) {
        if (!isHidden(spans, r)) {
            if (!spans.empty()) takeHiddenParents(index);
            take(index, r);
            ++shown;
        }
        index = nextRow(view, index);
    }
    for (ZRVirtualTreeRow* r : old)
        if (r != nullptr) view.removeRowWidget(r);

    // The rows are placed for the position the range allows.
    view.setVerticalRange(reach);
    const int64_t placedFor = view.getScrollPosition();
    placeRows(firstPre, band.first, spans);
    const ScrollUpdate range = updateScrollInfo(scrollFacts(firstPre));
    // Clipped bands shortened the content under a view scrolled to its
    // end, or a new estimate moved the position or left the viewport's
    // bottom uncovered: build again for it.
    if ((view.getScrollPosition() != placedFor || range.uncovered) && !rebuildingForClips) {
        rebuildingForClips = true;
        build();
        rebuildingForClips = false;
        return;
    }
    if (range.moved) nestAndTranslate();
    updateStickyRows();
}

void TreeBuilder::rangeWithoutLeftGhosts() {
    const std::vector<treeband::HiddenSpan> spans = hiddenSpans(view);
    int hiddenCount = 0;
    for (const treeband::HiddenSpan& h : spans) hiddenCount += h.length();
    const ScrollFacts facts = buildFacts(view, spans, bandFirstPre, visibleRowCount() - hiddenCount);
    if (facts.rows <= 0) return;
    if (updateScrollInfo(facts).moved) nestAndTranslate();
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
        const std::vector<treeband::HiddenSpan> spans = hiddenSpans(view);
        // A row a band now hides gets no place to aim at.
        if (isHidden(spans, row)) continue;
        const int visual = visualOfPreOrder(spans, row);
        const int64_t y = treegeom::roundAway(visual * est);
        const int64_t want = std::max<int64_t>(0, y - clippedPxAbove(view, spans, visual, true) - a.screenY);
        // The range is the old content's until the build measures the new.
        view.setVerticalRange(std::max<int64_t>(view.getScrollInfo().y.max, want));
        view.setScrollPosition(want);
        return;
    }
}

void TreeBuilder::placeRows(int firstRow, int firstShown, const std::vector<treeband::HiddenSpan>& spans) {
    const double est = std::max(view.getRowHeightEstimate(), 1.0);
    // The band's own clips move its rows below; those of rows above it come first.
    int y = int(treegeom::roundAway(firstShown * est) - clippedPxAbove(view, spans, firstShown, false));
    for (ZRVirtualTreeRow* row : built) {
        // A hidden item keeps its place in the order but takes no room.
        const int h = row->getVisibility() == Visibility::Gone || row->isOutsideCache() ? 0 : row->innerPrefHeightWithGap();
        row->ownHeight = h;
        if (row->preOrderRow < firstRow) {
            const int visual = visualOfPreOrder(spans, row->preOrderRow);
            row->builtY = int(treegeom::roundAway(visual * est) - clippedPxAbove(view, spans, visual, true));
            continue;
        }
        row->builtY = y;
        y += h;
    }
    applyBandClips(firstRow);
    nestAndTranslate();
}

void TreeBuilder::applyBandClips(int firstRow) {
    for (ZRVirtualTreeRow* r : built) r->bandClip = -1;
    if (view.getRevealingIndexes().empty()) return;
    // Inner bands first: an enclosing band measures them clipped.
    for (size_t k = built.size(); k-- > 0;) {
        ZRVirtualTreeRow* owner = built[k];
        treeband::BandReveal band;
        if (!bandRevealOf(view, owner->getItemIndex(), band)) continue;
        size_t end = k + 1;
        while (end < built.size() && built[end]->getLevel() > owner->getLevel()) ++end;
        owner->bandClip = 0;
        if (end == k + 1) continue;
        const int top = built[k + 1]->builtY;
        int bottom = top;
        for (size_t j = k + 1; j < end;) {
            ZRVirtualTreeRow* r = built[j];
            size_t next = j + 1;
            int b = r->builtY + r->ownHeight;
            if (r->bandClip >= 0) {
                b += r->bandClip;
                while (next < end && built[next]->getLevel() > r->getLevel()) ++next;
            }
            bottom = std::max(bottom, b);
            j = next;
        }
        // A drawer's first shown row lies partly under the parent, a
        // top-first band's last one partly below the band; when that row
        // is built its fraction clips the band here, and moves the rows
        // here unless placement already counted it above the band.
        int hide = 0, cut = 0;
        bool moves = true;
        if (band.drawer) {
            // Rows whose header the band hides hold the first shown one.
            size_t head = k + 1;
            while (head + 1 < end && built[head]->isOutsideCache()) ++head;
            const treeband::PartialRow part = treeband::partialRow(owner->preOrderRow, band, built[head]->ownHeight);
            if (built[head]->preOrderRow == part.row) hide = part.px;
            moves = part.row >= firstRow;
        } else {
            ZRVirtualTreeRow* last = built[end - 1];
            const treeband::PartialRow part = treeband::partialRow(owner->preOrderRow, band, last->ownHeight);
            if (last->preOrderRow == part.row) cut = part.px;
            moves = part.row >= firstRow;
        }
        owner->bandClip = std::max(0, bottom - top - hide - cut);
        if (!moves) continue;
        for (size_t j = k + 1; j < end; ++j) built[j]->builtY -= hide;
        for (size_t j = end; j < built.size(); ++j) built[j]->builtY -= hide + cut;
    }
}

void TreeBuilder::nestAndTranslate() {
    treenest::nestBuiltRows(view.getRootContainer(), built, view.getRootContainer().getRect().w);
    view.getRootContainer().setChildTranslation(-int(view.getScrollPosition()));
}

ZRVirtualTreeRow* TreeBuilder::translationAnchor(int64_t pos) const {
    if (built.empty()) return nullptr;
    const size_t start = bandStart();
    int64_t top = INT64_MAX, bottom = INT64_MIN;
    for (size_t i = start; i < built.size(); ++i) {
        top = std::min<int64_t>(top, built[i]->builtY);
        bottom = std::max<int64_t>(bottom, built[i]->builtY + built[i]->ownHeight);
    }
    if (std::abs(pos - lastBuiltPosition) >= bottom - top) return nullptr;
    for (size_t i = start; i < built.size(); ++i) {
        ZRVirtualTreeRow* r = built[i];
        if (r->ownHeight > 0 && r->tracked.get().isValid() && r->builtY + r->ownHeight > pos &&
            r->builtY < pos + view.getViewportHeight())
            return r;
    }
    return nullptr;
}

int TreeBuilder::fillAroundAnchor(ZRVirtualTreeRow* anchor, int64_t pos,
                                  const std::function<ZRVirtualTreeRow*(const ItemIndex&, int)>& take,
                                  const std::function<bool(const ItemIndex&)>& kept) {
    const int rows = visibleRowCount();
    const int64_t height = view.getViewportHeight();
    const int fill = view.getCacheExtentMinPx();
    const int keepAbove = std::max(fill, targetExtentAbove);
    const int keepBelow = std::max(fill, targetExtentBelow);
    auto heightOf = [](ZRVirtualTreeRow* r) { return r->getVisibility() == Visibility::Gone ? 0 : r->innerPrefHeightWithGap(); };
    const ItemIndex anchorIndex = anchor->tracked.get();
    const int anchorPre = view.getIsTree() ? view.getTreeState().numVisibleRowsBefore(anchorIndex) : anchorIndex.row;
    const int anchorY = anchor->builtY;
    take(anchorIndex, anchorPre)->ownHeight = heightOf(anchor);
    // Down: new rows until the fill extent is covered, old ones up to the keep extent.
    int64_t y = anchorY + anchor->ownHeight;
    ItemIndex i = nextRow(view, anchorIndex);
    for (int r = anchorPre + 1; r < rows && i.isValid(); ++r, i = nextRow(view, i)) {
        if (y >= pos + height + fill && !(y < pos + height + keepBelow && kept(i))) break;
        ZRVirtualTreeRow* row = take(i, r);
        row->builtY = int(y);
        row->ownHeight = heightOf(row);
        y += row->ownHeight;
    }
    // Up, the same way.
    y = anchorY;
    int first = anchorPre;
    for (int r = anchorPre - 1; r >= 0; --r) {
        const ItemIndex up = indexAtRow(view, r);
        if (!up.isValid() || (y <= pos - fill && !(y > pos - keepAbove && kept(up)))) break;
        ZRVirtualTreeRow* row = take(up, r);
        row->ownHeight = heightOf(row);
        y -= row->ownHeight;
        row->builtY = int(y);
        first = r;
    }
    return first;
}

void TreeBuilder::settleTranslatedEnds(int firstPre) {
    ZRVirtualTreeRow* head = nullptr;
    for (ZRVirtualTreeRow* r : built)
        if (r->preOrderRow == firstPre) head = r;
    // Reaching the first row puts the content's top at 0; what the viewport
    // shows stays put, unless it was scrolled to the top, which it then shows.
    if (firstPre == 0 && head != nullptr && head->builtY != 0) {
        const int shift = head->builtY;
        for (ZRVirtualTreeRow* r : built) r->builtY -= shift;
        const int64_t pos = view.getScrollPosition();
        view.setScrollPosition(pos <= 0 ? 0 : std::max<int64_t>(0, pos - shift));
    }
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
                if (r->builtY <= pos + stack && r->builtY + r->ownHeight > pos + stack) under = r;
            if (under == nullptr || under->getLevel() < level) break;
            ItemIndex want = under->getItemIndex();
            for (unsigned l = under->getLevel(); l > level; --l) want = want.source->getIndexParent(want);
            ZRVirtualTreeRow* row = view.getRowWidget(want);
            if (row == nullptr || !row->isExpanded()) break;
            const int last = row->preOrderRow + view.getTreeState().numVisibleDescendants(want);
            int64_t bottom = treegeom::roundAway((last + 1) * est);
            for (ZRVirtualTreeRow* r : built)
                if (r->preOrderRow == last) bottom = r->builtY + r->ownHeight;
            chainRows.push_back(row);
            // A header sticks once it, not the companion above it, reaches the stack.
            chain.push_back({int(row->builtY + row->headerTopInRow() - pos), row->pinnedHeaderPrefHeightWithGap(),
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
        top = row->builtY;
        bottom = top + row->ownHeight;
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
