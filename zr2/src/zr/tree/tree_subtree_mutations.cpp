/*
 * Collects the source's row changes per parent and later applies them to the rows already built,
 * so that those rows are renumbered, refreshed or removed instead of rebuilt. The queue functions
 * find the container that shows the parent's children, merge the change into its pooled record and
 * invalidate layout. applySubtreeMutations() then drains the pool, one container at a time.
 * Between the two steps a row's getItemIndex() still holds the old numbering while its tracked
 * index follows the source, and much of the code depends on which one it reads. A queued full
 * reset drops the records and makes further queue calls do nothing.
 */
#include "zr/tree/tree_subtree_mutations.h"

#include "zr/tree/tree_builder.h"
#include "zr/tree/tree_row_churn.h"
#include "zr/tree/zr_tree_view.h"

#include <algorithm>
#include <vector>

namespace zr {

// ---- Pool ------------------------------------------------------------------------------

SubtreeMutations* SubtreeMutationPool::attach(ZRTreeViewContainer& container) {
    // Checked before the limit, so a container that has a record keeps getting it even when the
    // pool is full.
    if (container.mutationHandle != kNone) return &records[container.mutationHandle];
    if (records.getSize() >= kMaxLive) return nullptr;
    const uint16_t h = records.alloc();
    if (h == kNone) return nullptr;
    records[h].container = &container;
    container.mutationHandle = h;
    return &records[h];
}

void SubtreeMutationPool::free(uint16_t handle) {
    if (handle == kNone || !records.isValid(handle)) return;
    // Both links are cut before the slot is given back; otherwise the container would keep a
    // handle that a later record could reuse.
    if (ZRTreeViewContainer* c = records[handle].container) c->mutationHandle = kNone;
    records[handle].container = nullptr;
    records.free(handle);
}

void SubtreeMutationPool::reset() {
    for (uint16_t i = 0; i < records.getSize(); ++i) {
        // Containers live outside the pool, so their handles must be cleared while the records can
        // still be read. Nothing is freed inside this loop, which keeps the live positions stable.
        SubtreeMutations& r = records[records.getLiveHandle(i)];
        if (r.container != nullptr) r.container->mutationHandle = kNone;
        r.container = nullptr;
    }
    records.destroyAllData();
    records.resetHandles();
}

SubtreeMutations* SubtreeMutationPool::get(uint16_t handle) {
    return handle != kNone && records.isValid(handle) ? &records[handle] : nullptr;
}

uint16_t SubtreeMutationPool::newest() const {
    return records.getSize() == 0 ? kNone : records.getLiveHandle(uint16_t(records.getSize() - 1));
}

// ---- Queueing ----------------------------------------------------------------------------

ZRVirtualTreeRow* TreeBuilder::builtRowTracking(const ItemIndex& index) const {
    // Rows show the numbering of the last update; their tracked index
    // already follows the changes the source announced since.
    for (ZRVirtualTreeRow* row : built)
        if (row->tracked.get() == index) return row;
    return nullptr;
}

// Returns null in three cases: a full reset is already queued, no container is built for the
// parent, or the pool is full. The last one queues a full reset itself, so callers can tell it
// from an unbuilt subtree by fullResetQueued.
TreeBuilder::SubtreeMutations* TreeBuilder::allocSubtreeMutation(const ItemIndex& parent) {
    if (fullResetQueued) return nullptr;
    ZRTreeViewContainer* container = nullptr;
    if (parent == view.getRootIndex()) {
        container = &view.getRootContainer();
    } else if (view.getIsTree()) {
        ZRVirtualTreeRow* row = builtRowTracking(parent);
        container = row != nullptr ? row->getChildContainer() : nullptr;
    }
    // An unbuilt subtree: the next build makes its rows from the tree state.
    if (container == nullptr) return nullptr;
    SubtreeMutations* record = mutationPool.attach(*container);
    if (record == nullptr) queueFullReset();
    return record;
}

void TreeBuilder::freeSubtreeMutations(uint16_t handle) { mutationPool.free(handle); }

void TreeBuilder::resetMutations() { mutationPool.reset(); }

// A flat list shows only the root's children, so changes under other parents do not concern it.
bool TreeBuilder::countsParent(const ItemIndex& parent) const {
    return !fullResetQueued && (view.getIsTree() || parent == view.getRootIndex());
}

// The root's layout is invalidated once per batch; later changes find the flag set and skip it.
void TreeBuilder::markQueued() {
    if (!mutationsQueued) view.getRootContainer().invalidateLayout(3, true);
    mutationsQueued = true;
}

void TreeBuilder::queueDataChange(const ItemIndex& parent, const RowDataChange& change) {
    if (!countsParent(parent)) return;
    SubtreeMutations* record = allocSubtreeMutation(parent);
    // Without a record there is no built row to refresh here, so nothing is marked as queued.
    if (record == nullptr || record->mutations.fullReset) return;
    markQueued();
    record->mutations.addDataChange(change);
}

template <typename Change, typename Add>
void TreeBuilder::queueStructural(const ItemIndex& parent, const Change& change, Add add) {
    if (!countsParent(parent)) return;
    SubtreeMutations* record = allocSubtreeMutation(parent);
    // Either the subtree is not built or a full reset has just been queued; the callee does
    // nothing in the second case.
    if (record == nullptr) {
        noteUnqueuedStructuralChange(parent);
        return;
    }
    if (record->mutations.fullReset) return;
    markQueued();
    add(record->mutations, change);
    // Growing runs take in changes inside them while their rows keep the old numbers.
    if (!view.getRowAnims().empty()) view.rebaseInsertAnimsFor(parent, change);
    // markQueued() reaches only the root container, and only for the first change of a batch, so
    // the changed container is invalidated here.
    record->container->invalidateLayout(3, true);
    rowsStale = true;
}

void TreeBuilder::queueRowRemoval(const ItemIndex& parent, const RowRemoval& removal) {
    queueStructural(parent, removal, [](ListMutations& m, const RowRemoval& r) { m.addRowRemoval(r); });
}

void TreeBuilder::queueRowInsertion(const ItemIndex& parent, const RowInsertion& insertion) {
    queueStructural(parent, insertion, [](ListMutations& m, const RowInsertion& i) { m.addRowInsertion(i); });
}

void TreeBuilder::noteUnqueuedStructuralChange(const ItemIndex& parent) {
    // The scroll range must see the changed row count.
    if (!fullResetQueued && view.getIsTree() && !(parent == view.getRootIndex()))
        view.getRootContainer().invalidateLayout(3, true);
}

// Frees all records, so a SubtreeMutations pointer obtained earlier must not be used after this
// call. Repeated calls have no effect while the flag is set.
void TreeBuilder::queueFullReset() {
    if (fullResetQueued) return;
    if (!mutationsQueued) view.getRootContainer().invalidateLayout(3, true);
    resetMutations();
    fullResetQueued = true;
    mutationsQueued = true;
    rowsStale = true;
    layoutDirty = true;
}

// ---- Applying ------------------------------------------------------------------------------

void TreeBuilder::applySubtreeMutations() {
    // Newest first; applying one may free others (a removed row takes its
    // container's record along), so the newest is read again each time.
    for (uint16_t h = mutationPool.newest(); h != SubtreeMutationPool::kNone; h = mutationPool.newest()) {
        processSubtreeMutations(mutationPool.get(h));
        // The record stays live until here; without this call newest() would return the same
        // handle again and the loop would not end.
        mutationPool.free(h);
    }
}

// Works from the bottom up: child rows go first, each with its own subtree, then the row itself.
// The last child is read again each time because the call before took it out of the container.
void TreeBuilder::removeRowTree(ZRVirtualTreeRow* row) {
    if (ZRTreeViewContainer* c = row->getChildContainer())
        while (auto* child = typedCast<ZRVirtualTreeRow>(c->getLastChild())) removeRowTree(child);
    releaseRow(row);
    view.removeRowWidget(row);
}

namespace {

// Returns a copy in child order, so callers can remove rows while they loop over it.
std::vector<ZRVirtualTreeRow*> childRowsOf(const ZRTreeViewContainer& container) {
    std::vector<ZRVirtualTreeRow*> rows;
    for (ZRWidget* c = container.getFirstChild(); c != nullptr; c = c->getNextSibling())
        if (auto* r = typedCast<ZRVirtualTreeRow>(c)) rows.push_back(r);
    return rows;
}

// Rows removed in front of `row`, by ranges in numbering before the removal.
int32_t removedBefore(const RowRemoval& removals, int32_t row) {
    int32_t n = 0;
    for (const RowRange& r : removals.ranges) {
        if (r.first >= row) break;
        // With ranges 2-4 and 7-9, row 10 has 3 + 3 = 6 rows removed in front of it and moves to
        // 4. The ranges must be sorted and disjoint, as the loop stops at the first one that
        // starts at or after the row.
        n += std::min(r.last, row - 1) - r.first + 1;
    }
    return n;
}

// A row parked in a container other than its parent's (its parent row is
// not built) is not numbered among the parent's children: the build
// places it.
bool isChildOf(const ZRVirtualTreeRow* row, const ItemIndex& parent) {
    const ItemIndex& now = row->tracked.get();
    // An invalid tracked index has no parent to ask for. Such a row counts as a child, so that a
    // removal can still find it by its old number.
    return !now.isValid() || now.source->getIndexParent(now) == parent;
}

void refreshBuiltRange(ZRTreeViewContainer& container) {
    const std::vector<ZRVirtualTreeRow*> rows = childRowsOf(container);
    if (rows.empty()) {
        container.firstBuiltRow = container.lastBuiltRow = -1;
        container.sparse = false;
        return;
    }
    container.firstBuiltRow = rows.front()->getItemIndex().row;
    container.lastBuiltRow = rows.back()->getItemIndex().row;
    // Rows 3, 4 and 7 span five numbers with three rows, so the container is sparse. This relies
    // on the child widgets being in row order.
    container.sparse = int(rows.size()) != container.lastBuiltRow - container.firstBuiltRow + 1;
}

} // namespace

ItemIndex TreeBuilder::containerParentIndex(const ZRTreeViewContainer& container) const {
    if (container.isRoot()) return &container == &view.getRootContainer() ? view.getRootIndex() : ItemIndex::kInvalidIndex;
    const ZRVirtualTreeRow* owner = container.ownerRow();
    // The owner's tracked index is used because the result is handed to the source, which knows
    // only its current numbering.
    return owner != nullptr ? owner->tracked.get() : ItemIndex::kInvalidIndex;
}

void TreeBuilder::processSubtreeMutations(SubtreeMutations* record) {
    if (record == nullptr || record->container == nullptr) return;
    ZRTreeViewContainer& container = *record->container;
    // With no built rows there is nothing to renumber or animate.
    if (childRowsOf(container).empty()) return;
    const ItemIndex parent = containerParentIndex(container);
    // The parent itself is gone from the source, so its child rows cannot be given new indexes and
    // are all removed.
    if (!parent.isValid() || parent.source == nullptr) {
        const detail::TreeRowChurnItemDeleteScope deleted;
        for (ZRVirtualTreeRow* r : childRowsOf(container)) removeRowTree(r);
        refreshBuiltRange(container);
        return;
    }
    ListMutations& m = record->mutations;
    // removedBefore() needs the ranges in order and without overlaps.
    m.removals.sortAndMerge();
    m.insertions.sort();
    m.prepare();
    // Must run before applyStructural(), while the rows to be removed still exist in the
    // container.
    if (!m.removals.empty() && view.shouldAnimateRowChange(false)) startRemoveAnims(container, m.removals);
    if (!m.removals.empty() || !m.insertions.empty()) applyStructural(container, parent, m.removals, m.insertions);
    // Runs after the kept rows have their new numbers, unlike the removal animations above.
    if (!m.insertions.empty() && view.shouldAnimateRowChange(true))
        maybeStartInsertAnims(container, parent, m.insertions);
    // Last, because changed rows are matched by getItemIndex(), which holds the new numbering only
    // after applyStructural().
    if (!m.dataChanges.empty()) applyDataChanged(container, parent, m.dataChanges);
}

void TreeBuilder::applyStructural(ZRTreeViewContainer& container, const ItemIndex& parent, const RowRemoval& removals,
                                  const RowInsertion& insertions) {
    layoutDirty = true;
    const detail::TreeRowChurnItemDeleteScope deleted;
    for (ZRVirtualTreeRow* row : childRowsOf(container)) {
        if (!isChildOf(row, parent)) continue;
        // The number the row still shows, from before the queued changes; removals are expressed
        // in the same numbering.
        const int32_t old = row->getItemIndex().row;
        if (removals.containsRow(old)) {
            removeRowTree(row);
            continue;
        }
        // Removals come off first, then the insertion offset is looked up for the reduced number.
        // Old row 10 with rows 2-4 removed is kept as 7; an offset of 2 makes it 9.
        const int32_t kept = old - removedBefore(removals, old);
        const int32_t now = kept + insertions.calculateOffsetAfterInsert(kept);
        if (now == old) continue;
        // The source has already changed, so it is asked with the final number and the current
        // parent index.
        const ItemIndex index = parent.source->getIndexChild(now, parent);
        // The source disagrees with its own announcements: the next build
        // places what it has.
        if (!index.isValid()) removeRowTree(row);
        else updateRowIndex(row, index);
    }
    // After the loop, since both removals and new numbers change the first and last row and the
    // gaps.
    refreshBuiltRange(container);
}

void TreeBuilder::applyDataChanged(ZRTreeViewContainer& container, const ItemIndex& parent,
                                   const RowDataChange& changes) {
    for (ZRVirtualTreeRow* row : childRowsOf(container))
        if (isChildOf(row, parent) && changes.containsRow(row->getItemIndex().row))
            view.updateRowWidget(row, row->getItemIndex(), ItemSource::DataChanged | ItemSource::FlagsChanged);
}

void TreeBuilder::syncKeptRowFromState(ZRVirtualTreeRow* row) {
    const ItemIndex& index = row->getItemIndex();
    // A running expand or collapse owns the row's expanded look.
    if (!index.isValid() || view.findExpandAnim(index) != nullptr) return;
    // An item can stay expanded in the tree state after losing its children; its row then shows as
    // not expanded.
    const bool on = view.getIsTree() && view.isIndexExpanded(index) && index.source->getHasChildren(index);
    if (row->isExpanded() != on) row->setExpandedFlag(on);
}

void TreeBuilder::updateRowIndex(ZRVirtualTreeRow* row, const ItemIndex& index) {
    // Compares the whole index, not just the row number, and spares the widget an update when
    // nothing changed.
    if (!(row->getItemIndex() == index)) view.updateRowWidget(row, index, ItemSource::IndexChanged);
}

} // namespace zr
