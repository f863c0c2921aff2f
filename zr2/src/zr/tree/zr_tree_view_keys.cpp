/*
 * Turns key presses into focus moves, expansion changes and row clicks, and sorts the view's
 * incoming events to their handlers. Events enter at onEvent; a key aimed at a cell is sent again
 * with the view as its target, and handleKeyOrShortcutEvent then picks the step, sideways, edge,
 * page or enter routine. The move routines read focusedIndex, look for an item that can take the
 * focus, hand it to the selection and scroll as needed. Selecting can end the view's life, so they
 * hold a WidgetAliveWatch across that call and test it before touching a member again.
 */
#include "zr/animation/widget_scrolling.h"
#include "zr/list/zr_column_button.h"
#include "zr/tree/tree_container_rows.h"
#include "zr/tree/zr_tree_view.h"
#include "zr/widget/widget_alive_watch.h"
#include "zr/widget/widget_event.h"

namespace zr {

namespace {

// Items a user cannot land on: not selectable, separators, disabled, hidden.
constexpr uint32_t kNotInteractableMask = 0x63;
// The command id of the "select all" shortcut.
const ZRID kSelectAllId = makeZRID("selectall");

bool isDirectionKey(Key k) {
    return k == Key::Up || k == Key::Down || k == Key::Left || k == Key::Right || k == Key::GamepadUp ||
           k == Key::GamepadDown || k == Key::GamepadLeft || k == Key::GamepadRight;
}

} // namespace

bool ZRTreeView::isInteractable(const ItemIndex& index) {
    return index.isValid() && (index.source->getFlags(index) & kNotInteractableMask) == 0;
}

// Key selection needs the selection to be bound to the source shown now and one of the three modes
// named here. Select-all and the pick of a first item both ask this beforehand.
bool ZRTreeView::keySelectable() const {
    return selection.getSource() == getSource() &&
           (selectMode == ItemSelectMode::Single || selectMode == ItemSelectMode::SingleNoDeselect ||
            selectMode == ItemSelectMode::Multi);
}

// Returns the nearest item after or before the given one that can take the focus, or an invalid
// index when that side has none. A tree is walked in pre-order, so the step down from an open
// parent goes to its first usable child.
ItemIndex ZRTreeView::stepInteractable(const ItemIndex& from, bool down) {
    // Rows of collapsing subtrees count as gone already.
    if (isTree) {
        const ItemIndex next = down ? treeState.nextInteractablePreOrder(from) : treeState.prevInteractablePreOrder(from);
        return skipCollapsingSubtrees(next, down);
    }
    return down ? from.getNextInteractable() : from.getPrevInteractable();
}

// In a tree the root's last child may be open with rows below it, so the last row of the whole
// subtree is wanted, not that child.
ItemIndex ZRTreeView::lastVisibleItem() {
    const ItemIndex root = getRootIndex();
    return isTree ? treeState.lastInSubtreePreOrder(root) : getSource()->getIndexLastChild(root);
}

// Dropping the hover keeps an old highlight from staying under a resting pointer. With
// selectOnHover the hover drives the selection, so it is left alone. The scroll happens even when
// nothing moved.
void ZRTreeView::afterKeyMove(bool moved) {
    if (moved && !selectOnHover) setHoveredWidget(nullptr, false);
    scrollToFocusedRow();
}

// False means that keys may not select now or that no other item can be reached; the caller then
// lets consumeArrowKeys decide. A target that was found but refused by the selection still counts
// as handled, without a scroll.
bool ZRTreeView::keyNavigationStep(bool down, bool gamepad, ModifierKeys modifiers) {
    if (!canSelect(ItemSelectReason::Key)) return false;
    validateList();
    const ItemIndex focus = focusedIndex.get();
    ItemIndex target = stepInteractable(focus, down);
    if (!target.isValid() && (gamepad ? gamepadCycle : arrowKeysCycle)) {
        // Wraps to the far end and then goes on in the same direction. With five flat items, the
        // first a separator, Down on the fifth gets the first, finds it unusable and steps down to
        // the second.
        target = down ? getSource()->getIndexFirstChild(getRootIndex()) : lastVisibleItem();
        if (target.isValid() && !isInteractable(target)) target = stepInteractable(target, down);
    }
    // With a single usable item the wrap leads back to the focus, which is no move.
    if (!target.isValid() || target == focus) return false;
    WidgetAliveWatch self(this);
    if (!selectFromKeyPress(target, modifiers) || !self) return true;
    afterKeyMove(true);
    return true;
}

bool ZRTreeView::keyNavigationSideways(bool right, ModifierKeys modifiers) {
    if (!isTree) return false;
    validateList();
    const ItemIndex i = focusedIndex.get();
    if (!i.isValid()) return false;
    // First open or close the item; only a second press moves.
    const bool expanded = isIndexExpanded(i);
    // Right on a closed item has expanded false and right true, so it opens; Left on an open one
    // closes it. When the two agree, or the item has no children, the key moves the focus below.
    if (i.maybeHasChildren() && expanded != right) {
        setIndexExpanded(i, right);
        afterKeyMove(true);
        return true;
    }
    ItemIndex target;
    if (right) {
        target = treeState.nextInteractablePreOrder(i);
    } else {
        const ItemIndex parent = getSource()->getIndexParent(i);
        // Left goes to the parent unless that is the root, which has no row to land on, or an item
        // that cannot take the focus; the previous usable item is taken then.
        const bool parentUsable = parent.isValid() && parent.id != ItemIndex::kRootId && !(parent == getRootIndex()) &&
                                  isInteractable(parent);
        target = parentUsable ? parent : treeState.prevInteractablePreOrder(i);
    }
    if (!target.isValid()) return false;
    WidgetAliveWatch self(this);
    const bool moved = selectFromKeyPress(target, modifiers);
    if (self) afterKeyMove(moved);
    return true;
}

bool ZRTreeView::keyNavigationEdge(bool end) {
    if (selectOnPageNavigation && getSource() != nullptr) {
        ItemIndex target = end ? lastVisibleItem() : getSource()->getIndexFirstChild(getRootIndex());
        // The search runs inward from the edge: Home looks down from the first item, End looks up
        // from the last.
        if (target.isValid() && !isInteractable(target)) target = stepInteractable(target, !end);
        // Page keys set the focus; shift does not extend here.
        if (target.isValid() && canSelect(ItemSelectReason::Key)) {
            WidgetAliveWatch self(this);
            selection.setFocusIndex(target, SelectOperation::Set, ItemSelectReason::Key, false);
            if (!self) return true;
        }
    }
    // Scrolls to the edge itself rather than to the focused row, so unusable rows beyond the
    // target come into view too.
    const ScrollInfo info = getScrollInfo();
    scrollToSmooth(this, {info.x.position, end ? info.y.max : 0});
    return true;
}

bool ZRTreeView::keyNavigationPage(bool down) {
    validateList();
    if (selectOnPageNavigation) {
        ZRVirtualTreeRow* edge = down ? getLastRowInView() : getFirstRowInView();
        if (edge != nullptr) {
            // Steps one item past the edge of the view. With rows 10 to 19 showing, PageDown aims
            // at row 20 and the scroll below then moves by one viewport height.
            const ItemIndex base = edge->getItemIndex();
            ItemIndex target = stepInteractable(base, down);
            // At the end of the list the edge row itself is the target; if it cannot take the
            // focus, the search turns back into the view.
            if (!target.isValid()) target = base;
            if (target.isValid() && !isInteractable(target)) target = stepInteractable(target, !down);
            if (target.isValid() && canSelect(ItemSelectReason::Key)) {
                WidgetAliveWatch self(this);
                selection.setFocusIndex(target, SelectOperation::Set, ItemSelectReason::Key, false);
                if (!self) return true;
            }
        }
    }
    const int page = getViewportHeight();
    scrollBySmooth(this, {0, down ? page : -page}, {0, 0});
    return true;
}

bool ZRTreeView::keyNavigationEnter(const WidgetEvent& event) {
    if (!getFlag(wflag::kClickByKey)) return false;
    // A held key is swallowed, or its repeats would open and close the item in turn.
    if (event.repeat) return true;
    validateList();
    const ItemIndex i = focusedIndex.get();
    if (isTree && i.isValid() && i.maybeHasChildren()) {
        const bool expand = !isIndexExpanded(i);
        setIndexExpanded(i, expand);
        if (expand) scrollToFocusedRow();
        if (!selectOnHover) setHoveredRow(nullptr, false);
        return true;
    }
    if (!i.isValid()) return false;
    // An item without children is activated with a click count of 2, the same count a double click
    // reports.
    return handleRowClick(i, focusRow, 2, 0);
}

bool ZRTreeView::handleRowClick(const ItemIndex& index, ZRVirtualTreeRow* row, int clickCount,
                                ModifierKeys modifiers) {
    if (!index.isValid()) return false;
    // The source gets the click first; when it returns true, no Click event goes out to the
    // listeners.
    if (index.source->onItemClick(index, row, this, modifiers)) return true;
    WidgetEvent click(EventType::Click, index);
    click.value = int32_t(index.source->getID(index));
    click.count = clickCount;
    click.modifierKeys = modifiers;
    invokeEvent(click);
    return true;
}

bool ZRTreeView::handleKeyOrShortcutEvent(const WidgetEvent& event) {
    if (getSource() == nullptr) return false;
    if (event.type == EventType::Shortcut) {
        if (uint32_t(event.value) != kSelectAllId || !keySelectable()) return false;
        return selectAll(ItemSelectReason::Key);
    }
    const Key key = event.key;
    // Enter acts when it goes down, Space and the gamepad button on their KeyPressed event. Other
    // event types of these keys fall through and end as unhandled.
    if ((key == Key::Enter && event.type == EventType::KeyDown) ||
        ((key == Key::Space || key == Key::GamepadA) && event.type == EventType::KeyPressed))
        return keyNavigationEnter(event);
    if (isDirectionKey(key)) {
        if (event.type != EventType::KeyDown) return consumeArrowKeys;
        const bool vertical = key == Key::Up || key == Key::Down || key == Key::GamepadUp || key == Key::GamepadDown;
        const bool forward = key == Key::Down || key == Key::GamepadDown || key == Key::Right || key == Key::GamepadRight;
        // Without a focused item a vertical key picks the first one, whichever way it points; a
        // sideways key has nothing to open or close.
        if (!focusedIndex.isValid()) {
            if (vertical && keySelectable() && selectFirstIndex(ItemSelectReason::Key)) {
                scrollToFocusedRow();
                return true;
            }
            return consumeArrowKeys;
        }
        const bool acted = vertical ? keyNavigationStep(forward, isGamepadKey(key), event.modifierKeys)
                                    : keyNavigationSideways(forward, event.modifierKeys);
        // An arrow that changed nothing, such as Down on the last item without cycling, is kept or
        // passed on as consumeArrowKeys says.
        return acted || consumeArrowKeys;
    }
    if (event.type != EventType::KeyDown) return false;
    switch (key) {
    case Key::Home: return keyNavigationEdge(false);
    case Key::End: return keyNavigationEdge(true);
    case Key::PageUp: return keyNavigationPage(false);
    case Key::PageDown: return keyNavigationPage(true);
    case Key::F2: {
        if (!editingEnabled) return false;
        // With no focused item, F2 edits the selected one.
        const ItemIndex& target = focusedIndex.isValid() ? focusedIndex.get() : selectedIndex.get();
        return beginEditFirstEditableColumn(target);
    }
    default: return false;
    }
}

// A row is in view when its bottom edge lies below the scroll position. At scroll position 100, a
// row from 80 to 100 is out and one from 81 to 101 is in. Sticky rows are skipped because their
// header is drawn away from its place in the list.
ZRVirtualTreeRow* ZRTreeView::getFirstRowInView() {
    const int64_t top = getScrollPosition();
    for (ZRVirtualTreeRow* r : builder.getBuiltRows())
        if (!r->isSticky() && r->getVisibility() != Visibility::Gone && builder.builtTop(*r) + treewalk::ownHeight(*r) > top) return r;
    return nullptr;
}

// Keeps the last row that starts above the lower edge, so a row showing one pixel counts. At
// scroll position 100 with a viewport of 300, a top of 399 is in and 400 is out. Null when no
// built row fits.
ZRVirtualTreeRow* ZRTreeView::getLastRowInView() {
    const int64_t bottom = getScrollPosition() + getViewportHeight();
    ZRVirtualTreeRow* last = nullptr;
    for (ZRVirtualTreeRow* r : builder.getBuiltRows())
        if (!r->isSticky() && r->getVisibility() != Visibility::Gone && builder.builtTop(*r) < bottom) last = r;
    return last;
}

bool ZRTreeView::onEvent(const WidgetEvent& event) {
    if (event.target == nullptr || !isAncestorOf(event.target)) return ZRListBoxBase::onEvent(event);
    // An open editor is offered the event before the tree, so typing in it does not navigate.
    if (edit.isOpen() && routeEditorEvent(event)) return true;
    switch (event.type) {
    case EventType::ContextMenu:
        if (routeContextMenu(event)) return true;
        return ZRListBoxBase::onEvent(event);
    case EventType::HoverChanged:
        handleHoverEvent(event);
        return true;
    case EventType::DragEnter:
    case EventType::DragOver:
        if (handleDragOverEvent(event)) return true;
        return ZRListBoxBase::onEvent(event);
    case EventType::DragLeave:
        if (handleDragLeaveEvent(event)) return true;
        return ZRListBoxBase::onEvent(event);
    case EventType::DragDrop:
        if (handleDropEvent(event)) return true;
        return ZRListBoxBase::onEvent(event);
    case EventType::Click:
        if (event.targetId() == ZRColumnButton::kColumnButtonId && handleHeaderButtonClick(event)) return true;
        // The click the framework makes when a key releases on the view:
        // the key itself already activated the focused row.
        if (event.target == this && getClickByKey() && !event.getItemIndex().isValid()) return true;
        [[fallthrough]];
    case EventType::MouseDown:
    case EventType::MouseUp:
    case EventType::MouseMove:
        if (handleMouseOrClickEvent(event)) return true;
        return ZRListBoxBase::onEvent(event);
    case EventType::KeyDown:
    case EventType::KeyUp:
    case EventType::KeyPressed:
    case EventType::Shortcut: {
        // Arrows on the header move into the rows; the rest is the list box's.
        if (event.type != EventType::Shortcut && getHeaderRoot().isAncestorOf(event.target)) {
            if (event.type != EventType::KeyDown || !isDirectionKey(event.key)) return ZRListBoxBase::onEvent(event);
            setFocusVisible(false);
            setFocusedWidget(this, 0);
            return true;
        }
        // Keys that a cell leaves alone navigate the tree.
        if (event.target != this) {
            // The copy comes back with the view as its target and so passes this branch the second
            // time. The key counts as handled here whatever the tree did with it.
            WidgetEvent copy = event;
            copy.target = this;
            invokeEvent(copy);
            return true;
        }
        WidgetAliveWatch self(this);
        if (!handleKeyOrShortcutEvent(event)) return false;
        // Takes the focus back to the view after a handled key, except when the key opened an
        // editor, which has to keep it.
        if (self && getFocusedWidget() != this && !edit.isOpen()) setFocusedWidget(this, 4);
        return true;
    }
    default: return ZRListBoxBase::onEvent(event);
    }
}

} // namespace zr
