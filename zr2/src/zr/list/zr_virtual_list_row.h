#pragma once

#include "zr/list/zr_list_row.h"

#include <cstdint>

namespace zr {

class ZRListViewVirtual;

// A row of a virtual list: the cells of one item, recycled for other items
// as the list scrolls. Remembers the item it shows and that item's flags
// at its last update, so the list can tell what changed.
class ZRVirtualListRow : public ZRListRow {
    ZR_TYPED_OBJECT(ZRVirtualListRow, ZRListRow)

public:
    ItemIndex onGetItemIndex() override { return itemIndex; }
    // Back to a fresh row for the pool: no item, no flags.
    void clearForReuse() {
        itemIndex = ItemIndex{};
        itemFlags = 0;
    }

    ItemIndex itemIndex;
    uint32_t itemFlags = 0;
    ZRListViewVirtual* list = nullptr;
};

} // namespace zr
