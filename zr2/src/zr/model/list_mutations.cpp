/*
 * Folds a stream of insertions, removals and refreshes, each given in the rows current at that
 * moment, into one list of each kind. An insertion or removal first shifts the queued refreshes
 * and is then merged into its own list. A removal that follows queued insertions goes through
 * preDateRemoval, since its rows must be translated back to rows before those insertions. The
 * helpers walk two lists in step in a single pass, so they need ascending ranges.
 */
#include "zr/model/list_mutations.h"

#include "zr/model/temp_std_allocator.h"

#include <algorithm>

namespace zr {

namespace {

int32_t lengthOf(const RowRange& r) { return r.last - r.first + 1; }

// Appends a range, joining it to the previous one when they touch or
// overlap.
template <typename Vec>
void emitJoined(Vec& out, RowRange r) {
    if (!out.empty() && out.back().last + 1 >= r.first) {
        out.back().last = std::max(out.back().last, r.last);
        return;
    }
    out.push_back(r);
}

template <typename Vec>
void emitEntry(Vec& out, RowAndCount e) {
    // Blocks emptied by a removal vanish here, and neighbouring blocks that land on the same row
    // become one.
    if (e.count <= 0) return;
    if (!out.empty() && out.back().row == e.row) {
        out.back().count += e.count;
        return;
    }
    out.push_back(e);
}

// Copies one by one, so the two containers may differ in type. src must not be dst itself, since
// dst is emptied first.
template <typename Dst, typename Src>
void assignRanges(Dst& dst, const Src& src) {
    dst.clear();
    for (const auto& r : src) dst.push_back(r);
}

} // namespace

void ListMutations::addDataChange(const RowDataChange& change) {
    if (fullReset || change.empty()) return;
    if (dataChanges.empty()) {
        assignRanges(dataChanges.ranges, change.ranges);
        dataChanges.needsSort = change.needsSort;
    } else if (change.ranges.size() == 1) {
        dataChanges.add(change.ranges[0]);
    } else {
        // Appending keeps the list sorted only if the new ranges start after the last queued one.
        // With 5..8 queued, a change starting at 8 sets needsSort, and the ranges are merged
        // later.
        const bool before = dataChanges.ranges.back().last >= change.ranges[0].first;
        for (const RowRange& r : change.ranges) dataChanges.ranges.push_back(r);
        if (change.needsSort || before) dataChanges.needsSort = true;
    }
}

void ListMutations::addRowInsertion(const RowInsertion& insertion) {
    if (fullReset || insertion.empty()) return;
    if (!dataChanges.empty()) applyInsertionToRowChange(dataChanges, insertion);
    if (insertions.empty()) {
        assignRanges(insertions.entries, insertion.entries);
        insertions.needsSort = insertion.needsSort;
    } else {
        mergeInserts(insertions, insertion);
    }
}

void ListMutations::addRowRemoval(const RowRemoval& removal) {
    if (fullReset || removal.empty()) return;
    if (!dataChanges.empty()) applyRemovalToRowChange(dataChanges, removal);
    if (insertions.empty()) {
        if (removals.empty()) {
            assignRanges(removals.ranges, removal.ranges);
            removals.needsSort = removal.needsSort;
        } else {
            mergeRemovals(removals, removal);
        }
        return;
    }
    if (removals.empty()) {
        assignRanges(removals.ranges, removal.ranges);
        preDateRemoval(removals, insertions);
    } else {
        // The removal is const, and preDateRemoval rewrites what it gets. It has to run before
        // mergeRemovals, which expects rows as they are after the queued removals but before the
        // queued insertions.
        RowRemoval copy;
        assignRanges(copy.ranges, removal.ranges);
        preDateRemoval(copy, insertions);
        mergeRemovals(removals, copy);
    }
}

void ListMutations::setFullReset() {
    if (fullReset) return;
    removals.clear();
    insertions.clear();
    dataChanges.clear();
    fullReset = true;
}

void ListMutations::clear() {
    removals.clear();
    insertions.clear();
    dataChanges.clear();
    fullReset = false;
}

void ListMutations::prepare() {
    if (!fullReset) dataChanges.sortAndMerge();
}

void ListMutations::applyInsertionToRowChange(RowDataChange& changes, const RowInsertion& insertion) {
    changes.sortAndMerge();
    const auto& entries = insertion.entries;
    if (changes.empty() || entries.empty()) return;
    if (changes.ranges.back().last < entries[0].row) return;
    // No insertion lies past the start of the first range, so all ranges move by the same amount
    // and none is split.
    if (entries.back().row <= changes.ranges[0].first) {
        const int32_t total = insertion.rowCount();
        for (RowRange& r : changes.ranges) {
            r.first += total;
            r.last += total;
        }
        return;
    }
    TempVector<RowRange> out;
    size_t e = 0;
    int32_t s = 0;
    for (const RowRange& range : changes.ranges) {
        int32_t f = range.first;
        while (e < entries.size() && entries[e].row <= f) s += entries[e++].count;
        // An insertion inside a range splits it, as the new rows are not part of the change. Range
        // 2..5 with 3 rows inserted at 4 gives 2..3 and 7..8.
        while (e < entries.size() && entries[e].row > f && entries[e].row <= range.last) {
            const int32_t r = entries[e].row;
            out.push_back({f + s, r - 1 + s});
            s += entries[e++].count;
            f = r;
        }
        out.push_back({f + s, range.last + s});
    }
    assignRanges(changes.ranges, out);
}

void ListMutations::applyRemovalToRowChange(RowDataChange& changes, const RowRemoval& removal) {
    changes.sortAndMerge();
    const auto& spans = removal.ranges;
    TempVector<RowRange> out;
    size_t j = 0;
    int32_t removedBefore = 0;
    for (const RowRange& range : changes.ranges) {
        int32_t cur = range.first;
        // Cuts the removed spans out of the range and moves the rest up. Range 2..8 without 4..5
        // yields 2..3 and 4..6, which emitJoined makes 2..6.
        while (cur <= range.last) {
            while (j < spans.size() && spans[j].last < cur) removedBefore += lengthOf(spans[j++]);
            if (j < spans.size() && spans[j].first <= cur) {
                cur = spans[j].last + 1;
                continue;
            }
            const int32_t end = j < spans.size() ? std::min(range.last, spans[j].first - 1) : range.last;
            emitJoined(out, RowRange{cur - removedBefore, end - removedBefore});
            cur = end + 1;
        }
    }
    assignRanges(changes.ranges, out);
}

void ListMutations::mergeRemovals(RowRemoval& removals, const RowRemoval& later) {
    const auto& queued = removals.ranges;
    const auto& added = later.ranges;
    TempVector<RowRange> out;
    auto emit = [&out](RowRange r) {
        // Lengths are added, not compared, because the two lists never name the same row. Queued
        // 2..3 and later 1..4 give 1..6: the later rows are 1, 4, 5 and 6 in the old numbering.
        if (!out.empty() && out.back().last + 1 >= r.first) out.back().last += lengthOf(r);
        else out.push_back(r);
    };
    size_t i = 0;
    size_t j = 0;
    int32_t passed = 0;
    while (i < queued.size() || j < added.size()) {
        if (i < queued.size() && (j == added.size() || queued[i].first <= added[j].first + passed)) {
            emit(queued[i]);
            passed += lengthOf(queued[i++]);
        } else {
            emit(RowRange{added[j].first + passed, added[j].last + passed});
            ++j;
        }
    }
    assignRanges(removals.ranges, out);
}

void ListMutations::mergeInserts(RowInsertion& queued, const RowInsertion& later) {
    const auto& q = queued.entries;
    TempVector<RowAndCount> out;
    size_t qi = 0;
    int32_t s = 0;
    int32_t extra = 0;
    for (const RowAndCount& n : later.entries) {
        for (;;) {
            // s takes the queued rows already passed out of the later row number. With 2 rows
            // queued at 3, a later single row at 4 falls within 3..5 and makes the block 3 rows
            // long, while one at 7 becomes an entry at row 5.
            const int32_t r = n.row - s;
            if (qi == q.size()) {
                emitEntry(out, RowAndCount{r, n.count});
                break;
            }
            if (r >= q[qi].row && r <= q[qi].row + q[qi].count) {
                extra += n.count;
                break;
            }
            if (r > q[qi].row + q[qi].count) {
                emitEntry(out, RowAndCount{q[qi].row, q[qi].count + extra});
                s += q[qi].count;
                extra = 0;
                ++qi;
                continue;
            }
            emitEntry(out, RowAndCount{r, n.count});
            break;
        }
    }
    for (; qi < q.size(); ++qi) {
        emitEntry(out, RowAndCount{q[qi].row, q[qi].count + extra});
        extra = 0;
    }
    assignRanges(queued.entries, out);
}

// Removed rows inside a queued block only shrink that block; the others are base rows and lose the
// inserted rows before them. With 2 rows queued at 3, removing 2..3 leaves a removal of 2..2 and 1
// queued row, now at 2.
void ListMutations::preDateRemoval(RowRemoval& removal, RowInsertion& queued) {
    auto& q = queued.entries;
    TempVector<int32_t> removedInBlock(q.size(), 0);
    TempVector<RowRange> out;
    size_t k = 0;
    int32_t insertedBefore = 0; // inserted rows of the blocks before block k
    auto blockStart = [&](size_t i) { return q[i].row + insertedBefore; };
    for (const RowRange& range : removal.ranges) {
        int32_t cur = range.first;
        while (cur <= range.last) {
            while (k < q.size() && blockStart(k) + q[k].count - 1 < cur) insertedBefore += q[k++].count;
            if (k < q.size() && blockStart(k) <= cur) {
                const int32_t end = std::min(range.last, blockStart(k) + q[k].count - 1);
                removedInBlock[k] += end - cur + 1;
                cur = end + 1;
                continue;
            }
            const int32_t end = k < q.size() ? std::min(range.last, blockStart(k) - 1) : range.last;
            emitJoined(out, RowRange{cur - insertedBefore, end - insertedBefore});
            cur = end + 1;
        }
    }
    // Queued rows count surviving base rows: each one moves up by the base
    // rows removed before it.
    TempVector<RowAndCount> kept;
    size_t o = 0;
    int32_t baseRemoved = 0;
    for (size_t i = 0; i < q.size(); ++i) {
        while (o < out.size() && out[o].last < q[i].row) baseRemoved += lengthOf(out[o++]);
        int32_t before = baseRemoved;
        // A removed range can reach past the insertion point; only its part before the block moves
        // the block up.
        if (o < out.size() && out[o].first < q[i].row) before += q[i].row - out[o].first;
        emitEntry(kept, RowAndCount{q[i].row - before, q[i].count - removedInBlock[i]});
    }
    assignRanges(q, kept);
    assignRanges(removal.ranges, out);
}

} // namespace zr
