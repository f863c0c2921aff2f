#pragma once

#include "zr/model/item_source_span.h"
#include "zr/resource/property/widget_registry.h"

#include <vector>

namespace zr {

// The widget classes resources can create, in registration order, with
// their names in the first column; the second ("Size") stays empty.
class ItemSourceRegisteredWidgetList : public ItemSourceSpanT<WidgetRegistryEntry> {
    ZR_TYPED_OBJECT(ItemSourceRegisteredWidgetList, ItemSourceSpanT<WidgetRegistryEntry>)

public:
    ItemSourceRegisteredWidgetList();

    // Follows the registry when classes were registered since (announced
    // as a reset); nothing otherwise.
    void repopulate();

    ZRValue getValue(const ItemIndex& index, int column) override;
    int getNumColumns() override { return 2; }
    void getColumnParams(int column, ColumnParameters& params) override;

private:
    void take();

    // The registry keeps its entries in a deque; the rows need one array.
    std::vector<WidgetRegistryEntry> entries;
};

} // namespace zr
