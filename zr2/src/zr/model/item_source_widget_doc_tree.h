/*
 * Adapts a linked list of ZRWidget nodes to a two-column item source, overriding the value, column
 * and cell methods and leaving the walk through the tree to ItemSourceLinkedListT.
 */
#pragma once

#include "zr/model/item_source_linked_list.h"

namespace zr {

// A widget tree by class name.
class ItemSourceWidgetDocTree : public ItemSourceLinkedListT<ZRWidget> {
    ZR_TYPED_OBJECT(ItemSourceWidgetDocTree, ItemSource)

public:
    ZRValue getValue(const ItemIndex& index, int column) override;
    int getNumColumns() override { return 2; }
    void getColumnParams(int column, ColumnParameters& params) override;
    ZRWidget* createItemWidget(const ItemIndex& index, int column, ZRWidget* reuse, ItemSourceViewer* viewer,
                               int& columnSpan) override;
};

} // namespace zr
