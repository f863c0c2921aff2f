#include "zr/tree/tree_builder.h"

#include "zr/tree/tree_container_rows.h"
#include "zr/tree/tree_row_churn.h"
#include "zr/tree/zr_tree_view.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace zr {

namespace {

bool thumbHeld(ZRTreeView& view) {
    return ZRWidget::getCapturedWidget() == &view.getVerticalScrollBar().getThumb();
}

} // namespace

void TreeBuilder::updateByContainers() {
    const detail::TreeRowChurnBuildScope churnPass(fullResetQueued, "update");
    ZRTreeViewContainer& root = view.getRootContainer();
    markBands();
    root.setChildTranslation(root.getChildTranslation1D() + appliedOverscroll);
    appliedOverscroll = 0;
    // A new top padding moves the rows with it.
    const int padTop = root.getScrollPadding().top;
    if (padTop != lastPadTop) {
        if (treewalk::firstRow(root) != nullptr) root.setChildTranslation(root.getChildTranslation1D() + padTop - lastPadTop);
        lastPadTop = padTop;
        layoutDirty = true;
    }
    const bool reset = fullResetQueued;
    captureAnchorRows(reset);
    applySubtreeMutations();
    // Reveals, runs and ghosts moved since the last frame.
    spanCacheDirty = true;
    const LimboScope limboScope(*this);
    if (fullResetQueued) {
        dropAllRows();
        root.removeAllRowWidgets();
        view.setRowHeightEstimate(0);
        view.setContentHeight(0);
    }
    fullResetQueued = false;
    const bool structure = mutationsQueued;
    if (structure) scrollState.structureChanged = true;
    mutationsQueued = false;
    rowsStale = false;
    const bool onlyRange = scrollInfoDirty && !structure && !windowDirty && !layoutDirty;
    scrollInfoDirty = false;
    growTrimExtents();
    collectBuiltRows();
    // Again with the rows renumbered: a band is looked up by its item.
    if (structure) markBands();
    BParams params(view);
    if (view.getSource() != nullptr) applyAnimTicks(structure ? nullptr : &params);
    // A frame of row animations alone may have re-fitted its rows: no build.
    const bool building = !onlyRange && (reset || structure || windowDirty || layoutDirty);
    if (building || view.getSource() == nullptr) {
        rowsCreatedLastBuild = 0;
        rowsReusedLastBuild = 0;
    }
    if (view.getSource() == nullptr) {
        dropAllRows();
        updateScrollInfo({});
        updateStickyRows();
    } else {
        if (building) {
            chooseAndBuild(params, reset, structure);
            rebuildWhenNothingShows(params);
        }
        measureBuiltRows(building);
        updateStickyRows();
    }
    lastBuiltPosition = view.getScrollPosition();
    appliedOverscroll = int(lastBuiltPosition - clampedPosition());
    root.setChildTranslation(root.getChildTranslation1D() - appliedOverscroll);
    syncPinY();
    noteTrimExtents();
    windowDirty = false;
    layoutDirty = false;
    applyDeferredScrollIntoView();
}

void TreeBuilder::captureAnchorRows(bool reset) {
    anchorRowCount = 0;
    anchorRowsValid = false;
    if (reset || !mutationsQueued) return;
    ZRVirtualTreeRow* row = view.getFirstRowInView();
    const ZRTreeViewContainer& root = view.getRootContainer();
    // Where each row shows at the position the rows are built for now.
    const int at = int(lastBuiltPosition - clampedPosition()) + root.getChildTranslation1D();
    for (; row != nullptr && anchorRowCount < int(kMaxAnchorRows); row = treewalk::nextRow(*row)) {
        anchorRows[size_t(anchorRowCount)] = row;
        anchorRowY[size_t(anchorRowCount)] = at + treewalk::headerTopInRoot(*row);
        ++anchorRowCount;
    }
    anchorRowsValid = anchorRowCount > 0;
}

ZRVirtualTreeRow* TreeBuilder::takeAnchorRow(int& y) {
    if (!anchorRowsValid || view.getRowAnims().empty()) return nullptr;
    anchorRowsValid = false;
    for (int i = 0; i < anchorRowCount; ++i) {
        ZRVirtualTreeRow* row = anchorRows[size_t(i)].get();
        if (row == nullptr || !row->getItemIndex().isValid() || !treewalk::inRoot(view, row)) continue;
        // A header a band hides has no place on screen to keep.
        if (bandHidesRow(*row)) continue;
        // A row that shrank so that at its old place it no longer reaches
        // into the viewport would have the walk make rows only to drop them.
        const int top = anchorRowY[size_t(i)];
        const int own = treewalk::headerHeight(*row) - (treewalk::headerTopInRoot(*row) - treewalk::yInRoot(*row));
        if (top + own <= 0 || top >= view.getViewportHeight()) continue;
        y = top;
        return row;
    }
    return nullptr;
}

void TreeBuilder::checkKeepRow() {
    if (!std::exchange(keepRowPending, false)) return;
    ZRVirtualTreeRow* row = keepRow.get();
    keepRow = nullptr;
    if (row == nullptr || !row->getItemIndex().isValid() || !treewalk::inRoot(view, row)) return;
    ZRTreeViewContainer& root = view.getRootContainer();
    const int y = treewalk::headerTopInRoot(*row);
    if (y + root.getChildTranslation1D() == keepRowY) return;
    // Not so far that the built rows stop covering an end of the viewport:
    // ghosts shrinking above the row at the content's top pull it up.
    const ZRVirtualTreeRow* first = treewalk::firstRow(root);
    const ZRVirtualTreeRow* last = treewalk::lastRow(root);
    const qk::EdgeInset pad = root.getScrollPadding();
    const int lowest = view.getViewportHeight() - pad.bottom - (last->getRect().y + last->getRect().h);
    const int highest = pad.top - first->getRect().y;
    root.setChildTranslation(std::min(std::max(keepRowY - y, lowest), highest));
}

int64_t TreeBuilder::clampedPosition() const {
    const ScrollInfo::Axis& axis = view.getScrollInfo().y;
    return std::clamp<int64_t>(axis.position, 0, std::max<int64_t>(axis.max, 0));
}

void TreeBuilder::chooseAndBuild(BParams& params, bool reset, bool structure) {
    ZRTreeViewContainer& root = view.getRootContainer();
    ItemSource* source = view.getSource();
    const ItemIndex rootIndex = view.getRootIndex();
    const ItemIndex firstChild = rootIndex.isValid() ? source->getIndexChild(0, rootIndex) : ItemIndex::kInvalidIndex;
    const int64_t pos = clampedPosition();
    const int64_t max = view.getScrollInfo().y.max;
    const qk::EdgeInset pad = root.getScrollPadding();
    const bool relayout = layoutDirty || structure;
    // While bands move, the pinned row holds its place on screen.
    if (!view.getExpandAnims().empty() && pinValid()) {
        if (pos > 0) {
            collectBuiltRows();
            if (buildFromPin(params)) return;
        } else if (buildFromIndex(params, firstChild, RowAlign::Top, int(pad.top - pos))) {
            collectBuiltRows();
            syncPinY();
            return;
        }
    }
    // A view held at an end shows that end after a relayout.
    if (relayout) {
        const bool bottom = view.getStickToBottom() && pos >= max - pad.bottom;
        const bool top = view.getStickToTop() && pos <= pad.top;
        if (bottom && (!top || view.getLayoutFromBottom()) &&
            buildFromIndex(params, lastRevealedInSubtree(), RowAlign::Bottom, int(max - pad.bottom - pos)))
            return;
        if (top && buildFromIndex(params, firstChild, RowAlign::Top, int(pad.top - pos))) return;
        if (view.getLayoutFromBottom() && view.getScrollPosition() == lastBuiltPosition && buildKeepingBottom(params))
            return;
    }
    const int cache = getCacheHeight();
    const int64_t built = std::clamp<int64_t>(lastBuiltPosition, 0, std::max<int64_t>(max, 0));
    const int64_t delta = pos - built;
    const bool far = cache < 1 || std::abs(delta) >= cache;
    const bool estimateCheck = reset || scrollState.structureChanged || thumbHeld(view);
    const bool topDown = !view.getLayoutFromBottom();
    if (far) {
        buildFromScrollPos(params, topDown);
        return;
    }
    const double estimate = view.getRowHeightEstimate();
    if (estimateCheck && delta != 0 && estimate > 0) {
        collectBuiltRows();
        ZRVirtualTreeRow* first = view.getFirstRowInView();
        ZRVirtualTreeRow* last = view.getLastRowInView();
        if (first != nullptr && last != nullptr) {
            const double row = double(pos - pad.top) / estimate;
            const double before = preOrderOf(*first);
            const double inside = preOrderOf(*last) - before + 1;
            const double tolerance = 8 / estimate;
            if (row < before - tolerance || row > before + inside + tolerance) {
                buildFromScrollPos(params, topDown);
                return;
            }
        }
    }
    scrollState.scrolledByTranslation = !estimateCheck && delta != 0;
    root.setChildTranslation(root.getChildTranslation1D() - int(delta));
    // Rows that reach as far as the scroll but all on one side leave the
    // viewport uncovered: no row there to build from, so a jump it is.
    if (!anyRowInViewport()) {
        scrollState.scrolledByTranslation = false;
        buildFromScrollPos(params, topDown);
        return;
    }
    const Direction direction = delta >= 1 ? Direction::Down : Direction::Up;
    buildFillEdge(params, direction, relayout);
    buildCheckFixEdges(params, relayout ? Direction::Both : direction);
}

void TreeBuilder::markBands() {
    for (ZRVirtualTreeRow* r : built) {
        ZRTreeViewContainer* c = r->getChildContainer();
        if (c == nullptr) continue;
        const bool band = view.showsBand(r->getItemIndex());
        if (!band && c->animating) c->revealHeight = -1;
        c->animating = band;
        const ZRTreeViewContainer* up = r->parentContainer();
        c->settled = !band && (up == nullptr || up->settled);
    }
}

void TreeBuilder::rebuildWhenNothingShows(BParams& params) {
    auto shows = [&] {
        collectBuiltRows();
        return built.empty() || (view.getFirstRowInView() != nullptr && view.getLastRowInView() != nullptr);
    };
    if (shows()) return;
    scrollState.scrolledByTranslation = false;
    buildFromScrollPos(params, !view.getLayoutFromBottom());
    if (shows()) return;
    const ItemIndex root = view.getRootIndex();
    buildFromIndex(params, root.isValid() ? view.getSource()->getIndexChild(0, root) : ItemIndex::kInvalidIndex,
                   RowAlign::Top, 0);
}

bool TreeBuilder::buildKeepingBottom(BParams& params) {
    collectBuiltRows();
    const int height = view.getViewportHeight();
    ZRVirtualTreeRow* keep = nullptr;
    const int t = view.getRootContainer().getChildTranslation1D();
    for (ZRVirtualTreeRow* r : built) {
        if (r->isOutsideCache()) continue;
        if (treewalk::yInRoot(*r) + t >= height) break;
        keep = r;
    }
    if (keep == nullptr) return false;
    const int top = treewalk::yInRoot(*keep) + t;
    const int h = keep->isExpanded() ? keep->innerPrefHeightWithGap() : keep->getRect().h;
    return buildFromIndex(params, keep->getItemIndex(), RowAlign::Bottom, top + h - height);
}

void TreeBuilder::measureBuiltRows(bool afterBuild) {
    ZRTreeViewContainer& root = view.getRootContainer();
    // A row a fill put at its old place on screen stays there.
    checkKeepRow();
    clampContentTopOverflow();
    collectBuiltRows();
    ZRVirtualTreeRow* first = nullptr;
    for (ZRVirtualTreeRow* r : built)
        if (!r->isOutsideCache()) {
            first = r;
            break;
        }
    bandFirstPre = first != nullptr ? preOrderOf(*first) : 0;
    const int64_t pos = view.getScrollPosition();
    const int before = first != nullptr ? int(builtTop(*first) - pos) : 0;
    // The rows' own translation places them on screen, not the position.
    rangeEndOnScreen = true;
    const ScrollUpdate range = updateScrollInfo(rangeFacts(bandFirstPre));
    rangeEndOnScreen = false;
    // Rows kept from the last build count as reused, whichever walk met them.
    if (afterBuild) rowsReusedLastBuild = std::max(0, int(built.size()) - rowsCreatedLastBuild);
    if (first == nullptr) return;
    // The range moves the position; the rows stay on screen but for the
    // move that closes a gap at the end.
    const int moved = int(builtTop(*first) - view.getScrollPosition()) - before;
    if (moved != 0) root.setChildTranslation(root.getChildTranslation1D() + moved);
    if (range.uncovered) {
        BParams params(view);
        buildCheckFixEdges(params, Direction::Both);
        collectBuiltRows();
    }
}

} // namespace zr
