/*
 * Remembers a row by its item index and its top relative to the scroll position, and drops it when
 * no built row has that index.
 */
#include "zr/tree/tree_builder.h"
#include "zr/tree/zr_tree_view.h"

#include <cstdlib>

namespace zr {

void TreeBuilder::setPin(ZRVirtualTreeRow* row) {
    if (row == nullptr || !row->getItemIndex().isValid()) return;
    // A row in a band moves with the band: it cannot hold a place.
    const ZRTreeViewContainer* c = row->parentContainer();
    if (c == nullptr || !c->settled) return;
    // Later lookups go by index, so a widget the view does not return for its own index is
    // refused.
    if (view.getRowWidget(row->getItemIndex()) != row) return;
    pinIndex = SafeItemIndex(row->getItemIndex());
    pinY = int(builtTop(*row) - view.getScrollPosition());
}

bool TreeBuilder::pinValid() const { return pinIndex.get().isValid() && view.getRowWidget(pinIndex.get()) != nullptr; }

void TreeBuilder::syncPinY() {
    if (!pinIndex.get().isValid()) return;
    if (ZRVirtualTreeRow* row = view.getRowWidget(pinIndex.get())) pinY = int(builtTop(*row) - view.getScrollPosition());
    else pinIndex.reset();
}

} // namespace zr
