/*
 * Keeps sets of rows as ranges of siblings under tracked parents. In normal form the ranges are
 * valid, sorted by the address of the parent's entry and then by row, and neither overlap nor
 * touch. needsSort marks a list that may have left this form, and sortAndMerge restores it.
 * subtract, toggle and computeDifference walk two selections in step and need both in normal form
 * beforehand, as they do not sort them.
 */
#include "zr/model/zr_item_selection.h"

#include <algorithm>

namespace zr {

namespace {

// std::less gives a total order even for pointers to unrelated objects; the order is arbitrary but
// groups the ranges of one parent.
bool entryLess(const SafeIndexMapEntry* a, const SafeIndexMapEntry* b) { return std::less<>()(a, b); }

ItemIndex parentOf(const ItemIndex& i) {
    return i.isValid() ? i.source->getIndexParent(i) : ItemIndex::kInvalidIndex;
}

// A sorted list holds no emptied ranges, so its size decides. Before sorting, ranges emptied by
// removeRange may remain and have to be looked through.
bool hasValidRange(const ItemSelection& s) {
    if (!s.needsSort) return !s.ranges.empty();
    for (const ItemIndexRange& r : s.ranges)
        if (r.isValid()) return true;
    return false;
}

// A range of one input of a merge walk, with a first row that may be
// trimmed as the walk goes.
struct Walk {
    const std::vector<ItemIndexRange>& ranges;
    size_t i = 0;
    int32_t first = 0;

    explicit Walk(const std::vector<ItemIndexRange>& r) : ranges(r) { load(); }
    bool done() const { return i >= ranges.size(); }
    const ItemIndexRange& cur() const { return ranges[i]; }
    int32_t last() const { return ranges[i].last; }
    SafeIndexMapEntry* entry() const { return ranges[i].entry(); }
    void load() {
        if (i < ranges.size()) first = ranges[i].first;
    }
    void advance() {
        ++i;
        load();
    }
    ItemIndexRange trimmed(int32_t a, int32_t b) const {
        ItemIndexRange r;
        r.parent = ranges[i].parent;
        r.first = a;
        r.last = b;
        return r;
    }
};

// Walks two selections in normal form together and hands every span that
// lies in only one of them to onlyA or onlyB, in order.
template <typename OnlyA, typename OnlyB>
void walkExclusive(const ItemSelection& a, const ItemSelection& b, OnlyA&& onlyA, OnlyB&& onlyB) {
    // With a = 2..8 and b = 4..5 under one parent, onlyA gets 2..3, both fronts stand at 4, the
    // shared 4..5 is skipped, and the rest 6..8 goes to onlyA after the loop.
    Walk wa(a.ranges);
    Walk wb(b.ranges);
    while (!wa.done() && !wb.done()) {
        if (wa.entry() != wb.entry()) {
            if (entryLess(wa.entry(), wb.entry())) {
                onlyA(wa.trimmed(wa.first, wa.last()));
                wa.advance();
            } else {
                onlyB(wb.trimmed(wb.first, wb.last()));
                wb.advance();
            }
        } else if (wa.last() < wb.first) {
            onlyA(wa.trimmed(wa.first, wa.last()));
            wa.advance();
        } else if (wb.last() < wa.first) {
            onlyB(wb.trimmed(wb.first, wb.last()));
            wb.advance();
        } else if (wa.first < wb.first) {
            onlyA(wa.trimmed(wa.first, wb.first - 1));
            wa.first = wb.first;
        } else if (wb.first < wa.first) {
            onlyB(wb.trimmed(wb.first, wa.first - 1));
            wb.first = wa.first;
        } else if (wb.last() < wa.last()) {
            wa.first = wb.last() + 1;
            wb.advance();
        } else if (wa.last() < wb.last()) {
            wb.first = wa.last() + 1;
            wa.advance();
        } else {
            wa.advance();
            wb.advance();
        }
    }
    for (; !wa.done(); wa.advance()) onlyA(wa.trimmed(wa.first, wa.last()));
    for (; !wb.done(); wb.advance()) onlyB(wb.trimmed(wb.first, wb.last()));
}

} // namespace

void ItemIndexRange::set(const ItemIndex& parentIndex, int32_t a, int32_t b) {
    parent = parentIndex;
    first = std::min(a, b);
    last = std::max(a, b);
}

// Joins overlapping ranges only: 2..4 with 4..6 gives 2..6, while the merely adjacent 5..6 is
// refused.
bool ItemIndexRange::unionWith(const ItemIndexRange& other) {
    if (other.last < first || last < other.first || !sameParent(other)) return false;
    first = std::min(first, other.first);
    last = std::max(last, other.last);
    return true;
}

void ItemIndexRange::makeEmpty() {
    first = last = -1;
    parent.reset();
}

bool ItemIndexRange::subtractOther(ItemIndexRange& other) {
    if (other.last < first || last < other.first || !sameParent(other)) return false;
    if (first < other.first) {
        const int32_t oldLast = last;
        last = other.first - 1;
        if (other.last < oldLast) {
            other.first = other.last + 1;
            other.last = oldLast;
        }
    } else if (other.last < last) {
        first = other.last + 1;
    } else {
        makeEmpty();
    }
    return true;
}

ItemSelection::ItemSelection(const ItemIndexRange& range) {
    if (range.isValid()) ranges.push_back(range);
}

ItemSelection::ItemSelection(const ItemIndex& index) {
    if (index.isValid()) ranges.emplace_back(parentOf(index), index.row, index.row);
    if (!ranges.empty() && !ranges[0].isValid()) ranges.clear();
}

bool ItemSelection::empty() const { return !hasValidRange(*this); }

bool ItemSelection::clear() {
    const bool had = !ranges.empty();
    ranges.clear();
    needsSort = false;
    return had;
}

// Returns whether the selection changed; an invalid range acts like clear(), with the same result.
bool ItemSelection::setToRange(const ItemIndexRange& range) {
    const bool valid = range.isValid();
    if (valid && ranges.size() == 1 && ranges[0].sameAs(range)) return false;
    const bool removed = clear();
    if (valid) ranges.push_back(range);
    return valid || removed;
}

// Compares with the last range only, so ranges arriving in order stay in normal form; what might
// reach an earlier one sets needsSort.
void ItemSelection::append(const ItemIndexRange& range) {
    if (!range.isValid()) return;
    if (ranges.empty()) {
        ranges.push_back(range);
        needsSort = false;
        return;
    }
    ItemIndexRange& tail = ranges.back();
    if (tail.sameAs(range)) return;
    if (!tail.sameParent(range)) {
        if (!needsSort && entryLess(range.entry(), tail.entry())) needsSort = true;
        ranges.push_back(range);
        return;
    }
    if (range.last < tail.first) {
        ranges.push_back(range);
        needsSort = true;
        return;
    }
    // A gap of at least one row needs its own range: behind 2..4, a range from 6 is pushed, while
    // one from 5 extends the tail.
    if (tail.last + 1 < range.first) {
        ranges.push_back(range);
        return;
    }
    tail.last = std::max(tail.last, range.last);
    // Growing downwards can reach the range before the tail: with 2..4 and 8..9, adding 5..8 gives
    // 5..9, which touches 2..4 and must be merged later.
    if (range.first < tail.first) {
        tail.first = range.first;
        needsSort = true;
    }
}

bool ItemSelection::removeRange(const ItemIndexRange& range) {
    if (!range.isValid()) return false;
    sortAndMerge();
    bool removed = false;
    for (size_t i = 0; i < ranges.size(); ++i) {
        // Fresh for each range, because subtractOther writes the back part of a split into it.
        ItemIndexRange copy = range;
        if (!ranges[i].subtractOther(copy)) continue;
        removed = true;
        // The emptied range stays in its slot until the next sortAndMerge drops it.
        if (!ranges[i].isValid()) needsSort = true;
        // A changed copy means the hole lay inside this range. Sorted ranges do not overlap, so no
        // other range can hold those rows.
        if (copy.isValid() && !copy.sameAs(range)) {
            append(copy);
            return true;
        }
    }
    return removed;
}

bool ItemSelection::toggleIndex(const ItemIndex& index) {
    if (!index.isValid()) return false;
    const ItemIndexRange r(parentOf(index), index.row, index.row);
    if (!removeRange(r)) append(r);
    return true;
}

void ItemSelection::sortAndMerge() {
    if (!needsSort) return;
    needsSort = false;
    std::stable_sort(ranges.begin(), ranges.end(), [](const ItemIndexRange& a, const ItemIndexRange& b) {
        if (a.entry() != b.entry()) return entryLess(a.entry(), b.entry());
        return a.first != b.first ? a.first < b.first : a.last < b.last;
    });
    size_t kept = 0;
    for (size_t i = 0; i < ranges.size(); ++i) {
        if (!ranges[i].isValid()) continue;
        // The + 1 joins neighbours as well: 1..3 and 4..6 become 1..6. The max keeps the longer
        // end when one range lies inside the other, as with 1..9 and 2..3.
        if (kept > 0 && ranges[kept - 1].entry() == ranges[i].entry() && ranges[i].first <= ranges[kept - 1].last + 1) {
            ranges[kept - 1].last = std::max(ranges[kept - 1].last, ranges[i].last);
            continue;
        }
        if (kept != i) ranges[kept] = std::move(ranges[i]);
        ++kept;
    }
    ranges.resize(kept);
}

void ItemSelection::unionWith(const ItemSelection& other) {
    if (!other.ranges.empty()) {
        if (ranges.empty()) {
            ranges = other.ranges;
            needsSort = other.needsSort;
        } else {
            ranges.insert(ranges.end(), other.ranges.begin(), other.ranges.end());
            needsSort = true;
        }
    }
    sortAndMerge();
}

// Leaves in out the rows of a that are not in b. out may be a or b, because the result is built
// apart.
void ItemSelection::subtract(const ItemSelection& a, const ItemSelection& b, ItemSelection& out) {
    if (b.ranges.empty()) {
        if (&out != &a) {
            out.ranges = a.ranges;
            out.needsSort = a.needsSort;
        }
        return;
    }
    std::vector<ItemIndexRange> res;
    Walk wa(a.ranges);
    Walk wb(b.ranges);
    while (!wa.done() && !wb.done()) {
        if (wa.entry() != wb.entry()) {
            if (!entryLess(wa.entry(), wb.entry())) {
                wb.advance();
            } else {
                res.push_back(wa.trimmed(wa.first, wa.last()));
                wa.advance();
            }
        } else if (wa.last() < wb.first) {
            res.push_back(wa.trimmed(wa.first, wa.last()));
            wa.advance();
        } else if (wa.first < wb.first) {
            res.push_back(wa.trimmed(wa.first, wb.first - 1));
            if (wb.last() < wa.last()) {
                wa.first = wb.last() + 1;
                wb.advance();
            } else {
                // b's range stays current, as it may also cover a's next range: 1..9 in b against
                // 0..2 and 4..6 in a.
                wa.advance();
            }
        } else if (wb.last() < wa.last()) {
            // A range of b that ends before a's front trims nothing and must not move the front
            // back.
            if (wb.last() >= wa.first) wa.first = wb.last() + 1;
            wb.advance();
        } else {
            wa.advance();
        }
    }
    if (!wa.done()) {
        res.push_back(wa.trimmed(wa.first, wa.last()));
        for (size_t i = wa.i + 1; i < a.ranges.size(); ++i) res.push_back(a.ranges[i]);
    }
    out.ranges = std::move(res);
    out.needsSort = false;
}

void ItemSelection::toggle(const ItemSelection& a, const ItemSelection& b, ItemSelection& out) {
    if (!hasValidRange(b) || !hasValidRange(a)) {
        const ItemSelection& src = hasValidRange(b) ? b : a;
        if (&out != &src) {
            out.ranges = src.ranges;
            out.needsSort = src.needsSort;
        }
        return;
    }
    ItemSelection res;
    // Spans go through append, which joins neighbours the walk reports one by one: 1..3 in a and
    // 4..6 in b give 1..6.
    auto emit = [&res](const ItemIndexRange& r) { res.append(r); };
    walkExclusive(a, b, emit, emit);
    out.ranges = std::move(res.ranges);
    out.needsSort = res.needsSort;
}

// A cursor serves the rows of one parent: once it points at a range of a sorted list, the parent
// argument is no longer read. An index at the end records that the parent has no range, so later
// calls fail at once.
bool ItemSelection::containsRow(const ItemIndex& parent, int32_t row, Cursor& cursor) const {
    const int32_t n = int32_t(ranges.size());
    if (n == 0 || cursor.rangeIdx >= n) return false;
    if (needsSort) {
        ItemIndex p = parent;
        if (cursor.rangeIdx >= 0) {
            const ItemIndexRange& r = ranges[size_t(cursor.rangeIdx)];
            if (r.containsRow(row)) return true;
            if (!p.isValid()) p = r.parent.get();
            if (!p.isValid()) return false;
        }
        for (int32_t i = 0; i < n; ++i) {
            const ItemIndexRange& r = ranges[size_t(i)];
            if (!(r.parent.get() == p)) continue;
            cursor.rangeIdx = i;
            if (r.containsRow(row)) return true;
        }
        if (cursor.rangeIdx < 0) cursor.rangeIdx = n;
        return false;
    }
    if (cursor.rangeIdx < 0) {
        if (!parent.isValid()) return false;
        const int first = getFirstRangeIdxWithParent(parent);
        if (first < 0) {
            cursor.rangeIdx = n;
            return false;
        }
        cursor.rangeIdx = first;
    }
    const int32_t i = cursor.rangeIdx;
    const ItemIndexRange& r = ranges[size_t(i)];
    if (r.containsRow(row)) return true;
    if (row > r.last) {
        for (int32_t j = i + 1; j < n && ranges[size_t(j)].entry() == r.entry(); ++j) {
            cursor.rangeIdx = j;
            // The row lies in the gap before this range. The cursor stays here, so with 2..4 and
            // 8..9 a query for 6 makes the following one for 8 hit directly.
            if (ranges[size_t(j)].first > row) return false;
            if (row <= ranges[size_t(j)].last) return true;
        }
        return false;
    }
    for (int32_t j = i - 1; j >= 0 && ranges[size_t(j)].entry() == r.entry(); --j) {
        cursor.rangeIdx = j;
        if (ranges[size_t(j)].last < row) return false;
        if (row >= ranges[size_t(j)].first) return true;
    }
    return false;
}

// Looks only at neighbouring ranges of the same parent and leaves rangeIdx on the last one
// inspected. A miss does not stop at a gap.
bool ItemSelection::containsRow(int32_t& rangeIdx, int32_t row) const {
    const int32_t n = int32_t(ranges.size());
    if (rangeIdx < 0 || rangeIdx >= n) return false;
    const ItemIndexRange& start = ranges[size_t(rangeIdx)];
    const ItemIndex parent = start.parent.get();
    if (row >= start.first) {
        if (row <= start.last) return true;
        for (int32_t j = rangeIdx + 1; j < n && ranges[size_t(j)].parent.get() == parent; ++j) {
            rangeIdx = j;
            if (ranges[size_t(j)].containsRow(row)) return true;
        }
        return false;
    }
    for (int32_t j = rangeIdx - 1; j >= 0 && ranges[size_t(j)].parent.get() == parent; --j) {
        rangeIdx = j;
        if (ranges[size_t(j)].containsRow(row)) return true;
    }
    return false;
}

bool ItemSelection::containsIndex(const ItemIndex& index, Cursor& cursor) const {
    // A placed cursor already implies the parent, which saves the getIndexParent call for each
    // further row.
    const bool positioned = cursor.rangeIdx >= 0 && cursor.rangeIdx < int32_t(ranges.size());
    const ItemIndex parent = positioned ? ItemIndex::kInvalidIndex : parentOf(index);
    return containsRow(parent, index.row, cursor);
}

int ItemSelection::getFirstRangeIdxWithParent(const ItemIndex& parent) const {
    if (needsSort) {
        for (size_t i = 0; i < ranges.size(); ++i)
            if (ranges[i].parent.get() == parent) return int(i);
        return -1;
    }
    if (!parent.isValid()) return -1;
    // Each range is tied to its parent's entry, so a parent without an entry has no range here.
    const SafeIndexMapEntry* e = parent.source->getSafeIndexMap().findEntry(parent);
    if (e == nullptr) return -1;
    auto it = std::lower_bound(ranges.begin(), ranges.end(), e,
                               [](const ItemIndexRange& r, const SafeIndexMapEntry* v) { return entryLess(r.entry(), v); });
    if (it == ranges.end() || it->entry() != e) return -1;
    return int(it - ranges.begin());
}

void ItemSelection::forEachIndex(const std::function<void(const ItemIndex&)>& f) {
    sortAndMerge();
    for (const ItemIndexRange& r : ranges) {
        const ItemIndex parent = r.parent.get();
        if (!parent.isValid()) continue;
        // The step to the next row reads i after f returns, and r refers into ranges, so f must
        // neither remove the row nor change this selection.
        for (ItemIndex i = parent.source->getIndexChild(r.first, parent); i.isValid() && i.row <= r.last;
             i = i.source->getIndexNext(i))
            f(i);
    }
}

void ItemSelection::setFromIndices(std::span<const ItemIndex> items) {
    clear();
    // The run being collected; it is stored once an item neither falls in it nor touches it. Rows
    // 4, 5, 3 grow it to 4..5 and then 3..5.
    ItemIndexRange current;
    for (const ItemIndex& item : items) {
        if (!item.isValid()) continue;
        const ItemIndex parent = parentOf(item);
        if (!current.isValid()) {
            current.set(parent, item.row, item.row);
            continue;
        }
        if (current.parent.get() == parent && item.row >= current.first - 1 && item.row <= current.last + 1) {
            if (item.row == current.first - 1) {
                current.first = item.row;
                // Growing downwards may touch a stored range: rows 1, 2, 4, 3 store 1..2 and then
                // make 3..4.
                needsSort = true;
            } else if (item.row == current.last + 1) {
                current.last = item.row;
            }
            continue;
        }
        ranges.push_back(std::move(current));
        current = ItemIndexRange();
        current.set(parent, item.row, item.row);
    }
    if (current.isValid()) ranges.push_back(std::move(current));
}

// Splits the change from oldSel to newSel: old 2..5 and new 4..8 give removed 2..3 and added 6..8.
// Returns false when nothing changed.
bool ItemSelectionDifference::computeDifference(const ItemSelection& oldSel, const ItemSelection& newSel,
                                                ItemSelectionDifference& out) {
    const bool hasOld = hasValidRange(oldSel);
    const bool hasNew = hasValidRange(newSel);
    if (!hasOld && !hasNew) {
        out.added.clear();
        out.removed.clear();
        return false;
    }
    // With one side empty the other is taken whole, needsSort included, since it need not be
    // sorted for that.
    if (!hasOld || !hasNew) {
        ItemSelection& filled = hasNew ? out.added : out.removed;
        const ItemSelection& src = hasNew ? newSel : oldSel;
        (hasNew ? out.removed : out.added).clear();
        filled.ranges = src.ranges;
        filled.needsSort = src.needsSort;
        return true;
    }
    std::vector<ItemIndexRange> added;
    std::vector<ItemIndexRange> removed;
    walkExclusive(
        oldSel, newSel, [&removed](const ItemIndexRange& r) { removed.push_back(r); },
        [&added](const ItemIndexRange& r) { added.push_back(r); });
    out.added.ranges = std::move(added);
    // The walk reports spans in order, and two added spans of one parent have a row between them
    // that was not added, so sorting is not needed.
    out.added.needsSort = false;
    out.removed.ranges = std::move(removed);
    out.removed.needsSort = false;
    return hasValidRange(out.added) || hasValidRange(out.removed);
}

} // namespace zr
