/*
 * Turns mouse, key and hover input into changes of the selection source, and answers that source's
 * callbacks by updating row widgets. A callback only notes a reason in pendingChangedReason;
 * flushSelectionChanged later sends one Changed event for it. selectTargetSubtree carries the
 * widget that the input hit, so that the focused and selected widgets can be assigned without a
 * search. Arrow and Enter keys go through onKeyOrShortcut to the navigation methods, which bring
 * the list up to date before they select and scroll. List updates and event handlers may delete
 * widgets, which is why many steps watch a widget and read its index late.
 */
#include "zr/list/zr_list_view.h"

#include "zr/list/list_select_reason.h"
#include "zr/list/zr_column_button.h"
#include "zr/widget/widget_event.h"

#include <algorithm>

namespace zr {

namespace {

using Op = ItemSelectionSource::SelectOperation;

// The ids a list's Changed event carries for each select reason.
constexpr int kAutoScrollZoneDip = 30;

} // namespace

uint32_t ZRListView::translateSelectReasonToId(SelectReason reason) { return listSelectReasonToId(reason); }

ZRListView::SelectReason ZRListView::translateIdToSelectReason(uint32_t id) { return listIdToSelectReason(id); }

// ---- Selecting --------------------------------------------------------------------------

bool ZRListView::selectIndex(const ItemIndex& index, SelectReason reason, Select mode) {
    ItemSource* s = getSource();
    if (s == nullptr || !selectable || index.source != s) return false;
    const ItemIndex root = getRootIndex();
    if (!(index == root) && !s->isAncestor(root, index)) return false;
    // Both range modes run from the current focus index to the given one, unlike Shift presses
    // below, which start at the anchor. RangeSet replaces the selection, while RangeAdd keeps what
    // was selected.
    if (mode == Select::RangeSet || mode == Select::RangeAdd) {
        ItemSelection range;
        treeState.buildSelection(selectionSource.focusIndex.get(), index, range);
        return flushed(selectionSource.select(range, mode == Select::RangeSet ? Op::Set : Op::Add, reason, true));
    }
    return flushed(selectionSource.setFocusIndex(index, mode == Select::Single ? Op::Set : Op::Toggle, reason, false));
}

bool ZRListView::selectIndex(const ItemIndex& index, ZRSubtreeLayout* subtree, SelectReason reason, Select mode) {
    // The hint is stored before selecting, because the selection callbacks read it when they look
    // for the widget. A null subtree leaves the earlier hint in place; the readers compare its
    // index first, so a hint for another item is passed over.
    if (subtree != nullptr) selectTargetSubtree = subtree;
    return selectIndex(index, reason, mode);
}

bool ZRListView::selectIndex(ZRSubtreeLayout* subtree, SelectReason reason, Select mode) {
    return subtree != nullptr && selectIndex(subtree->index, subtree, reason, mode);
}

bool ZRListView::selectFirstIndex(SelectReason reason) {
    if (getSource() == nullptr || !selectable) return false;
    const ItemIndex first = getRootIndex().getFirstInteractableChild();
    if (!first.isValid()) return false;
    selectionSource.setFocusIndex(first, Op::Set, reason, false);
    return flushed(true);
}

bool ZRListView::selectAll(SelectReason reason) {
    ItemSource* s = getSource();
    if (s == nullptr || !selectable) return false;
    const ItemIndex root = getRootIndex();
    // With single selection only one item can be taken, so this picks the first child, and only if
    // nothing is selected yet. An existing choice is kept and the call gives false.
    if (!multiSelect) {
        if (!selectionSource.empty()) return false;
        selectionSource.setFocusIndex(s->getIndexFirstChild(root), Op::Set, reason, false);
        return flushed(true);
    }
    ItemSelection all;
    if (tree) {
        treeState.buildSelectionAll(all);
    } else {
        // An empty root is refused, since its range would run from 0 to -1. With 5 children the
        // range is rows 0 to 4.
        if (!s->getIndexFirstChild(root).isValid() || !s->getIndexLastChild(root).isValid()) return false;
        all.append(ItemIndexRange(root, 0, s->getNumChildren(root) - 1));
    }
    selectionSource.select(all, Op::Set, reason, false);
    return flushed(true);
}

bool ZRListView::selectFromMousePress(ZRSubtreeLayout* subtree, ModifierKeys modifiers) {
    if (subtree == nullptr) return false;
    // validateList may delete the pressed widget, so it is watched from before that call. Its
    // index is read only afterwards, when it fits the updated list.
    WidgetSafePtrT<ZRSubtreeLayout> safe(subtree);
    selectTargetSubtree = subtree;
    validateList();
    return safe.get() != nullptr && selectFromMousePress(safe->index, modifiers);
}

bool ZRListView::selectFromMousePress(const ItemIndex& index, ModifierKeys modifiers) {
    if (getSource() == nullptr || !selectable) return false;
    // Without multiSelect, Shift, Alt and Super are dropped, so Shift+Super ends as 0 and acts as
    // a plain press. With it, only Alt is dropped. Ctrl stays in both cases and makes the press be
    // refused below.
    ModifierKeys m = modifiers & ~(multiSelect ? modifier::kAlt : (modifier::kShift | modifier::kAlt | modifier::kSuper));
    const SelectReason why = SelectReason(2);
    if ((m & modifier::kCtrl) != 0) return false;
    if (m == 0) return flushed((selectionSource.setFocusIndex(index, Op::Set, why, false), true));
    if (m == modifier::kSuper) return flushed((selectionSource.setFocusIndex(index, Op::Toggle, why, false), true));
    // Shift, with or without Super: a range from the anchor.
    selectionSource.setFocusIndex(index, Op::None, why, true);
    // The focus call above used Op::None, so the pressed item isn't selected by itself; the range
    // from the anchor to it is added in one step.
    ItemSelection range;
    treeState.buildSelection(selectionSource.anchorIndex.get(), index, range);
    selectionSource.select(range, Op::Add, why, m == modifier::kShift);
    return flushed(true);
}

bool ZRListView::selectFromKeyPress(ZRSubtreeLayout* subtree, ModifierKeys modifiers) {
    if (subtree == nullptr) return false;
    WidgetSafePtrT<ZRSubtreeLayout> safe(subtree);
    selectTargetSubtree = subtree;
    validateList();
    return safe.get() != nullptr && selectFromKeyPress(safe->index, modifiers);
}

bool ZRListView::selectFromKeyPress(const ItemIndex& index, ModifierKeys modifiers) {
    if (getSource() == nullptr || !selectable) return false;
    // Unlike the mouse path, Super is kept here without multiSelect. Alone it matches none of the
    // cases below, so op stays None and the key moves the focus without selecting.
    ModifierKeys m = modifiers & ~(multiSelect ? modifier::kAlt : (modifier::kShift | modifier::kAlt));
    const SelectReason why = SelectReason(1);
    if ((m & modifier::kCtrl) != 0) return false;
    Op op = Op::None;
    bool extend = false;
    if (m == 0) op = Op::Set;
    else if (m == (modifier::kShift | modifier::kSuper)) op = Op::Add;
    else if (m == modifier::kShift) extend = true;
    bool changed = selectionSource.setFocusIndex(index, op, why, extend);
    if (extend) {
        ItemSelection range;
        treeState.buildSelection(selectionSource.anchorIndex.get(), index, range);
        changed = selectionSource.select(range, Op::Add, why, true);
    }
    // A move with Op::None counts as handled even if nothing changed. For Set and Add the source's
    // answer counts, and keyNavigationEnter relies on it to decide whether the key goes on to
    // expand or double-click the item.
    return flushed(changed || op == Op::None);
}

void ZRListView::setHoveredRow(ZRListRow* row, bool touch) {
    if (getIgnoreInput()) return;
    if (row != hoveredRow.get()) {
        if (ZRListRow* old = hoveredRow.get()) old->setState(WidgetState::Hovered, false);
        // A touched row is remembered as hovered but doesn't get the Hovered state, as no pointer
        // rests on it.
        if (row != nullptr) row->setState(WidgetState::Hovered, !touch);
        hoveredRow = row;
    }
    if (!selectOnHover || !selectable) return;
    WidgetSafePtrT<ZRListRow> safe(row);
    validateList();
    row = safe.get();
    ZRWidget* captured = getCapturedWidget();
    // While a widget in a row flagged NotSelectable holds the pointer, moving over other rows
    // doesn't change the selection.
    if (captured != nullptr && isAncestorOf(captured)) {
        const ItemIndex held = getIndex(getItemRowAncestor(captured));
        if (held.isValid() && (held.source->getFlags(held) & ItemFlags::NotSelectable) != 0) return;
    }
    ItemIndex index = getIndex(row);
    // For an item that can't be interacted with, the source is still called, with the invalid
    // index, instead of keeping the last hovered item by skipping the call.
    if (!isInteractable(index)) index = ItemIndex::kInvalidIndex;
    selectionSource.setFocusIndex(index, Op::Set, SelectReason(3), false);
    flushSelectionChanged();
}

// ---- Selection source callbacks ------------------------------------------------------------

void ZRListView::onSelectionChanged(const ItemSelection&, const ItemSelection&, SelectReason reason) {
    // During a change of source the selection may still belong to the old one. Its callbacks are
    // ignored then, as their indexes mean nothing to this view.
    if (selectionSource.getSource() != getSource()) return;
    // The selected item is the first of the selection, not the focused one, so moving the focus
    // alone may leave it unchanged.
    const ItemIndex first = selectionSource.firstSelectedIndex.get();
    if (!(first == selectedIndex.get())) {
        selectedIndex = first;
        assignSelectedSubtreeWidget();
    }
    const int r = int(reason);
    // Reasons 4 to 6 still update selectedIndex above, but they don't mark the rows for an update
    // and send no Changed event.
    if (r >= 4 && r <= 6) return;
    rowStatesDirty = true;
    relayoutRows();
    // Only the last reason is kept: two changes before a flush give one Changed event, with the
    // second reason.
    pendingChangedReason = r;
}

bool ZRListView::flushSelectionChanged() {
    if (pendingChangedReason < 0) return true;
    WidgetSafePtr self(this);
    const auto reason = SelectReason(pendingChangedReason);
    // Cleared before sending, so that a handler which selects again queues a new reason that isn't
    // wiped afterwards, and a nested flush doesn't send the same one twice.
    pendingChangedReason = -1;
    onSelectionChanged(reason);
    return self.get() != nullptr;
}

void ZRListView::setFocusedSubtree(ZRSubtreeLayout* subtree) {
    if (ZRSubtreeLayout* old = focusedSubtree.get(); old != nullptr && old != subtree)
        old->getRow()->setState(WidgetState::Focused | WidgetState::ChildFocused, false);
    focusedSubtree = subtree;
    if (subtree == nullptr) return;
    // The row shows as focused only while the view itself holds the keyboard focus; the widget is
    // remembered either way.
    const bool focused = getFocusedWidget() == this;
    subtree->getRow()->setState(WidgetState::Focused | WidgetState::ChildFocused, focused);
}

void ZRListView::onFocusedIndexChanged(const ItemIndex&, const ItemIndex&, SelectReason) {
    if (selectionSource.getSource() != getSource()) return;
    assignFocusedSubtreeWidget();
}

void ZRListView::assignFocusedSubtreeWidget() {
    const ItemIndex focus = selectionSource.focusIndex.get();
    ZRSubtreeLayout* current = focusedSubtree.get();
    if (current != nullptr && focus.isValid() && current->index == focus) return;
    ZRSubtreeLayout* next = nullptr;
    if (focus.isValid()) {
        // The widget that the input hit is tried first, as it needs no search. The search is
        // skipped while modifications wait, since row widgets may not match the source's indexes
        // then; focusedSubtree becomes null in that case.
        if (selectTargetSubtree.get() != nullptr && selectTargetSubtree->index == focus) next = selectTargetSubtree;
        else if (!modifications.fullResetPending && !modifications.hasRecords())
            next = getSubtreeWidget(focus, false);
    }
    setFocusedSubtree(next);
}

void ZRListView::assignSelectedSubtreeWidget() {
    if (!selectedIndex.isValid()) {
        selectedSubtree = nullptr;
        return;
    }
    const ItemIndex index = selectedIndex.get();
    if (selectedSubtree.get() != nullptr && selectedSubtree->index == index) return;
    for (ZRSubtreeLayout* s : {selectTargetSubtree.get(), focusedSubtree.get()}) {
        if (s != nullptr && s->index == index) {
            selectedSubtree = s;
            return;
        }
    }
    selectedSubtree = !modifications.fullResetPending && !modifications.hasRecords()
                          ? getSubtreeWidget(index, false)
                          : nullptr;
}

// Walks the nested row widgets with an explicit stack and compares each with one snapshot of the
// selection. Only the Selected state is written here; setFocusedSubtree looks after the focus
// states.
void ZRListView::updateRowSelectionAndFocusState() {
    ItemSelection selection;
    selectionSource.getSelection(selection);
    std::vector<ZRWidget*> stack{rowLayout};
    while (!stack.empty()) {
        ZRWidget* w = stack.back();
        stack.pop_back();
        for (ZRWidget* c = w->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
            auto* s = typedCast<ZRSubtreeLayout>(c);
            if (s == nullptr) continue;
            // The selection is asked by parent and row, so the parent has to be looked up first. A
            // widget without a valid index is set to not selected.
            const ItemIndex parent =
                s->index.isValid() ? s->index.source->getIndexParent(s->index) : ItemIndex::kInvalidIndex;
            s->getRow()->setState(WidgetState::Selected,
                                  s->index.isValid() && selection.containsRow(parent, s->index.row));
            stack.push_back(s->getContent());
        }
    }
    rowStatesDirty = false;
}

// ---- Clicks and events ------------------------------------------------------------------

void ZRListView::invokeItemClick(ZRSubtreeLayout* subtree, ModifierKeys modifiers, bool twice) {
    if (subtree == nullptr) return;
    // Copied because the source's click handler may delete the subtree, while the callback and the
    // event still need the index.
    const ItemIndex index = subtree->index;
    ItemSource* s = getSource();
    WidgetSafePtr self(this);
    const bool handled = s != nullptr && s->onItemClick(index, subtree->getRow(), this, modifiers);
    if (self.get() == nullptr) return;
    // The callback runs even if the source handled the click; handling only holds back the Click
    // event.
    if (itemClickCallback) {
        // A copy is called, since the callback may replace itemClickCallback or delete the view,
        // which would destroy the function while it runs.
        ItemClickCallback callback = itemClickCallback;
        callback(this, index, twice);
        if (self.get() == nullptr) return;
    }
    if (handled) return;
    WidgetEvent e(EventType::Click);
    e.target = this;
    e.count = twice ? 2 : 1;
    e.setItemIndex(index);
    invokeEvent(e);
}

void ZRListView::onItemClick(ZRSubtreeLayout* subtree, ModifierKeys modifiers) {
    invokeItemClick(subtree, modifiers, false);
}

void ZRListView::onItemDoubleClick(ZRSubtreeLayout* subtree, ModifierKeys modifiers) {
    invokeItemClick(subtree, modifiers, true);
}

// Counts below 2 act as a click and 2 as a double click. With 3 or more no click is sent, yet the
// result is true, as it only tells whether the item has a widget.
bool ZRListView::invokeRowClick(const ItemIndex& index, int clickCount) {
    validateList();
    ZRSubtreeLayout* s = index.isValid() ? getSubtreeWidget(index, false) : nullptr;
    if (s == nullptr) return false;
    if (clickCount < 2) onItemClick(s, 0);
    else if (clickCount == 2) onItemDoubleClick(s, 0);
    return true;
}

void ZRListView::onSelectionChanged(SelectReason reason) {
    WidgetEvent e(EventType::Changed);
    e.target = this;
    e.count = 1;
    e.value = int32_t(translateSelectReasonToId(reason));
    e.setItemIndex(selectedIndex.get());
    invokeEvent(e);
}

void ZRListView::startItemDrag(bool touch) {
    WidgetEvent e(EventType::Custom);
    e.target = this;
    e.value = int32_t(kDragStartEventId);
    e.touch = touch;
    e.setItemIndex(selectedIndex.get());
    invokeEvent(e);
}

void ZRListView::sortFromHeaderClick(const WidgetEvent& event) {
    auto* button = typedCast<ZRColumnButton>(event.target);
    ItemSource* s = getSource();
    if (button == nullptr || s == nullptr || !s->canSort()) return;
    const int b = button->getColumnIndex();
    const int c = getHeader().getSortIndicatorColumn();
    const ColumnSort d = getHeader().getSortIndicatorDirection();
    int column = b;
    ColumnSort direction = ColumnSort::Ascending;
    // Clicks on one column go from ascending to descending to no column: with column 2 descending,
    // the next click sorts by column -1. A click on a different column starts again with
    // ascending.
    if (c == b && d == ColumnSort::Descending) column = -1;
    else if (c == b && d != ColumnSort::None) direction = ColumnSort::Descending;
    if (s->sort(ItemSource::SortOrder(direction), column)) getHeader().setSortIndicator(column, direction);
    invalidateList();
}

bool ZRListView::onEvent(const WidgetEvent& event) {
    if (event.target != this && (event.target == nullptr || !isAncestorOf(event.target)))
        return ZRListBox::onEvent(event);
    if (event.type == EventType::Click && event.target->getID() == ZRColumnButton::kColumnButtonId)
        sortFromHeaderClick(event);
    const bool key = event.type == EventType::KeyDown || event.type == EventType::KeyUp ||
                     event.type == EventType::KeyPressed || event.type == EventType::Shortcut;
    // Keys from widgets outside the scroll root are meant for the list itself. They are sent again
    // with the view as target, and that copy ends in onKeyOrShortcut.
    if (key && !getScrollRoot()->isAncestorOf(event.target)) {
        if (event.target != this) {
            WidgetEvent copy = event;
            copy.target = this;
            return invokeEvent(copy);
        }
        return onKeyOrShortcut(event);
    }
    const bool pointer = event.type == EventType::MouseDown || event.type == EventType::MouseUp ||
                         event.type == EventType::MouseMove || event.type == EventType::ContextMenu;
    if (pointer && event.target != this) {
        // The view's own listeners see pointer input over its rows too.
        WidgetEvent copy = event;
        // Positions are relative to the target, so the inner widget's offset is added: a hit at
        // (3, 5) in a widget at (10, 40) becomes (13, 45) for the view.
        const qk::RectT<int> from = event.target->getRectInAncestor(this, false);
        copy.targetX += from.x;
        copy.targetY += from.y;
        copy.target = this;
        WidgetSafePtr self(this);
        invokeEventHandlers(copy);
        if (self.get() == nullptr) return true;
    }
    return ZRListBox::onEvent(event);
}

void ZRListView::onPaintChildren(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip,
                                 ZRWidget* firstChild) {
    const bool pushed = highlight.push(getSource());
    ZRListBox::onPaintChildren(list, props, clip, firstChild);
    ItemHighlightContext::pop(pushed);
}

void ZRListView::setHighlightTermOverride(const qk::ImmutableString& text) {
    if (highlight.setOverride(text)) invalidate();
}

bool ZRListView::scrollByKey(Key key) {
    const ScrollInfo info = getScrollInfo();
    int64_t y = info.y.position;
    const int page = getScrollRoot()->getPaddingRect().h;
    if (key == Key::Home) y = info.y.min;
    else if (key == Key::End) y = info.y.max;
    else if (key == Key::PageUp) y -= page;
    else y += page;
    // The upper bound is raised to at least the minimum, because std::clamp needs ordered bounds.
    // PageUp from 150 with a page of 200 gives -50, which a minimum of 0 turns into 0.
    y = std::clamp<int64_t>(y, info.y.min, std::max(info.y.min, info.y.max));
    if (y == info.y.position) return false;
    scrollTo({info.x.position, y}, true);
    return true;
}

bool ZRListView::onKeyOrShortcut(const WidgetEvent& event) {
    if (getSource() == nullptr) return false;
    if (event.type == EventType::Shortcut) return uint32_t(event.value) == kSelectAllShortcutId && selectAll(SelectReason(1));
    const bool down = event.type == EventType::KeyDown;
    const bool hasFocus = selectionSource.focusIndex.isValid();
    switch (event.key) {
    case Key::Enter:
    case Key::Space:
        return down && keyNavigationEnter(event);
    case Key::Up:
    case Key::GamepadUp:
    case Key::Down:
    case Key::GamepadDown: {
        if (!down) return consumeArrowKeys;
        if (!hasFocus) return selectFirstIndex(SelectReason(1)) || consumeArrowKeys;
        const bool isDown = event.key == Key::Down || event.key == Key::GamepadDown;
        return keyNavigationDown(event, isDown) || consumeArrowKeys;
    }
    case Key::Left:
    case Key::GamepadLeft:
    case Key::Right:
    case Key::GamepadRight: {
        // A flat list has nothing to expand, so these keys are left unhandled even with
        // consumeArrowKeys.
        if (!tree) return false;
        if (!down) return consumeArrowKeys;
        if (!hasFocus) return selectFirstIndex(SelectReason(1)) || consumeArrowKeys;
        const bool left = event.key == Key::Left || event.key == Key::GamepadLeft;
        return (left ? keyNavigationLeft(event) : keyNavigationRight(event)) || consumeArrowKeys;
    }
    case Key::Home:
    case Key::End:
    case Key::PageUp:
    case Key::PageDown:
        return down && scrollByKey(event.key);
    case Key::GamepadA:
        return event.type == EventType::KeyPressed && keyNavigationEnter(event);
    default:
        return false;
    }
}

bool ZRListView::moveFocusTo(ZRSubtreeLayout* target, const WidgetEvent& event) {
    WidgetSafePtrT<ZRSubtreeLayout> safe(target);
    WidgetSafePtr self(this);
    if (selectable) {
        selectTargetSubtree = target;
        validateList();
        if (safe.get() != nullptr) selectFromKeyPress(safe->index, event.modifierKeys);
        // Selecting sends a Changed event whose handler may delete the view, so nothing of it is
        // used after that.
        if (self.get() == nullptr) return true;
    }
    // The hover follows the keyboard so that the two don't mark different rows. With selectOnHover
    // this is skipped, since a hover change selects by itself there.
    if (!selectOnHover && focusedSubtree.get() != nullptr) setHoveredWidget(focusedSubtree.get(), false);
    scrollToFocusedRow(true);
    return true;
}

bool ZRListView::keyNavigationDown(const WidgetEvent& event, bool down) {
    validateList();
    ZRSubtreeLayout* f = focusedSubtree.get();
    if (f == nullptr) return false;
    ZRSubtreeLayout* target = down ? f->getNextSelectableTreePreOrder(true) : f->getPrevSelectableTreePreOrder(true);
    if (target == nullptr) {
        const bool cycle = isGamepadKey(event.key) ? gamepadCycle : arrowKeysCycle;
        if (!cycle) return false;
        if (down) {
            ZRSubtreeLayout* first = getFirstSubtreeWidget();
            target = first == nullptr || first->isSelectable() ? first : first->getNextSelectableTreePreOrder(true);
        } else {
            ZRSubtreeLayout* last = getLastSubtreeWidget();
            // The last item may lie deep inside the last top-level subtree, so the walk goes down
            // to it before testing whether it can be selected.
            if (last != nullptr) last = last->getLastTreePreOrder(true);
            target = last == nullptr || last->isSelectable() ? last : last->getPrevSelectableTreePreOrder(true);
        }
        if (target == nullptr) return false;
    }
    if (target == f) return false;
    return moveFocusTo(target, event);
}

bool ZRListView::keyNavigationLeft(const WidgetEvent& event) {
    validateList();
    ZRSubtreeLayout* f = focusedSubtree.get();
    if (f == nullptr) return false;
    // An expanded item is collapsed first and keeps the focus; only the next Left moves to the
    // parent.
    if (f->mayHaveChildren() && f->isExpanded()) {
        f->setExpanded(false, true);
        if (!selectOnHover) setHoveredWidget(f, false);
        scrollToFocusedRow(true);
        return true;
    }
    // A top-level item has no parent to go to, so Left moves to the last item inside the previous
    // sibling, or does nothing if there is none.
    ZRSubtreeLayout* target = f->getParentTree();
    if (target == nullptr) {
        ZRSubtreeLayout* prev = f->getPrevSiblingTree();
        target = prev != nullptr ? prev->getLastTreePreOrder(true) : nullptr;
    }
    return target != nullptr && moveFocusTo(target, event);
}

bool ZRListView::keyNavigationRight(const WidgetEvent& event) {
    validateList();
    ZRSubtreeLayout* f = focusedSubtree.get();
    if (f == nullptr) return false;
    if (f->mayHaveChildren() && !f->isExpanded()) {
        f->setExpanded(true, true);
        if (!selectOnHover) setHoveredWidget(f, false);
        scrollToSubtree(f, true);
        return true;
    }
    // An expanded item leads to its first child. Otherwise the loop starts with the item itself
    // and climbs until something has a next sibling: from the last child of A it reaches B, the
    // sibling after A.
    ZRSubtreeLayout* target = f->isExpanded() ? f->getFirstChildTree(false) : nullptr;
    for (ZRSubtreeLayout* s = f; target == nullptr && s != nullptr; s = s->getParentTree())
        target = s->getNextSiblingTree();
    return target != nullptr && moveFocusTo(target, event);
}

bool ZRListView::keyNavigationEnter(const WidgetEvent& event) {
    if (!getClickByKey()) return false;
    // Auto-repeat is swallowed, so that holding the key doesn't toggle an item open and shut.
    if (event.repeat) return true;
    // Row states are brought up to date before they are read.
    validateList();
    ZRSubtreeLayout* f = focusedSubtree.get();
    // On a focused but unselected row the key only selects, provided that this changes something;
    // if not, it goes on to expand or double-click.
    if (f != nullptr && !f->getRow()->hasState(WidgetState::Selected)) {
        if (selectable && focusedSubtree.get() != nullptr && selectFromKeyPress(focusedSubtree.get(), event.modifierKeys))
            return true;
    }
    f = focusedSubtree.get();
    if (tree && f != nullptr && f->mayHaveChildren()) {
        f->setExpanded(!f->isExpanded(), true);
        if (f->isExpanded()) scrollToSubtree(f, true);
        else scrollToItemRow(f, true);
        if (!selectOnHover) setHoveredWidget(f, false);
        return true;
    }
    // Where there is nothing to expand, Enter and the gamepad button count as a double click,
    // while Space is left unhandled.
    if (event.key == Key::Enter || event.key == Key::GamepadA) {
        validateList();
        if (focusedSubtree.get() != nullptr) onItemDoubleClick(focusedSubtree.get(), event.modifierKeys);
        return true;
    }
    return false;
}

// ---- Scrolling into view ------------------------------------------------------------------

void ZRListView::scrollToItemRow(ZRSubtreeLayout* subtree, bool smooth) {
    (void)smooth;
    if (subtree == nullptr) return;
    // Rects are read below, so a layout has to run first. The size is clamped before the cast to
    // 16 bits, where -1 would turn into 65535.
    validateLayout({uint16_t(std::clamp(rect.w, 0, 30000)), uint16_t(std::clamp(rect.h, 0, 30000))});
    ZRWidget* target = subtree->getRow();
    const qk::RectT<int> r = target->getRectInAncestor(rowLayout, false);
    const ScrollInfo info = getScrollInfo();
    const int view = getScrollRoot()->getPaddingRect().h;
    int64_t y = info.y.position;
    // Moves by the least amount: with a view of 100 at position 50, a row from 140 to 160 gives
    // 60, and one starting at 30 gives 30. A row already in view causes no scroll.
    if (r.y < y) y = r.y;
    else if (r.y + r.h > y + view) y = r.y + r.h - view;
    if (y != info.y.position) scrollTo({info.x.position, y}, true);
}

void ZRListView::scrollToSubtree(ZRSubtreeLayout* subtree, bool smooth) {
    if (subtree == nullptr) return;
    if (!subtree->isExpanded()) {
        scrollToItemRow(subtree, smooth);
        return;
    }
    validateLayout({uint16_t(std::clamp(rect.w, 0, 30000)), uint16_t(std::clamp(rect.h, 0, 30000))});
    const qk::RectT<int> r = subtree->getRectInAncestor(rowLayout, false);
    const ScrollInfo info = getScrollInfo();
    const int view = getScrollRoot()->getPaddingRect().h;
    int64_t y = info.y.position;
    // The top edge is tested last and so wins if the subtree is taller than the view. With a view
    // of 100 at 50, a subtree from 80 to 380 first gives 280, then 80.
    if (r.y + r.h > y + view) y = r.y + r.h - view;
    if (r.y < y) y = r.y;
    if (y != info.y.position) scrollTo({info.x.position, y}, true);
}

// ---- Drag and drop ---------------------------------------------------------------------------

DragDropInsertIndex ZRListView::getDragDropInsertIndex(const WidgetEvent& event) {
    DragDropInsertIndex none;
    if (event.target == nullptr || (!rowLayout->isAncestorOf(event.target) && event.target != rowLayout)) return none;
    ZRListRow* row = getItemRowAncestor(event.target);
    if (row == nullptr) return {getRootIndex(), DragDropInsertIndex::Into};
    const ItemIndex index = getIndex(row);
    if (!index.isValid()) return none;
    ItemSource* s = index.source;
    // The spacing as set: an unset one counts as none here.
    const int sp = std::max(getRowSpacing(), 0);
    const qk::RectT<int> rr = row->getRectInAncestor(nullptr, false);
    const qk::RectT<int> tr = event.target->getRectInAncestor(nullptr, false);
    const int y = event.targetY + tr.y - rr.y;
    // Half a spacing on each side counts as part of the row. With a height of 28 and a spacing of
    // 4, h is 32: y below 6 means before the item, and y up to 22 is the middle part.
    const int h = row->getRect().h + sp;
    const int e = y + sp / 2;
    if (e < h / 4) return {index, DragDropInsertIndex::Before};
    // Below the top quarter, an item with children takes the drop ahead of its first child, so its
    // own Into is reached only without children.
    const ItemIndex firstChild = s->getIndexFirstChild(index);
    if (firstChild.isValid()) return {firstChild, DragDropInsertIndex::Before};
    if (e <= 3 * h / 4) return {index, DragDropInsertIndex::Into};
    // The place after an item is expressed as the one before its next sibling or, for a last
    // child, as Into its parent.
    const ItemIndex next = s->getIndexNext(index);
    if (next.isValid()) return {next, DragDropInsertIndex::Before};
    const ItemIndex parent = s->getIndexParent(index);
    if (parent.isValid()) return {parent, DragDropInsertIndex::Into};
    return none;
}

void ZRListView::setDragDropTarget(const DragDropInsertIndex& target) {
    if (target == dropTarget) return;
    dropTarget = target;
    if (!target.index.isValid() || target.position == DragDropInsertIndex::None) {
        drop.clear();
        dropTarget = DragDropInsertIndex();
        return;
    }
    ItemSource* s = target.index.source;
    ZRSubtreeLayout* sub = getSubtreeWidget(target.index, false);
    // An expanded item whose last child has a widget is shown by a line at that child's row;
    // otherwise its own row is marked. Each branch clears the other kind of mark, so a line and a
    // marked row don't show together.
    if (target.position == DragDropInsertIndex::Into) {
        const ItemIndex last = s->getIndexLastChild(target.index);
        ZRSubtreeLayout* lastSub = sub != nullptr && sub->isExpanded() && last.isValid() ? getSubtreeWidget(last, false) : nullptr;
        if (lastSub != nullptr) {
            drop.markRow(nullptr);
            drop.placeLine(getScrollRoot(), lastSub->getRow(), true);
            invalidateLayout(1);
            return;
        }
        drop.removeLine();
        drop.markRow(sub != nullptr ? sub->getRow() : nullptr);
        invalidateLayout(1);
        return;
    }
    drop.markRow(nullptr);
    if (sub == nullptr) {
        drop.removeLine();
        return;
    }
    drop.placeLine(getScrollRoot(), sub->getRow(), false);
    invalidateLayout(1);
}

// The speed grows with the distance outside the band, squared within the zone and linear beyond
// it, up to three times the value at the zone's edge. With a zone of 30, a distance of 10 gives 1,
// 30 gives 15, 60 gives 25 and 200 is held at 45. Above top the result is negative, and a zone of
// 0 gives no movement.
int ZRListView::getSelectionScrollSpeed(int pos, int top, int bottom, int zone) {
    const int d = pos < top ? top - pos : pos > bottom ? pos - bottom : 0;
    if (d <= 0) return 0;
    const auto ud = unsigned(d), uz = unsigned(std::max(zone, 0));
    unsigned v = 0;
    if (uz >= ud) v = ud * ud / 60u;
    else v = std::min(uz * uz / 60u + (ud - uz) / 3u, 3u * (uz * uz / 60u));
    return pos < top ? -int(v) : int(v);
}

void ZRListView::selectionScrollTick() {
    ZRWidget* captured = getCapturedWidget();
    if (captured == nullptr || !drop.active()) return;
    ZRWidget* root = getScrollRoot();
    const qk::RectT<int> cr = captured->getRectInAncestor(nullptr, false);
    const qk::RectT<int> rr = root->getRectInAncestor(nullptr, false);
    const qk::Vec2T<int> local = getMouseMoveWidgetPos();
    const int py = local.y + cr.y - rr.y;
    const int z = dimConv().scaleInt(kAutoScrollZoneDip);
    const qk::RectT<int> r = root->getPaddingRect();
    // The band without scrolling leaves out one zone at each end: for a rect from 0 to 200 and a
    // zone of 30 it runs from 30 to 170.
    const int top = r.y + z, bottom = top + r.h - 2 * z;
    const int speed = getSelectionScrollSpeed(py, top, bottom, z);
    if (speed != 0) {
        const ScrollInfo info = getScrollInfo();
        scrollTo({info.x.position, info.y.position + speed}, true);
    }
    invalidateLayout(1);
}

} // namespace zr
