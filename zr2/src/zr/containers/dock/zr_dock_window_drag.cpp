/*
 * Carries a dock window's title-bar drag from press to drop: it finds the dock target under the
 * pointer, lays a cross of slot buttons over it and docks the window when the mouse is released on
 * one. onEvent starts and ends the drag, and onProcess repeats the target search while it lasts. A
 * docked window must first be pulled past a threshold to undock, and a floating one that leaves
 * its root gets a platform window, which followPointer then moves. The steps share dragState and a
 * set of weak widget pointers: the pending pair is what the pointer is over, the drag pair is what
 * shows buttons. Because docking can destroy widgets, code that goes on afterwards checks a
 * WidgetSafePtr first.
 */
#include "zr/containers/dock/dock_tear_out.h"
#include "zr/containers/dock/zr_dock_container.h"
#include "zr/containers/dock/zr_dock_container_window.h"
#include "zr/containers/dock/zr_dock_region_indicator.h"
#include "zr/containers/dock/zr_dock_slot_button_container.h"
#include "zr/containers/dock/zr_dock_tab_container.h"
#include "zr/containers/dock/zr_dock_window.h"
#include "zr/containers/dock/zr_undock_placeholder.h"
#include "zr/containers/window_settings.h"
#include "zr/platform/platform_monitor.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/viewport.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/runtime/viewport_points.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_event.h"

#include <algorithm>

namespace zr {

namespace {

using SlotButton = ZRDockContainer::ZRDockSlotButton;

// The five low bits set, offered by an ordinary dock window; an empty layout or container window
// offers the Center bit alone.
constexpr DockSlotFlags kAllSlots = 31;

// Thresholds are design units; the squared distance is compared in pixels.
int thresholdSq(const ZRWidget& w, int dip) {
    // A threshold of 8 at a scale of 1.5 becomes 12 pixels, so callers compare with 144.
    const int px = w.dimConv().dipToPx(qk::Vec2T<int>{dip, 0}).x;
    return px * px;
}

// The comparisons are strict, so rectangles that merely touch do not intersect: x 0 with width 100
// and x 100 share an edge but no pixel.
bool intersects(const qk::RectT<int>& a, const qk::RectT<int>& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Two floating windows share no tree, though neither has a layout above.
bool sameDockTree(ZRWidget* a, ZRWidget* b) {
    ZRDockSubLayout* top = ZRDockSubLayout::getLastDockLayoutAncestor(a);
    return top != nullptr && top == ZRDockSubLayout::getLastDockLayoutAncestor(b);
}

// The half size is rounded down before it is added, so shifting a rectangle by some amount shifts
// its centre by exactly that amount.
qk::Vec2T<int> centre(const qk::RectT<int>& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

// The title bar: the mover or the layout inside it, which a press reaches.
bool isTitleBar(const ZRWidget* w, const ZRWidget& mover) {
    // Just the mover and its direct children count; a widget nested deeper does not start a drag.
    // Null gives false, so callers can pass the captured widget unchecked.
    return w != nullptr && (w == &mover || w->getParent() == &mover);
}

// Takes the pointer by reference and clears it even when the widget was already dying, so the
// caller cannot reach a widget on its way out.
void killWidget(WidgetSafePtr& p) {
    if (ZRWidget* w = p.get(); w != nullptr && !w->isDying()) w->die();
    p = nullptr;
}

} // namespace

// The cross and the preview are built with a pointer to this window but live outside it, so they
// have to go before it does.
ZRDockWindow::~ZRDockWindow() {
    hideDockButtons();
    hideDockContainerButtons();
}

ZRDockContainer* ZRDockWindow::getDragContainer() const { return typedCast<ZRDockContainer>(dragContainer.get()); }

ZRDockSlotButtonContainer* ZRDockWindow::getSlotButtonContainer() const {
    return typedCast<ZRDockSlotButtonContainer>(slotButtonContainer.get());
}

bool ZRDockWindow::isOwnPlatformWindow() const { return hasWindowSetting(window_setting::kOwnPlatformWindow); }

// ---- Drop targets -------------------------------------------------------------------

void ZRDockWindow::setButtonHover(bool hover) {
    // Works on whatever hoveredSlotButton holds now. To change buttons, call it with false,
    // replace the pointer, then call it with true; otherwise the old button keeps its hovered
    // state.
    ZRWidget* button = hoveredSlotButton.get();
    if (button != nullptr) button->setState(WidgetState::Hovered, hover);
    killWidget(dropPreview);
    auto* slotButton = typedCast<SlotButton>(button);
    if (!hover || slotButton == nullptr || !slotButton->target) return;
    // The old preview was removed above in either case, so there is at most one. It needs a button
    // whose target still exists.
    dropPreview = new ZRDockRegionIndicator(slotButton->getParentRoot(), slotButton->slot, slotButton->target.get(),
                                            slotButton->containerButton, this);
}

void ZRDockWindow::hideDockButtons() {
    // Must run before the pointer is cleared, since it finds the button to reset through
    // hoveredSlotButton.
    setButtonHover(false);
    hoveredSlotButton = nullptr;
    if (ZRDockSlotButtonContainer* cross = getSlotButtonContainer()) {
        // A switch that was waiting may have posted a message to this cross; it must not arrive
        // for a cross that is going away. A dying cross should take no pointer input either.
        cross->deleteAllMessages();
        cross->setIgnoreInput(true);
        if (!cross->isDying()) cross->die();
    }
    slotButtonContainer = nullptr;
}

void ZRDockWindow::hideDockContainerButtons() {
    // The two can differ while a switch waits out its delay, so both are told. The pointers stay
    // set; endDrag clears them.
    for (WidgetSafePtr* p : {&dragContainer, &pendingDragContainer})
        if (auto* container = typedCast<ZRDockContainer>(p->get())) container->hideDockContainerButtons();
}

void ZRDockWindow::showDockButtons(DockSlotFlags shown) {
    hideDockButtons();
    ZRWidget* target = dragTarget.get();
    // A target taken out of the tree has no root to hold the cross, so the old buttons are gone
    // and no new ones appear.
    if (target == nullptr || target->getParent() == nullptr) return;
    ZRWidget* root = target->getParentRoot();
    auto* cross = new ZRDockSlotButtonContainer(this, target);
    cross->setButtonVisibility(shown);
    const PreferredSize pref = cross->getPreferredSize(SizeConstraints());
    const qk::RectT<int> t = target->getRectInRoot();
    slotButtonContainer = cross;
    root->addChildRelative(cross, WidgetZRel::Before, nullptr);
    // Centres the cross on the target: a target at x 100 with width 400 and a cross 120 wide give
    // 100 + 280 / 2 = 240.
    cross->setRect(t.x + (t.w - pref.prefWidth) / 2, t.y + (t.h - pref.prefHeight) / 2, pref.prefWidth,
                   pref.prefHeight);
}

void ZRDockWindow::updateButtonPositions() {
    ZRDockSlotButtonContainer* cross = getSlotButtonContainer();
    ZRWidget* target = cross != nullptr ? cross->getTarget() : nullptr;
    if (target != nullptr && target->getParent() != nullptr) {
        // The target can move or change size during the drag. Comparing centres leaves a cross
        // that is already in place untouched.
        const qk::Vec2T<int> want = centre(target->getRectInRoot()), have = centre(cross->getRectInRoot());
        if (want.x != have.x || want.y != have.y) cross->offsetContainer({want.x - have.x, want.y - have.y});
    }
    // Outside the test above because a container's own button can show a preview while there is no
    // cross.
    if (auto* preview = typedCast<ZRDockRegionIndicator>(dropPreview.get())) preview->updateRect();
}

// ---- Target search ------------------------------------------------------------------

ZRWidget* ZRDockWindow::findCandidate(ZRWidget* hit, DockSlotFlags& shown, ZRDockContainer*& container) {
    // Both outputs are reset before the first return, so a null result leaves shown at 0. The
    // container may still be filled in when the result is null.
    shown = 0;
    container = nullptr;
    if (hit == nullptr || hit->getID() == ZRUndockAnimationPlaceHolder::kId) return nullptr;
    ZRDockWindow* window = getFirstDockWindowAncestor(hit, true);
    // A window that refuses this one counts as no window, which leaves an empty layout under the
    // pointer as the remaining choice.
    if (window != nullptr && !window->canReceiveDock(this)) window = nullptr;
    container = ZRDockContainer::getFirstDockContainerAncestor(hit);
    // If the window found encloses the container, the pointer is over the container's own area and
    // not over a pane in it.
    if (window == nullptr || (container != nullptr && window->isAncestorOf(container))) {
        // Only an empty layout takes a window there, as its one pane.
        ZRDockSubLayout* layout = ZRDockSubLayout::getFirstDockLayoutAncestor(hit);
        if (layout == nullptr || layout->getChildCount() != 0) return nullptr;
        shown = uint32_t(DockSlot::Center);
        return layout;
    }
    if (auto* holder = typedCast<ZRDockContainerWindow>(window)) {
        // Once a container window has content, the panes inside are the targets, not the window
        // around them.
        if (holder->getContentLayout().getChildCount() != 0) return nullptr;
        shown = uint32_t(DockSlot::Center);
        return holder;
    }
    shown = kAllSlots;
    return window;
}

void ZRDockWindow::switchTarget(ZRWidget* candidate, DockSlotFlags shown, ZRDockContainer* container, double now) {
    // Called again on later passes until the delay has run out. With a delay of 0.5 and 0.2
    // elapsed, the remaining 0.3 goes to the cross and the current target keeps its buttons.
    const double delay = ZRSystem::getOptions().windowDockDragSwitchDelayTime;
    const double elapsed = now - lastTargetSwitchTime;
    // A switch time of 0 marks a switch that need not wait.
    if (lastTargetSwitchTime != 0 && elapsed <= delay) {
        if (ZRDockSlotButtonContainer* cross = getSlotButtonContainer())
            cross->checkPostNewDragMessage(std::max(delay - elapsed, 0.0));
        return;
    }
    // Keeps the pending pair equal to the accepted pair, so the next handleMove does not take the
    // same candidate for a new one.
    pendingDragTarget = candidate;
    pendingDragContainer = container;
    if (candidate != dragTarget.get()) {
        hideDockButtons();
        dragTarget = candidate;
        if (candidate != nullptr) showDockButtons(shown);
    }
    // Compared apart from the target: going from one pane to another in the same container leaves
    // the container's buttons up.
    if (container != dragContainer.get()) {
        if (auto* old = typedCast<ZRDockContainer>(dragContainer.get())) old->hideDockContainerButtons();
        dragContainer = container;
        if (container != nullptr) container->showDockContainerButtons();
    }
    lastTargetSwitchTime = now;
}

void ZRDockWindow::handleMove(qk::Vec2T<int> point, ZRWidget* root) {
    // The capture must be on this window's title bar, so a press that began on its content or in
    // another window finds no targets.
    if (!isDockable() || getParent() == nullptr || root == nullptr || !isTitleBar(getCapturedWidget(), getMover())) return;
    // With nothing pending there is no target to protect, so the next one may be shown without
    // delay.
    if (!pendingDragTarget) lastTargetSwitchTime = 0;
    if (!isOwnPlatformWindow()) {
        // Keeps the pointer inside the root, so dragging past the edge still finds what lies at
        // the edge. A root 800 wide at 0 allows 0 to 799; the max with 1 keeps the lower bound
        // from exceeding the upper one, which std::clamp requires.
        const qk::RectT<int> r = root->getRectInRoot();
        point.x = std::clamp(point.x, r.x, r.x + std::max(r.w, 1) - 1);
        point.y = std::clamp(point.y, r.y, r.y + std::max(r.h, 1) - 1);
    }
    ZRWidget* hit = root->findWidgetAtPointInViewports(point, this);
    const double now = ZRSystem::getTime();
    if (auto* button = typedCast<SlotButton>(hit)) {
        // Without this return the preview would be destroyed and rebuilt on every pass over the
        // same button.
        if (button == hoveredSlotButton.get()) return;
        setButtonHover(false);
        hoveredSlotButton = button;
        setButtonHover(true);
        lastTargetSwitchTime = now;
        pendingDragTarget = nullptr;
        return;
    }
    setButtonHover(false);
    hoveredSlotButton = nullptr;
    ZRWidget* cross = slotButtonContainer.get();
    if (cross != nullptr && hit != nullptr && (hit == cross || cross->isAncestorOf(hit))) {
        // Between the buttons of the cross: stay with it.
        pendingDragTarget = dragTarget.get();
        // Going back to the current pair drops a candidate that was waiting; if the pointer leaves
        // the cross for it again, it counts as new.
        pendingDragContainer = dragContainer.get();
        return;
    }
    DockSlotFlags shown = 0;
    ZRDockContainer* container = nullptr;
    ZRWidget* candidate = findCandidate(hit, shown, container);
    // The clock starts when a candidate is first seen and is left alone while it stays the same,
    // so switchTarget measures how long the pointer has rested on it.
    if (cross != nullptr && candidate != pendingDragTarget.get()) {
        lastTargetSwitchTime = now;
        pendingDragTarget = candidate;
        pendingDragContainer = container;
        ZRWidget* current = dragTarget.get();
        // Waiting only makes sense for a candidate behind the current
        // target in another tree, where the two overlap.
        const bool immediate = candidate == nullptr || current == nullptr || sameDockTree(current, candidate) ||
                               !intersects(current->getRectInRoot(), candidate->getRectInRoot()) ||
                               current->isInFrontOf(candidate);
        if (immediate) lastTargetSwitchTime = 0;
    }
    if (candidate != dragTarget.get()) switchTarget(candidate, shown, container, now);
}

// ---- The drag -----------------------------------------------------------------------

void ZRDockWindow::endDrag() {
    // Hiding goes through the pointers, so they are cleared last. A caller that needs the hovered
    // button must read it before this call.
    hideDockButtons();
    hideDockContainerButtons();
    dragTarget = pendingDragTarget = dragContainer = pendingDragContainer = nullptr;
}

void ZRDockWindow::processWindowDragging() {
    // A window inside a root has to be in docking mode; one with its own platform window needs no
    // more than the capture tested next.
    if (!isOwnPlatformWindow() && dragState != 1) return;
    if (!isTitleBar(getCapturedWidget(), getMover()) || !isDockable()) return;
    qk::Vec2T<int> point = getMouseMoveRootPos();
    ZRWidget* root = getParentRoot();
    if (isOwnPlatformWindow()) {
        // The targets are in the window beneath this one, the main window
        // when none: the point is taken there.
        ViewportMgr* viewports = ViewportMgr::current();
        Viewport* own = viewports != nullptr ? viewports->getContainingViewport(this) : nullptr;
        Viewport* main = viewports != nullptr ? viewports->getMainViewport() : nullptr;
        if (own == nullptr || main == nullptr || own == main) return;
        Viewport* under = viewports->findViewportAtPointGeometric(rootPointToScreen(*own, point), own);
        if (under == nullptr) under = main;
        if (under->root == nullptr) return;
        // The two viewports have different origins, so the pointer's root position in this window
        // means nothing in the other until converted.
        point = convertRootPointBetweenViewports(*own, *under, point);
        root = under->root;
    }
    handleMove(point, root);
    // Follows handleMove so that a cross or preview made in this pass is placed in the same pass.
    updateButtonPositions();
    invalidateLayout(1);
}

void ZRDockWindow::onProcess(const ProcessProps& props) {
    // Searching on each pass, not just on mouse moves, lets a switch delay run out and a changed
    // target be noticed while the pointer rests.
    processWindowDragging();
    ZRWindow::onProcess(props);
}

bool ZRDockWindow::dropOnHoveredButton() {
    // Returns whether this window still exists, not whether it docked: without a usable button
    // nothing happens and the result is true.
    auto* button = typedCast<SlotButton>(hoveredSlotButton.get());
    if (!isDockable() || button == nullptr || !button->target) return true;
    // Slot and target are copied first, because endDrag kills the cross the button may belong to.
    const DockSlot slot = button->slot;
    ZRWidget* target = button->target.get();
    WidgetSafePtr alive(this);
    const bool wasActive = isActive();
    endDrag();
    if (auto* container = typedCast<ZRDockContainer>(target)) {
        deactivate(2);
        container->dockWindowToSide(this, slot);
        return alive;
    }
    if (auto* window = typedCast<ZRDockWindow>(target)) {
        dockTo(window, slot);
    } else if (auto* layout = typedCast<ZRDockSubLayout>(target)) {
        dockTo(layout, WidgetZRel::Before, nullptr);
    }
    if (alive && wasActive && !isActive()) activate(activation::kFocus, 0);
    return alive;
}

bool ZRDockWindow::dragUndock(const WidgetEvent& event) {
    if (dragState != 1) {
        const ContextOptions& o = ZRSystem::getOptions();
        const int limit = thresholdSq(*this, event.touch ? o.undockTouchThreshold : o.undockMouseThreshold);
        // The largest distance reached counts, so moving back towards the press does not cancel
        // it. Below the limit the event is still consumed, and the docked window stays where it
        // is.
        if (getMouseMaxMovedDistanceSq() < limit) return true;
        dragState = 1;
    }
    endDrag();
    // A press at (10, 5) and a pointer now at (30, 9) give a travel of (20, 4), the offset handed
    // to undock.
    const qk::Vec2T<int> down = getMouseDownWidgetPos(), move = getMouseMoveWidgetPos();
    const qk::Vec2T<int> travel{move.x - down.x, move.y - down.y};
    if (ZRDockTabContainer* group = ZRDockTabContainer::getFromWindow(this)) {
        // A page drags its whole group out, in a container window of its own.
        const qk::RectT<int> at = group->getRectInRoot();
        // The group's rectangle is read before this call, which takes the group out of its old
        // place.
        ZRDockContainerWindow* holder = ZRDockContainerWindow::createWindowAndAddChild(group);
        if (holder == nullptr) return true;
        // The drag passes to the new window: it gets the docking mode and the capture, so further
        // moves and the release reach its onEvent. This page drops its own mode so that it does
        // not search as well.
        holder->setDragState(1);
        dragState = 0;
        setCapturedWidget(&holder->getMover(), MouseButton::Left, event.touch);
        holder->undock(false, travel);
        if (!holder->isOwnPlatformWindow()) {
            ZRWidget* parent = holder->getParent();
            const qk::RectT<int> r = parent != nullptr ? parent->convertFromRoot(at) : at;
            // Puts the window where the group was, plus the travel: a group at (200, 100) dragged
            // by (20, 4) lands at (220, 104) in the parent's coordinates.
            holder->setRect(r.x + travel.x, r.y + travel.y, holder->getRect().w, holder->getRect().h);
            holder->startPointerMove();
        }
        holder->processWindowDragging();
        return true;
    }
    undock(false, travel);
    processWindowDragging();
    return true;
}

bool ZRDockWindow::onEvent(const WidgetEvent& event) {
    if (isDying() || !isTitleBar(event.target, getMover())) return ZRWindow::onEvent(event);
    // The count test leaves the second press of a double click to the base class.
    if (event.type == EventType::MouseDown && event.button == MouseButton::Left && event.count == 1) {
        ZRDockTabContainer* group = ZRDockTabContainer::getFromWindow(this);
        auto* holder = group != nullptr ? typedCast<ZRDockContainerWindow>(getFirstDockWindowAncestor(
                                                group->getParent(), false))
                                        : nullptr;
        if (holder != nullptr && holder->getContentLayout().getChildCount() == 1 &&
            holder->getContentLayout().getFirstChild() == group) {
            // The group is all the container window holds: drag that window.
            setCapturedWidget(&holder->getMover(), MouseButton::Left, event.touch);
            // The press is replayed on the container window's mover so that window sets up its own
            // drag. The target has to be replaced because onEvent tests it against the receiving
            // window's own mover.
            WidgetEvent copy = event;
            copy.target = &holder->getMover();
            const qk::Vec2T<int> at = getMouseDownWidgetPos();
            copy.targetX = at.x;
            copy.targetY = at.y;
            holder->getMover().invokeEvent(copy);
            return true;
        }
        // Clears what an earlier drag may have left if its release did not arrive here.
        setFollowsPointer(false);
        if (isMaximizedWindow()) return ZRWindow::onEvent(event);
        endDrag();
        dragState = 0;
        if (isOwnPlatformWindow()) {
            // No distance is required here: the press alone puts a window with its own platform
            // window into docking mode.
            dragState = 1;
            if (isDockable()) holdPointerForMove();
        }
        return ZRWindow::onEvent(event);
    }
    if (event.type == EventType::MouseUp) {
        // Comes before the drop, while the window still has its viewport, so its final position
        // can be read.
        setFollowsPointer(false);
        WidgetSafePtr alive(this);
        if (dragState == 1) {
            // Reset before docking, so a process pass during the drop does not take up the search
            // again.
            dragState = 0;
            // False means the drop destroyed this window; no member may be touched after that.
            if (!dropOnHoveredButton()) return true;
        }
        if (!alive) return true;
        endDrag();
        return ZRWindow::onEvent(event);
    }
    // Tested before the undock case and not passed on, since the base class would otherwise handle
    // the same move too.
    if (event.type == EventType::MouseMove && followsPointer && isOwnPlatformWindow() &&
        isTitleBar(getCapturedWidget(), getMover())) {
        followPointer();
        return true;
    }
    // Just docked windows take this path. Once undock has made the window float, later moves go to
    // the base class.
    if (event.type == EventType::MouseMove && !isMaximizedWindow() && !isOwnPlatformWindow() &&
        isTitleBar(getCapturedWidget(), getMover()) && isDocked())
        return dragUndock(event);
    return ZRWindow::onEvent(event);
}

void ZRDockWindow::onMoved(qk::Vec2T<int> delta) {
    ZRWindow::onMoved(delta);
    AnimationManager* animations = AnimationManager::currentOrNull();
    // A move made while the animation manager is notifying does not come from the pointer and must
    // not start a drag.
    if (animations != nullptr && animations->notifyDepth > 0) return;
    ZRWidget* captured = getCapturedWidget();
    if (captured == nullptr || (captured != this && !isAncestorOf(captured))) return;
    // For a floating window this is where docking mode begins, which opens the search in
    // processWindowDragging. Reaching the threshold exactly is enough: 4 pixels pass at a squared
    // distance of 16.
    if (!isMaximizedWindow() && dragState != 1 &&
        getMouseMaxMovedDistanceSq() >= thresholdSq(*this, ZRSystem::getOptions().dragMouseThreshold))
        dragState = 1;
    checkTearOut();
}

void ZRDockWindow::checkTearOut() {
    ViewportMgr* viewports = ViewportMgr::current();
    // A window that already has a viewport or platform window of its own cannot be torn out again.
    if (viewports == nullptr || !viewports->canCreatePlatformWindows() || getOwnedViewport() != nullptr ||
        isOwnPlatformWindow())
        return;
    ZRWidget* root = getParentRoot();
    if (root == nullptr || root == this) return;
    Viewport* viewport = viewports->getContainingViewport(this);
    qk::RectT<int> screen;
    const PlatformMonitor* monitor = viewport != nullptr ? viewports->platformGetMonitor(viewport) : nullptr;
    if (monitor != nullptr) {
        // The monitor in this viewport's frame-buffer pixels.
        const qk::Vec2T<int> at = viewport->pointsToPixels(
            {monitor->rect.x - viewport->pos.x, monitor->rect.y - viewport->pos.y});
        const qk::Vec2T<int> size = viewport->pointsToPixels({monitor->rect.w, monitor->rect.h});
        screen = {at.x, at.y, size.x, size.y};
    }
    // Without a known monitor the test gets null and has just the two root rectangles to go by.
    if (!isTornOutOfRoot(getRectInRoot(), root->getRectInRoot(), monitor != nullptr ? &screen : nullptr)) return;
    // The drag goes on across the change of window: the program keeps the
    // pointer and moves the new window itself.
    const uint32_t flags = viewport_flag::kNoDecoration | viewport_flag::kNoActivate | viewport_flag::kKeepsPointer;
    // Owned by the owner window's platform window when it has one.
    Viewport* parent = getOwner() != nullptr ? getOwner()->getOwnedViewport() : nullptr;
    // If no window could be created, this one stays in its root and the next move tries again.
    if (viewports->platformCreateWindow(this, flags, parent != nullptr ? parent : viewports->getMainViewport(),
                                        nullptr) == nullptr)
        return;
    // Has to follow the creation, because it marks the viewport the window owns. The grab is read
    // after that too, as it is kept in root pixels of that viewport.
    setFollowsPointer(true);
    pointerGrab = getMouseMoveRootPos();
}

void ZRDockWindow::holdPointerForMove() {
    // A window manager's move would take the pointer, and with it the drop
    // targets: the program moves its window itself. The main window, which
    // stays put, gets the pointer, as after a tear-out; the events that
    // window reports keep their meaning while this one moves.
    ViewportMgr* viewports = ViewportMgr::current();
    Viewport* main = viewports != nullptr ? viewports->getMainViewport() : nullptr;
    Viewport* own = viewports != nullptr ? viewports->getContainingViewport(this) : nullptr;
    if (main == nullptr || own == nullptr || main == own) return;
    viewports->platformHoldPointer(main);
    setFollowsPointer(true);
    // The main window's events come through the position this window was
    // asked to take; the window manager may have put it off that by its
    // frame. The grab is taken the way those events will see it.
    const qk::Vec2T<int> real = viewports->platformGetWindowPos(own);
    // Asked for (100, 100) but really at (104, 130), the window is off by (4, 30) points, or (8,
    // 60) pixels at two pixels per point. A press at (50, 10) then gives a grab of (58, 70).
    const qk::Vec2T<int> off = own->pointsToPixels({real.x - own->pos.x, real.y - own->pos.y});
    const qk::Vec2T<int> down = getMouseDownRootPos();
    pointerGrab = {down.x + off.x, down.y + off.y};
}

void ZRDockWindow::setFollowsPointer(bool on) {
    followsPointer = on;
    ViewportMgr* viewports = ViewportMgr::current();
    Viewport* own = getOwnedViewport();
    if (viewports == nullptr || own == nullptr) return;
    // The reports held back while the program moved the window may have
    // been all there are: where it ended is asked once.
    if (!on && own->placedByProgram) own->pos = viewports->platformGetWindowPos(own);
    // Written after the test above, which needs the old value: switching off twice asks for the
    // position once.
    own->placedByProgram = on;
}

void ZRDockWindow::followPointer() {
    ViewportMgr* viewports = ViewportMgr::current();
    Viewport* own = viewports != nullptr ? viewports->getContainingViewport(this) : nullptr;
    if (own == nullptr || own == viewports->getMainViewport()) return;
    const qk::Vec2T<int> at = getMouseMoveRootPos();
    // The pointer is measured in pixels, the window position in points. At two pixels per point, a
    // pointer 20 pixels right of the grab moves the window 10 points.
    const qk::Vec2T<int> d = own->pixelsToPoints({at.x - pointerGrab.x, at.y - pointerGrab.y});
    // A difference too small for a whole point is not lost: the grab stays put, so it counts in
    // full at the next move.
    if (d.x == 0 && d.y == 0) return;
    // Set here at once: the window system's report of the move comes later.
    own->pos = {own->pos.x + d.x, own->pos.y + d.y};
    viewports->platformSetWindowPos(own, own->pos);
    // With the window moved, the pointer is over the grabbed point again. Keeping the old position
    // would count the move twice when processWindowDragging turns it into a screen point.
    setMouseMoveRootPos(pointerGrab);
}

} // namespace zr
