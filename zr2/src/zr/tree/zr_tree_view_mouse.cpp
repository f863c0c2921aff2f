/*
 * Turns pointer events into selection, expansion, editing, row clicks, hover and sorting. A
 * handler first climbs from the event's widget to its row, and drops rows that belong to another
 * tree nested in this one. Most of the pointer work runs through handleMouseOrClickEvent, which
 * asks clickActions what the event means in the current click mode and then selects, toggles,
 * edits and reports the click in that order. Both validateList and the callbacks can rebind or
 * delete a row, so rows are held by safe pointers and the item index is copied before such calls.
 */
#include "zr/list/zr_column_button.h"
#include "zr/tree/tree_container_rows.h"
#include "zr/tree/zr_tree_view.h"
#include "zr/widget/widget_event.h"
#include "zr/widget/widget_listener.h"

#include <algorithm>

namespace zr {

namespace {

// Starts at the widget itself and returns the nearest row, or null. In a tree nested in a cell
// that is the inner tree's row, which is why callers compare tree() with themselves.
ZRVirtualTreeRow* rowAbove(ZRWidget* w) {
    for (; w != nullptr; w = w->getParent())
        if (auto* row = typedCast<ZRVirtualTreeRow>(w)) return row;
    return nullptr;
}

} // namespace

// Splits an event into three answers: select the item, report a single click, report a double
// click. Which event carries each of them depends on the click mode and on selectOnHover.
ZRTreeView::ClickActions ZRTreeView::clickActions(const WidgetEvent& ev, bool onRowItself) const {
    ClickActions a;
    const bool left = ev.button == MouseButton::Left;
    const bool down = ev.type == EventType::MouseDown;
    // Each second click of a fast series counts as a double click: counts 2 and 4 do, 1 and 3 do
    // not.
    const bool evenCount = ev.count >= 2 && ev.count % 2 == 0;
    // A press on a cell in content-down mode acts like down mode.
    const bool pressMode = clickMode == TreeClickMode::Down || (clickMode == TreeClickMode::ContentDown && !onRowItself);
    if (pressMode) {
        a.select = a.single = down && left && ev.count == 1;
        a.twice = down && left && evenCount;
    } else if (selectOnHover) {
        a.select = down && left && ev.count == 1;
        a.twice = down && left && evenCount;
        // Hovering has already selected the item, so the release is the click, unless it was
        // cancelled meanwhile.
        a.single = ev.type == EventType::MouseUp && !getCancelClick();
    } else {
        // In the default mode the double click acts on its second press, while selection and the
        // single click wait for the Click event. Selecting needs the left button; the single click
        // is reported for any button.
        a.twice = down && left && evenCount;
        a.select = ev.type == EventType::Click && ev.count == 1 && left;
        a.single = ev.type == EventType::Click;
    }
    return a;
}

bool ZRTreeView::handleMouseOrClickEvent(const WidgetEvent& ev) {
    if (ev.target == this) return false;
    ZRVirtualTreeRow* found = rowAbove(ev.target);
    if (found == nullptr || &found->tree() != this) return false;
    // A companion's events are left unhandled here, so clicking one neither selects nor toggles
    // the row beside it.
    if (hasCompanions && found->isCompanionTarget(ev.target)) return false;
    WidgetSafePtrT<ZRVirtualTreeRow> row(found);
    validateList();
    if (row.get() == nullptr || !row->getItemIndex().isValid()) return false;
    // A copy, since the row may show another item after a callback; stillShows compares against
    // it.
    const ItemIndex index = row->getItemIndex();
    auto stillShows = [&] { return row.get() != nullptr && row->getItemIndex() == index; };
    if (ev.type == EventType::MouseDown && dragFromContentOnly)
        drag.pressOnContent = isPointOnRowContent(row.get(), ev.target->convertToRoot(qk::Vec2T<int>{ev.targetX, ev.targetY}));
    // The drag logic sees the event before any click action and can take it over.
    if (handleDragStart(ev, row.get())) return true;
    const bool onRowItself = ev.target == row.get();
    ClickActions a = clickActions(ev, onRowItself);
    const bool pressMode = clickMode == TreeClickMode::Down || (clickMode == TreeClickMode::ContentDown && !onRowItself);
    // A press on one of several selected rows keeps them for a drag; the
    // click that follows without one selects only that row.
    if (pressMode && selectMode == ItemSelectMode::Multi && ev.modifierKeys == 0 && isSelected(index)) {
        if (ev.type == EventType::MouseDown) a.select = false;
        else if (ev.type == EventType::Click && ev.count == 1 && ev.button == MouseButton::Left) a.select = true;
    }
    bool handled = false;
    if (a.select && canSelect(ItemSelectReason::Click) && isInteractable(index)) {
        handled = selectFromMousePress(index, ev.modifierKeys);
        // The selection callback rebuilt the list: the row is gone or shows another item, so the
        // remaining steps would hit the wrong one.
        if (!stillShows()) return true;
    }
    // With singleClickExpand the Click event toggles, otherwise the second press does. A modifier
    // key rules out both, so extending a selection leaves the expansion alone.
    const bool toggle = singleClickExpand ? ev.type == EventType::Click : a.twice;
    if (toggle && isTree && ev.modifierKeys == 0 && stillShows() && index.maybeHasChildren()) {
        setIndexExpanded(index, !isIndexExpanded(index));
        handled = true;
    }
    if (a.twice && editingEnabled && edit.editOnDoubleClick && ev.modifierKeys == 0 && stillShows() &&
        editCellAt(row.get(), ev.target))
        return true;
    if (a.twice || a.single) {
        // In hover mode the selected item is the one reported, even if it differs from the item of
        // the row that was hit.
        const ItemIndex target = selectOnHover ? selectedIndex.get() : index;
        handled = handleRowClick(target, stillShows() ? row.get() : nullptr, a.twice ? 2 : 1, ev.modifierKeys) ||
                  handled;
        if (a.single && ev.type == EventType::MouseDown && onRowItself) setCancelClick(true);
        if (!stillShows()) return true;
    }
    return handled;
}

// ---- Hit test ----------------------------------------------------------------------------

ZRWidget* ZRTreeView::getWidgetAt(qk::Vec2T<int> point, bool deep, const ZRWidget* exclude) const {
    ZRWidget* hit = ZRListBoxBase::getWidgetAt(point, deep, exclude);
    ZRVirtualTreeRow* row = rowAbove(hit);
    if (row == nullptr || &row->tree() != this) return hit;
    const ItemIndex& index = row->getItemIndex();
    if (!index.isValid() || (index.source->getFlags(index) & ItemFlags::Separator) == 0) return hit;
    // A separator hands the point to its nearest neighbour that is not one,
    // looking first on the side of the half that was hit.
    const std::vector<ZRVirtualTreeRow*>& rows = builder.getBuiltRows();
    const auto at = std::find(rows.begin(), rows.end(), row);
    if (at == rows.end()) return hit;
    // Decides by the half that was hit. In a separator 8 high, y 3 lies in the upper half and
    // looks above first; y 4 already looks below first.
    const bool lower = row->convertFromAncestor(point, this).y >= treewalk::ownHeight(*row) / 2;
    auto usable = [](ZRVirtualTreeRow* r) {
        const ItemIndex& i = r->getItemIndex();
        return i.isValid() && (i.source->getFlags(i) & ItemFlags::Separator) == 0 && !r->isSticky();
    };
    // The second round tries the other side, for a separator at the very top or bottom of the
    // built rows.
    for (bool below : {lower, !lower}) {
        if (below) {
            for (auto it = at + 1; it != rows.end(); ++it)
                if (usable(*it)) return *it;
        } else {
            for (auto it = at; it != rows.begin();)
                if (usable(*--it)) return *it;
        }
    }
    // No neighbour qualifies, so the separator's own row takes the point.
    return row;
}

// ---- Hover -----------------------------------------------------------------------------

bool ZRTreeView::handleHoverEvent(const WidgetEvent& ev) {
    // Works from the view's current hovered widget, not from the event's target.
    ZRWidget* hovered = getHoveredWidget();
    ZRVirtualTreeRow* row = rowAbove(hovered);
    ZRWidget* captured = getCapturedWidget();
    // Companions are the owner's widgets; a drag elsewhere keeps rows unhovered.
    if (row != nullptr && (&row->tree() != this || !rootContainer.isAncestorOf(row) ||
                           (hasCompanions && row->isCompanionTarget(hovered)) ||
                           (captured != nullptr && !rootContainer.isAncestorOf(captured))))
        row = nullptr;
    setHoveredRow(row, ev.touch);
    return true;
}

// A null row clears the hover. The old row loses its state before the new one gets it, so at most
// one row is marked through here.
void ZRTreeView::setHoveredRow(ZRVirtualTreeRow* row, bool touch) {
    if (getIgnoreInput() || row == hoveredRow) return;
    if (hoveredRow != nullptr) hoveredRow->getInnerRow().setState(WidgetState::Hovered, false);
    // A touch moves the hovered row but never shows hover.
    if (row != nullptr) row->getInnerRow().setState(WidgetState::Hovered, !touch);
    hoveredRow = row;
    // validateList may delete the row just marked; the index is then invalid instead of being read
    // from a dead row.
    WidgetSafePtrT<ZRVirtualTreeRow> held(row);
    validateList();
    const ItemIndex index = held.get() != nullptr ? held->getItemIndex() : ItemIndex::kInvalidIndex;
    // A disabled item can still have its row marked, but it does not become the hovered index.
    hoveredIndex = isInteractable(index) ? index : ItemIndex::kInvalidIndex;
    // Leaving the rows passes an invalid index to the selection, except in SingleNoDeselect mode,
    // where the last item has to stay selected.
    if (selectOnHover && canSelect(ItemSelectReason::Hover) &&
        (selectMode != ItemSelectMode::SingleNoDeselect || hoveredIndex.isValid()))
        selection.setFocusIndex(hoveredIndex.get(), SelectOperation::Set, ItemSelectReason::Hover, false);
}

// ---- Context menus and the header ----------------------------------------------------------

bool ZRTreeView::routeContextMenu(const WidgetEvent& ev) {
    if (ev.target == this || !rootContainer.isAncestorOf(ev.target)) return false;
    WidgetSafePtrT<ZRVirtualTreeRow> row(rowAbove(ev.target));
    if (row.get() == nullptr) return false;
    // Converted before validateList, which may remove the target widget and its place in the tree.
    const qk::Vec2T<int> at = convertFromRoot(ev.target->convertToRoot(qk::Vec2T<int>{ev.targetX, ev.targetY}));
    validateList();
    // The owner hears the menu request from the view, with the row's item.
    if (row.get() != nullptr && row->getItemIndex().isValid()) {
        WidgetEvent copy = ev;
        copy.setItemIndex(row->getItemIndex());
        copy.targetX = at.x;
        copy.targetY = at.y;
        invokeEvent(copy);
    }
    // Handled even if the row vanished during validation; no menu event is sent in that case.
    return true;
}

bool ZRTreeView::handleHeaderButtonClick(const WidgetEvent& ev) {
    ItemSource* source = getSource();
    auto* button = typedCast<ZRColumnButton>(ev.target);
    if (source == nullptr || button == nullptr || !source->canSort()) return false;
    const int c = button->getColumnIndex();
    ZRListHeader& header = getHeader();
    const int sorted = header.getSortIndicatorColumn();
    const ColumnSort d = header.getSortIndicatorDirection();
    // Ascending, then descending, then back to the source's own order.
    int column = c;
    ItemSource::SortOrder order = ItemSource::SortOrder::Ascending;
    if (sorted == c && d == ColumnSort::Ascending) order = ItemSource::SortOrder::Descending;
    else if (sorted == c && d == ColumnSort::Descending) column = -1;
    // The indicator changes only when the source accepts the sort. The cast needs SortOrder and
    // ColumnSort to give both directions the same numeric values.
    if (source->sort(order, column)) header.setSortIndicator(column, ColumnSort(uint8_t(order)));
    return true;
}

// ---- Items of widgets --------------------------------------------------------------------------

ItemIndex ZRTreeView::findItemIndex(const ZRWidget* widget) {
    ZRVirtualTreeRow* found = rowAbove(const_cast<ZRWidget*>(widget));
    if (found == nullptr || &found->tree() != this) return ItemIndex::kInvalidIndex;
    WidgetSafePtrT<ZRVirtualTreeRow> row(found);
    validateList();
    return row.get() != nullptr ? row->getItemIndex() : ItemIndex::kInvalidIndex;
}

bool ZRTreeView::invokeRowClick(const ItemIndex& index, int clickCount) {
    if (!index.isValid()) return false;
    // Rows must be up to date before the lookup. An item without a row widget gets no click, and
    // the selection is not changed here.
    validateList();
    ZRVirtualTreeRow* row = getRowWidget(index);
    if (row == nullptr || !row->getItemIndex().isValid()) return false;
    return handleRowClick(index, row, clickCount, 0);
}

} // namespace zr
