/*
 * Presents the widget registry as rows by copying its entries into an array and pointing the base
 * class's span at it.
 */
#include "resource_editor/item_source_registered_widget_list.h"

namespace zr {

ItemSourceRegisteredWidgetList::ItemSourceRegisteredWidgetList() { take(); }

void ItemSourceRegisteredWidgetList::take() {
    const auto& registered = WidgetRegistry::instance().getEntries();
    entries.assign(registered.begin(), registered.end());
    // Set again after each assign(), which may move the array and leave the old span dangling.
    span = entries;
}

void ItemSourceRegisteredWidgetList::repopulate() {
    // Only the counts are compared: 40 registered against 40 copied returns without a reset.
    if (WidgetRegistry::instance().getEntries().size() == entries.size()) return;
    invokeBeforeSourceReset();
    take();
    invokeAfterSourceReset();
}

ZRValue ItemSourceRegisteredWidgetList::getValue(const ItemIndex& index, int column) {
    const WidgetRegistryEntry* entry = column == 0 ? itemOf(index) : nullptr;
    return entry != nullptr ? ZRValue(qk::ImmutableString(entry->name)) : ZRValue();
}

void ItemSourceRegisteredWidgetList::getColumnParams(int column, ColumnParameters& params) {
    if (column == 0) params.name = qk::ImmutableString("Name");
    else if (column == 1) params.name = qk::ImmutableString("Size");
}

} // namespace zr
