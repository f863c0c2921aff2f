#pragma once

#include "zr/model/item_source_linked_list.h"

namespace zr {

class ZRLabel;

// The label cell of the tree sources: `reuse` when it is a label, else a new
// squeezable, left-aligned one; it shows the value's text.
ZRLabel* reuseTreeLabel(ZRWidget* reuse, const ZRValue& value);

// A resource node tree with each node's name, value and parse positions,
// for document structure views.
class ItemSourceNodeTree : public ItemSourceLinkedListT<ZRNode> {
    ZR_TYPED_OBJECT(ItemSourceNodeTree, ItemSource)

public:
    ZRValue getValue(const ItemIndex& index, int column) override;
    int getNumColumns() override { return 5; }
    void getColumnParams(int column, ColumnParameters& params) override;
    ZRWidget* createItemWidget(const ItemIndex& index, int column, ZRWidget* reuse, ItemSourceViewer* viewer,
                               int& columnSpan) override;
};

} // namespace zr
