#pragma once

#include "zr/model/item_source_span.h"

#include <vector>

namespace zr {

// A flat list over a vector of items the source owns; rows are
// {0, source, position, 0} under the usual root. The subclass answers the
// cells, brackets changes of `items` with the reset or sort calls and
// calls itemsChanged() once the vector holds its new rows.
//
// UI thread only.
template <typename ItemT> class ItemSourceVectorT : public ItemSourceSpanT<ItemT> {
    ZR_TYPED_OBJECT(ItemSourceVectorT<ItemT>, ItemSourceSpanT<ItemT>)

public:
    const std::vector<ItemT>& getItems() const { return items; }
    int getRowCount() const { return int(items.size()); }
    ItemIndex makeRowIndex(int row) { return ItemIndex{0, this, row, 0}; }

protected:
    // Points the rows at the vector again after it changed.
    void itemsChanged() { this->span = items; }

    std::vector<ItemT> items;
};

} // namespace zr
