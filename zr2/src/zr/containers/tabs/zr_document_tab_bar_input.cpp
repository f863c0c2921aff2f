/*
 * Turns pointer events on tabs into the select, close, move and context callbacks. They arrive
 * through onEvent or through the handler on the tabs' buttons, and both lead to handleTabInput. A
 * press stores its tab and position, enough travel turns it into a drag that reports slot changes,
 * and the release clears that state.
 */
#include "zr/containers/tabs/zr_document_tab_bar.h"

#include "zr/widget/widget_event.h"

#include <cstdlib>

namespace zr {

namespace {

// Horizontal travel, in design units, before a press becomes a drag.
constexpr int kDragDistance = 6;

} // namespace

int ZRDocumentTabBar::eventTabIndex(const WidgetEvent& event) const {
    return indexOfTab(tabFromTarget(event.target));
}

bool ZRDocumentTabBar::onMouseMove(const WidgetEvent&) {
    const int x = ZRWidget::getMouseMoveRootPos().x;
    if (!dragging) {
        const int threshold = dimConv().dipToPx(qk::Vec2T<int>{kDragDistance, 0}).x;
        // With one pixel per unit, a press at 100 is still a press at 105 and a drag at 106. Once
        // dragging, coming back does not undo it.
        if (std::abs(x - pressX) < threshold) return false;
        dragging = true;
    }
    const int slot = dropIndexAt(x);
    if (slot < 0 || slot == pressIndex) return true;
    if (moveFn != nullptr) {
        const int from = pressIndex;
        // Updated before the callback, so that the next move compares with the new slot. The tabs
        // are not reordered here; the receiver does that with moveTab.
        pressIndex = slot;
        moveFn(user, from, slot);
    }
    return true;
}

bool ZRDocumentTabBar::onMouseDown(const WidgetEvent& event, int index) {
    ZRDocumentTab* tab = tabAt(index);
    const bool onClose = tab != nullptr && (event.target == &tab->getCloseButton() ||
                                            tab->getCloseButton().isAncestorOf(event.target));
    // A middle press closes from anywhere on the tab and starts no drag.
    if (tab != nullptr && event.button == MouseButton::Middle) {
        if (closeFn != nullptr) {
            closeFn(user, index);
            return true;
        }
        if (onClose) return false;
    } else {
        // A press on the close button is left to the button, and its click does the closing.
        if (tab == nullptr || onClose) return false;
        if (event.button == MouseButton::Left && selectFn != nullptr) selectFn(user, index);
    }
    pressIndex = index;
    pressX = ZRWidget::getMouseDownRootPos().x;
    dragging = false;
    return true;
}

bool ZRDocumentTabBar::handleTabInput(const WidgetEvent& event) {
    const int index = eventTabIndex(event);
    switch (event.type) {
    case EventType::MouseMove: return pressIndex >= 0 && onMouseMove(event);
    case EventType::MouseUp: {
        if (pressIndex < 0) return false;
        const bool wasDragging = dragging;
        pressIndex = -1;
        dragging = false;
        // Just the end of a drag is taken; after a plain press the release still reaches the
        // button.
        return wasDragging;
    }
    case EventType::MouseDown: return onMouseDown(event, index);
    case EventType::ContextMenu:
        if (index < 0 || contextFn == nullptr) return false;
        contextFn(user, index, event.target, {event.targetX, event.targetY});
        return true;
    case EventType::Click: {
        if (index < 0) return false;
        ZRDocumentTab* tab = tabAt(index);
        const bool onClose = event.target == &tab->getCloseButton() ||
                             tab->getCloseButton().isAncestorOf(event.target);
        if (onClose && closeFn != nullptr) closeFn(user, index);
        // Clicks on the title are taken too, since the press has already selected the tab.
        return true;
    }
    default: return false;
    }
}

bool ZRDocumentTabBar::onEvent(const WidgetEvent& event) {
    const bool taken = handleTabInput(event);
    if (taken && event.type == EventType::MouseDown) {
        // The base class still sees a press that was taken, but its answer does not matter.
        ZRBoxLayout::onEvent(event);
        return true;
    }
    return taken || ZRBoxLayout::onEvent(event);
}

} // namespace zr
