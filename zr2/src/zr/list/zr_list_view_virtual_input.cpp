/*
 * Turns pointer, hover and key events into selection changes, row clicks, drags and scrolling.
 * Events enter through onEvent, which sends them to the hover, mouse or key handlers and leaves
 * what they don't consume to ZRListBoxBase. Handlers apply queued source changes before they act
 * on rows, because row widgets are recycled and an index or widget taken earlier may then mean
 * another item. Selection and click calls can run outside code that destroys a row or the list
 * itself, so the handlers hold watches and return early once one is gone.
 */
#include "zr/animation/scroller.h"
#include "zr/animation/widget_scrolling.h"
#include "zr/input/mouse_state.h"
#include "zr/list/zr_list_view_virtual.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_alive_watch.h"
#include "zr/widget/widget_event.h"

#include <algorithm>

namespace zr {

namespace {

using Op = ItemSelectionSource::SelectOperation;
using namespace modifier;

// Pointer travel before a press on a selected row starts a drag, in design
// units (the runtime's defaults).
constexpr int kDragStartDistanceMouse = 6;
constexpr int kDragStartDistanceTouch = 20;

// Starts with the widget itself and accepts null. The row found may belong to another list nested
// in a row or around this one, so callers check its owner or its place in the container.
ZRVirtualListRow* rowAbove(ZRWidget* w) {
    for (; w != nullptr; w = w->getParent())
        if (auto* row = typedCast<ZRVirtualListRow>(w)) return row;
    return nullptr;
}

// Touch counts as primary whatever button the event names.
bool isPrimary(const WidgetEvent& e) {
    return e.touch || e.button == MouseButton::Left;
}

} // namespace

// ---- Selection from input ------------------------------------------------------------

bool ZRListViewVirtual::selectRange(const ItemIndex& index, ItemSelectReason reason, bool extend) {
    // Without an anchor the range shrinks to the clicked row: index 5 gives rows 5 to 5. The
    // anchor is copied before the focus moves, so the range uses the one valid on entry.
    const ItemIndex anchor = selection.anchorIndex.isValid() ? selection.anchorIndex.get() : index;
    // Op::None moves the focus alone; the selection itself changes in the select call that
    // follows.
    selection.setFocusIndex(index, Op::None, reason, true);
    selection.select(ItemIndexRange(getRootIndex(), index.row, anchor.row), Op::Add, reason, extend);
    return true;
}

// Returns false when selection by key is not allowed or the remaining modifiers match no case;
// keyNavigationStep then leaves hover and scroll position alone.
bool ZRListViewVirtual::selectFromKeyPress(const ItemIndex& index, ModifierKeys modifiers) {
    constexpr auto reason = ItemSelectReason::Key;
    if (!canSelect(reason)) return false;
    SelectionEventBatch batch(*this);
    // SingleNoDeselect drops every modifier, so a step always selects its target. Single keeps
    // Super, which moves the focus and leaves the selection where it is.
    if (selectMode == ItemSelectMode::SingleNoDeselect)
        modifiers = 0;
    else if (selectMode == ItemSelectMode::Single)
        modifiers &= ~(kShift | kAlt);
    else
        modifiers &= ~kAlt;
    switch (modifiers) {
    case kNone:
        selection.setFocusIndex(index, Op::Set, reason, false);
        return true;
    case kShift:
        return selectRange(index, reason, true);
    case kSuper:
        selection.setFocusIndex(index, Op::None, reason, true);
        return true;
    case kShift | kSuper:
        return selectRange(index, reason, false);
    default:
        return false;
    }
}

// Does not ask canSelect itself; handleMouseOrClickEvent does so before calling. Outside Multi,
// Super is dropped too, unlike for keys, so a Super click there selects the row instead of
// toggling it.
bool ZRListViewVirtual::selectFromMousePress(const ItemIndex& index, ModifierKeys modifiers) {
    constexpr auto reason = ItemSelectReason::Click;
    SelectionEventBatch batch(*this);
    if (selectMode == ItemSelectMode::Multi)
        modifiers &= ~kAlt;
    else
        modifiers &= ~(kShift | kAlt | kSuper);
    switch (modifiers) {
    case kNone:
        selection.setFocusIndex(index, Op::Set, reason, false);
        break;
    case kShift:
        selectRange(index, reason, true);
        break;
    case kSuper:
        selection.setFocusIndex(index, Op::Toggle, reason, false);
        break;
    case kShift | kSuper:
        selectRange(index, reason, false);
        break;
    default:
        break;
    }
    return true;
}

// ---- Hover and clicks ------------------------------------------------------------------

void ZRListViewVirtual::setHoveredRow(ZRVirtualListRow* row, bool touch) {
    if (getIgnoreInput() || row == hoveredRowWidget) return;
    if (hoveredRowWidget != nullptr) hoveredRowWidget->setState(WidgetState::Hovered, false);
    // A touched row gets no hover look but is still recorded as hovered and can still be selected
    // by hover.
    if (row != nullptr && !touch) row->setState(WidgetState::Hovered, true);
    hoveredRowWidget = row;
    // The watch and the index copy must come before the queued changes are applied: those may
    // destroy the row or give it another item, and either case then counts as hovering no row.
    WidgetSafePtrT<ZRWidget> watch(row);
    const ItemIndex before = row != nullptr ? row->itemIndex : ItemIndex::kInvalidIndex;
    applyMutationsAndRows();
    if (row != nullptr && (watch.get() == nullptr || !(row->itemIndex == before))) row = nullptr;
    const ItemIndex index = row != nullptr ? row->itemIndex : ItemIndex::kInvalidIndex;
    hoveredIndex = isInteractable(index) ? index : ItemIndex::kInvalidIndex;
    // When the pointer leaves the rows hoveredIndex is invalid. SingleNoDeselect skips that case
    // to keep its selection; the other modes pass the invalid index on to Op::Set.
    if (selectOnHover && canSelect(ItemSelectReason::Hover) &&
        (selectMode != ItemSelectMode::SingleNoDeselect || hoveredIndex.isValid())) {
        SelectionEventBatch batch(*this);
        selection.setFocusIndex(hoveredIndex.get(), Op::Set, ItemSelectReason::Hover, false);
    }
}

bool ZRListViewVirtual::handleHoverEvent(const WidgetEvent& event) {
    ZRVirtualListRow* row = rowAbove(getHoveredWidget());
    ZRWidget* captured = getCapturedWidget();
    // A row is ignored during a gap drag, outside the container, or while a widget outside the
    // container holds the capture. The last case includes the list itself, so rows don't light up
    // while it is being panned.
    if (row != nullptr && (isGapDragActive() || !container.isAncestorOf(row) ||
                           (captured != nullptr && !container.isAncestorOf(captured))))
        row = nullptr;
    setHoveredRow(row, event.touch);
    return true;
}

// Offers the click to the source, then to the callback, then as a Click event. A source that
// returns true stops the event but not the callback. Returns false just for an invalid index; a
// list destroyed on the way counts as handled.
bool ZRListViewVirtual::handleRowClick(const ItemIndex& index, ZRVirtualListRow* row, int clickCount,
                                       ModifierKeys modifiers) {
    if (!index.isValid()) return false;
    ItemSource* source = getSource();
    WidgetAliveWatch self(this);
    const bool handled = source != nullptr && source->onItemClick(index, row, this, modifiers);
    if (!self) return true;
    if (itemClickCallback) {
        // Called through a copy, so the callback may replace or clear itemClickCallback while it
        // runs.
        ItemClickCallback callback = itemClickCallback;
        callback(*this, index, clickCount > 1);
        if (!self) return true;
    }
    if (handled) return true;
    WidgetEvent click(EventType::Click, index);
    click.value = int32_t(source != nullptr ? source->getID(index) : 0);
    click.count = clickCount;
    invokeEvent(click);
    return true;
}

// Changes are applied first so that the widget lookup matches the current rows.
bool ZRListViewVirtual::invokeRowClick(const ItemIndex& index, int clickCount) {
    applyMutationsAndRows();
    return handleRowClick(index, container.getRowWidget(index), clickCount, 0);
}

// Sends a custom drag event once a press on a selected row has moved far enough. Returns true only
// if a handler changed the mouse capture in response; otherwise no drag began, and the next move
// tries again.
bool ZRListViewVirtual::handleDragStart(const WidgetEvent& event, ZRVirtualListRow* row) {
    if (event.type != EventType::MouseMove || getCapturedWidget() == nullptr) return false;
    MouseState* mouse = ZRSystem::getMouseState();
    // A move under capture names the button that holds it.
    const bool primaryDown = event.touch || event.button == MouseButton::Left ||
                             (mouse != nullptr && mouse->buttonDown[int(MouseButton::Left)]);
    if (!primaryDown || !selection.isSelected(row->itemIndex)) return false;
    const int distance = dimConv().scaleInt(event.touch ? kDragStartDistanceTouch : kDragStartDistanceMouse);
    // Both sides are squared to avoid a root: a scaled distance of 6 pixels is compared as 36.
    if (getMouseMaxMovedDistanceSq() < distance * distance) return false;
    ZRWidget* before = getCapturedWidget();
    WidgetEvent drag(EventType::Custom, row->itemIndex);
    drag.value = int32_t(kDragStartEventId);
    drag.touch = event.touch;
    invokeEvent(drag);
    return getCapturedWidget() != before;
}

bool ZRListViewVirtual::handleMouseOrClickEvent(const WidgetEvent& event) {
    ZRVirtualListRow* found = nullptr;
    for (ZRWidget* w = event.target; w != nullptr && w != this; w = w->getParent())
        if (auto* row = typedCast<ZRVirtualListRow>(w)) {
            // The search ends at the nearest row even if another list owns it. Events inside a
            // nested list's row are therefore not taken as clicks on the outer row.
            if (row->list == this) found = row;
            break;
        }
    if (found == nullptr) return false;
    // Applying queued changes may recycle the row for another item.
    WidgetSafePtrT<ZRWidget> watch(found);
    const ItemIndex before = found->itemIndex;
    applyMutationsAndRows();
    if (watch.get() == nullptr || found->getParent() != &container || !(found->itemIndex == before))
        return false;
    ZRVirtualListRow* row = found;
    if (handleDragStart(event, row)) return true;
    // The drag event may have run handlers that destroyed the row, even when no drag began.
    if (watch.get() == nullptr) return true;
    const bool isPress = event.type == EventType::MouseDown;
    const bool selectable = canSelect(ItemSelectReason::Click) && isInteractable(row->itemIndex);
    // Even press counts are double presses: 2 and 4 qualify, 3 does not.
    const bool doublePress = isPress && event.count % 2 == 0 && event.button == MouseButton::Left;
    // Evaluated at each call, so after a selecting press it gives the selection as it is then.
    // With selectOnHover the click goes to the selected item, which may differ from the row under
    // the pointer.
    auto clicked = [&]() { return selectOnHover ? selectedIndex.get() : row->itemIndex; };
    // True when the event hit a widget inside the row; ContentDown acts on the press just for
    // those, and bare row area falls through to the code for the other modes.
    const bool contentTarget = event.target != row;
    const bool acts =
        clickMode == ListClickMode::Down || (clickMode == ListClickMode::ContentDown && contentTarget);
    if (acts) {
        if (isPress && event.count == 1 && isPrimary(event)) {
            if (selectable) selectFromMousePress(row->itemIndex, event.modifierKeys);
            // Selecting may run handlers that remove the row, and both the row and its index are
            // read next.
            if (watch.get() == nullptr) return true;
            handleRowClick(clicked(), row, 1, event.modifierKeys);
            // The press has already reported the click. With ContentDown and selectOnHover, a
            // release over bare row area reaches the MouseUp branch below, which would report it
            // again without this.
            setCancelClick(true);
            return true;
        }
        if (doublePress) return handleRowClick(clicked(), row, 2, event.modifierKeys);
        return false;
    }
    if (selectOnHover) {
        if (isPress && event.count == 1) {
            if (selectable) selectFromMousePress(row->itemIndex, event.modifierKeys);
            // Consumes the press only if the row can be selected; the click itself waits for the
            // release.
            return selectable;
        }
        if (event.type == EventType::MouseUp && !getCancelClick())
            return handleRowClick(clicked(), row, 1, event.modifierKeys);
        if (doublePress) return handleRowClick(clicked(), row, 2, event.modifierKeys);
        // The release already reported this row; the Click that follows
        // must not reach the owner as a second, row-less click.
        return event.type == EventType::Click;
    }
    // In the remaining modes a first press does nothing here; selection and click wait for the
    // Click event.
    if (isPress && event.count == 1) return false;
    if (doublePress) return handleRowClick(clicked(), row, 2, event.modifierKeys);
    if (event.type != EventType::Click) return false;
    if (event.count == 1) {
        if (selectable && isPrimary(event)) selectFromMousePress(row->itemIndex, event.modifierKeys);
        if (watch.get() == nullptr) return true;
        return handleRowClick(clicked(), row, 1, event.modifierKeys) || selectable;
    }
    return handleRowClick(clicked(), row, event.count, event.modifierKeys);
}

// ---- Keys ------------------------------------------------------------------------------

bool ZRListViewVirtual::multiSelectable() {
    // Relies on the declaration order of ItemSelectMode: modes placed after NoInteract pass. The
    // selection must also belong to the list's current source.
    return selection.getSource() == getSource() && selectMode > ItemSelectMode::NoInteract;
}

// Returns false when there is nowhere to go, and the caller then falls back to consumeArrowKeys.
bool ZRListViewVirtual::keyNavigationStep(bool down, bool gamepad, ModifierKeys modifiers) {
    if (!canSelect(ItemSelectReason::Key)) return false;
    applyMutationsAndRows();
    const ItemIndex focus = focusedIndex.get();
    ItemIndex target = down ? focus.getNextInteractable() : focus.getPrevInteractable();
    const bool cycle = gamepad ? gamepadCycle : arrowKeysCycle;
    // Past the end, cycling wraps to the other side. Going down from the last row gives the first
    // child; if that is not interactable, the next one that is.
    if (!target.isValid() && cycle) {
        ItemSource* source = getSource();
        const ItemIndex root = getRootIndex();
        target = down ? source->getIndexFirstChild(root) : source->getIndexLastChild(root);
        if (target.isValid() && !isInteractable(target))
            target = down ? target.getNextInteractable() : target.getPrevInteractable();
    }
    // With a single interactable row, cycling leads back to the focus, which is no step.
    if (!target.isValid() || target == focus) return false;
    WidgetAliveWatch self(this);
    if (selectFromKeyPress(target, modifiers) && self) {
        // Drops the old hover mark so that it doesn't compete with the focused row. Skipped with
        // selectOnHover, where clearing the hover could overwrite the selection just made with an
        // invalid index.
        if (!selectOnHover) setHoveredRow(nullptr, false);
        scrollToFocusedRow();
    }
    return true;
}

bool ZRListViewVirtual::keyNavigationPage(bool down) {
    applyMutationsAndRows();
    if (selectOnPageNavigation) {
        ZRVirtualListRow* edge = down ? container.lastRowInView() : container.firstRowInView();
        if (edge != nullptr) {
            const ItemIndex base = edge->itemIndex;
            ItemIndex target = down ? base.getNextInteractable() : base.getPrevInteractable();
            // With nothing interactable beyond the edge row, the edge row itself is the target. If
            // that row can't be used either, the search turns back into the view.
            if (!target.isValid()) target = base;
            if (!isInteractable(target))
                target = down ? target.getPrevInteractable() : target.getNextInteractable();
            if (target.isValid() && canSelect(ItemSelectReason::Key)) {
                WidgetAliveWatch self(this);
                selectIndex(target, ItemSelectReason::Key);
                if (!self) return true;
            }
        }
    }
    const int page = container.getPaddingRect().h;
    const ScrollInfo info = getScrollInfo();
    // Clamped to the scroll range: at 900 with a page of 300 and a maximum of 1000, page down goes
    // to 1000.
    const int64_t to = std::clamp<int64_t>(info.y.position + (down ? page : -page), info.y.min, info.y.max);
    scrollTo({info.x.position, to}, true);
    // Heights met on the way correct the estimate; the focused row stays
    // in view.
    container.processLayout();
    if (selectOnPageNavigation) scrollToFocusedRow();
    return true;
}

bool ZRListViewVirtual::keyNavigationHome() {
    if (selectOnPageNavigation && getSource() != nullptr) {
        WidgetAliveWatch self(this);
        selectIndex(getRootIndex().getFirstInteractableChild(), ItemSelectReason::Key);
        if (!self) return true;
    }
    const ScrollInfo info = getScrollInfo();
    // Scrolls to 0 rather than to the selected row, so leading rows that can't be selected come
    // into view too.
    scrollTo({info.x.position, 0}, true);
    return true;
}

bool ZRListViewVirtual::keyNavigationEnd() {
    if (selectOnPageNavigation && getSource() != nullptr) {
        ItemIndex last = getSource()->getIndexLastChild(getRootIndex());
        if (last.isValid() && !isInteractable(last)) last = last.getPrevInteractable();
        WidgetAliveWatch self(this);
        selectIndex(last, ItemSelectReason::Key);
        if (!self) return true;
    }
    // The range end is only an estimate until the rows near it are
    // measured: go there, measure, and go to the end found.
    applyMutationsAndRows();
    // Each round measures rows near the end, which can move the maximum: a jump to 5000 may reveal
    // 5200, and the next round goes there. The loop stops once position and maximum agree, or
    // after three rounds if the estimate keeps shifting.
    for (int i = 0; i < 3; ++i) {
        const ScrollInfo info = getScrollInfo();
        if (info.y.position == info.y.max) break;
        scrollTo({info.x.position, info.y.max}, true);
        container.processLayout();
    }
    return true;
}

bool ZRListViewVirtual::keyNavigationEnter(const WidgetEvent& event) {
    if (!getFlag(wflag::kClickByKey)) return false;
    // A held key is consumed without clicking again.
    if (event.repeat) return true;
    applyMutationsAndRows();
    // Reports a count of 2, so the item callback sees a double click. The key is consumed even if
    // no row has the focus.
    handleRowClick(selection.focusIndex.get(), focusedRowWidget, 2, event.modifierKeys);
    return true;
}

bool ZRListViewVirtual::handleKeyOrShortcutEvent(const WidgetEvent& event) {
    if (getSource() == nullptr) return false;
    if (event.type == EventType::Shortcut) {
        if (uint32_t(event.value) == kSelectAllCommandId && multiSelectable()) {
            selectAll(ItemSelectReason::Key);
            return true;
        }
        return false;
    }
    const Key key = event.key;
    // Enter acts on KeyDown, Space and the gamepad button on KeyPressed; other event types of
    // these keys fall through.
    if ((key == Key::Enter && event.type == EventType::KeyDown) ||
        ((key == Key::Space || key == Key::GamepadA) && event.type == EventType::KeyPressed))
        return keyNavigationEnter(event);
    const bool up = key == Key::Up || key == Key::GamepadUp;
    const bool down = key == Key::Down || key == Key::GamepadDown;
    if (up || down) {
        if (event.type == EventType::KeyDown) {
            const bool gamepad = isGamepadKey(key);
            if (focusedIndex.isValid()) {
                // With a valid focus the arrow steps from it; without one, the first arrow press
                // selects the first row instead.
                if (keyNavigationStep(down, gamepad, event.modifierKeys)) return true;
            } else if (multiSelectable() && selectFirstIndex(ItemSelectReason::Key)) {
                scrollToFocusedRow();
                return true;
            }
        }
        // Also reached by arrow events other than KeyDown, so consumeArrowKeys decides for the
        // whole key sequence.
        return consumeArrowKeys;
    }
    if (key == Key::Left || key == Key::Right || key == Key::GamepadLeft || key == Key::GamepadRight)
        return consumeArrowKeys;
    if (event.type != EventType::KeyDown) return false;
    switch (key) {
    case Key::Home:
        return keyNavigationHome();
    case Key::End:
        return keyNavigationEnd();
    case Key::PageUp:
        return keyNavigationPage(false);
    case Key::PageDown:
        return keyNavigationPage(true);
    default:
        return false;
    }
}

// ---- Dispatch --------------------------------------------------------------------------

bool ZRListViewVirtual::onEvent(const WidgetEvent& event) {
    if (event.target == nullptr || !isAncestorOf(event.target)) return ZRListBoxBase::onEvent(event);
    // A pan that started on a row's widget moves the list, not that widget.
    if (event.type == EventType::MouseMove && getCapturedWidget() != nullptr && getCapturedWidget() != this) {
        const Scroller* scroller = getScroller(this);
        if (scroller != nullptr && scroller->getState() == ScrollerState::Panning) {
            // The capture has to move before the event is sent again: the repeated move then finds
            // the list as holder and skips this branch, instead of looping. Its position is read
            // after the change as well.
            setCapturedWidget(this, MouseButton::Left, event.touch);
            WidgetEvent move = event;
            const qk::Vec2T<int> at = getMouseMoveWidgetPos();
            move.targetX = at.x;
            move.targetY = at.y;
            invokeEvent(move);
            return true;
        }
    }
    switch (event.type) {
    case EventType::HoverChanged:
        handleHoverEvent(event);
        // The base class is called for its effects; hover changes always count as handled.
        return ZRListBoxBase::onEvent(event) || true;
    case EventType::Click:
        // The click the framework makes when a key releases on the list:
        // the key itself already clicked the focused row.
        if (event.target == this && getFlag(wflag::kClickByKey)) return true;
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
        // Keys on the header: arrows move into the rows, the rest is the
        // list box's.
        if (event.type != EventType::Shortcut && getHeaderRoot().isAncestorOf(event.target)) {
            const Key k = event.key;
            const bool arrow = k == Key::Up || k == Key::Down || k == Key::Left || k == Key::Right ||
                               k == Key::GamepadUp || k == Key::GamepadDown || k == Key::GamepadLeft ||
                               k == Key::GamepadRight;
            if (event.type != EventType::KeyDown || !arrow) return ZRListBoxBase::onEvent(event);
            // This arrow press only moves the focus from the header to the list; stepping through
            // rows starts with the next one.
            setFocusVisible(false);
            setFocusedWidget(this, 0);
            return true;
        }
        // Keys from a widget inside the list are sent again with the list as target. The copy
        // passes this test on its second way through, so it is redirected just once.
        if (event.target != this) {
            WidgetEvent copy = event;
            copy.target = this;
            return invokeEvent(copy);
        }
        WidgetAliveWatch self(this);
        const bool handled = handleKeyOrShortcutEvent(event);
        // A handled key pulls the focus to the list, so that later keys arrive here. Both this and
        // the base call below need the list to be still alive.
        if (handled && self && getFocusedWidget() != this) setFocusedWidget(this, 0);
        if (handled) return true;
        return self ? ZRListBoxBase::onEvent(event) : true;
    }
    default:
        return ZRListBoxBase::onEvent(event);
    }
}

// ---- Hit testing -----------------------------------------------------------------------

ZRWidget* ZRListViewVirtual::getWidgetAt(qk::Vec2T<int> point, bool deep, const ZRWidget* exclude) const {
    ZRWidget* hit = ZRListBoxBase::getWidgetAt(point, deep, exclude);
    ZRVirtualListRow* row = rowAbove(hit);
    if (row == nullptr || row->list != this || (row->itemFlags & ItemFlags::Separator) == 0) return hit;
    const qk::Vec2T<int> local = row->convertFromAncestor(point, this);
    const bool upper = local.y < row->getRect().h / 2;
    for (ZRWidget* w = upper ? row->getPrevSibling() : row->getNextSibling(); w != nullptr;
         w = upper ? w->getPrevSibling() : w->getNextSibling()) {
        // The unchecked cast relies on the siblings of a row all being rows; another kind of
        // widget among them would break it.
        auto* other = static_cast<ZRVirtualListRow*>(w);
        if ((other->itemFlags & ItemFlags::Separator) == 0) return other;
    }
    // Nothing but separators up to the end on that side: the point hits no widget, not even the
    // list.
    return nullptr;
}

} // namespace zr
