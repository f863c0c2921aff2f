#pragma once

#include "zr/model/item_source.h"
#include "zr/resource/property/property_base.h"

#include <span>

namespace zr {

// A flat source over a contiguous array that the derived class owns and
// points `span` at. Row indexes carry id 0, so rows differ by number only.
//
// UI thread only.
template <typename ItemT>
class ItemSourceSpanT : public ItemSource {
    ZR_TYPED_OBJECT(ZROBJECT_TEMPLATE(ItemSourceSpanT<ItemT>), ItemSource)

public:
    ItemIndex getIndexChild(int row, const ItemIndex& parent) override {
        if (parent.id != ItemIndex::kRootId || row < 0 || size_t(row) >= span.size()) return ItemIndex::kInvalidIndex;
        return ItemIndex{0, this, row, 0};
    }
    ItemIndex getIndexFirstChild(const ItemIndex& parent) override { return getIndexChild(0, parent); }
    ItemIndex getIndexLastChild(const ItemIndex& parent) override { return getIndexChild(int(span.size()) - 1, parent); }
    ItemIndex getIndexNext(const ItemIndex& index) override {
        return isRow(index) ? getIndexChild(index.row + 1, getRootIndex()) : ItemIndex::kInvalidIndex;
    }
    ItemIndex getIndexPrev(const ItemIndex& index) override {
        return isRow(index) ? getIndexChild(index.row - 1, getRootIndex()) : ItemIndex::kInvalidIndex;
    }
    ItemIndex getIndexParent(const ItemIndex& index) override {
        return isRow(index) ? getRootIndex() : ItemIndex::kInvalidIndex;
    }
    int getNumChildren(const ItemIndex& index) override {
        return index.id == ItemIndex::kRootId ? int(span.size()) : 0;
    }
    bool getHasChildren(const ItemIndex& index) override { return getNumChildren(index) > 0; }

protected:
    bool isRow(const ItemIndex& index) const {
        return index.source != nullptr && index.row >= 0 && index.id != ItemIndex::kRootId;
    }
    // The item of a row index, or null.
    const ItemT* itemOf(const ItemIndex& index) const {
        return isRow(index) && size_t(index.row) < span.size() ? &span[size_t(index.row)] : nullptr;
    }

    std::span<const ItemT> span;
};

} // namespace zr
