#include "zr/tree/zr_tree_view.h"
#include "zr/tree/zr_tree_view_row.h"

namespace zr {

namespace {

bool notGoneRow(const ZRWidget* w) { return w->getVisibility() != Visibility::Gone; }
bool shownRow(const ZRWidget* w) { return w->getVisibility() == Visibility::Visible && w->getOpacity() > 0; }

ZRVirtualTreeRow* asRow(ZRWidget* w) { return w != nullptr ? typedCast<ZRVirtualTreeRow>(w) : nullptr; }

// The first (or last) row from `w` on, stepping by `step`, that passes `ok`.
template <class Ok>
ZRVirtualTreeRow* scan(ZRWidget* w, ZRWidget* (ZRWidget::*step)() const, Ok ok) {
    for (; w != nullptr; w = (w->*step)())
        if (ZRVirtualTreeRow* r = asRow(w); r != nullptr && ok(r)) return r;
    return nullptr;
}

// Descends from `row` through open rows to its deepest last descendant.
ZRVirtualTreeRow* deepestLast(ZRVirtualTreeRow* row, bool notGone) {
    while (row != nullptr)
        if (ZRVirtualTreeRow* child = row->lastChildRow(notGone)) row = child;
        else break;
    return row;
}

} // namespace

bool ZRVirtualTreeRow::isOpen() const { return expanded || (childContainer != nullptr && childContainer->animating); }

ZRVirtualTreeRow* ZRVirtualTreeRow::firstChildRow(bool notGone) const {
    if (childContainer == nullptr || !isOpen()) return nullptr;
    return scan(childContainer->getFirstChild(), &ZRWidget::getNextSibling,
                [&](const ZRVirtualTreeRow* r) { return !notGone || notGoneRow(r); });
}

ZRVirtualTreeRow* ZRVirtualTreeRow::lastChildRow(bool notGone) const {
    if (childContainer == nullptr || !isOpen()) return nullptr;
    return scan(childContainer->getLastChild(), &ZRWidget::getPrevSibling,
                [&](const ZRVirtualTreeRow* r) { return !notGone || notGoneRow(r); });
}

ZRVirtualTreeRow* ZRVirtualTreeRow::nextVisibleRow() const {
    return scan(getNextSibling(), &ZRWidget::getNextSibling, shownRow);
}

ZRVirtualTreeRow* ZRVirtualTreeRow::prevVisibleRow() const {
    return scan(getPrevSibling(), &ZRWidget::getPrevSibling, shownRow);
}

ZRVirtualTreeRow* ZRVirtualTreeRow::nextRowPreOrder(bool shownOnly) const {
    if (parentContainer() == nullptr) return nullptr;
    if (ZRVirtualTreeRow* child = firstChildRow(shownOnly)) return child;
    for (const ZRVirtualTreeRow* r = this; r != nullptr; r = r->parentRow()) {
        ZRVirtualTreeRow* next = shownOnly ? r->nextVisibleRow() : asRow(r->getNextSibling());
        if (next != nullptr) return next;
    }
    return nullptr;
}

ZRVirtualTreeRow* ZRVirtualTreeRow::prevRowPreOrder(bool shownOnly) const {
    if (parentContainer() == nullptr) return nullptr;
    ZRVirtualTreeRow* prev = shownOnly ? prevVisibleRow() : asRow(getPrevSibling());
    if (prev == nullptr) return parentRow();
    return deepestLast(prev, shownOnly);
}

ZRVirtualTreeRow* ZRVirtualTreeRow::lastRowPreOrder(bool notGone) const {
    ZRVirtualTreeRow* last = lastChildRow(notGone);
    return last != nullptr ? deepestLast(last, notGone) : nullptr;
}

ZRVirtualTreeRow* ZRTreeViewContainer::getRowWidgetOrNext(int row) const {
    if (firstBuiltRow < 0 || row > lastBuiltRow) return nullptr;
    return scan(getFirstChild(), &ZRWidget::getNextSibling,
                [&](const ZRVirtualTreeRow* r) { return r->getItemIndex().row >= row; });
}

ZRVirtualTreeRow* ZRTreeViewContainer::getRowWidget(int row) const {
    if (row < firstBuiltRow || row > lastBuiltRow) return nullptr;
    ZRVirtualTreeRow* r = getRowWidgetOrNext(row);
    return r != nullptr && r->getItemIndex().row == row ? r : nullptr;
}

ZRVirtualTreeRow* ZRTreeViewContainer::getRowWidget(const ItemIndex& index) const {
    ZRVirtualTreeRow* r = getRowWidget(index.row);
    return r != nullptr && r->getItemIndex() == index ? r : nullptr;
}

int ZRTreeViewContainer::firstRowIdx() const {
    const ZRVirtualTreeRow* r = asRow(getFirstChild());
    return r != nullptr ? r->getItemIndex().row : 0;
}

ZRVirtualTreeRow* ZRTreeViewContainer::firstNonHiddenRow() const {
    return scan(getFirstChild(), &ZRWidget::getNextSibling, notGoneRow);
}

ZRVirtualTreeRow* ZRTreeViewContainer::lastNonHiddenRow() const {
    return scan(getLastChild(), &ZRWidget::getPrevSibling, notGoneRow);
}

ZRVirtualTreeRow* ZRTreeViewContainer::lastRowPreOrder(bool notGone) const {
    return deepestLast(scan(getLastChild(), &ZRWidget::getPrevSibling, shownRow), notGone);
}

ItemIndex ZRTreeViewContainer::parentIndex() const {
    if (const ZRVirtualTreeRow* owner = ownerRow()) return owner->getItemIndex();
    return view.getRootIndex();
}

void ZRTreeViewContainer::removeAllRowWidgets() {
    setChildTranslation(0);
    // The builder forgets each row first: its list must hold no removed row.
    while (ZRVirtualTreeRow* r = asRow(getLastChild())) {
        if (ZRTreeViewContainer* inner = r->getChildContainer()) inner->removeAllRowWidgets();
        view.getTreeBuilder().releaseRow(r);
        view.removeRowWidget(r);
    }
    firstBuiltRow = lastBuiltRow = -1;
    sparse = false;
}

void ZRTreeViewContainer::noteBuiltRows() {
    firstBuiltRow = lastBuiltRow = -1;
    int count = 0;
    for (ZRWidget* w = getFirstChild(); w != nullptr; w = w->getNextSibling()) {
        const ZRVirtualTreeRow* r = asRow(w);
        if (r == nullptr) continue;
        if (count++ == 0) firstBuiltRow = r->getItemIndex().row;
        lastBuiltRow = r->getItemIndex().row;
    }
    sparse = count > 0 && count != lastBuiltRow - firstBuiltRow + 1;
    built = true;
}

} // namespace zr
