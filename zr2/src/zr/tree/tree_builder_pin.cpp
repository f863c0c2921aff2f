#include "zr/tree/tree_builder.h"
#include "zr/tree/zr_tree_view.h"

#include <cstdlib>

namespace zr {

void TreeBuilder::setPin(ZRVirtualTreeRow* row) {
    if (row == nullptr || !row->getItemIndex().isValid()) return;
    // A row in a band moves with the band: it cannot hold a place.
    const ZRTreeViewContainer* c = row->parentContainer();
    if (c == nullptr || !c->settled) return;
    if (view.getRowWidget(row->getItemIndex()) != row) return;
    pinIndex = SafeItemIndex(row->getItemIndex());
    pinY = int(row->builtY - view.getScrollPosition());
}

bool TreeBuilder::pinValid() const { return pinIndex.get().isValid() && view.getRowWidget(pinIndex.get()) != nullptr; }

void TreeBuilder::syncPinY() {
    if (!pinIndex.get().isValid()) return;
    if (ZRVirtualTreeRow* row = view.getRowWidget(pinIndex.get())) pinY = int(row->builtY - view.getScrollPosition());
    else pinIndex.reset();
}

void TreeBuilder::keepPinInPlace() {
    const int64_t pos = view.getScrollPosition();
    // At the top the content starts at the top, whatever the pin says.
    if (pos <= 0) return;
    const int64_t moved = pos - lastBuiltPosition;
    if (std::abs(moved) > int64_t(targetExtentAbove) + targetExtentBelow + view.getViewportHeight()) {
        pinIndex.reset();
        return;
    }
    ZRVirtualTreeRow* row = view.getRowWidget(pinIndex.get());
    if (row == nullptr) return;
    scrollByDrift(row->builtY - pos - (pinY - moved));
}

} // namespace zr
