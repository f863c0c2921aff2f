/*
 * Moves the active-window role between widgets and keeps selected states, remembered focus and the
 * activation history in step with it. activate() first deactivates the old window, then selects
 * the activatable ancestors and itself, takes the role and restores focus. deactivate() clears
 * those states and may hand the role to a window further along the event chain. The active window
 * and the history are shared through InputState, while each widget owns its history link and its
 * remembered focus. Deactivation follows event destinations, but selecting ancestors and
 * remembering focus follow parents.
 */
#include "zr/widget/base_activating_widget.h"

#include "zr/input/input_state.h"
#include "zr/widget/widget_alive_watch.h"

namespace zr {

using namespace activation;

namespace {

// Callers static_cast the widget after a true result, so the type check here is what makes their
// casts valid. With activatableOnly false, a window whose canActivate() is false counts too.
bool activatable(const ZRWidget* w, bool activatableOnly) {
    const auto* a = typedCast<ZRBaseActivatingWidget>(w);
    return a != nullptr && (!activatableOnly || a->canActivate());
}

// The first activating widget that w passes events on to.
ZRBaseActivatingWidget* nextOnEventChain(const ZRWidget* w, bool activatableOnly) {
    for (ZRWidget* d = w->getEventDestination(); d != nullptr; d = d->getEventDestination())
        if (activatable(d, activatableOnly)) return static_cast<ZRBaseActivatingWidget*>(d);
    return nullptr;
}

// Whether upper lies on the event-destination chain above lower.
bool passesEventsTo(const ZRWidget* lower, const ZRWidget* upper) {
    for (ZRWidget* d = lower->getEventDestination(); d != nullptr; d = d->getEventDestination())
        if (d == upper) return true;
    return false;
}

} // namespace

ZRBaseActivatingWidget::ZRBaseActivatingWidget() {
    setFlag(wflag::kCacheDrawList, true);
    setFlag(wflag::kGroupRoot, true);
    setNoDrawDefaultFocus(true);
    activationEntry.widget = this;
}

ZRBaseActivatingWidget::~ZRBaseActivatingWidget() {
    // The link is a member of this object, so it has to leave the history before the memory goes.
    // A window that was never activated is in no list.
    if (qk::LinkList* list = activationEntry.getList()) list->remove(&activationEntry);
    // During destruction virtual calls on this object resolve to this class's versions, so
    // overrides in derived classes do not run.
    deactivate(kDescendants);
}

ZRBaseActivatingWidget* ZRBaseActivatingWidget::getActiveWindow() {
    const InputState* input = InputState::existing();
    return input ? static_cast<ZRBaseActivatingWidget*>(input->activeWindow.get()) : nullptr;
}

void ZRBaseActivatingWidget::setActiveWindow(ZRBaseActivatingWidget* window) {
    if (InputState* input = InputState::existing()) input->activeWindow = window;
}

void ZRBaseActivatingWidget::setActiveState(bool on) {
    if (isActive() == on) return;
    setState(WidgetState::Selected, on);
    invalidate();
}

void ZRBaseActivatingWidget::activate(ActivationFlags flags, FocusReason reason) {
    InputState* input = InputState::current();
    if (input == nullptr || isDying()) return;
    if (!canActivate()) {
        // The request is forwarded without kFocus: flags of 6 (kNoRaise | kFocus) arrive as 2, and
        // the window that takes over leaves the focus alone.
        ZRBaseActivatingWidget* other = nextOnEventChain(this, true);
        if (other != nullptr) other->activate(flags & ~kFocus, 0);
        return;
    }
    // Focus changes and deactivation can lead to this widget being deleted, so self is tested
    // after such calls before members are touched again.
    WidgetAliveWatch self(this);
    if (isActive() && getActiveWindow() == this) {
        if (flags & kFocus) ensureFocus(reason, false);
        if (!self) return;
        // A free-standing window that already has the role is done after focus and raising. Other
        // windows fall through and run the whole sequence again, onActivated() included.
        if (isRestoredWindow()) {
            raiseAsActive();
            return;
        }
    }
    // Has to come before the ancestors are selected below: deactivating the old window clears the
    // states along its event chain, which may include ancestors shared with this window. Passing
    // kAncestors also keeps deactivate() from activating a window above.
    if ((flags & kNoDeactivate) == 0)
        if (ZRBaseActivatingWidget* old = getActiveWindow(); old != nullptr && old != this)
            old->deactivate(kAncestors | kDescendants);
    if (!self) return;
    if (isMaximizedWindow()) flags |= kNoRaise;
    if ((flags & kNoRaise) == 0) {
        if (isRestoredWindow()) {
            raiseAsActive();
        } else {
            // A window that is not free-standing lets the windows around it rise instead.
            for (ZRWidget* p = getParent(); p != nullptr; p = p->getParent())
                if (auto* a = typedCast<ZRBaseActivatingWidget>(p)) a->raiseIfFree();
        }
    }
    for (ZRWidget* p = getParent(); p != nullptr; p = p->getParent())
        if (activatable(p, true)) static_cast<ZRBaseActivatingWidget*>(p)->setActiveState(true);
    moveToHistoryEnd();
    setActiveState(true);
    input->activeWindow = this;
    // Only a window that is not free-standing asks for its focus to be remembered in the windows
    // around it.
    if (flags & kFocus) ensureFocus(reason, !isRestoredWindow());
    if (!self) return;
    onActivated();
}

bool ZRBaseActivatingWidget::deactivate(DeactivationFlags flags) {
    ZRBaseActivatingWidget* active = getActiveWindow();
    if ((flags & kAncestors) && active != nullptr) {
        // The active window is further up the chain. The recursion climbs until it reaches that
        // window, which then clears the states above itself and gives up the role.
        if (active != this && passesEventsTo(this, active)) {
            if (ZRBaseActivatingWidget* above = nextOnEventChain(this, false)) above->deactivate(kAncestors);
        } else if (active == this || passesEventsTo(active, this)) {
            for (ZRBaseActivatingWidget* a = nextOnEventChain(this, false); a; a = nextOnEventChain(a, false))
                a->setActiveState(false);
        }
    }
    if (!isActive()) return false;
    bool tookOver = false;
    // Read again because the recursion above may have cleared it.
    active = getActiveWindow();
    // The active window passes events to this one. The windows between lose their state and the
    // role moves here, so that the code below can give it up as if this window had held it all
    // along.
    if ((flags & kDescendants) && active != nullptr && active != this && passesEventsTo(active, this)) {
        for (ZRWidget* w = active; w != nullptr && w != this; w = w->getEventDestination())
            if (auto* a = typedCast<ZRBaseActivatingWidget>(w)) a->setActiveState(false);
        setActiveWindow(this);
        tookOver = true;
    }
    setActiveState(false);
    // A window that was selected but did not hold the role stops here; the active window keeps it.
    if (getActiveWindow() != this) return tookOver;
    setActiveWindow(nullptr);
    if ((flags & kAncestors) || isRestoredWindow()) return true;
    // The old role is already cleared, hence kNoDeactivate. If the window above cannot activate,
    // its activate() forwards to the nearest one that can, without kFocus.
    if (ZRBaseActivatingWidget* above = nextOnEventChain(this, false)) above->activate(kNoDeactivate | kFocus, 0);
    return true;
}

bool ZRBaseActivatingWidget::ensureFocus(FocusReason reason, bool remember) {
    ZRWidget* focused = getFocusedWidget();
    if (focused != nullptr && focused->getParentWindow(true) == this) {
        // Focus is already inside and nothing has to be recorded. With remember set, the code goes
        // on so that the outer windows learn of it through setLastFocus().
        if (!remember) return true;
        lastFocus = focused;
    }
    ZRWidget* last = lastFocus.get();
    if (last == nullptr) return focusFirst(reason);
    WidgetAliveWatch self(this);
    bool ok;
    // A remembered window is activated, which restores its own inner focus in turn. If last is
    // this window, activating it would lead back here, so it takes the plain focus path.
    if (last != this && activatable(last, true)) {
        auto* window = static_cast<ZRBaseActivatingWidget*>(last);
        window->activate(kFocus, reason);
        ok = window->isActive();
    } else {
        ok = setFocusedWidget(last, reason);
    }
    if (!self) return false;
    // When the focus did not move, the memory is passed on to the outer windows here.
    if (remember && ok && getFocusedWidget() == focused) setLastFocus(lastFocus.get());
    return ok || focusFirst(reason);
}

bool ZRBaseActivatingWidget::focusFirst(FocusReason reason) {
    if (setFocusRecursive(reason)) return true;
    // A window that takes the focus itself and has nothing inside that does.
    return getFlag(wflag::kFocusable) && setFocusedWidget(this, reason);
}

void ZRBaseActivatingWidget::setLastFocus(ZRWidget* widget) {
    ZRBaseActivatingWidget* window = this;
    window->lastFocus = widget;
    // Outer windows remember the inner window rather than the widget. For a button in panel P
    // inside free window F, P remembers the button and F remembers P; the climb stops at F.
    // Activating F later then descends through P to the button.
    while (window->getParent() != nullptr && !window->isRestoredWindow()) {
        auto* up = static_cast<ZRBaseActivatingWidget*>(window->getParent()->getParentWindow(true));
        if (up == nullptr) return;
        up->lastFocus = window;
        window = up;
    }
}

ZRBaseActivatingWidget* ZRBaseActivatingWidget::getTopMostSiblingWindow(bool activatableOnly) const {
    if (getParent() == nullptr) return nullptr;
    for (ZRWidget* w = getParent()->getLastChild(); w != nullptr; w = w->getPrevSibling())
        if (w != this && activatable(w, activatableOnly)) return static_cast<ZRBaseActivatingWidget*>(w);
    return nullptr;
}

ZRBaseActivatingWidget* ZRBaseActivatingWidget::getFirstAncestorWindow(bool activatableOnly) const {
    for (ZRWidget* p = getParent(); p != nullptr; p = p->getParent())
        if (activatable(p, activatableOnly)) return static_cast<ZRBaseActivatingWidget*>(p);
    return nullptr;
}

ZRBaseActivatingWidget* ZRBaseActivatingWidget::getPrecedingWindow(bool activatableOnly) const {
    return nextOnEventChain(this, activatableOnly);
}

void ZRBaseActivatingWidget::deActivateSiblingWindows() {
    if (getParent() == nullptr) return;
    for (ZRWidget* w = getParent()->getFirstChild(); w != nullptr; w = w->getNextSibling())
        if (w != this && activatable(w, false)) static_cast<ZRBaseActivatingWidget*>(w)->deactivate(kDescendants);
}

void ZRBaseActivatingWidget::onAdded(InvokeInfo info) {
    ZRResourceWidget::onAdded(info);
    if (info != InvokeInfo::Normal || !canActivate()) return;
    // A window inserted beneath its siblings stays inactive; the last child is the topmost one.
    if (getParent() == nullptr || getParent()->getLastChild() == this) activate(kFocus, 0);
}

void ZRBaseActivatingWidget::onRemove(InvokeInfo info) {
    ZRResourceWidget::onRemove(info);
    if (info != InvokeInfo::Normal || !canActivate() || !isActive()) return;
    if (deactivate(kDescendants)) activateNextFromHistory();
}

void ZRBaseActivatingWidget::moveToHistoryEnd() {
    InputState* input = InputState::current();
    if (input == nullptr) return;
    // A link sits in one list at a time, so each window appears in the history once, at its latest
    // position.
    if (qk::LinkList* list = activationEntry.getList()) list->remove(&activationEntry);
    input->activationHistory.addLast(&activationEntry);
}

void ZRBaseActivatingWidget::activateNextFromHistory() {
    InputState* input = InputState::existing();
    if (input == nullptr) return;
    qk::LinkList& history = input->activationHistory;
    while (qk::Link* link = history.getTail()) {
        auto* entry = static_cast<ActivationEntry*>(link);
        ZRWidget* w = entry->widget.get();
        // Entries above the one taken are stale or refer to this window.
        const bool usable = w != nullptr && w != this && activatable(w, true) && !isAncestorOf(w);
        if (!usable) {
            // Dropped entries come back when their window is next activated. With history A, B, C
            // and C inside B, removing B discards C and B and then activates A, if A can activate.
            // Each pass removes an entry or returns, so the loop ends.
            history.remove(link);
            continue;
        }
        static_cast<ZRBaseActivatingWidget*>(w)->activate(kFocus, 0);
        return;
    }
}

} // namespace zr
