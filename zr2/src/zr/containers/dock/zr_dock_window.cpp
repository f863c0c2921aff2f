#include "zr/containers/dock/zr_dock_window.h"

#include "zr/containers/dock/zr_dock_container.h"
#include "zr/containers/dock/zr_dock_tab_container.h"
#include "zr/containers/window_settings.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/base_activating_widget.h"

namespace zr {

namespace {

bool animationsBlocked() {
    AnimationManager* manager = AnimationManager::currentOrNull();
    return manager == nullptr || manager->isBlocked();
}

int toPx(const ZRWidget& w, int dip) { return w.dimConv().dipToPx(qk::Vec2T<int>{dip, 0}).x; }

} // namespace

ZRDockWindow::ZRDockWindow() = default;

void ZRDockWindow::checkStoreRestoreRect() {
    if (getParent() != nullptr && getParent() == getParentRoot()) restoreRect = getRect();
}

bool ZRDockWindow::isDockedToDockLayout() const { return typedCast<ZRDockSubLayout>(getParent()) != nullptr; }

bool ZRDockWindow::isDockedToTabContainer() const {
    return typedCast<ZRDockTabContainer>(ZRTabContainer::getTabContainerFromPageWidget(this)) != nullptr;
}

void ZRDockWindow::setDockedState(bool on) {
    if (on == docked) return;
    docked = on;
    WindowSettings s = getWindowSettings() & ~(window_setting::kResizable | window_setting::kDocked);
    s |= on ? window_setting::kDocked : window_setting::kResizable;
    setWindowSettings(s);
    setGravity(on ? Gravity::All : Gravity(uint8_t(Gravity::Left) | uint8_t(Gravity::Top)));
    invalidateLayout(3);
}

bool ZRDockWindow::canReceiveDock(DockSlot) const { return !isMaximizedWindow() && dockTarget; }

bool ZRDockWindow::canReceiveDock(const ZRDockWindow* window) const {
    if (window == nullptr || isMaximizedWindow() || !window->isDockable() || !isDockTarget()) return false;
    if (!docked) return true;
    return typedCast<ZRDockSubLayout>(getParent()) != nullptr ||
           typedCast<ZRTabContainerContentRoot>(getParent()) != nullptr;
}

bool ZRDockWindow::canReceiveDock(DockSlot slot, const ZRDockWindow* window) const {
    return canReceiveDock(slot) && canReceiveDock(window);
}

void ZRDockWindow::setText(const qk::ImmutableString& text) {
    ZRWindow::setText(text);
    if (ZRDockTabContainer* group = ZRDockTabContainer::getFromWindow(this)) group->setTabTitle(this, text);
}

PreferredSize ZRDockWindow::getPreferredSize(SizeConstraints constraints) {
    PreferredSize size = ZRWindow::getPreferredSize(constraints);
    if (!docked) return size;
    size.minWidth = size.minHeight = toPx(*this, 20);
    size.prefWidth = size.prefHeight = toPx(*this, ZRSystem::getOptions().dockSideDockPreferredSize);
    size.maxWidth = size.maxHeight = 10000;
    return size;
}

ZRDockWindow* ZRDockWindow::getFirstDockWindowAncestor(ZRWidget* widget, bool onlyTargets) {
    for (ZRWidget* w = widget; w != nullptr; w = w->getParent())
        if (auto* window = typedCast<ZRDockWindow>(w); window != nullptr && (!onlyTargets || window->isDockTarget()))
            return window;
    return nullptr;
}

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
    if (layout == nullptr) return;
    const LayoutAxis axis = dockSlotAxis(slot);
    const WidgetZRel rel = dockSlotLeads(slot) ? WidgetZRel::Before : WidgetZRel::After;
    if (layout->getChildCount() >= 2 && layout->getAxis() != axis) {
        ZRDockSubLayout* inner = ZRDockSubLayout::createAutoDeleteLayout(ZRDockSubLayout::AutoDelete::One);
        inner->setAxis(axis);
        layout->replaceChild(inner, r, InvokeInfo::Normal);
        {
            AnimationBlocker blocker(true);
            inner->addContentChildRelative(r, WidgetZRel::Before, nullptr, InvokeInfo::Internal);
        }
        inner->addContentChildRelative(this, rel, r, InvokeInfo::Internal);
        return;
    }
    layout->setAxis(axis);
    layout->addContentChildRelative(this, rel, r, InvokeInfo::Normal);
}

bool ZRDockWindow::dockTo(ZRDockWindow* target, DockSlot slot) {
    if (!isDockable() || target == nullptr || target == this || !target->canReceiveDock(slot, this)) return false;
    ZRDockSubLayout* layout = ZRDockSubLayout::getFromWindow(target);
    ZRDockTabContainer* group = ZRDockTabContainer::getFromWindow(target);
    // Floating targets need a container window of their own, which this
    // tree does not make: such a dock is refused before anything moves.
    if (layout == nullptr && group == nullptr) return false;
    // Already a page of that group: there is nothing to join.
    if (group != nullptr && slot == DockSlot::Center && ZRDockTabContainer::getFromWindow(this) == group)
        return false;
    const bool wasActive = isActive();
    checkStoreRestoreRect();
    deactivate(2);
    WidgetSafePtr alive(this);
    if (group != nullptr && (slot == DockSlot::Center || typedCast<ZRDockSubLayout>(group->getParent()) == nullptr)) {
        WidgetSafePtrT<ZRDockTabContainer> groupAlive(group);
        WidgetSafePtr targetAlive(target);
        leaveForDock();
        if (groupAlive && !groupAlive->isDying()) {
            groupAlive->addDockWindow(this);
        } else if (targetAlive) {
            // The group dissolved as this window left it: beside the target.
            besideReference(targetAlive.get(), target, DockSlot::Right);
        }
    } else if (group != nullptr) {
        besideReference(group, target, slot);
    } else if (slot == DockSlot::Center) {
        auto* made = new ZRDockTabContainer();
        layout->replaceChild(made, target, InvokeInfo::Internal);
        made->addDockWindow(target);
        WidgetSafePtrT<ZRDockTabContainer> madeAlive(made);
        leaveForDock();
        if (madeAlive) madeAlive->addDockWindow(this);
    } else {
        besideReference(target, target, slot);
    }
    if (!alive || getParent() == nullptr || getParent() == getParentRoot()) return true;
    finishDock(wasActive);
    return true;
}

void ZRDockWindow::dockTo(ZRDockContainer* container) {
    if (container != nullptr) dockTo(&container->contentRoot, WidgetZRel::Before, nullptr);
}

void ZRDockWindow::dockTo(ZRDockSubLayout* layout, WidgetZRel rel, ZRWidget* reference) {
    if (!isDockable() || layout == nullptr) return;
    const bool wasActive = isActive();
    checkStoreRestoreRect();
    deactivate(2);
    WidgetSafePtr alive(this);
    takeFromParent();
    layout->addContentChildRelative(this, rel, reference, InvokeInfo::Normal);
    if (!alive) return;
    AnimationBlocker blocker(true);
    finishDock(wasActive);
}

void ZRDockWindow::undock(bool immediate, qk::Vec2T<int> offset) {
    qk::RectT<int> r = getRectInRoot();
    const bool wasActive = isActive();
    ZRWidget* root = getParentRoot();
    if (getParent() != nullptr && getParent() != root && root != nullptr) {
        onBeforeUndock(immediate);
        AnimationBlocker blocker(true);
        // The box left behind tidies up, so no empty column stays.
        WidgetSafePtrT<ZRDockSubLayout> left(typedCast<ZRDockSubLayout>(getParent()));
        // A tab page leaves through the group's hooks, so its tab goes too
        // and a group of one dissolves.
        const bool page = typedCast<ZRTabContainerContentRoot>(getParent()) != nullptr;
        getParent()->removeChild(this, page ? InvokeInfo::Normal : InvokeInfo::Internal);
        if (left) left->doAutoDelete();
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
    setRect(r);
    if (wasActive) activate(activation::kFocus, 0);
    onDocked(false);
}

} // namespace zr
