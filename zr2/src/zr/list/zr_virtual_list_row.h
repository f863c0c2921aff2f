#pragma once

#include "zr/list/zr_list_row.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace zr {

class ZRListViewVirtual;

// A row of a virtual list: the cells of one item, recycled for other items
// as the list scrolls. Remembers the item it shows and that item's flags
// at its last update, so the list can tell what changed.
class ZRVirtualListRow : public ZRListRow {
    ZR_TYPED_OBJECT(ZRVirtualListRow, ZRListRow)

public:
    ItemIndex onGetItemIndex() override { return itemIndex; }

    // The cell that starts at a column covers span columns; below 1 it
    // covers the rest of the row.
    void setChildColumnSpan(ZRWidget* child, int span);
    int getChildColumnSpan(const ZRWidget* child) const;
    // Back to a fresh row for the pool: no item, no flags, no spans.
    void clearForReuse();

    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;
    void onResized(qk::Vec2T<int> oldSize) override;
    void onChildRemoved(ZRWidget* child, InvokeInfo info) override;

    ItemIndex itemIndex;
    uint32_t itemFlags = 0;
    ZRListViewVirtual* list = nullptr;

private:
    void placeCells();

    std::vector<std::pair<const ZRWidget*, int>> spans;
};

} // namespace zr
