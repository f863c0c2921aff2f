#include "zr/list/zr_list_view_virtual.h"

namespace zr {

void ZRListViewVirtual::setDragDropTarget(const DragDropInsertIndex& target) {
    const bool none = !target.index.isValid() || target.position == DragDropInsertIndex::None;
    const DragDropInsertIndex next = none ? DragDropInsertIndex{} : target;
    if (next == dropTarget) return;
    dropTarget = next;
    showDropTarget();
}

void ZRListViewVirtual::showDropTarget() {
    if (dropTarget.position == DragDropInsertIndex::None) {
        if (drop.active()) drop.clear();
        return;
    }
    // Rows are looked up again each time: the one that showed the item may
    // show another by now.
    ZRVirtualListRow* row = container.getRowWidget(dropTarget.index);
    if (dropTarget.position == DragDropInsertIndex::Into) {
        drop.removeLine();
        drop.markRow(row);
    } else {
        drop.markRow(nullptr);
        drop.placeLine(getScrollRoot(), row, false);
    }
    invalidate();
}

} // namespace zr
