#pragma once

#include "zr/model/item_source.h"

#include <vector>

namespace zr {

// A flat list over a vector of items that the subclass fills; rows are
// {0, source, position, 0} under the usual root. The subclass answers the
// cells and brackets changes of `items` with the reset calls.
//
// UI thread only.
template <typename ItemT>
class ItemSourceVectorT : public ItemSource {
    ZR_TYPED_OBJECT(ItemSourceVectorT<ItemT>, ItemSource)

public:
    const std::vector<ItemT>& getItems() const { return items; }
    int getRowCount() const { return int(items.size()); }
    // The item of a row, null for the root and for anything else.
    const ItemT* itemOf(const ItemIndex& index) const {
        return isRow(index) ? &items[size_t(index.row)] : nullptr;
    }
    ItemIndex makeRowIndex(int row) { return ItemIndex{0, this, row, 0}; }

    ItemIndex getIndexChild(int row, const ItemIndex& parent) override {
        return isRootOfThis(parent) && row >= 0 && row < getRowCount() ? makeRowIndex(row)
                                                                        : ItemIndex::kInvalidIndex;
    }
    ItemIndex getIndexNext(const ItemIndex& index) override {
        return isRow(index) && index.row + 1 < getRowCount() ? makeRowIndex(index.row + 1) : ItemIndex::kInvalidIndex;
    }
    ItemIndex getIndexPrev(const ItemIndex& index) override {
        return isRow(index) && index.row > 0 ? makeRowIndex(index.row - 1) : ItemIndex::kInvalidIndex;
    }
    ItemIndex getIndexParent(const ItemIndex& index) override {
        return isRow(index) ? getRootIndex() : ItemIndex::kInvalidIndex;
    }
    ItemIndex getIndexFirstChild(const ItemIndex& index) override { return getIndexChild(0, index); }
    ItemIndex getIndexLastChild(const ItemIndex& index) override { return getIndexChild(getRowCount() - 1, index); }
    int getNumChildren(const ItemIndex& index) override { return isRootOfThis(index) ? getRowCount() : 0; }
    bool getHasChildren(const ItemIndex& index) override { return getNumChildren(index) > 0; }

protected:
    bool isRootOfThis(const ItemIndex& index) const { return index.source == this && index.isRoot(); }
    bool isRow(const ItemIndex& index) const {
        return index.source == this && index.id == 0 && index.row >= 0 && index.row < getRowCount();
    }

    std::vector<ItemT> items;
};

} // namespace zr
