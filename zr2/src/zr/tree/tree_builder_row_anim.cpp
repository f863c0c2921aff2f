#include "zr/tree/tree_builder.h"

#include "zr/tree/tree_container_rows.h"
#include "zr/tree/tree_expand_anim.h"
#include "zr/tree/tree_row_anim.h"
#include "zr/tree/zr_tree_view.h"
#include "zr/tree/zr_tree_view_row.h"

#include <algorithm>
#include <cmath>

namespace zr {

// A frame of row animations changes only the heights of a few rows: they
// are measured again in their container, the rows after them move by the
// difference, and so do the parents' rows up to the root; then the edges
// are closed. Anything a build would decide differently (a band moving, an
// end the view sticks to, a row that begins to show but is not built)
// asks for a build instead.
bool TreeBuilder::rowAnimEdgeFixAllowed() const {
    if (windowDirty || layoutDirty || mutationsQueued || fullResetQueued || rowsStale || scrollIntoViewDue())
        return false;
    if (view.getSource() == nullptr || treewalk::firstRow(view.getRootContainer()) == nullptr ||
        !view.getExpandAnims().empty() || !view.getRevealingIndexes().empty())
        return false;
    return !heldAtAnEnd() && !view.getLayoutFromBottom() && view.getScrollPosition() == lastBuiltPosition;
}

void TreeBuilder::applyAnimTicks(BParams* params) {
    if (!animTickPending) return;
    animTickPending = false;
    TickParams tick;
    tick.edgeFix = params != nullptr && rowAnimEdgeFixAllowed();
    // Settling or a delta may end animations: walk a copy.
    TreeRowAnim* snapshot[ZRTreeView::kMaxAnims];
    const size_t n = std::min(view.getRowAnims().size(), ZRTreeView::kMaxAnims);
    std::copy_n(view.getRowAnims().begin(), n, snapshot);
    for (size_t i = 0; i < n; ++i) {
        TreeRowAnim* anim = snapshot[i];
        if (!view.hasRowAnimRecord(anim)) continue;
        if (anim->generation != uint32_t(view.getStructureGeneration()) && !view.retargetRowAnim(anim)) {
            view.settleRowAnim(anim);
            tick.edgeFix = false;
            continue;
        }
        if (!tick.edgeFix) {
            // The build that follows measures the rows; ghosts still need
            // this frame's clips.
            if (anim->isRemove) view.fitGhostClips(*anim);
            continue;
        }
        if (!applyRowAnimDelta(tick, anim)) tick.edgeFix = false;
    }
    if (!tick.edgeFix) {
        layoutDirty = true;
        return;
    }
    if (tick.deltas == 0) return;
    // Not a build: the counters keep telling what the last one made.
    const int created = rowsCreatedLastBuild, reused = rowsReusedLastBuild;
    // Rows that shrank leave room below: the rows after them come in from
    // there, where a gap at the content's end pulls the content down.
    ZRTreeViewContainer& root = view.getRootContainer();
    const ZRVirtualTreeRow* last = treewalk::lastRow(root);
    if (last != nullptr &&
        last->getRect().y + last->getRect().h + root.getChildTranslation1D() < view.getViewportHeight())
        buildFillEdge(*params, Direction::Down, false);
    buildCheckFixEdges(*params, Direction::Both);
    // The re-fitted rows told their containers; that is handled here.
    layoutDirty = false;
    windowDirty = false;
    rowsCreatedLastBuild = created;
    rowsReusedLastBuild = reused;
    view.invalidate();
}

namespace {

// Rows of one container from `row` on: measured again and moved by what
// the ones before them grew; the rest of the container follows.
int refitSiblings(ZRVirtualTreeRow* row, int count) {
    int shift = 0;
    ZRVirtualTreeRow* r = row;
    for (int k = 0; r != nullptr && k < count; ++k, r = treewalk::nextRow(*r)) {
        const qk::RectT<int> old = r->getRect();
        const int h = r->getVisibility() == Visibility::Gone ? 0 : treewalk::measure(*r);
        if (shift != 0 || h != old.h) treewalk::place(*r, old.y + shift, h);
        shift += h - old.h;
    }
    if (shift == 0) return 0;
    for (; r != nullptr; r = treewalk::nextRow(*r))
        treewalk::place(*r, r->getRect().y + shift, r->getRect().h);
    return shift;
}

// The parents' rows grow by what their children did, up to the root.
void refitOwners(ZRTreeViewContainer* container) {
    while (container != nullptr && !container->isRoot()) {
        ZRVirtualTreeRow* owner = container->ownerRow();
        if (owner == nullptr) return;
        refitSiblings(owner, 1);
        container = owner->parentContainer();
    }
}

} // namespace

bool TreeBuilder::applyRowAnimDelta(TickParams& params, TreeRowAnim* anim) {
    // Nothing left to show: nothing to re-fit.
    if (anim->isRemove && anim->host.get() == nullptr)
        return anim->ghosts.empty() && anim->firstIndex.isValid();
    ZRVirtualTreeRow* row = nullptr;
    int count = 1;
    if (anim->isRemove) {
        row = anim->host.get();
        const ItemIndex& index = row->getItemIndex();
        if (index.source == nullptr || !index.isValid()) return false;
        view.fitGhostClips(*anim);
    } else {
        if (!anim->firstIndex.isValid() || (row = view.getRowWidget(anim->firstIndex.get())) == nullptr)
            return false;
        count = int(anim->rows);
        if (!shownRowsBuilt(*row, anim->shownRows, count)) return false;
    }
    ZRTreeViewContainer* container = row->parentContainer();
    if (row->isOutsideCache() || container == nullptr || container->sparse ||
        container->getVisibility() != Visibility::Visible || hasAnimatingAncestor(row))
        return false;
    container->invalidateLayout(3);
    if (refitSiblings(row, count) != 0) refitOwners(container);
    ++params.deltas;
    return true;
}

// The rows of a growing run that show now must be built, one after the
// other from the first, unless the container ends before them anyway.
bool TreeBuilder::shownRowsBuilt(const ZRVirtualTreeRow& first, double shownRows, int count) const {
    const int shown = std::min(int(std::ceil(shownRows)), count);
    const ZRVirtualTreeRow* r = &first;
    for (int k = 1; k < shown; ++k) {
        const ZRVirtualTreeRow* next = treewalk::nextRow(*r);
        if (next == nullptr) return lastBuiltInPreOrder(*r);
        if (next->getItemIndex().row != first.getItemIndex().row + k) return false;
        r = next;
    }
    return true;
}

// No built row follows this one: the band ends with it.
bool TreeBuilder::lastBuiltInPreOrder(const ZRVirtualTreeRow& row) const {
    for (const ZRVirtualTreeRow* r = &row; r != nullptr;) {
        if (treewalk::nextRow(*r) != nullptr) return false;
        const ZRTreeViewContainer* c = r->parentContainer();
        r = c != nullptr ? c->ownerRow() : nullptr;
    }
    return true;
}

namespace {

bool isShown(const ZRVirtualTreeRow* row) {
    return row != nullptr && !row->isOutsideCache() && row->getVisibility() == Visibility::Visible;
}

// Ghosts hang below the kept row before the removed rows, where they take
// the place the rows had; a row showing children (or a band) there would
// put them inside its subtree, so the kept row after takes them above it.
ZRVirtualTreeRow* ghostHost(const ZRTreeViewContainer& container, const RowRange& range, bool& below) {
    ZRVirtualTreeRow* before = range.first > 0 ? container.getRowWidget(range.first - 1) : nullptr;
    if (isShown(before) && !before->isExpanded() &&
        (before->getChildContainer() == nullptr || !before->getChildContainer()->animating)) {
        below = true;
        return before;
    }
    ZRVirtualTreeRow* after = container.getRowWidget(range.last + 1);
    below = false;
    return isShown(after) ? after : nullptr;
}

} // namespace

int64_t TreeBuilder::screenTopOf(const ZRVirtualTreeRow& row) const {
    // The rows sit where the last build put them; a scroll since moves them.
    return treewalk::yInRoot(row) + view.getRootContainer().getChildTranslation1D() -
           (view.getScrollPosition() - lastBuiltPosition);
}

void TreeBuilder::startRemoveAnims(ZRTreeViewContainer& container, const RowRemoval& removals) {
    // Inside a moving band the rows go plainly.
    if (!container.settled) return;
    const int height = view.getViewportHeight();
    for (const RowRange& range : removals.ranges) {
        std::vector<ZRVirtualTreeRow*> rows;
        for (ZRWidget* c = container.getFirstChild(); c != nullptr; c = c->getNextSibling())
            if (auto* r = typedCast<ZRVirtualTreeRow>(c);
                r != nullptr && r->getItemIndex().row >= range.first && r->getItemIndex().row <= range.last)
                rows.push_back(r);
        bool below = false;
        ZRVirtualTreeRow* host = rows.empty() ? nullptr : ghostHost(container, range, below);
        if (host == nullptr) continue;
        TreeRowAnim* anim = nullptr;
        for (ZRVirtualTreeRow* row : rows) {
            // Rows from the viewport's bottom down go plainly.
            if (!isShown(row) || screenTopOf(*row) >= height) continue;
            if (anim == nullptr && (anim = view.startRemoveAnimRecord(host, below)) == nullptr) return;
            view.captureGhost(anim, row);
        }
        if (anim == nullptr) continue;
        view.finalizeRemoveAnim(anim);
        // The host's item keeps its place in the source as it now stands.
        if (view.hasRowAnimRecord(anim)) anim->firstIndex = host->tracked.get();
    }
}

void TreeBuilder::maybeStartInsertAnims(ZRTreeViewContainer& container, const ItemIndex& parent,
                                        const RowInsertion& insertions) {
    if (container.getFirstChild() == nullptr) return;
    // An opening parent shows its new rows through its own animation.
    if (const TreeExpandAnim* e = view.findExpandAnim(parent); e != nullptr && e->expanding) return;
    ItemSource* source = parent.source;
    ListviewTreeState& state = view.getTreeState();
    int32_t before = 0;
    for (const RowAndCount& e : insertions.entries) {
        const int32_t r = e.row + before;
        before += e.count;
        if (e.count <= 0 || r < container.firstBuiltRow || r > container.lastBuiltRow + 1) continue;
        ZRVirtualTreeRow* neighbour = r > 0 ? container.getRowWidget(r - 1) : nullptr;
        if (!isShown(neighbour)) neighbour = container.getRowWidget(r + e.count);
        if (!isShown(neighbour)) continue;
        const int64_t y = screenTopOf(*neighbour);
        if (y + treewalk::ownHeight(*neighbour) <= 0 || y >= view.getViewportHeight()) continue;
        const ItemIndex first = source->getIndexChild(r, parent);
        const ItemIndex last = source->getIndexChild(r + e.count - 1, parent);
        if (!first.isValid() || !last.isValid()) continue;
        // Rows inside a growing run joined it when they were queued.
        const bool joined =
            std::any_of(view.getRowAnims().begin(), view.getRowAnims().end(), [&](const TreeRowAnim* a) {
                if (a->isRemove || !a->firstIndex.isValid() || !a->lastIndex.isValid()) return false;
                const ItemIndex f = a->firstIndex.get();
                return source->getIndexParent(f) == parent && f.row < r && a->lastIndex.get().row >= r;
            });
        if (joined) continue;
        // A row that shows children makes the run more than its rows.
        int span = e.count;
        if (view.getIsTree()) {
            int end = state.numVisibleRowsBefore(last);
            if (source->getHasChildren(last) && state.isExpanded(last))
                end += state.numVisibleDescendants(last);
            span = end - state.numVisibleRowsBefore(first) + 1;
        }
        if (span == e.count) view.startInsertAnim(first, last, span);
    }
}

} // namespace zr
