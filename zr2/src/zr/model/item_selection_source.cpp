/*
 * Tracks which rows of an item source are selected and which one has the focus, and tells attached
 * viewers about changes. The selection has two layers, a committed set and a work set joined to it
 * by an operation, so a range still being extended can grow or shrink without losing what was
 * selected before. Queries combine the layers on demand, while inserts, removals and sorts first
 * fold them into one. Inserts and removals come in two halves: the before half splits ranges and
 * notes row shifts, the after half applies them, and in between the stored rows keep their old
 * numbers.
 */
#include "zr/model/item_selection_source.h"

#include <algorithm>
#include <tuple>

namespace zr {

using SelectOperation = ItemSelectionSource::SelectOperation;
using SelectReason = ItemSelectionSource::SelectReason;

namespace {

// The first range decides, so the result is the first selected row only if the selection is
// already in sorted order. An empty selection or a parent that no longer resolves gives the
// invalid index.
ItemIndex firstItemOf(const ItemSelection& s) {
    if (s.ranges.empty()) return ItemIndex::kInvalidIndex;
    const ItemIndex parent = s.ranges[0].parent.get();
    if (!parent.isValid()) return ItemIndex::kInvalidIndex;
    return parent.source->getIndexChild(s.ranges[0].first, parent);
}

} // namespace

// ---- Viewer side ------------------------------------------------------------------

void ItemSelectionViewer::setSelectionSource(ItemSelectionSource* source) {
    if (source == selectionSource) return;
    // The link must leave the old list before it joins the new one. The callback runs last, so the
    // viewer already sees its new source, or null after a detach.
    if (qk::LinkList* list = link.getList()) list->remove(&link);
    selectionSource = source;
    if (source != nullptr) source->viewers.addLast(&link);
    onSelectionSourceChanged();
}

// ---- Source -----------------------------------------------------------------------

ItemSelectionSource::ItemSelectionSource(ItemSource* source) { setSource(source); }

// State is dropped silently first, then the viewers are cut loose, so a viewer told here finds no
// selection source rather than one being destroyed.
ItemSelectionSource::~ItemSelectionSource() {
    forgetState();
    invokeSelectionSourceDelete();
}

void ItemSelectionSource::forgetState() {
    // While this is set, selection and focus changes go unreported, and a source change callback
    // returns early instead of clearing the state a second time.
    notificationsBlocked = true;
    clearSelection(false);
    if (focusIndex.isValid()) focusIndex.reset();
    setSource(nullptr);
    notificationsBlocked = false;
}

// The iterator steps on before the callback runs, so a viewer may remove its own link while being
// told.
template <typename F>
void ItemSelectionSource::forViewers(F&& f) {
    qk::LinkListSafeIterator it(&viewers, viewers.getHead(), true);
    while (qk::Link* l = it.getAndStep()) f(static_cast<ItemSelectionViewer::Link*>(l)->owner);
}

void ItemSelectionSource::invokeSelectionChanged(const ItemSelection& deselected, const ItemSelection& selected,
                                                 SelectReason reason) {
    if (notificationsBlocked) return;
    forViewers([&](ItemSelectionViewer* v) { v->onSelectionChanged(deselected, selected, reason); });
}

void ItemSelectionSource::invokeFocusedIndexChanged(const ItemIndex& oldFocus, const ItemIndex& newFocus,
                                                    SelectReason reason) {
    if (notificationsBlocked) return;
    forViewers([&](ItemSelectionViewer* v) { v->onFocusedIndexChanged(oldFocus, newFocus, reason); });
}

void ItemSelectionSource::invokeSelectionSourceChanged() {
    forViewers([](ItemSelectionViewer* v) { v->onSelectionSourceChanged(); });
}

void ItemSelectionSource::invokeSelectionSourceDelete() {
    forViewers([this](ItemSelectionViewer* v) {
        // The link and the back pointer go before the callback, so the viewer can attach to
        // another source from inside it without touching this list again.
        viewers.remove(&v->link);
        v->selectionSource = nullptr;
        v->onSelectionSourceChanged();
    });
}

// Writes the effective selection, both layers combined, to out. As a side effect it sorts the
// stored layers, except while shifts are pending.
void ItemSelectionSource::getSelection(ItemSelection& out) {
    if (shiftsPending) {
        // Pending shifts refer to ranges by position, so the stored list must keep its order here;
        // the copy is sorted instead. Its rows are those from before the insert or removal.
        if (&out != &selection) out = selection;
        out.sortAndMerge();
        return;
    }
    selection.sortAndMerge();
    workSelection.sortAndMerge();
    switch (workOperation) {
    case SelectOperation::None:
        if (&out != &selection) out = selection;
        break;
    case SelectOperation::Add: {
        // The sum is built apart from out, which may be one of the two layers being read.
        ItemSelection sum = selection;
        sum.ranges.insert(sum.ranges.end(), workSelection.ranges.begin(), workSelection.ranges.end());
        sum.needsSort = true;
        sum.sortAndMerge();
        out = std::move(sum);
        break;
    }
    case SelectOperation::Subtract: ItemSelection::subtract(selection, workSelection, out); break;
    case SelectOperation::Set:
        if (&out != &workSelection) out = workSelection;
        break;
    case SelectOperation::Toggle: ItemSelection::toggle(selection, workSelection, out); break;
    }
}

// Hands out the committed selection without a copy, but only when it is the whole truth. With a
// work operation active or shifts pending it returns null, and the caller has to use getSelection.
// The pointer refers to the live member, so its content changes with the next selection change.
const ItemSelection* ItemSelectionSource::getStableSelection() {
    if (workOperation != SelectOperation::None || shiftsPending) return nullptr;
    selection.sortAndMerge();
    return &selection;
}

// Tests the row against each layer and combines the answers, which avoids building the effective
// selection for a single row.
bool ItemSelectionSource::isSelected(const ItemIndex& index) {
    if (!index.isValid() || index.source != getSource()) return false;
    const ItemIndex parent = index.source->getIndexParent(index);
    auto in = [&](const ItemSelection& s) { return s.containsRow(parent, index.row); };
    switch (workOperation) {
    case SelectOperation::None: return in(selection);
    case SelectOperation::Add: return in(workSelection) || in(selection);
    case SelectOperation::Subtract: return in(selection) && !in(workSelection);
    case SelectOperation::Set: return in(workSelection);
    // A toggle is an exclusive or: a row in both layers is off, a row in just one of them is on.
    case SelectOperation::Toggle: return in(selection) != in(workSelection);
    }
    return false;
}

bool ItemSelectionSource::empty() {
    switch (workOperation) {
    case SelectOperation::None: return selection.empty();
    case SelectOperation::Add: return selection.empty() && workSelection.empty();
    case SelectOperation::Set: return workSelection.empty();
    case SelectOperation::Subtract: {
        if (selection.empty()) return true;
        selection.sortAndMerge();
        workSelection.sortAndMerge();
        // The result is empty when each committed range lies within a single work range of the
        // same parent. With work range 2..6, a committed 3..5 is covered, but 3..8 leaves rows 7
        // and 8 selected.
        for (const ItemIndexRange& r : selection.ranges) {
            const bool covered = std::any_of(workSelection.ranges.begin(), workSelection.ranges.end(),
                                             [&r](const ItemIndexRange& w) {
                                                 return w.entry() == r.entry() && w.first <= r.first && r.last <= w.last;
                                             });
            if (!covered) return false;
        }
        return true;
    }
    case SelectOperation::Toggle: {
        selection.sortAndMerge();
        workSelection.sortAndMerge();
        // A toggle leaves nothing only when both layers hold the same rows, and once sorted and
        // merged they can be compared range by range.
        if (selection.ranges.size() != workSelection.ranges.size()) return false;
        for (size_t i = 0; i < selection.ranges.size(); ++i)
            if (!selection.ranges[i].sameAs(workSelection.ranges[i])) return false;
        return true;
    }
    }
    return true;
}

void ItemSelectionSource::updateFirstSelected(const ItemSelection& effective) {
    firstSelectedIndex = firstItemOf(effective);
}

// Without extend a new step begins: the current result becomes the base, or an empty base for Set.
// With extend the base stays and only the work set is replaced. Given base 1..2, adding 5..7 and
// then extending with 5..6 gives 1..2 and 5..6, and row 7 is reported as deselected. Returns
// whether the effective selection changed.
bool ItemSelectionSource::select(const ItemSelection& s, SelectOperation op, SelectReason reason, bool extend) {
    if (op == SelectOperation::None && (extend || workSelection.empty())) return false;
    ItemSelection oldEffective;
    getSelection(oldEffective);
    if (!extend) {
        anchorIndex = focusIndex;
        if (op == SelectOperation::Set) selection.clear();
        else selection = oldEffective;
        // None without extend merely folds the work set into the base. The effective rows stay the
        // same, so there is nothing to report.
        if (op == SelectOperation::None) {
            workSelection.clear();
            workOperation = SelectOperation::None;
            return false;
        }
    }
    if (!anchorIndex.isValid()) anchorIndex = focusIndex;
    workSelection = s;
    workSelection.sortAndMerge();
    workOperation = op;
    ItemSelection newEffective;
    getSelection(newEffective);
    updateFirstSelected(newEffective);
    ItemSelectionDifference diff;
    // Old and new are compared as effective selections, so viewers get just the rows that really
    // changed, however the layers were rearranged.
    const bool changed = ItemSelectionDifference::computeDifference(oldEffective, newEffective, diff);
    if (changed) invokeSelectionChanged(diff.removed, diff.added, reason);
    return changed;
}

bool ItemSelectionSource::select(const ItemIndex& index, SelectOperation op, SelectReason reason, bool extend) {
    return select(ItemSelection(index), op, reason, extend);
}

bool ItemSelectionSource::select(const ItemIndexRange& range, SelectOperation op, SelectReason reason, bool extend) {
    return select(ItemSelection(range), op, reason, extend);
}

// Moves the focus and, depending on op and extend, the selection with it. None with extend moves
// the focus alone. The return value speaks of the selection, not of the focus.
bool ItemSelectionSource::setFocusIndex(const ItemIndex& index, SelectOperation op, SelectReason reason,
                                        bool extend) {
    if (!extend) anchorIndex = index;
    else if (index.isValid() && !anchorIndex.isValid()) anchorIndex = index;
    const bool skipSelect = op == SelectOperation::None && extend;
    if (focusIndex.get() == index) return skipSelect ? false : select(index, op, reason, extend);
    const ItemIndex oldFocus = focusIndex.get();
    // The focus has to be set before select, which copies it into the anchor when not extending;
    // otherwise the anchor would fall back to the old row. Viewers therefore hear of the selection
    // first and the focus second.
    focusIndex = index;
    const bool changed = skipSelect ? false : select(index, op, reason, extend);
    invokeFocusedIndexChanged(oldFocus, index, reason);
    return changed;
}

// Folds the work set into the committed one so that later steps have one list to adjust. The
// anchor is dropped too, so a following extension starts again from the focus.
void ItemSelectionSource::commitWorkSelection() {
    if (!workSelection.empty()) {
        ItemSelection effective;
        getSelection(effective);
        selection = std::move(effective);
        workSelection.clear();
    }
    workOperation = SelectOperation::None;
    anchorIndex.reset();
}

void ItemSelectionSource::clearSelection(bool notify) {
    commitWorkSelection();
    anchorIndex.reset();
    firstSelectedIndex.reset();
    workOperation = SelectOperation::None;
    if (selection.empty()) return;
    // The old ranges are moved out and the member emptied before the callback, so viewers that
    // query from inside it already see no selection.
    ItemSelection old = std::move(selection);
    selection.clear();
    if (notify) invokeSelectionChanged(old, ItemSelection(), SelectReason::Unknown);
}

void ItemSelectionSource::clearFocusIndex(bool notify) {
    if (!focusIndex.isValid()) return;
    const ItemIndex old = focusIndex.get();
    focusIndex.reset();
    if (notify) invokeFocusedIndexChanged(old, ItemIndex::kInvalidIndex, SelectReason::Unknown);
}

bool ItemSelectionSource::selectAll(SelectReason reason) {
    ItemSource* source = getSource();
    if (source == nullptr) return false;
    ItemSelection oldEffective;
    getSelection(oldEffective);
    workSelection.clear();
    selection.clear();
    workOperation = SelectOperation::None;
    selection.needsSort = true;
    selectAllRecursive(source->getRootIndex(), selection);
    selection.needsSort = true;
    selection.sortAndMerge();
    ItemSelectionDifference diff;
    const bool changed = ItemSelectionDifference::computeDifference(oldEffective, selection, diff);
    if (changed) invokeSelectionChanged(diff.removed, diff.added, reason);
    return changed;
}

// Adds one range for each item that has children, covering all of them, then descends. A root with
// 3 children, the second having 2, yields 0..2 under the root and 0..1 under that child.
void ItemSelectionSource::selectAllRecursive(const ItemIndex& index, ItemSelection& out) {
    if (!index.isValid()) return;
    ItemSource* s = index.source;
    const int n = s->getNumChildren(index);
    if (n == 0) return;
    out.ranges.emplace_back(index, 0, n - 1);
    for (ItemIndex c = s->getIndexFirstChild(index); c.isValid(); c = s->getIndexNext(c)) selectAllRecursive(c, out);
}

// ---- Following the source ------------------------------------------------------------

void ItemSelectionSource::onBeforeItemsInsert(const ItemIndex& parent, const RowInsertion& insertion) {
    // Rows still have their old numbers here, and the insertion entries are compared with them
    // directly. The shifts are only recorded and wait for the after half.
    commitWorkSelection();
    if (selection.empty()) return;
    std::vector<ItemIndexRange> splitOff;
    bool shifted = false;
    const auto& entries = insertion.entries;
    size_t e = 0;
    int32_t shift = 0;
    bool inRun = false;
    for (size_t i = 0; i < selection.ranges.size(); ++i) {
        ItemIndexRange& r = selection.ranges[i];
        if (!(r.parent.get() == parent)) {
            // Ranges with the same parent sit next to each other, so the scan can stop at the
            // first one past that run.
            if (inRun) break;
            continue;
        }
        inRun = true;
        // An entry inside a range splits it, one at or before its first row just moves it.
        // Inserting 3 rows at row 5 into 2..8 leaves 2..4 in place and turns 5..8 into 8..11.
        // Neither e nor shift restarts for the next range, which must move by the earlier entries
        // as well.
        while (e < entries.size() && entries[e].row <= r.last) {
            if (entries[e].row > r.first) {
                ItemIndexRange left;
                left.parent = r.parent;
                left.first = r.first;
                left.last = entries[e].row - 1;
                // The left piece takes the shift gathered before this entry. Its index is the
                // place it will get when the split pieces are appended after the loop.
                if (shift != 0)
                    pendingShifts.push_back({int32_t(selection.ranges.size() + splitOff.size()), shift});
                splitOff.push_back(std::move(left));
                r.first = entries[e].row;
            }
            shift += entries[e++].count;
        }
        if (shift != 0) {
            pendingShifts.push_back({int32_t(i), shift});
            shifted = true;
        }
    }
    shifted = shifted || !pendingShifts.empty();
    if (splitOff.empty() && !shifted) return;
    for (ItemIndexRange& r : splitOff) selection.ranges.push_back(std::move(r));
    selection.needsSort = true;
    shiftsPending = shifted;
    // Both sets are empty because the same items stay selected and only their row numbers move.
    invokeSelectionChanged(ItemSelection(), ItemSelection(), SelectReason::ItemsInserted);
}

void ItemSelectionSource::applyPendingShifts() {
    shiftsPending = false;
    if (!selection.empty()) {
        for (const PendingShift& s : pendingShifts) {
            // Positions that no longer fit are skipped, since a viewer may have changed the
            // selection between the two halves.
            if (s.rangeIdx < 0 || size_t(s.rangeIdx) >= selection.ranges.size()) continue;
            selection.ranges[size_t(s.rangeIdx)].first += s.delta;
            selection.ranges[size_t(s.rangeIdx)].last += s.delta;
        }
        // Sorting has to wait until the last shift is applied, because it would change the
        // positions the shifts refer to.
        selection.needsSort = true;
        selection.sortAndMerge();
    }
    pendingShifts.clear();
}

void ItemSelectionSource::onAfterItemsInserted(const ItemIndex&, const RowInsertion&) { applyPendingShifts(); }

void ItemSelectionSource::moveFocusOffRemoved(const ItemIndex& parent, const RowRemoval& removal) {
    const ItemIndex focus = focusIndex.get();
    if (!focus.isValid() || focus == parent) return;
    // Finds the direct child of parent that is the focus or contains it, so removing an ancestor
    // of the focused row moves the focus too.
    const ItemIndex child = focus.source->getIndexParent(focus) == parent ? focus : focus.getRowInAncestor(parent);
    if (!child.isValid()) return;
    for (const RowRange& span : removal.ranges) {
        if (child.row < span.first || child.row > span.last) continue;
        ItemSource* s = focus.source;
        ItemIndex replacement = ItemIndex::kInvalidIndex;
        // The row before the removed span is preferred, then the one after it. Removing 3..5 moves
        // the focus to row 2, removing 0..2 of 6 rows moves it to row 3, and removing all rows
        // leaves no focus.
        if (span.first >= 1) replacement = s->getIndexChild(span.first - 1, parent);
        else if (span.last < s->getNumChildren(parent) - 1) replacement = s->getIndexChild(span.last + 1, parent);
        focusIndex = replacement;
        invokeFocusedIndexChanged(focus, replacement, SelectReason::Unknown);
        return;
    }
}

void ItemSelectionSource::onBeforeItemsRemove(const ItemIndex& parent, const RowRemoval& removal) {
    if (getSource() == nullptr) return;
    SafeIndexMapEntry* parentEntry = getSource()->getSafeIndexMap().findEntry(parent);
    if (parentEntry == nullptr) return;
    // This runs before the commit, so a selection change a viewer makes in answer to the new focus
    // is folded in as well.
    moveFocusOffRemoved(parent, removal);
    commitWorkSelection();
    if (selection.empty()) return;

    ItemSelection surviving;
    ItemSelection removed;
    std::vector<PendingShift> shifts;
    const auto& spans = removal.ranges;
    auto keep = [&](const ItemIndexRange& r, int32_t first, int32_t last, int32_t shift) {
        ItemIndexRange part;
        part.parent = r.parent;
        part.first = first;
        part.last = last;
        // The shift is tied to the position in the surviving list, which replaces the selection
        // below.
        if (shift != 0) shifts.push_back({int32_t(surviving.ranges.size()), shift});
        surviving.ranges.push_back(std::move(part));
    };
    auto drop = [&](const ItemIndexRange& r, int32_t first, int32_t last) {
        ItemIndexRange part;
        part.parent = r.parent;
        part.first = first;
        part.last = last;
        removed.ranges.push_back(std::move(part));
    };
    const auto& ranges = selection.ranges;
    size_t i = 0;
    while (i < ranges.size()) {
        SafeIndexMapEntry* e = ranges[i].entry();
        size_t runEnd = i;
        while (runEnd < ranges.size() && ranges[runEnd].entry() == e) ++runEnd;
        // Ranges under another parent live or go as a whole. If that parent lies in or is a
        // removed child, they are dropped; otherwise they stay unshifted, as rows below it are not
        // renumbered by this removal.
        if (e != parentEntry) {
            const int32_t row = SafeIndexMap::getRowInAncestorEntry(parentEntry, e);
            const bool gone = row >= 0 && removal.containsRow(row);
            for (; i < runEnd; ++i) {
                if (gone) drop(ranges[i], ranges[i].first, ranges[i].last);
                else keep(ranges[i], ranges[i].first, ranges[i].last, 0);
            }
            continue;
        }
        // The span position and shift carry over from range to range, which relies on both lists
        // ascending. Removing 4..5 from 2..9 keeps 2..3, drops 4..5 and keeps 6..9 with a shift of
        // -2, later 4..7.
        size_t s = 0;
        int32_t shift = 0;
        for (; i < runEnd; ++i) {
            int32_t a = ranges[i].first;
            const int32_t b = ranges[i].last;
            for (;;) {
                while (s < spans.size() && spans[s].last < a) {
                    shift -= spans[s].last - spans[s].first + 1;
                    ++s;
                }
                if (s == spans.size() || b < spans[s].first) {
                    keep(ranges[i], a, b, shift);
                    break;
                }
                if (a < spans[s].first) {
                    keep(ranges[i], a, spans[s].first - 1, shift);
                    a = spans[s].first;
                }
                drop(ranges[i], a, std::min(b, spans[s].last));
                // The span is not passed yet, because the next range may still overlap its
                // remaining rows.
                if (b <= spans[s].last) break;
                a = spans[s].last + 1;
            }
        }
    }
    if (removed.ranges.empty() && shifts.empty()) return;
    selection = std::move(surviving);
    selection.needsSort = true;
    pendingShifts = std::move(shifts);
    shiftsPending = !pendingShifts.empty();
    removed.needsSort = true;
    // Sent while the removed rows still exist, so viewers can resolve them.
    invokeSelectionChanged(removed, ItemSelection(), SelectReason::ItemsRemoved);
}

void ItemSelectionSource::onAfterItemsRemoved(const ItemIndex&, const RowRemoval&) {
    const bool had = !selection.empty();
    applyPendingShifts();
    // The first selected row is looked up by row number, so this has to follow the shifts.
    if (had || !selection.ranges.empty()) updateFirstSelected(selection);
}

void ItemSelectionSource::onBeforeItemsSort(std::span<const SafeItemIndex>) {
    commitWorkSelection();
    // Row ranges mean nothing after a sort, so the selection is remembered item by item through
    // safe indices.
    sortStore.store(selection);
}

void ItemSelectionSource::onAfterItemsSorted(std::span<const SafeItemIndex>) {
    sortStore.restore(selection);
    sortStore.clear();
    selection.sortAndMerge();
    updateFirstSelected(selection);
    // The set of items is unchanged, only their rows moved, hence two empty sets.
    invokeSelectionChanged(ItemSelection(), ItemSelection(), SelectReason::ItemsSorted);
}

void ItemSelectionSource::SortStore::store(ItemSelection& s) {
    s.sortAndMerge();
    items.clear();
    if (!s.empty()) s.getSafeIndices(items);
}

void ItemSelectionSource::SortStore::restore(ItemSelection& s) {
    s.clear();
    if (items.empty()) return;
    struct Key {
        uint64_t parentId;
        int32_t parentRow;
        int32_t row;
        ItemIndex index;
    };
    std::vector<Key> keys;
    keys.reserve(items.size());
    // Safe indices now yield the new rows; those that no longer resolve are left out.
    for (const SafeItemIndex& item : items) {
        const ItemIndex i = item.get();
        if (!i.isValid()) continue;
        const ItemIndex p = i.source->getIndexParent(i);
        keys.push_back({p.id, p.row, i.row, i});
    }
    // Groups the items by parent and puts their rows in ascending order before ranges are built
    // from them. Items now at rows 4, 0 and 1 of one parent are passed on as 0, 1, 4.
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        return std::tie(a.parentId, a.parentRow, a.row) < std::tie(b.parentId, b.parentRow, b.row);
    });
    std::vector<ItemIndex> ordered;
    ordered.reserve(keys.size());
    for (const Key& k : keys) ordered.push_back(k.index);
    s.setFromIndices(ordered);
    s.needsSort = true;
    s.sortAndMerge();
}

void ItemSelectionSource::onBeforeSourceReset() {
    // Viewers get no selection or focus event for a reset.
    clearSelection(false);
    if (focusIndex.isValid()) focusIndex.reset();
}

void ItemSelectionSource::onBeforeSourceChange() {
    if (notificationsBlocked) return;
    onBeforeSourceReset();
}

void ItemSelectionSource::onBeforeSourceDelete() {
    // The state is forgotten while the source still exists; viewers stay attached and are told
    // afterwards.
    forgetState();
    invokeSelectionSourceChanged();
}

// A selection source that follows a different item source is refused, since its rows would not
// belong to this one.
bool canSelectItems(ItemSource* source, ItemSelectionSource* selectionSource, ItemSelectMode mode) {
    return source != nullptr && selectionSource != nullptr && selectionSource->getSource() == source &&
           mode != ItemSelectMode::None;
}

bool canSelectItems(ItemSource* source, ItemSelectionSource* selectionSource, ItemSelectMode mode,
                    ItemSelectionSource::SelectReason reason) {
    if (!canSelectItems(source, selectionSource, mode)) return false;
    using R = ItemSelectionSource::SelectReason;
    // NoInteract refuses the three input reasons but lets others through, so code can still select
    // with Unknown or ItemsLoaded.
    return !(mode == ItemSelectMode::NoInteract && (reason == R::Key || reason == R::Click || reason == R::Hover));
}

} // namespace zr
