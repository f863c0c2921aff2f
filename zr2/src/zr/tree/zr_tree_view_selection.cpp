/*
 * Turns key presses, clicks and direct calls into changes of the selection source, and carries the
 * source's notifications back into the row widgets. Requests first pass canSelect; presses are
 * then reduced to a rule that applySelectRule carries out. The change callbacks update the cached
 * selected and focused indices and the row pointers that go with them. While the builder reports
 * its rows as stale, the callbacks update only the indices and leave the row widgets alone.
 */
#include "zr/list/list_select_reason.h"
#include "zr/tree/zr_tree_view.h"
#include "zr/widget/widget_event.h"

namespace zr {

namespace {
using Op = ItemSelectionSource::SelectOperation;
using namespace modifier;
} // namespace

bool ZRTreeView::canSelect(ItemSelectReason reason) const {
    // The cast is needed because this method is const while the helper takes a pointer to a
    // mutable selection source.
    return canSelectItems(getSource(), const_cast<ItemSelectionSource*>(&selection), selectMode, reason);
}

bool ZRTreeView::canSelect() const {
    return canSelectItems(getSource(), const_cast<ItemSelectionSource*>(&selection), selectMode);
}

// The row counts among the direct children of the view's root. Without a valid root, the invalid
// index is what gets passed on as the new focus.
bool ZRTreeView::selectIndex(int row, ItemSelectReason reason) {
    if (!canSelect(reason)) return false;
    const ItemIndex root = getRootIndex();
    const ItemIndex child = root.isValid() ? getSource()->getIndexChild(row, root) : ItemIndex::kInvalidIndex;
    return selection.setFocusIndex(child, Op::Set, reason, false);
}

bool ZRTreeView::selectIndex(const ItemIndex& index, ItemSelectReason reason) {
    return canSelect(reason) && selection.setFocusIndex(index, Op::Set, reason, false);
}

bool ZRTreeView::selectIndex(const ItemIndex& index, SelectOperation op, ItemSelectReason reason) {
    return canSelect(reason) && selection.setFocusIndex(index, op, reason, false);
}

bool ZRTreeView::selectItems(const ItemSelection& items, SelectOperation op, ItemSelectReason reason) {
    return canSelect(reason) && selection.select(items, op, reason, false);
}

bool ZRTreeView::selectFirstIndex(ItemSelectReason reason) {
    if (!canSelect(reason)) return false;
    const ItemIndex first = getRootIndex().getFirstInteractableChild();
    selection.setFocusIndex(first, Op::Set, reason, false);
    // Reports whether there was an interactable row to select, not whether the selection changed.
    return first.isValid();
}

bool ZRTreeView::selectAll(ItemSelectReason reason) {
    if (!canSelect(reason)) return false;
    if (selectMode == ItemSelectMode::Single || selectMode == ItemSelectMode::SingleNoDeselect) {
        // A single selection is never widened; an empty one gets the first row.
        if (!selection.empty()) return false;
        selection.setFocusIndex(getRootIndex().getFirstInteractableChild(), Op::Set, reason, false);
        return true;
    }
    // Past the single modes, only Multi can select everything; other modes are refused.
    if (selectMode != ItemSelectMode::Multi) return false;
    ItemSelection all;
    // A tree has its tree state collect the items, while a flat list needs just one range under
    // the root.
    if (isTree) {
        treeState.buildSelectionAll(all);
    } else {
        const ItemIndex root = getRootIndex();
        const int n = getSource()->getNumChildren(root);
        if (n <= 0) return false;
        // Range ends are inclusive: 5 children give rows 0 to 4. The check above keeps an empty
        // list from producing a range that ends at -1.
        all.append(ItemIndexRange(root, 0, n - 1));
    }
    selection.select(all, Op::Set, reason, false);
    return true;
}

bool ZRTreeView::isSelected(const ItemIndex& index) { return selection.isSelected(index); }

void ZRTreeView::getSelectedIndices(std::vector<ItemIndex>& out) { selection.getSelectedIndices(out); }

namespace {

// Local to this file, so a rule travels to applySelectRule as a uint8_t and is cast back there.
enum class SelectRule { Nothing, Focus, MoveFocus, Toggle, Range, AddRange };

// What a press with these modifiers does, once the mode has dropped the
// modifiers it ignores.
SelectRule ruleFor(ModifierKeys m, bool mouse) {
    // Matches the exact combination, so one leftover modifier leads to Nothing: shift with ctrl is
    // not a Range. Callers must therefore strip what their mode ignores first.
    switch (m) {
    case kNone: return SelectRule::Focus;
    case kShift: return SelectRule::Range;
    // Super with a click toggles the item, while super with a key moves the focus and leaves the
    // selection as it is.
    case kSuper: return mouse ? SelectRule::Toggle : SelectRule::MoveFocus;
    case kShift | kSuper: return SelectRule::AddRange;
    default: return SelectRule::Nothing;
    }
}

} // namespace

bool ZRTreeView::selectFromKeyPress(const ItemIndex& index, ModifierKeys modifiers) {
    if (!canSelect(ItemSelectReason::Key)) return false;
    // SingleNoDeselect drops every modifier, so each key press selects the item it lands on.
    // Single keeps super, so the focus can still move alone: shift with super becomes MoveFocus
    // there, not AddRange.
    if (selectMode == ItemSelectMode::SingleNoDeselect) modifiers = kNone;
    else if (selectMode == ItemSelectMode::Single) modifiers &= ~(kShift | kAlt);
    else modifiers &= ~kAlt;
    return applySelectRule(index, uint8_t(ruleFor(modifiers, false)), ItemSelectReason::Key);
}

bool ZRTreeView::selectFromMousePress(const ItemIndex& index, ModifierKeys modifiers) {
    if (!canSelect(ItemSelectReason::Click)) return false;
    // Outside Multi only ctrl survives, so a click with shift or super is a plain selecting click.
    if (selectMode == ItemSelectMode::Multi) modifiers &= ~kAlt;
    else modifiers &= kCtrl;
    const SelectRule rule = ruleFor(modifiers, true);
    // A press with ctrl belongs to the context menu: taken, nothing selected.
    if (rule == SelectRule::Nothing) return true;
    return applySelectRule(index, uint8_t(rule), ItemSelectReason::Click);
}

// The single-item rules finish inside the switch with one focus call; only the two range rules go
// on below it.
bool ZRTreeView::applySelectRule(const ItemIndex& index, uint8_t ruleValue, ItemSelectReason reason) {
    const auto rule = SelectRule(ruleValue);
    switch (rule) {
    case SelectRule::Nothing: return false;
    case SelectRule::Focus: return selection.setFocusIndex(index, Op::Set, reason, false);
    case SelectRule::MoveFocus: return selection.setFocusIndex(index, Op::None, reason, false);
    case SelectRule::Toggle: return selection.setFocusIndex(index, Op::Toggle, reason, false);
    case SelectRule::Range:
    case SelectRule::AddRange: break;
    }
    // A plain range replaces the previous step's range from the same anchor;
    // with super it joins the selection and the anchor moves on.
    const ItemIndex anchor = selection.anchorIndex.isValid() ? selection.anchorIndex.get() : index;
    // Only the focus moves here; the selecting is left to the range built below. With the anchor
    // at row 2 and a press on row 5 in a flat list, that range is rows 2 to 5.
    selection.setFocusIndex(index, Op::None, reason, true);
    ItemSelection range;
    if (isTree) treeState.buildSelection(anchor, index, range);
    else range.append(ItemIndexRange(getRootIndex(), anchor.row, index.row));
    // Both rules add; the last argument is what sets Range apart from AddRange.
    return selection.select(range, Op::Add, reason, rule == SelectRule::Range);
}

uint32_t ZRTreeView::selectReasonToId(ItemSelectReason reason) { return listSelectReasonToId(reason); }

ItemSelectReason ZRTreeView::idToSelectReason(uint32_t id) { return listIdToSelectReason(id); }

// ---- Following the selection source ------------------------------------------------------

void ZRTreeView::onSelectionChanged(const ItemSelection& deselected, const ItemSelection& selected,
                                    ItemSelectReason reason) {
    // Ignores notifications that arrive while the view has no source or the selection works on a
    // different one, since their indices would not belong to these rows.
    if (getSource() == nullptr || selection.getSource() != getSource()) return;
    newRowSelectionValid = false;
    // Stale rows may no longer match their items, so the widget updates below are skipped. The
    // index is still stored and, for user changes, the event still sent.
    const bool stale = builder.rowsStale;
    const ItemIndex first = selection.firstSelectedIndex.get();
    if (!(first == selectedIndex.get())) {
        selectedIndex = first;
        if (!stale) assignSelectedRow();
    }
    // Rows follow source changes by themselves, and those are no user's doing.
    if (reason == ItemSelectReason::ItemsInserted || reason == ItemSelectReason::ItemsRemoved ||
        reason == ItemSelectReason::ItemsSorted)
        return;
    if (!stale) {
        setRowWidgetSelectState(deselected, false);
        setRowWidgetSelectState(selected, true);
    }
    // Sent after the rows are updated, so a listener finds their selected state already current.
    // The event carries the first selected index, even when several items are selected.
    WidgetEvent changed(EventType::Changed, selectedIndex.get());
    changed.value = listSelectReasonToValue(reason);
    invokeEvent(changed);
}

void ZRTreeView::onFocusedIndexChanged(const ItemIndex&, const ItemIndex& newFocus, ItemSelectReason) {
    if (selection.getSource() != getSource()) return;
    // A repeated notification for the same item ends here.
    if (newFocus == focusedIndex.get()) return;
    focusedIndex = newFocus;
    if (!builder.rowsStale) assignFocusRow();
}

void ZRTreeView::assignFocusRow() {
    const ItemIndex& focus = focusedIndex.get();
    if (!focus.isValid()) {
        if (focusRow != nullptr) focusRow->getInnerRow().setState(WidgetState::Focused, false);
        focusRow = nullptr;
        return;
    }
    // The row already shows the focused item, so neither the lookup nor a state change is needed.
    if (focusRow != nullptr && focusRow->getItemIndex() == focus) return;
    // Clear the old row before the pointer is replaced; afterwards nothing here would lead back to
    // it, and it would go on looking focused.
    if (focusRow != nullptr) focusRow->getInnerRow().setState(WidgetState::Focused, false);
    // Becomes null when the item has no built row; focusedIndex still remembers the item.
    focusRow = getRowWidget(focus);
    // The row looks focused only while the view itself holds the widget focus; onFocusChanged
    // updates it when that changes.
    if (focusRow != nullptr) focusRow->getInnerRow().setState(WidgetState::Focused, getFocusedWidget() == this);
}

// Only keeps the pointer in step with selectedIndex; the selected look is set by
// setRowWidgetSelectState.
void ZRTreeView::assignSelectedRow() {
    const ItemIndex& sel = selectedIndex.get();
    if (!sel.isValid()) {
        selectedRow = nullptr;
        return;
    }
    if (selectedRow != nullptr && selectedRow->getItemIndex() == sel) return;
    selectedRow = getRowWidget(sel);
}

void ZRTreeView::setRowWidgetSelectState(const ItemSelection& items, bool on) {
    if (items.empty()) return;
    ItemSource* source = getSource();
    if (source == nullptr) return;
    // Goes through the built rows rather than the items, so the cost does not grow with a
    // selection that reaches far beyond them.
    for (ZRVirtualTreeRow* row : builder.getBuiltRows()) {
        const ItemIndex& index = row->getItemIndex();
        if (!index.isValid()) continue;
        // Row numbers count per parent, so the parent has to match too: row 2 under one item is
        // not row 2 under another.
        if (items.containsRow(source->getIndexParent(index), index.row))
            row->getInnerRow().setState(WidgetState::Selected, on);
    }
}

void ZRTreeView::onFocusChanged(bool focused, FocusReason reason) {
    ZRListBoxBase::onFocusChanged(focused, reason);
    // focusRow is kept when the view loses focus, so the same row lights up again when focus
    // returns.
    if (focusRow != nullptr) focusRow->getInnerRow().setState(WidgetState::Focused, focused);
}

int ZRTreeView::getFocusScrollPaddingPx() const {
    // The padding is stored unscaled and converted to pixels on each call, so it follows the
    // current scale.
    return focusScrollPadding == 0 ? 0 : dimConv().scaleInt(focusScrollPadding);
}

void ZRTreeView::scrollToFocusedRow() { scrollToFocusedRow(getFocusScrollPaddingPx()); }

void ZRTreeView::scrollToFocusedRow(int padding) {
    // With no focused item the scroll position stays where it is.
    if (focusedIndex.isValid()) scrollToIndex(focusedIndex.get(), padding);
}

} // namespace zr
