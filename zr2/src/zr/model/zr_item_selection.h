#pragma once

#include "zr/model/item_source.h"
#include "zr/model/safe_index.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace zr {

// Consecutive child rows [first, last] of one parent. The parent is held
// safely, so the range stays with it while rows elsewhere change; the rows
// themselves are shifted by the range's owner.
struct ItemIndexRange {
    SafeItemIndex parent;
    int32_t first = -1;
    int32_t last = -1;

    ItemIndexRange() = default;
    ItemIndexRange(const ItemIndex& parentIndex, int32_t a, int32_t b)
        : parent(parentIndex), first(a < b ? a : b), last(a < b ? b : a) {}

    void set(const ItemIndex& parentIndex, int32_t a, int32_t b);
    bool isValid() const { return first >= 0 && parent.getEntry() != nullptr && parent.get().isValid(); }
    SafeIndexMapEntry* entry() const { return parent.getEntry(); }
    bool sameParent(const ItemIndexRange& other) const { return parent.get() == other.parent.get(); }
    bool sameAs(const ItemIndexRange& other) const {
        return sameParent(other) && first == other.first && last == other.last;
    }
    bool containsRow(int32_t row) const { return row >= first && row <= last; }
    // Joins an overlapping range of the same parent.
    bool unionWith(const ItemIndexRange& other);
    // Cuts other's rows out of this range; a right remainder is written back
    // into other.
    bool subtractOther(ItemIndexRange& other);
    void makeEmpty();
};

// A set of rows of one source, as ranges under their parents. In normal
// form the ranges are valid, ordered by the parent's shared entry and then
// by row, and ranges of one parent neither overlap nor touch.
class ItemSelection {
public:
    struct Cursor {
        int32_t rangeIdx = -1;
    };

    ItemSelection() = default;
    explicit ItemSelection(const ItemIndexRange& range);
    explicit ItemSelection(const ItemIndex& index);

    std::vector<ItemIndexRange> ranges;
    bool needsSort = false;

    bool empty() const;
    bool clear();
    bool setToRange(const ItemIndexRange& range);
    void append(const ItemIndexRange& range);
    bool removeRange(const ItemIndexRange& range);
    bool toggleIndex(const ItemIndex& index);
    void sortAndMerge();
    void unionWith(const ItemSelection& other);
    static void subtract(const ItemSelection& a, const ItemSelection& b, ItemSelection& out);
    static void toggle(const ItemSelection& a, const ItemSelection& b, ItemSelection& out);

    bool containsRow(const ItemIndex& parent, int32_t row) const {
        Cursor c;
        return containsRow(parent, row, c);
    }
    bool containsRow(const ItemIndex& parent, int32_t row, Cursor& cursor) const;
    bool containsRow(int32_t& rangeIdx, int32_t row) const;
    bool containsIndex(const ItemIndex& index) const {
        Cursor c;
        return containsIndex(index, c);
    }
    bool containsIndex(const ItemIndex& index, Cursor& cursor) const;
    int getFirstRangeIdxWithParent(const ItemIndex& parent) const;

    template <typename Alloc>
    void getIndices(std::vector<ItemIndex, Alloc>& out) {
        forEachIndex([&out](const ItemIndex& i) { out.push_back(i); });
    }
    template <typename Alloc>
    void getSafeIndices(std::vector<SafeItemIndex, Alloc>& out) {
        forEachIndex([&out](const ItemIndex& i) { out.emplace_back(i); });
    }
    void setFromIndices(std::span<const ItemIndex> items);

private:
    void forEachIndex(const std::function<void(const ItemIndex&)>& f);
};

// What changed between two selections.
struct ItemSelectionDifference {
    ItemSelection added;
    ItemSelection removed;

    static bool computeDifference(const ItemSelection& oldSel, const ItemSelection& newSel,
                                  ItemSelectionDifference& out);
};

} // namespace zr
