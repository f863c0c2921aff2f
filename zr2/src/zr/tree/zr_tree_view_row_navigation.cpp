/*
 * Walks a tree view's built rows in display order and finds the row widget for an item's row
 * number. The walks share one sibling scan that skips widgets that are not rows and applies a
 * visibility test; the pre-order walks combine it with the child container and the parent row.
 * Each container keeps the numbers of its first and last built row and a sparse flag.
 * noteBuiltRows derives these from the current children and the lookups trust them, so it has to
 * run after rows are added.
 */
#include "zr/tree/zr_tree_view.h"
#include "zr/tree/zr_tree_view_row.h"

namespace zr {

namespace {

// Stricter than isNotGone: a Visible widget with opacity 0 fails here but passes there.
bool isShown(const ZRWidget* w) { return w->getVisibility() == Visibility::Visible && w->getOpacity() > 0; }
bool isNotGone(const ZRWidget* w) { return w->getVisibility() != Visibility::Gone; }

// The first row from `w` on in `step` direction that passes `accept`.
template <typename Step, typename Accept>
ZRVirtualTreeRow* scanRows(ZRWidget* w, Step step, Accept accept) {
    // The scan tests w itself first, so callers that want to leave out the current row pass its
    // sibling.
    for (; w != nullptr; w = step(w))
        if (auto* r = typedCast<ZRVirtualTreeRow>(w); r != nullptr && accept(r)) return r;
    return nullptr;
}
ZRWidget* forward(ZRWidget* w) { return w->getNextSibling(); }
ZRWidget* backward(ZRWidget* w) { return w->getPrevSibling(); }
// Shares its signature with isShown and isNotGone, so a conditional can pick one of them as a
// plain function pointer.
bool anyRow(const ZRWidget*) { return true; }

ZRVirtualTreeRow* descendToLast(ZRVirtualTreeRow* row, bool notGone) {
    while (ZRVirtualTreeRow* last = row->lastChildRow(notGone)) row = last;
    return row;
}

} // namespace

// ---- Rows -------------------------------------------------------------------------------------

bool ZRVirtualTreeRow::isOpen() const {
    // A row that is no longer expanded still counts as open while its container animates, so its
    // children stay reachable during the collapse.
    return childContainer != nullptr && (expanded || childContainer->animating);
}

ZRVirtualTreeRow* ZRVirtualTreeRow::firstChildRow(bool notGone) const {
    if (!isOpen()) return nullptr;
    return scanRows(childContainer->getFirstChild(), forward, notGone ? isNotGone : anyRow);
}

ZRVirtualTreeRow* ZRVirtualTreeRow::lastChildRow(bool notGone) const {
    if (!isOpen()) return nullptr;
    return scanRows(childContainer->getLastChild(), backward, notGone ? isNotGone : anyRow);
}

ZRVirtualTreeRow* ZRVirtualTreeRow::nextVisibleRow() const { return scanRows(getNextSibling(), forward, isShown); }

ZRVirtualTreeRow* ZRVirtualTreeRow::prevVisibleRow() const { return scanRows(getPrevSibling(), backward, isShown); }

ZRVirtualTreeRow* ZRVirtualTreeRow::nextRowPreOrder(bool shown) const {
    if (ZRVirtualTreeRow* child = firstChildRow(shown)) return child;
    // With no child to enter, climb: try the later siblings of this row, then those of its parent,
    // and so on. For A(A1, A2) and B, the row after A2 is B, found one level up.
    for (const ZRVirtualTreeRow* r = this; r != nullptr; r = r->parentRow())
        if (ZRVirtualTreeRow* next = scanRows(r->getNextSibling(), forward, shown ? isShown : anyRow)) return next;
    return nullptr;
}

// Mirror of nextRowPreOrder: the row before B in A(A1, A2), B is A2, the deepest last row under
// the previous sibling. A first sibling is preceded by its parent.
ZRVirtualTreeRow* ZRVirtualTreeRow::prevRowPreOrder(bool shown) const {
    if (ZRVirtualTreeRow* prev = scanRows(getPrevSibling(), backward, shown ? isShown : anyRow))
        return descendToLast(prev, shown);
    return parentRow();
}

ZRVirtualTreeRow* ZRVirtualTreeRow::lastRowPreOrder(bool notGone) const {
    // Gives null, not this row, when the row is closed or has no matching child.
    ZRVirtualTreeRow* last = lastChildRow(notGone);
    return last != nullptr ? descendToLast(last, notGone) : nullptr;
}

// Puts the row straight into its collapsed state. The guards avoid setting a flag or expander
// value that already holds, and the container itself stays, hidden and emptied of rows.
void ZRVirtualTreeRow::setWidgetsCollapsed() {
    if (expanded) setExpandedFlag(false);
    if (expander.getValue() != 0) expander.setValue(0);
    if (childContainer == nullptr) return;
    childContainer->setVisibility(Visibility::Gone);
    childContainer->removeAllRowWidgets();
}

// ---- Containers -------------------------------------------------------------------------------

ZRVirtualTreeRow* ZRTreeViewContainer::getRowWidgetOrNext(int row) const {
    if (row < firstBuiltRow || row > lastBuiltRow) return nullptr;
    if (!sparse) {
        ZRWidget* w = getFirstChild();
        // Without gaps, the position follows from the number: with rows 10 to 14 built, row 12 is
        // two siblings after the first child.
        for (int k = row - firstBuiltRow; k > 0 && w != nullptr; --k) w = w->getNextSibling();
        return typedCast<ZRVirtualTreeRow>(w);
    }
    // With gaps, take the first row at or past the number. With rows 3, 4 and 7 built, asking for
    // 5 gives row 7, which getRowWidget then rejects. This needs the children in ascending row
    // order.
    return scanRows(getFirstChild(), forward, [row](const ZRVirtualTreeRow* r) { return r->getItemIndex().row >= row; });
}

ZRVirtualTreeRow* ZRTreeViewContainer::getRowWidget(int row) const {
    ZRVirtualTreeRow* r = getRowWidgetOrNext(row);
    return r != nullptr && r->getItemIndex().row == row ? r : nullptr;
}

ZRVirtualTreeRow* ZRTreeViewContainer::getRowWidget(const ItemIndex& index) const {
    ZRVirtualTreeRow* r = getRowWidgetOrNext(index.row);
    return r != nullptr && r->getItemIndex() == index ? r : nullptr;
}

int ZRTreeViewContainer::firstRowIdx() const {
    const ZRVirtualTreeRow* r = scanRows(getFirstChild(), forward, anyRow);
    // 0 is also the answer when no row is built, so it does not prove that row 0 exists.
    return r != nullptr ? r->getItemIndex().row : 0;
}

ZRVirtualTreeRow* ZRTreeViewContainer::firstNonHiddenRow() const { return scanRows(getFirstChild(), forward, isNotGone); }

ZRVirtualTreeRow* ZRTreeViewContainer::lastNonHiddenRow() const { return scanRows(getLastChild(), backward, isNotGone); }

ZRVirtualTreeRow* ZRTreeViewContainer::lastRowPreOrder(bool notGone) const {
    ZRVirtualTreeRow* last = scanRows(getLastChild(), backward, isShown);
    return last != nullptr ? descendToLast(last, notGone) : nullptr;
}

ItemIndex ZRTreeViewContainer::parentIndex() const {
    // The root container has no owning row to ask; its parent item is the view's root.
    if (root) return view.getRootIndex();
    const ZRVirtualTreeRow* owner = ownerRow();
    return owner != nullptr ? owner->getItemIndex() : ItemIndex::kInvalidIndex;
}

void ZRTreeViewContainer::removeAllRowWidgets() {
    // The loop below fetches the last row afresh each time, so it ends only because removeRowTree
    // takes that row out of this container.
    setChildTranslation(0);
    while (auto* r = scanRows(getLastChild(), backward, anyRow)) view.getTreeBuilder().removeRowTree(r);
    firstBuiltRow = lastBuiltRow = -1;
    sparse = false;
}

void ZRTreeViewContainer::noteBuiltRows() {
    firstBuiltRow = lastBuiltRow = -1;
    int count = 0;
    for (ZRWidget* w = getFirstChild(); w != nullptr; w = w->getNextSibling()) {
        const ZRVirtualTreeRow* r = typedCast<ZRVirtualTreeRow>(w);
        if (r == nullptr) continue;
        if (count++ == 0) firstBuiltRow = r->getItemIndex().row;
        lastBuiltRow = r->getItemIndex().row;
    }
    // Rows 3, 4 and 7 give a count of 3 against a span of 5, hence sparse; rows 3, 4 and 5 give 3
    // and 3.
    sparse = count > 0 && count != lastBuiltRow - firstBuiltRow + 1;
    built = true;
}

} // namespace zr
