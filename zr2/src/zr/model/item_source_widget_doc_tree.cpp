/*
 * Turns widgets into rows of text: getValue supplies a widget's class name or a marker for a set
 * ID, and createItemWidget puts that value into a tree label.
 */
#include "zr/model/item_source_widget_doc_tree.h"

#include "zr/controls/zr_label.h"
#include "zr/model/item_source_node_tree.h"

namespace zr {

ZRValue ItemSourceWidgetDocTree::getValue(const ItemIndex& index, int column) {
    const ZRWidget* widget = index.isValid() ? nodeOf(index) : nullptr;
    if (widget == nullptr) return {};
    if (column == 0) return ZRValue(qk::ImmutableString(widget->className()));
    // Ids are hashes; their names are not kept.
    if (column == 1) return ZRValue(qk::ImmutableString(widget->getID() != 0 ? "(unavailable)" : ""));
    return {};
}

void ItemSourceWidgetDocTree::getColumnParams(int column, ColumnParameters& params) {
    if (column == 0) params.name = qk::ImmutableString("Type");
    if (column == 1) params.name = qk::ImmutableString("ID");
}

ZRWidget* ItemSourceWidgetDocTree::createItemWidget(const ItemIndex& index, int column, ZRWidget* reuse,
                                                    ItemSourceViewer*, int&) {
    // Only an index with a source and a row of 0 or more gets a cell; for others reuse is not even
    // passed on.
    if (index.source == nullptr || index.row < 0) return nullptr;
    return reuseTreeLabel(reuse, getValue(index, column));
}

} // namespace zr
