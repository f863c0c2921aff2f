// How the filter and sort proxy follows its input: every change the input
// announces becomes the proxy's own notifications, with mappings and safe
// indexes kept in step.

#include "zr/model/proxy_source_filter_sort.h"
#include "zr/model/temp_std_allocator.h"

#include <algorithm>

namespace zr {

namespace {

bool isRootIndex(const ItemIndex& index) { return index.id == ItemIndex::kRootId; }

} // namespace

// ---- Deletion, change and reset ------------------------------------------------------------

void ProxySourceFilterSort::onBeforeInputSourceDelete() {
    // Both halves of the reset are sent from this one call and no new map is built. The change
    // pair below instead leaves its reset open until the input has been exchanged.
    invokeBeforeSourceReset();
    deleteMap();
    invokeAfterSourceReset();
}

void ProxySourceFilterSort::onBeforeInputSourceChange() {
    // Opens a reset that onAfterInputSourceChanged closes, so the two must run as a pair.
    // inputRowsInserted also calls them back to back when it has to rebuild everything.
    invokeBeforeSourceReset();
    deleteMap();
}

void ProxySourceFilterSort::onAfterInputSourceChanged() {
    // A null input gets no map, but the reset is still closed because its first half has already
    // gone out.
    if (input() != nullptr) createMap();
    invokeAfterSourceReset();
}

// ---- Data changes -----------------------------------------------------------------------------

void ProxySourceFilterSort::onAfterInputItemDataChanged(const ItemIndex& parent, const RowDataChange& change) {
    // The ranges can be handled one after another because a data change leaves input row numbers
    // alone; only output rows may move, and those are looked up afresh for each range.
    for (const RowRange& range : change.ranges) inputItemDataChanged(parent, range.first, range.last);
}

void ProxySourceFilterSort::inputItemDataChanged(const ItemIndex& inputParent, int first, int last) {
    if (mappings == nullptr) return;
    FilterPass pass(*this);
    struct DataChangeEntry {
        ItemIndex parent;
        int first;
        int last;
    };
    // The first entry holds the rows the input announced. Each later one holds a single ancestor
    // row, to be tested in that ancestor's own parent.
    TempVector<DataChangeEntry> work;
    work.push_back({inputParent, first, last});
    // With a recursive filter the ancestors may start or stop passing too.
    if (filterIsRecursive) {
        // With root > A (row 2) > B (row 5) and a change to rows 1 to 3 of B, the list becomes {B,
        // 1, 3}, {A, 5, 5}, {root, 2, 2}. The climb ends once an index has no valid parent.
        for (ItemIndex c = inputParent, p = inputParentOf(c); p.isValid(); c = p, p = inputParentOf(c))
            work.push_back({p, c.row, c.row});
    }
    // Descending order without a sort column still counts as reordering: rows to add must then be
    // sorted before insertion, although needsSort reports false because no cell value decides
    // their place.
    const bool reorders = sortColumn >= 0 || sortOrder == int(SortOrder::Descending);
    for (const DataChangeEntry& entry : work) {
        Mapping* m = getMapping(entry.parent);
        const bool created = m == nullptr;
        if (created) m = createMappingRecursive(entry.parent);
        if (m == nullptr) continue;
        // Clamped to the rows the mapping knows, so a range reaching past its end cannot index
        // outside inputToOutput.
        const int lastRow = std::min(entry.last, int(m->inputToOutput.size()) - 1);
        TempVector<int> toRemove;
        TempVector<int> toResort;
        TempVector<int> changed;
        TempVector<int> toAdd;
        // A mapping created a moment ago, or any mapping while liveFilterSort is off, is not
        // filtered again here; its shown rows are merely reported as changed.
        if (!created && liveFilterSort) {
            for (int r = std::max(entry.first, 0); r <= lastRow; ++r) {
                const bool accepted = filterAcceptsRow(inputIndexOfInputRow(m, r), ItemIndex::kInvalidIndex);
                const bool shown = m->inputToOutput[size_t(r)] >= 0;
                if (!shown && accepted) {
                    // A row about to be removed must not come back meanwhile.
                    const bool leaving = pendingRemoval != nullptr &&
                                         pendingRemoval->containsIndex(pendingRemovalParent, entry.parent, r);
                    // pendingRemoval is set only between the before and after calls of a removal.
                    // The test covers row r itself as well as the ancestors of entry.parent, so
                    // nothing below a departing row is added either.
                    if (!leaving) toAdd.push_back(r);
                } else if (shown && accepted) {
                    (reorders ? toResort : changed).push_back(r);
                } else if (shown) {
                    toRemove.push_back(r);
                }
            }
            // Rows that no longer pass go first, so needsSort below compares the remaining rows
            // with neighbours that really stay.
            removeInputRowsFromOutput(m, toRemove, true);
        } else {
            for (int r = std::max(entry.first, 0); r <= lastRow; ++r)
                if (m->inputToOutput[size_t(r)] >= 0) changed.push_back(r);
        }
        const ItemIndex parentOut = mapFromInputRow(inputParentOf(entry.parent), entry.parent.row);
        // If every changed row still fits between its neighbours, the whole sort step is skipped
        // and the rows are only reported as changed.
        if (!toResort.empty() && needsSort(toResort, entry.parent)) {
            const SafeItemIndex sortedParent(parentOut);
            invokeBeforeItemsSort(std::span<const SafeItemIndex>(&sortedParent, 1));
            std::vector<IndexPair> pairs;
            // Safe indexes are saved before the rows are taken out and restored once the rows have
            // their final output numbers, all between the two sort notifications.
            storeSafeIndexes(pairs);
            removeInputRowsFromOutput(m, toResort, false);
            sortInputRows(toResort, m);
            insertInputRowsIntoOutput(m, toResort, false);
            restoreSafeIndexes(pairs);
            invokeAfterItemsSorted();
        }
        // Rows that were candidates for sorting had their data changed too, whether they moved or
        // not. Their output rows are looked up only now, so the ranges sent are those after the
        // sort.
        changed.insert(changed.end(), toResort.begin(), toResort.end());
        const RowRemoval outputRows = outputRowsForInputRowsToRemove(m->inputToOutput, changed);
        // Nothing is announced when the parent itself has no valid output index.
        if (!outputRows.empty() && parentOut.isValid()) {
            RowDataChange change;
            change.ranges = outputRows.ranges;
            invokeAfterItemDataChanged(parentOut, change);
        }
        if (!toAdd.empty()) {
            // Without reordering the list is already ascending, since it was filled by rising
            // input row.
            if (reorders) sortInputRows(toAdd, m);
            insertInputRowsIntoOutput(m, toAdd, true);
        }
        // Only the announced rows lead to their subtrees being tested again; the ancestor entries
        // were added just to re-test one row each. This comes after the additions, so rows that
        // have just become visible are covered too.
        if (&entry == &work.front()) refilterDescendants(m, entry.first, lastRow);
    }
}

void ProxySourceFilterSort::refilterDescendants(Mapping* m, int first, int last) {
    // Rows passing because an ancestor passes depend on that ancestor's own
    // data, so the shown subtrees of changed rows are tested again.
    if (!filterAcceptChildrenOfAccepted || filterAlwaysAccepts) return;
    for (int r = std::max(first, 0); r <= last && r < int(m->inputToOutput.size()); ++r) {
        // Hidden rows are passed over, and of the shown ones only those that already have a
        // mapping are filtered again; none is created here.
        if (m->inputToOutput[size_t(r)] < 0) continue;
        if (Mapping* child = getMapping(inputIndexOfInputRow(m, r))) filterChanged(child, FilterChange::Changed);
    }
}

bool ProxySourceFilterSort::needsSort(std::span<const int> inputRows, const ItemIndex& inputParent) {
    // Compares each listed row only with the rows directly before and after it in the output. That
    // is enough if the other rows are in order, because every neighbouring pair that includes a
    // changed row gets tested. With 10, 20, 30 ascending, changing 20 to 25 returns false, while
    // changing it to 35 returns true because the next row is less.
    if (sortColumn < 0) return false;
    Mapping* m = getMapping(inputParent);
    if (m == nullptr) m = createMappingRecursive(inputParent);
    if (m == nullptr) return false;
    const bool descending = sortOrder == int(SortOrder::Descending);
    const int shown = int(m->outputToInput.size());
    for (int r : inputRows) {
        if (r < 0 || size_t(r) >= m->inputToOutput.size()) continue;
        // A negative entry means the row is filtered out, so it has no place that could be wrong.
        const int e = m->inputToOutput[size_t(r)];
        if (e < 0) continue;
        const ItemIndex x = inputIndexOfInputRow(m, r);
        if (e > 0) {
            const ItemIndex prev = inputIndexOfOutputRow(m, e - 1);
            // Only a strict less-than counts as out of order, so rows with equal values stay where
            // they are and cause no sort.
            if (descending ? lessThan(prev, x, sortColumn) : lessThan(x, prev, sortColumn)) return true;
        }
        if (e < shown - 1) {
            const ItemIndex next = inputIndexOfOutputRow(m, e + 1);
            if (descending ? lessThan(x, next, sortColumn) : lessThan(next, x, sortColumn)) return true;
        }
    }
    return false;
}

// ---- Input sorts ---------------------------------------------------------------------------------

void ProxySourceFilterSort::getMappedOutputIndicesRecursive(const Mapping* m, std::vector<SafeItemIndex>& list) {
    // Adds the parent of this mapping first and then goes down through its child mappings; null
    // child references end their branch here.
    if (m == nullptr) return;
    list.emplace_back(outputIndexOfMappingParent(m));
    for (size_t i = 0; i < m->childMappings.size(); ++i) getMappedOutputIndicesRecursive(m->childMappings[i].mapping, list);
}

void ProxySourceFilterSort::onBeforeInputItemsSort(std::span<const SafeItemIndex> parents) {
    // Tells onAfterInputItemsSorted whether a before notification was sent. It is cleared first
    // and set again on each path that returns without notifying, so the two notifications stay
    // paired.
    skipInputSortEnd = false;
    if (ensureRootMapping() == nullptr) {
        skipInputSortEnd = true;
        return;
    }
    // Safe indexes on every mapped parent, so their rows are found again in
    // the input's new order.
    std::vector<SafeItemIndex> mapped;
    // The list is not read afterwards. It keeps its safe index entries alive until
    // storeSafeIndexes has run at the end of this method.
    getMappedOutputIndicesRecursive(getMapping(input()->getRootIndex()), mapped);
    std::vector<SafeItemIndex> visible;
    for (const SafeItemIndex& parent : parents) {
        const ItemIndex in = parent.get();
        // An invalid parent is passed on as an invalid safe index and not dropped, so it still
        // counts as something to announce.
        if (!in.isValid()) {
            visible.emplace_back();
            continue;
        }
        const ItemIndex out = mapFromInputRow(inputParentOf(in), in.row);
        if (out.isValid()) visible.emplace_back(out);
    }
    sortPairs.clear();
    // An empty parents list goes ahead with an empty visible list. A list whose parents are all
    // hidden is different: with parents {A} and A filtered out, nothing the proxy shows is
    // affected and the sort is skipped.
    if (!parents.empty() && visible.empty()) {
        skipInputSortEnd = true;
        return;
    }
    invokeBeforeItemsSort(visible);
    // Runs after the notification, so safe indexes that listeners create in response to it already
    // exist.
    storeSafeIndexes(sortPairs);
}

void ProxySourceFilterSort::onAfterInputItemsSorted() {
    if (skipInputSortEnd) {
        skipInputSortEnd = false;
        return;
    }
    // All mappings hold the old input order, so they are dropped and only the root is rebuilt
    // directly. Safe indexes have to be restored before listeners hear that the sort is over.
    deleteAllMappings();
    ensureRootMapping();
    restoreSafeIndexes(sortPairs);
    sortPairs.clear();
    invokeAfterItemsSorted();
}

// ---- Insertions ------------------------------------------------------------------------------------

void ProxySourceFilterSort::onBeforeInputItemsInsert(const ItemIndex& parent, const RowInsertion&) {
    if (mappings == nullptr) return;
    if (filterIsRecursive && getMapping(parent) == nullptr && !isRootIndex(parent) &&
        !filterAcceptsRow(parent, ItemIndex::kInvalidIndex)) {
        // The parent is hidden; remember its topmost unmapped ancestor, which
        // may start passing once the rows are in.
        ItemIndex top = parent;
        // Climbs while the ancestors have no mapping. With root and A mapped in root > A > B > C
        // and rows arriving in C, the result is B, the row that A would have to start showing.
        for (ItemIndex p = inputParentOf(top); p.isValid() && !isRootIndex(p) && getMapping(p) == nullptr;
             p = inputParentOf(p))
            top = p;
        pendingInsertAncestor = top;
        return;
    }
    if (parent.isValid() && getMapping(parent) == nullptr) {
        // Built from the input's state before the insertion, so the insertion
        // itself can be handled incrementally.
        const ItemIndex grand = inputParentOf(parent);
        Mapping* gm = getMapping(grand);
        // The root, which has no valid parent, counts as shown; any other parent must have an
        // output row in its own parent's mapping. A hidden parent gets no mapping.
        const bool shown = !grand.isValid() || (gm != nullptr && parent.row < int(gm->inputToOutput.size()) &&
                                                gm->inputToOutput[size_t(parent.row)] >= 0);
        if (shown) createMapping(parent, gm);
    }
    // Tells the after call that this insertion takes the incremental path and not the re-test of a
    // hidden ancestor.
    if (filterIsRecursive) insertPrepared = true;
}

void ProxySourceFilterSort::onAfterInputItemsInserted(const ItemIndex& parent, const RowInsertion& insertion) {
    // Both pieces of state are copied and cleared before any early return, so nothing left from
    // this insertion can leak into the next one.
    const SafeItemIndex ancestor = pendingInsertAncestor;
    pendingInsertAncestor.reset();
    const bool prepared = insertPrepared;
    insertPrepared = false;
    if (mappings == nullptr) return;
    if (!filterIsRecursive || prepared) {
        inputRowsInserted(parent, insertion);
        return;
    }
    const ItemIndex top = ancestor.get();
    const ItemIndex topParent = inputParentOf(top);
    if (!top.isValid() || !topParent.isValid()) return;
    FilterPass pass(*this);
    // Entries are numbered before the insertion, so the rows inserted by earlier runs are added to
    // get current numbers. For {2, 3} and {5, 1} the new rows are 2 to 4 and then 5 + 3 = 8.
    int before = 0;
    for (const RowAndCount& run : insertion.entries) {
        ItemIndex row = input()->getIndexChild(run.row + before, parent);
        for (int c = 0; c < run.count && row.isValid(); ++c, row = input()->getIndexNext(row)) {
            if (!filterAcceptsRow(row, ItemIndex::kInvalidIndex)) continue;
            // One passing row is enough to re-test the ancestor in its parent, so the remaining
            // new rows need no test here.
            inputItemDataChanged(topParent, top.row, top.row);
            return;
        }
        before += run.count;
    }
}

void ProxySourceFilterSort::inputRowsInserted(const ItemIndex& parent, const RowInsertion& insertion) {
    if (!parent.isValid()) return;
    FilterPass pass(*this);
    Mapping* m = getMapping(parent);
    if (m == nullptr) {
        const ItemIndex grand = inputParentOf(parent);
        Mapping* gm = getMapping(grand);
        if (grand.isValid() && (gm == nullptr || parent.row >= int(gm->inputToOutput.size()) ||
                                gm->inputToOutput[size_t(parent.row)] < 0)) {
            return;
        }
        Mapping* created = createMapping(parent, gm);
        const ItemIndex parentOut = mapFromInputRow(grand, parent.row);
        if (created == nullptr || !parentOut.isValid() || created->outputToInput.empty()) return;
        // The mapping was built after the insertion and already contains the new rows, so
        // everything it shows is announced as one run starting at row 0.
        invokeBeforeItemsInsert(parentOut, RowInsertion{{0, int32_t(created->outputToInput.size())}});
        invokeAfterItemsInserted();
        return;
    }
    const int old = int(m->inputToOutput.size());
    const int n = std::max(0, input()->getNumChildren(parent));
    if (n != old + insertion.rowCount()) {
        // The input's count disagrees with what it announced: start over.
        onBeforeInputSourceChange();
        onAfterInputSourceChanged();
        return;
    }
    // Both arrays are opened up in place from the back, so no old entry is overwritten before it
    // is moved. With 4 old rows and the entry {1, 2}, rows 3, 2, 1 move to 5, 4, 3, then rows 2
    // and 1 are filled as new, and row 0 stays.
    m->inputToOutput.resize(size_t(n));
    m->inputIndexData.resize(size_t(n));
    int write = n - 1;
    int read = old - 1;
    for (size_t r = insertion.entries.size(); r-- > 0;) {
        const RowAndCount& run = insertion.entries[r];
        for (; read >= run.row; --read, --write) {
            m->inputToOutput[size_t(write)] = m->inputToOutput[size_t(read)];
            m->inputIndexData[size_t(write)] = m->inputIndexData[size_t(read)];
            // Output row numbers do not change in this step; only the input rows they point back
            // to do.
            if (m->inputToOutput[size_t(write)] >= 0) m->outputToInput[size_t(m->inputToOutput[size_t(write)])] = write;
        }
        // The new rows' ids, fetched backwards from the row above the gap.
        ItemIndex fetched = write + 1 < n ? input()->getIndexPrev(inputIndexOfInputRow(m, write + 1))
                                          : input()->getIndexLastChild(parent);
        for (int c = 0; c < run.count; ++c, --write) {
            // New rows start out hidden. Those that pass the filter get their output rows from
            // insertInputRowsIntoOutput at the end.
            m->inputToOutput[size_t(write)] = -1;
            m->inputIndexData[size_t(write)] = {fetched.id, fetched.extra};
            fetched = fetched.isValid() ? input()->getIndexPrev(fetched) : fetched;
        }
    }
    moveChildMappings(m, insertion);
    TempVector<int> rows;
    int before = 0;
    for (const RowAndCount& run : insertion.entries) {
        for (int row = run.row + before; row < run.row + before + run.count; ++row)
            if (filterAlwaysAccepts || filterAcceptsRow(inputIndexOfInputRow(m, row), ItemIndex::kInvalidIndex))
                rows.push_back(row);
        before += run.count;
    }
    // When no new row passes, the output has not changed and nothing is announced.
    if (rows.empty()) return;
    if (sortColumn >= 0 || sortOrder == int(SortOrder::Descending)) sortInputRows(rows, m);
    insertInputRowsIntoOutput(m, rows, true);
}

void ProxySourceFilterSort::moveChildMappings(Mapping* m, const RowInsertion& insertion) {
    // Child mappings are keyed by their input index, row included, so a shifted row needs a new
    // key. For {2, 3} and {5, 1} a child at row 1 stays, one at 4 moves to 7 and one at 5 moves to
    // 9.
    sortChildMappingReferences(m);
    TempVector<MappingRef> moved;
    for (MappingRef& ref : m->childMappings) {
        if (ref.mapping == nullptr) continue;
        int shift = 0;
        for (const RowAndCount& run : insertion.entries)
            if (run.row <= ref.index.row) shift += run.count;
        if (shift == 0) continue;
        const auto found = mappings->find(ref.index);
        // The old key is erased only while it still leads to this mapping. New keys are set after
        // the loop, once every old one is out.
        if (found != mappings->end() && found->second == ref.mapping) mappings->erase(found);
        ref.index.row += shift;
        moved.push_back(ref);
    }
    rekeyChildMappings(moved);
}

// ---- Removals ---------------------------------------------------------------------------------------

void ProxySourceFilterSort::onBeforeInputItemsRemove(const ItemIndex& parent, const RowRemoval& removal) {
    // Only a pointer is kept, so the caller's removal must stay alive until
    // onAfterInputItemsRemoved clears it.
    pendingRemoval = &removal;
    pendingRemovalParent = parent;
    Mapping* m = removal.empty() ? nullptr : getMapping(parent);
    if (m == nullptr) return;
    TempVector<int> rows;
    for (const RowRange& range : removal.ranges)
        for (int r = std::max(range.first, 0); r <= range.last && r < int(m->inputToOutput.size()); ++r)
            if (m->inputToOutput[size_t(r)] >= 0) rows.push_back(r);
    // Shown rows leave the output while the input still has them. The input side of the mapping
    // keeps its old numbering until the after call.
    removeInputRowsFromOutput(m, rows, true);
}

void ProxySourceFilterSort::onAfterInputItemsRemoved(const ItemIndex& parent, const RowRemoval& removal) {
    // Cleared first because its ranges use the old row numbers, and the re-test at the end of this
    // method would otherwise compare current rows with them.
    pendingRemoval = nullptr;
    pendingRemovalParent = ItemIndex::kInvalidIndex;
    if (removal.empty() || mappings == nullptr) return;
    if (Mapping* m = getMapping(parent)) {
        size_t write = 0;
        size_t range = 0;
        // Closes the gaps in one forward pass, which needs ascending ranges. Removing {1, 2} and
        // {4, 4} from six rows moves old rows 0, 3, 5 to 0, 1, 2, and outputToInput follows for
        // the shown ones.
        for (size_t j = 0; j < m->inputToOutput.size(); ++j) {
            while (range < removal.ranges.size() && removal.ranges[range].last < int(j)) ++range;
            if (range < removal.ranges.size() && removal.ranges[range].first <= int(j)) continue;
            const int out = m->inputToOutput[j];
            m->inputToOutput[write] = out;
            m->inputIndexData[write] = m->inputIndexData[j];
            if (out >= 0) m->outputToInput[size_t(out)] = int(write);
            ++write;
        }
        m->inputToOutput.resize(write);
        m->inputIndexData.resize(write);
        removeChildMappingsAndUpdateIndices(m, removal);
    }
    if (!filterIsRecursive || filterAlwaysAccepts) return;
    // Find the topmost ancestor the removal may have left without a passing
    // row, and re-test it in its parent.
    FilterPass pass(*this);
    ItemIndex cur = parent;
    ItemIndex prev = ItemIndex::kInvalidIndex;
    // After the loop prev is the highest ancestor in an unbroken chain of failing ones, and cur is
    // its parent. If the parent of the removed rows still passes, prev stays invalid and nothing
    // is tested again.
    while (cur.isValid() && !isRootIndex(cur) && !filterAcceptsRow(cur, prev)) {
        prev = cur;
        cur = inputParentOf(cur);
    }
    if (prev.isValid()) inputItemDataChanged(cur, prev.row, prev.row);
}

void ProxySourceFilterSort::removeChildMappingsAndUpdateIndices(Mapping* m, const RowRemoval& removal) {
    // The references must be sorted because the range cursor only moves forward. With {1, 2} and
    // {4, 4} removed, a child at row 3 moves to 1, one at 4 is deleted and one at 5 moves to 2.
    sortChildMappingReferences(m);
    std::vector<MappingRef>& refs = m->childMappings;
    TempVector<MappingRef> moved;
    size_t keep = 0;
    size_t range = 0;
    int shift = 0;
    for (size_t i = 0; i < refs.size(); ++i) {
        MappingRef ref = refs[i];
        if (ref.mapping == nullptr) continue;
        while (range < removal.ranges.size() && removal.ranges[range].last < ref.index.row) {
            shift -= removal.ranges[range].last - removal.ranges[range].first + 1;
            ++range;
        }
        if (range < removal.ranges.size() && removal.ranges[range].first <= ref.index.row) {
            deleteMapping(ref.mapping);
            continue;
        }
        if (shift != 0) {
            const auto found = mappings->find(ref.index);
            if (found != mappings->end() && found->second == ref.mapping) mappings->erase(found);
            ref.index.row += shift;
            moved.push_back(ref);
        }
        refs[keep++] = ref;
    }
    refs.resize(keep);
    rekeyChildMappings(moved);
}

} // namespace zr
