/*
 * Moves a window between floating on the root and being docked in a split layout or a tab group.
 * dockTo with a slot chooses between splitting beside the target, joining or making a group, and
 * first wrapping a floating target in a container window; undock brings the window back to the
 * root. The floating rect has to be stored before the window leaves the root, as undock may
 * restore its size. Taking a window out can collapse boxes, dissolve groups and delete widgets, so
 * the steps hold safe pointers and look parents up again after each removal.
 */
#include "zr/containers/dock/zr_dock_window.h"

#include "zr/containers/dock/zr_dock_container.h"
#include "zr/containers/dock/zr_dock_container_window.h"
#include "zr/containers/dock/zr_dock_tab_container.h"
#include "zr/containers/dock/zr_undock_placeholder.h"
#include "zr/containers/window_settings.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/base_activating_widget.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace zr {

namespace {

// No manager counts as blocked, so callers that pass this test can start animations.
bool animationsBlocked() {
    AnimationManager* manager = AnimationManager::currentOrNull();
    return manager == nullptr || manager->isBlocked();
}

int toPx(const ZRWidget& w, int dip) { return w.dimConv().dipToPx(qk::Vec2T<int>{dip, 0}).x; }

} // namespace

ZRDockWindow::ZRDockWindow() = default;

void ZRDockWindow::startAnimationsUndockDelete(ZRWidget* widget) {
    auto* box = typedCast<ZRBoxLayout>(widget->getParent());
    bool contracting = false;
    // A widget that is already contracting is left alone, so a second call does not restart its
    // way out.
    if (box == nullptr || (box->isChildAnimating(widget, contracting) && contracting)) return;
    const ContextOptions& o = ZRSystem::getOptions();
    box->animateChildContract(widget, ContractEndAction::Delete, o.windowAnimEasingUndock, o.windowAnimDurationUndock);
}

void ZRDockWindow::onRemove(InvokeInfo info) {
    // An internal move or a floating window takes the base path. Only a docked window that is
    // really leaving passes its activation on to a neighbour below.
    if (info != InvokeInfo::Normal || !docked) {
        ZRWindow::onRemove(info);
        return;
    }
    if (!canActivate() || !isActive() || !deactivate(activation::kDescendants)) return;
    const bool focusInside = getFlag(wflag::kFocusChain) && getFocusedWidget() != nullptr;
    const ActivationFlags flags = focusInside ? activation::kNoDeactivate | activation::kFocus : activation::kNoDeactivate;
    auto* layout = typedCast<ZRDockSubLayout>(getParent());
    if (layout == nullptr) return;
    auto shown = [](ZRWidget* w) { return w->getVisibility() != Visibility::Gone; };
    // The heir is the nearest sibling after this one that is not Gone, then the nearest before it,
    // then the closest ancestor that can be activated. With panes A, B, C, where B is Gone,
    // removing A activates C. Only one sibling on each side is tried, even if it turns out not to
    // be an activating widget.
    ZRWidget* next = getNextSibling();
    while (next != nullptr && !shown(next)) next = next->getNextSibling();
    ZRWidget* previous = getPrevSibling();
    while (previous != nullptr && !shown(previous)) previous = previous->getPrevSibling();
    auto* heir = typedCast<ZRBaseActivatingWidget>(next);
    if (heir == nullptr) heir = typedCast<ZRBaseActivatingWidget>(previous);
    for (ZRWidget* up = layout; heir == nullptr && up != nullptr; up = up->getParent())
        heir = typedCast<ZRBaseActivatingWidget>(up);
    if (heir != nullptr) heir->activate(flags, 0);
}

bool ZRDockWindow::startAnimationsAdded() {
    // In a dock layout the expansion is started by onDocked instead.
    if (typedCast<ZRDockSubLayout>(getParent()) != nullptr) return false;
    return ZRWindow::startAnimationsAdded();
}

bool ZRDockWindow::startAnimationsDying() {
    // A page has no slot to contract; the tab group handles its leaving.
    if (isDockedToTabContainer()) return false;
    auto* layout = typedCast<ZRDockSubLayout>(getParent());
    if (layout == nullptr) return ZRWindow::startAnimationsDying();
    if (layout->hasNonDyingChildren()) {
        startAnimationsUndockDelete(this);
        return true;
    }
    // The last pane of a box that deletes itself takes the box along, so the box's own dying
    // closes the gap. Elsewhere the window dies like a floating one.
    if (layout->getAutoDelete() != ZRDockSubLayout::AutoDelete::Never && !layout->isDying() &&
        typedCast<ZRDockSubLayout>(layout->getParent()) != nullptr) {
        layout->die();
        return true;
    }
    return ZRWindow::startAnimationsDying();
}

void ZRDockWindow::checkStoreRestoreRect() {
    // Only a direct child of the root is floating, so a docked rect never overwrites the stored
    // one.
    if (getParent() != nullptr && getParent() == getParentRoot()) restoreRect = getRect();
}

bool ZRDockWindow::isDockedToDockLayout() const { return typedCast<ZRDockSubLayout>(getParent()) != nullptr; }

bool ZRDockWindow::isDockedToTabContainer() const {
    return typedCast<ZRDockTabContainer>(ZRTabContainer::getTabContainerFromPageWidget(this)) != nullptr;
}

void ZRDockWindow::setDockedState(bool on) {
    if (on == docked) return;
    docked = on;
    // Both flags are cleared first, so exactly one of them is set afterwards.
    WindowSettings s = getWindowSettings() & ~(window_setting::kResizable | window_setting::kDocked);
    s |= on ? window_setting::kDocked : window_setting::kResizable;
    setWindowSettings(s);
    // Docked, the drag undocks instead of moving the window.
    getMover().setMovingEnabled(!on);
    // Docked, the window fills its slot; floating, it hangs at its top left corner.
    setGravity(on ? Gravity::All : Gravity(uint8_t(Gravity::Left) | uint8_t(Gravity::Top)));
    invalidateLayout(3);
}

// The answer is the same for each slot; what depends on the dragged window is tested in the
// overload below.
bool ZRDockWindow::canReceiveDock(DockSlot) const { return !isMaximizedWindow() && dockTarget; }

bool ZRDockWindow::canReceiveDock(const ZRDockWindow* window) const {
    if (window == nullptr || isMaximizedWindow() || !window->isDockable() || !isDockTarget()) return false;
    // A floating target is fine, since dockTo wraps it in a container window. A docked one needs a
    // layout or a tab group as its direct parent, or there would be no place to insert beside or
    // into it.
    if (!docked) return true;
    return typedCast<ZRDockSubLayout>(getParent()) != nullptr ||
           typedCast<ZRTabContainerContentRoot>(getParent()) != nullptr;
}

bool ZRDockWindow::canReceiveDock(DockSlot slot, const ZRDockWindow* window) const {
    return canReceiveDock(slot) && canReceiveDock(window);
}

void ZRDockWindow::setText(const qk::ImmutableString& text) {
    ZRWindow::setText(text);
    // Docked as a page, the window shows its text on the tab too, which has to follow.
    if (ZRDockTabContainer* group = ZRDockTabContainer::getFromWindow(this)) group->setTabTitle(this, text);
}

PreferredSize ZRDockWindow::getPreferredSize(SizeConstraints constraints) {
    PreferredSize size = ZRWindow::getPreferredSize(constraints);
    // Docked, the content no longer counts: a small minimum and a large maximum let the layout
    // split the space freely.
    if (!docked) return size;
    size.minWidth = size.minHeight = toPx(*this, 20);
    size.prefWidth = size.prefHeight = toPx(*this, ZRSystem::getOptions().dockSideDockPreferredSize);
    size.maxWidth = size.maxHeight = 10000;
    return size;
}

ZRDockWindow* ZRDockWindow::getFirstDockWindowAncestor(ZRWidget* widget, bool onlyTargets) {
    // The search starts with the widget itself, so a window can be its own result.
    for (ZRWidget* w = widget; w != nullptr; w = w->getParent())
        if (auto* window = typedCast<ZRDockWindow>(w); window != nullptr && (!onlyTargets || window->isDockTarget()))
            return window;
    return nullptr;
}

// The widget needs its new parent already, because the animation belongs to the box it lies in.
void ZRDockWindow::startAnimationsDocked(ZRWidget* widget) {
    if (animationsBlocked()) return;
    if (auto* box = typedCast<ZRBoxLayout>(widget->getParent())) {
        const ContextOptions& o = ZRSystem::getOptions();
        box->animateChildExpand(widget, true, o.windowAnimEasingDock, o.windowAnimDurationDock);
    }
}

void ZRDockWindow::onDocked(bool on) {
    auto* layout = typedCast<ZRDockSubLayout>(getParent());
    if (!on || layout == nullptr || animationsBlocked()) return;
    // A window alone in a box of mode Zero has just brought that box to life, so the whole box
    // expands instead of the window inside it.
    if (layout->getChildCount() == 1 && layout->getAutoDelete() == ZRDockSubLayout::AutoDelete::Zero)
        startAnimationsDocked(layout);
    else
        startAnimationsDocked(this);
}

void ZRDockWindow::takeFromParent() {
    if (ZRWidget* parent = getParent()) parent->removeChild(this, InvokeInfo::Normal);
}

void ZRDockWindow::finishDock(bool wasActive) {
    if (wasActive) activate(activation::kFocus, 0);
    onDocked(true);
}

// Undocking is immediate here: no placeholder is left, and the stored size is not applied to a
// window that is about to be docked again.
void ZRDockWindow::leaveForDock() {
    // Undocking floats the window on the root; from there it is taken too.
    if (docked) undock(true, {});
    takeFromParent();
}

void ZRDockWindow::besideReference(ZRWidget* reference, ZRDockWindow* target, DockSlot slot) {
    // Leaving first: this window's own box may collapse and move the
    // reference, or dissolve the group it names, so both are found again.
    WidgetSafePtr ref(reference);
    WidgetSafePtr targetAlive(target);
    leaveForDock();
    ZRWidget* r = ref && !ref->isDying() ? ref.get() : targetAlive.get();
    auto* layout = r != nullptr ? typedCast<ZRDockSubLayout>(r->getParent()) : nullptr;
    // The window then stays on the root; dockTo sees that and leaves out finishDock.
    if (layout == nullptr) return;
    const LayoutAxis axis = dockSlotAxis(slot);
    const WidgetZRel rel = dockSlotLeads(slot) ? WidgetZRel::Before : WidgetZRel::After;
    // A box with several panes cannot turn its axis without rearranging them, so the reference
    // gets a nested box of its own. Docking W at the bottom of B in a row A, B gives A beside a
    // column of B over W. With fewer than two panes the box itself is turned.
    if (layout->getChildCount() >= 2 && layout->getAxis() != axis) {
        ZRDockSubLayout* inner = ZRDockSubLayout::createAutoDeleteLayout(ZRDockSubLayout::AutoDelete::One);
        inner->setAxis(axis);
        layout->replaceChild(inner, r, InvokeInfo::Normal);
        {
            // Only the reference moves in without animation, as it was on screen before. The new
            // window is added outside the scope.
            AnimationBlocker blocker(true);
            inner->addContentChildRelative(r, WidgetZRel::Before, nullptr, InvokeInfo::Internal);
        }
        inner->addContentChildRelative(this, rel, r, InvokeInfo::Internal);
        return;
    }
    layout->setAxis(axis);
    layout->addContentChildRelative(this, rel, r, InvokeInfo::Normal);
}

// False means that nothing was changed. True only says that docking was begun: the window may have
// ended up on the root, or its pages may have gone into a group without it.
bool ZRDockWindow::dockTo(ZRDockWindow* target, DockSlot slot) {
    if (!isDockable() || target == nullptr || target == this || !target->canReceiveDock(slot, this)) return false;
    ZRDockSubLayout* layout = ZRDockSubLayout::getFromWindow(target);
    ZRDockTabContainer* group = ZRDockTabContainer::getFromWindow(target);
    if (layout == nullptr && group == nullptr) return dockFloatingTarget(target, slot);
    // Already a page of that group: there is nothing to join.
    if (group != nullptr && slot == DockSlot::Center && ZRDockTabContainer::getFromWindow(this) == group)
        return false;
    // Has to come before the slot is used, since ownGroup may turn Center into Right.
    ZRDockTabContainer* own = ownGroup(slot);
    const bool wasActive = isActive();
    checkStoreRestoreRect();
    deactivate(2);
    WidgetSafePtr alive(this);
    // A side slot normally splits beside the whole group. If the group does not lie in a
    // ZRDockSubLayout there is no box to split, so the window joins as a page for side slots too.
    if (group != nullptr && (slot == DockSlot::Center || typedCast<ZRDockSubLayout>(group->getParent()) == nullptr)) {
        WidgetSafePtrT<ZRDockTabContainer> groupAlive(group);
        WidgetSafePtr targetAlive(target);
        joinGroup(group, own);
        if (alive && !groupAlive && targetAlive && getParent() == getParentRoot()) {
            // The group dissolved as this window left it: beside the target.
            besideReference(targetAlive.get(), target, DockSlot::Right);
        }
    } else if (group != nullptr) {
        besideReference(group, target, slot);
    } else if (slot == DockSlot::Center) {
        auto* made = new ZRDockTabContainer();
        // The new group takes the target's slot first; the target then becomes its first page and
        // this window the next.
        layout->replaceChild(made, target, InvokeInfo::Internal);
        made->addDockWindow(target);
        joinGroup(made, own);
    } else {
        besideReference(target, target, slot);
    }
    // Without a new parent there is nothing to activate or animate: the window was deleted, merged
    // into a group, or left floating.
    if (!alive || getParent() == nullptr || getParent() == getParentRoot()) return true;
    finishDock(wasActive);
    return true;
}

// A container window joins a group with the pages of its own group;
// with several panes it cannot join one and docks beside instead.
ZRDockTabContainer* ZRDockWindow::ownGroup(DockSlot& slot) {
    auto* self = typedCast<ZRDockContainerWindow>(this);
    if (self == nullptr) return nullptr;
    ZRDockSubLayout& panes = self->getContentLayout();
    if (panes.getChildCount() == 1) return typedCast<ZRDockTabContainer>(panes.getFirstChild());
    // The change goes back to the caller through the reference, so a container with two panes
    // dropped on the centre docks at the right.
    if (slot == DockSlot::Center) slot = DockSlot::Right;
    return nullptr;
}

// A floating target first gets a container window of its own in its place;
// this window then docks beside it there, or joins it in a new tab group.
bool ZRDockWindow::dockFloatingTarget(ZRDockWindow* target, DockSlot slot) {
    ZRDockTabContainer* own = ownGroup(slot);
    const bool wasActive = isActive();
    checkStoreRestoreRect();
    deactivate(2);
    WidgetSafePtr alive(this);
    WidgetSafePtr targetAlive(target);
    ZRDockContainerWindow* holder = ZRDockContainerWindow::createWindowAndAddChild(target);
    // Still true, because the window has already been deactivated and the target may have been
    // moved.
    if (holder == nullptr || !alive) return true;
    ZRDockSubLayout& layout = holder->getContentLayout();
    // Null when the target is the container window itself: a window cannot be a pane of its own
    // layout, so the insertion then has no reference.
    ZRWidget* reference = targetAlive && targetAlive.get() != holder ? targetAlive.get() : nullptr;
    if (slot == DockSlot::Center && reference != nullptr && layout.getChildCount() > 0) {
        auto* made = new ZRDockTabContainer();
        layout.replaceChild(made, reference, InvokeInfo::Internal);
        made->addDockWindow(target);
        joinGroup(made, own);
    } else if (slot == DockSlot::Center) {
        // Here there is no target pane to group with, so the window enters only an empty layout;
        // otherwise it stays where it is.
        if (layout.getChildCount() == 0) {
            leaveForDock();
            layout.addContentChildRelative(this, WidgetZRel::Before, nullptr, InvokeInfo::Normal);
        }
    } else {
        layout.setAxis(dockSlotAxis(slot));
        takeFromParent();
        if (docked) setDockedState(false);
        layout.addContentChildRelative(this, dockSlotLeads(slot) ? WidgetZRel::Before : WidgetZRel::After,
                                       reference, InvokeInfo::Normal);
    }
    if (alive && getParent() != nullptr && getParent() != getParentRoot()) finishDock(wasActive);
    return true;
}

// Joins group; a container window brings the pages of its own group (or
// its first pane) and goes.
void ZRDockWindow::joinGroup(ZRDockTabContainer* group, ZRDockTabContainer* own) {
    // Leaving may dissolve the very group to be joined, if this window was one of its pages. The
    // window then stays on the root, and dockTo can still put it beside the target.
    WidgetSafePtrT<ZRDockTabContainer> groupAlive(group);
    leaveForDock();
    if (!groupAlive || groupAlive->isDying()) return;
    auto* self = typedCast<ZRDockContainerWindow>(this);
    if (self == nullptr) {
        group->addDockWindow(this);
        return;
    }
    // Collected before any is moved, because taking pages out shifts the indices of the own group
    // and can dissolve it.
    std::vector<ZRDockWindow*> pages;
    if (own != nullptr) {
        for (int i = 0; i < own->getNumPages(); ++i)
            if (auto* page = typedCast<ZRDockWindow>(own->getPageWidgetAtIndex(i))) pages.push_back(page);
    } else if (auto* first = typedCast<ZRDockWindow>(self->getContentLayout().getFirstChild())) {
        pages.push_back(first);
    }
    for (ZRDockWindow* page : pages) {
        if (ZRWidget* parent = page->getParent()) parent->removeChild(page, InvokeInfo::Internal);
        if (groupAlive) groupAlive->addDockWindow(page);
    }
    // The container has handed over its pages and has no use left.
    die();
}

void ZRDockWindow::dockTo(ZRDockContainer* container) {
    if (container != nullptr) dockTo(&container->contentRoot, WidgetZRel::Before, nullptr);
}

// Inserts at exactly the given place, without the slot logic that nests boxes or turns the axis.
void ZRDockWindow::dockTo(ZRDockSubLayout* layout, WidgetZRel rel, ZRWidget* reference) {
    if (!isDockable() || layout == nullptr) return;
    const bool wasActive = isActive();
    checkStoreRestoreRect();
    deactivate(2);
    WidgetSafePtr alive(this);
    takeFromParent();
    layout->addContentChildRelative(this, rel, reference, InvokeInfo::Normal);
    // An automatically made container window is closed during the insertion, when its panes are
    // taken over, and may be deleted by then.
    if (!alive) return;
    // Blocked only from here on, so finishDock still activates the window but onDocked starts no
    // expansion.
    AnimationBlocker blocker(true);
    finishDock(wasActive);
}

// Leaves a dying placeholder in the window's slot, so the neighbours close up gradually instead of
// jumping.
void ZRDockWindow::onBeforeUndock(bool immediate) {
    auto* layout = typedCast<ZRDockSubLayout>(getParent());
    if (immediate || layout == nullptr) return;
    layout->abortChildAnimation(this);
    bool siblings = false;
    for (ZRWidget* c = layout->getFirstChild(); c != nullptr && !siblings; c = c->getNextSibling())
        siblings = c != this && !c->isDying();
    // The only living pane of a layout that stays has no neighbour that would close up, so it
    // needs no placeholder.
    if (layout->getAutoDelete() == ZRDockSubLayout::AutoDelete::Never && !siblings) return;
    auto* placeholder = new ZRUndockAnimationPlaceHolder();
    placeholder->setGravity(getGravity());
    // The placeholder gets the window's preferred size, in dip as the layout params want it, and
    // its current rect, so it starts out covering the same area.
    const PreferredSize pref = getPreferredSize(SizeConstraints());
    const qk::Vec2T<int> size = dimConv().pxToDip(qk::Vec2T<int>{pref.prefWidth, pref.prefHeight});
    LayoutParams params;
    params.setWidth(size.x);
    params.setHeight(size.y);
    placeholder->setLayoutParams(params);
    placeholder->setRect(getRect());
    placeholder->addCSSClass(makeZRID("dock-empty"));
    // From here on the window has no parent, which undock allows for.
    layout->replaceChild(placeholder, this, InvokeInfo::Normal);
    placeholder->die();
}

namespace {

// The insets of a window's content along the title bar: before and after.
std::pair<int, int> titleInsets(const ZRWindow& w) {
    // With the title on top, a width of 400 and padding that starts at 8 and is 380 wide, the
    // insets are 8 before and 400 - 8 - 380 = 12 after.
    const qk::RectT<int> p = w.getPaddingRect(), r = w.getRect();
    const bool alongX = w.getTitlePosition() == WindowTitlePosition::Top ||
                        w.getTitlePosition() == WindowTitlePosition::Bottom;
    return alongX ? std::pair{p.x, r.w - p.x - p.w} : std::pair{p.y, r.h - p.y - p.h};
}

} // namespace

// Where along the title bar the press grabbed the window, 0 to 1.
double ZRDockWindow::grabFraction(const qk::RectT<int>& rootRect) const {
    const auto [before, after] = titleInsets(*this);
    const qk::Vec2T<int> down = getMouseDownRootPos();
    const bool alongX = getTitlePosition() == WindowTitlePosition::Top ||
                        getTitlePosition() == WindowTitlePosition::Bottom;
    // For a window at x 100 with width 400 and insets of 8 and 12, the span is 380. A press at x
    // 298 lies 198 into the window, and (198 - 8) / 380 gives 0.5.
    const int span = (alongX ? rootRect.w : rootRect.h) - before - after;
    // Insets that use up the whole length would otherwise lead to a division by zero or a negative
    // fraction.
    if (span <= 0) return 0;
    const int at = alongX ? down.x - rootRect.x : down.y - rootRect.y;
    return std::clamp(double(at - before) / span, 0.0, 1.0);
}

// Puts the held pointer at the fraction of the title bar.
void ZRDockWindow::keepGrab(qk::RectT<int>& r, double fraction) {
    // Shifts the window along its title bar only. With a fraction of 0.5, insets of 8 and 12, a
    // new width of 220 and the pointer at 500, x becomes 500 - 8 - 100 = 392, which leaves the
    // pointer in the middle of the bar.
    const auto [before, after] = titleInsets(*this);
    const qk::Vec2T<int> pointer = getMouseMoveRootPos();
    ZRWidget* parent = getParent();
    const qk::Vec2T<int> local = parent != nullptr ? parent->convertFromRoot(pointer) : pointer;
    if (getTitlePosition() == WindowTitlePosition::Top || getTitlePosition() == WindowTitlePosition::Bottom)
        r.x = local.x - before - int(std::lround(fraction * (r.w - before - after)));
    else
        r.y = local.y - before - int(std::lround(fraction * (r.h - before - after)));
    setRect(r);
}

void ZRDockWindow::undock(bool immediate, qk::Vec2T<int> offset) {
    // The rect, the activation and the grab are read before the window moves, since leaving the
    // parent changes them.
    qk::RectT<int> r = getRectInRoot();
    const bool wasActive = isActive();
    const ZRWidget* held = getCapturedWidget();
    // The drag counts whether the capture lies with the mover itself or with a direct child of it.
    const bool dragging = held != nullptr && (held == &getMover() || held->getParent() == &getMover());
    const double fraction = dragging ? grabFraction(r) : 0;
    ZRWidget* root = getParentRoot();
    if (getParent() != nullptr && getParent() != root && root != nullptr) {
        // Called before the blocker, as the placeholder's closing animation has to be able to
        // start. The window's own removal and its return to the root are then not animated.
        onBeforeUndock(immediate);
        AnimationBlocker blocker(true);
        // A placeholder may have taken the window's place already.
        if (ZRWidget* parent = getParent()) {
            // The box left behind tidies up, so no empty column stays.
            WidgetSafePtrT<ZRDockSubLayout> left(typedCast<ZRDockSubLayout>(parent));
            // A tab page leaves through the group's hooks, so its tab goes
            // too and a group of one dissolves.
            const bool page = typedCast<ZRTabContainerContentRoot>(parent) != nullptr;
            // Internal keeps the box's onChildRemoved from tidying by itself; the call below does
            // that once the window is out.
            parent->removeChild(this, page ? InvokeInfo::Normal : InvokeInfo::Internal);
            if (left) left->doAutoDelete();
        }
        root->addChildRelative(this, WidgetZRel::After, nullptr);
    }
    setDockedState(false);
    // Undocked by hand, the window gets back the size it floated at.
    if (!immediate && hasRestoreRect()) {
        r.w = restoreRect.w;
        r.h = restoreRect.h;
    }
    r.x += offset.x;
    r.y += offset.y;
    // Only a restored size can pull the title bar away from the pointer; with the size unchanged,
    // the grabbed spot stays where it was apart from the offset.
    if (dragging && !immediate && hasRestoreRect())
        keepGrab(r, fraction);
    else
        setRect(r);
    // The window follows the pointer from here on.
    if (dragging) startPointerMove();
    if (wasActive) activate(activation::kFocus, 0);
    onDocked(false);
}

} // namespace zr
