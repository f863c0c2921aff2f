#pragma once

#include "qk/container/small_vector.h"
#include "zr/widget/item_index.h"

#include <cstdint>

namespace zr {

// An inclusive span of rows under one parent.
struct RowRange {
    int32_t first = 0;
    int32_t last = 0;
    bool operator==(const RowRange&) const = default;
};

// count new rows go before the row that has number `row` before the change.
struct RowAndCount {
    int32_t row = 0;
    int32_t count = 0;
    bool operator==(const RowAndCount&) const = default;
};

// Rows under one parent as ascending, merged spans. needsSort says the spans
// may be out of order or overlapping until sortAndMerge.
struct RowSet {
    qk::SmallVector<RowRange, 2> ranges;
    bool needsSort = false;

    RowSet() = default;
    RowSet(std::initializer_list<RowRange> list) : ranges(list) {}

    bool empty() const { return ranges.empty(); }
    void clear() {
        ranges.clear();
        needsSort = false;
    }
    void add(RowRange range);
    void sortAndMerge();
    bool containsRow(int32_t row);
    bool containsRow(int32_t row) const;
    int32_t rowCount();
    int32_t rowCount() const;
    bool verifySorted() const;
};

// Rows removed from one parent, numbered before the removal.
struct RowRemoval : RowSet {
    using RowSet::RowSet;
    // Whether index, or one of its ancestors, is a removed child of parent.
    bool containsIndex(const ItemIndex& parent, const ItemIndex& index);
    bool containsIndex(const ItemIndex& parent, const ItemIndex& index) const;
    // The same question for child `row` of index.
    bool containsIndex(const ItemIndex& parent, const ItemIndex& index, int32_t row) const;
};

// Rows of one parent whose cells changed, in current numbering.
struct RowDataChange : RowSet {
    using RowSet::RowSet;
};

// Rows inserted under one parent, all numbered before the insertion.
struct RowInsertion {
    qk::SmallVector<RowAndCount, 2> entries;
    bool needsSort = false;

    RowInsertion() = default;
    RowInsertion(std::initializer_list<RowAndCount> list) : entries(list) {}

    bool empty() const { return entries.empty(); }
    void clear() {
        entries.clear();
        needsSort = false;
    }
    void sort();
    int32_t rowCount();
    int32_t rowCount() const;
    // How far the old row `row` moves down.
    int32_t calculateOffsetAfterInsert(int32_t row) const;
    bool verifySorted() const;
};

} // namespace zr
