/*
 * Makes sure the row at a position is built along with its parents, and lists the built rows in
 * tree order. Parents are handled from the outermost in, because a row lives in the child
 * container of the row above it. The listing half walks down through open rows and also stores the
 * origin that builtTop adds to a row's y.
 */
#include "zr/tree/tree_builder.h"

#include "zr/tree/tree_container_rows.h"
#include "zr/tree/zr_tree_view.h"

#include <algorithm>

namespace zr {

using treewalk::measure;
using treewalk::place;

ZRVirtualTreeRow* TreeBuilder::createParentRows(BParams& params, const ListviewTreeState::Position& position,
                                                const ItemIndex& root) {
    if (!position.index.isValid()) return nullptr;
    view.getRootContainer().setChildTranslation(0);
    return createParentRowsRecursive(params, position, root, true);
}

// Recurses to the parent before touching this level, so the container it needs exists. A null from
// a level above ends the whole chain. The parents, but not the innermost row, are marked as having
// their inner row outside the cache.
ZRVirtualTreeRow* TreeBuilder::createParentRowsRecursive(BParams& params, const ListviewTreeState::Position& position,
                                                         const ItemIndex& root, bool innermost) {
    const ItemIndex& index = position.index;
    if (!index.isValid()) return nullptr;
    const ItemIndex parent = index.source->getIndexParent(index);
    ZRTreeViewContainer* container = &view.getRootContainer();
    if (!(parent == root)) {
        ZRVirtualTreeRow* up =
            createParentRowsRecursive(params, view.getTreeState().parentPosition(position), root, false);
        if (up == nullptr) return nullptr;
        container = &treewalk::childContainerOf(*up);
    }
    ZRVirtualTreeRow* found = container->getRowWidgetOrNext(index.row);
    ZRVirtualTreeRow* row = found;
    if (found != nullptr && found->getItemIndex() == index) {
        if (!innermost) found->setInnerRowOutsideCache(true);
        place(*found, 0, measure(*found));
        if (ZRTreeViewContainer* c = found->getChildContainer()) c->setChildTranslation(0);
    } else {
        // With rows 5 to 9 built, row 12 finds no next row and goes last.
        ZRVirtualTreeRow* before = found;
        // Past the built range the row goes last, before it first.
        if (before == nullptr && container->lastBuiltRow >= index.row) before = treewalk::firstRow(*container);
        ItemSelection::Cursor cursor;
        row = createWalkRow(params, cursor, *container, index, before);
        if (!innermost) row->setInnerRowOutsideCache(true);
        place(*row, 0, measure(*row));
        // A negative firstBuiltRow means nothing is built yet, so the range starts as this one
        // row.
        if (container->firstBuiltRow < 0) {
            container->firstBuiltRow = container->lastBuiltRow = index.row;
        } else {
            container->firstBuiltRow = std::min(container->firstBuiltRow, index.row);
            container->lastBuiltRow = std::max(container->lastBuiltRow, index.row);
        }
    }
    // The range may now span rows that were not built. Adding row 12 to rows 5 to 9 gives 6
    // widgets for a range of 8, so the container is marked sparse. The flag is just set here, not
    // cleared.
    int count = 0;
    for (ZRVirtualTreeRow* r = treewalk::firstRow(*container); r != nullptr; r = treewalk::nextRow(*r)) ++count;
    if (count != container->lastBuiltRow - container->firstBuiltRow + 1) container->sparse = true;
    return row;
}

namespace {
// A row goes in before its children, which gives tree order. isOpen must imply a child container,
// as the pointer is used unchecked.
void appendOpenRows(ZRTreeViewContainer& container, std::vector<ZRVirtualTreeRow*>& out) {
    for (ZRVirtualTreeRow* r = treewalk::firstRow(container); r != nullptr; r = treewalk::nextRow(*r)) {
        out.push_back(r);
        if (r->isOpen()) appendOpenRows(*r->getChildContainer(), out);
    }
}
} // namespace

int64_t TreeBuilder::builtTop(const ZRVirtualTreeRow& row) const {
    return treewalk::yInRoot(row) + builtOrigin;
}

int TreeBuilder::preOrderOf(const ZRVirtualTreeRow& row) const {
    return plainRowsBefore(row.getItemIndex());
}

// Refreshes the row list and builtOrigin together. Call it again after the translation, overscroll
// or position changes, or builtTop works from an old origin.
void TreeBuilder::collectBuiltRows() {
    built.clear();
    appendOpenRows(view.getRootContainer(), built);
    builtOrigin = int64_t(view.getRootContainer().getChildTranslation1D()) + appliedOverscroll + clampedPosition();
}

// Sorts by the count from the tree state, not by widget order, and works that count out once per
// row before sorting.
std::vector<TreeBuilder::RowInPreOrder> TreeBuilder::rowsInPreOrder(ZRTreeViewContainer& container) const {
    std::vector<ZRVirtualTreeRow*> rows;
    appendOpenRows(container, rows);
    std::vector<RowInPreOrder> out;
    out.reserve(rows.size());
    for (ZRVirtualTreeRow* r : rows) out.push_back({r, preOrderOf(*r)});
    std::sort(out.begin(), out.end(), [](const RowInPreOrder& a, const RowInPreOrder& b) { return a.preOrder < b.preOrder; });
    return out;
}

} // namespace zr
