/*
 * Keeps compact lists of removed, changed and inserted rows, and answers whether a row is covered,
 * how many rows there are and how far an old row moves. Spans are collected cheaply in any order,
 * with needsSort marking a list that has to be put in order later. The non-const queries do that
 * first and then use the const ones, which read the list as it stands and so need it sorted
 * beforehand. For indexes deeper in the tree, the removal queries climb to the child directly
 * under the changed parent.
 */
#include "zr/model/row_changes.h"

#include "zr/model/item_source.h"

#include <algorithm>

namespace zr {

void RowSet::add(RowRange range) {
    if (ranges.empty()) {
        ranges.push_back(range);
        return;
    }
    RowRange& tail = ranges.back();
    // Only the last span is compared, so rows added in ascending order never need a sort: {3, 5}
    // followed by {6, 8} becomes {3, 8}.
    if (range.first == tail.last + 1) {
        tail.last = range.last;
    } else if (tail.last >= range.first) {
        if (range.last < tail.first) {
            ranges.push_back(range);
            needsSort = true;
            return;
        }
        tail.last = std::max(tail.last, range.last);
        // The widened span may now reach into earlier ones. Adding {2, 7} to {1, 3}, {6, 8} leaves
        // {1, 3}, {2, 8}, which sortAndMerge turns into {1, 8}.
        if (range.first < tail.first) {
            tail.first = range.first;
            needsSort = true;
        }
    } else {
        ranges.push_back(range);
    }
}

void RowSet::sortAndMerge() {
    if (!needsSort) return;
    needsSort = false;
    std::stable_sort(ranges.begin(), ranges.end(), [](const RowRange& a, const RowRange& b) {
        return a.first != b.first ? a.first < b.first : a.last < b.last;
    });
    size_t kept = 0;
    for (size_t i = 0; i < ranges.size(); ++i) {
        const RowRange r = ranges[i];
        if (r.first < 0) continue;
        // Touching spans are joined as well as overlapping ones. The maximum matters when one span
        // lies inside another, as with {1, 9} and {2, 3}.
        if (kept > 0 && r.first <= ranges[kept - 1].last + 1) {
            ranges[kept - 1].last = std::max(ranges[kept - 1].last, r.last);
            continue;
        }
        ranges[kept++] = r;
    }
    ranges.resize(kept);
}

bool RowSet::containsRow(int32_t row) {
    sortAndMerge();
    // The cast selects the const overload; without it this method would call itself without end.
    return static_cast<const RowSet*>(this)->containsRow(row);
}

bool RowSet::containsRow(int32_t row) const {
    for (const RowRange& r : ranges) {
        // Stopping early relies on ascending spans.
        if (r.first > row) return false;
        if (row <= r.last) return true;
    }
    return false;
}

int32_t RowSet::rowCount() {
    sortAndMerge();
    return static_cast<const RowSet*>(this)->rowCount();
}

int32_t RowSet::rowCount() const {
    int32_t n = 0;
    // Overlapping spans would be counted twice, so they must be merged first.
    for (const RowRange& r : ranges) n += r.last - r.first + 1;
    return n;
}

bool RowSet::verifySorted() const {
    if (needsSort) return false;
    int32_t previousLast = -1;
    for (const RowRange& r : ranges) {
        // Starting from -1 also rejects negative rows. Spans that merely touch are accepted.
        if (r.first > r.last || r.first <= previousLast) return false;
        previousLast = r.last;
    }
    return true;
}

namespace {

// The child of parent on the path up from index, or invalid.
ItemIndex childOnPath(const ItemIndex& parent, ItemIndex index) {
    while (index.isValid()) {
        ItemIndex up = index.source->getIndexParent(index);
        if (up == parent) return index;
        index = up;
    }
    return ItemIndex::kInvalidIndex;
}

} // namespace

bool RowRemoval::containsIndex(const ItemIndex& parent, const ItemIndex& index) {
    sortAndMerge();
    return static_cast<const RowRemoval*>(this)->containsIndex(parent, index);
}

bool RowRemoval::containsIndex(const ItemIndex& parent, const ItemIndex& index) const {
    const ItemIndex child = childOnPath(parent, index);
    // False when index is parent itself, since the climb never meets a child of parent.
    return child.isValid() && containsRow(child.row);
}

bool RowRemoval::containsIndex(const ItemIndex& parent, const ItemIndex& index, int32_t row) const {
    // Here row is itself a child of parent. Deeper down the row does not matter, because it goes
    // with its ancestors.
    if (index == parent) return containsRow(row);
    return containsIndex(parent, index);
}

void RowInsertion::sort() {
    if (!needsSort) return;
    needsSort = false;
    std::stable_sort(entries.begin(), entries.end(), [](const RowAndCount& a, const RowAndCount& b) {
        return a.row != b.row ? a.row < b.row : a.count < b.count;
    });
    size_t kept = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const RowAndCount e = entries[i];
        if (e.count <= 0) continue;
        // Runs before the same row add up: {4, 1} and {4, 2} give {4, 3}.
        if (kept > 0 && entries[kept - 1].row == e.row) {
            entries[kept - 1].count += e.count;
            continue;
        }
        entries[kept++] = e;
    }
    entries.resize(kept);
}

int32_t RowInsertion::rowCount() {
    sort();
    return static_cast<const RowInsertion*>(this)->rowCount();
}

int32_t RowInsertion::rowCount() const {
    int32_t n = 0;
    for (const RowAndCount& e : entries) n += e.count;
    return n;
}

int32_t RowInsertion::calculateOffsetAfterInsert(int32_t row) const {
    int32_t offset = 0;
    for (const RowAndCount& e : entries) {
        // A run at the row itself pushes it down too. With {2, 3} and {5, 1}, row 4 moves by 3 and
        // row 5 by 4.
        if (e.row > row) break;
        offset += e.count;
    }
    return offset;
}

bool RowInsertion::verifySorted() const {
    if (needsSort) return false;
    int32_t previous = -1;
    for (const RowAndCount& e : entries) {
        if (e.row <= previous || e.count <= 0) return false;
        previous = e.row;
    }
    return true;
}

} // namespace zr
