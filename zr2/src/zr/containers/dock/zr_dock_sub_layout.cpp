/*
 * Keeps a tree of nested boxes of docked panes in shape while panes come and go. Panes enter
 * through addContentChildRelative, which marks windows as docked and breaks an automatically made
 * container window up into its panes. A normal removal ends in doAutoDelete, where the box either
 * hands its place to the last pane or leaves its parent. Fades run beside this: fadeInOut starts
 * them and onEvent catches their end, which may drop the panes. The box can be gone after a
 * removal, so code that goes on using it needs a safe pointer.
 */
#include "zr/containers/dock/zr_dock_sub_layout.h"

#include "zr/containers/dock/zr_dock_container.h"
#include "zr/containers/dock/zr_dock_container_window.h"
#include "zr/containers/dock/zr_dock_window.h"
#include "zr/widget/widget_animation.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_animation_manager.h"
#include "zr/widget/widget_listener.h"

namespace zr {

namespace {

bool hasDyingAncestor(const ZRWidget* w) { return w->isDying(); }

// Only the horizontal conversion is used, for heights as well as widths.
int toPx(const ZRWidget& w, int dip) { return w.dimConv().dipToPx(qk::Vec2T<int>{dip, 0}).x; }

} // namespace

// The X axis is only a starting value; ZRDockWindow sets the axis to suit the slot when it docks
// something here.
ZRDockSubLayout::ZRDockSubLayout() : ZRBoxLayout(LayoutAxis::X) {
    setGravity(Gravity::All);
    setMainAxisDistribution(LayoutDistribution::Gravity);
    setCrossAxisSize(CrossAxisSize::Available);
    setMainAxisAlign(MainAxisAlign::Start);
    setGapDragMode(LayoutGapDrag::Adaptive);
    setFlag(wflag::kNoWindowActivate, true);
}

// The new box has no parent, so the caller has to insert it. The mode has an effect only while the
// parent is a ZRDockSubLayout too.
ZRDockSubLayout* ZRDockSubLayout::createAutoDeleteLayout(AutoDelete mode) {
    auto* layout = new ZRDockSubLayout();
    layout->setAutoDelete(mode);
    return layout;
}

void ZRDockSubLayout::addContentChildRelative(ZRWidget* child, WidgetZRel rel, ZRWidget* reference,
                                              InvokeInfo info) {
    // Checked before anything is inserted, so such a window never becomes a pane itself. A
    // container window not marked as auto created is docked whole, like other windows.
    if (auto* made = typedCast<ZRDockContainerWindow>(child); made != nullptr && made->isAutoCreated()) {
        dissolve(made, rel, reference, info);
        return;
    }
    // Set before the insertion, so the window already reports its docked sizes when the base
    // layout takes it in.
    if (auto* window = typedCast<ZRDockWindow>(child)) window->setDockedState(true);
    ZRBoxLayout::addChildRelative(child, rel, reference, info);
}

namespace {

// Takes child out of from; a child on its way out is deleted instead, and
// null comes back.
ZRWidget* takeLiving(ZRDockSubLayout& from, ZRWidget* child, InvokeInfo info) {
    // The child leaves the layout before it may be deleted, so no deleted child stays in the list.
    from.removeChild(child, info);
    if (!child->isDying()) return child;
    delete child;
    return nullptr;
}

} // namespace

// Two or more panes lying along the other axis keep their arrangement in a nested box; otherwise
// they become direct children. Three panes stacked along Y that arrive in an X layout turn into
// one Y box, while three along X turn into three children here.
void ZRDockSubLayout::dissolve(ZRDockContainerWindow* window, WidgetZRel rel, ZRWidget* reference,
                               InvokeInfo info) {
    ZRDockSubLayout& panes = window->getContentLayout();
    const int n = panes.getChildCount();
    WidgetSafePtr alive(window);
    if (n >= 2 && panes.getAxis() != getAxis()) {
        ZRDockSubLayout* box = createAutoDeleteLayout(AutoDelete::One);
        box->setAxis(panes.getAxis());
        box->setGravity(Gravity::All);
        ZRBoxLayout::addChildRelative(box, rel, reference, info);
        {
            // The panes move without animations of their own, and the box expands as one piece
            // afterwards. The scope has to end first, because startAnimationsDocked does nothing
            // while animations are blocked.
            AnimationBlocker blocker(true);
            while (ZRWidget* child = panes.getFirstChild())
                if (ZRWidget* kept = takeLiving(panes, child, info))
                    box->addContentChildRelative(kept, WidgetZRel::Before, nullptr, info);
        }
        ZRDockWindow::startAnimationsDocked(box);
    } else {
        // Taken from the end that keeps their order at the insertion point.
        const bool fromLast = rel == WidgetZRel::After;
        // Panes A, B, C going before R are taken A first, each landing directly before R: A B C R.
        // Going after R they are taken C first, each landing directly after R: R A B C.
        while (ZRWidget* child = fromLast ? panes.getLastChild() : panes.getFirstChild()) {
            ZRWidget* kept = takeLiving(panes, child, info);
            if (kept == nullptr) continue;
            addContentChildRelative(kept, rel, reference, info);
            ZRDockWindow::startAnimationsDocked(kept);
        }
    }
    // Moving the panes out may already have deleted the window.
    if (alive) window->close();
    // A container window without panes leaves nothing here: a layout made
    // for it would stay empty.
    if (getChildCount() == 0) doAutoDelete();
}

// Internal removals skip the tidying, so panes can be swapped or moved without the box vanishing
// midway. A caller that wants it all the same calls doAutoDelete itself, as ZRDockWindow::undock
// does.
void ZRDockSubLayout::onChildRemoved(ZRWidget* child, InvokeInfo info) {
    ZRBoxLayout::onChildRemoved(child, info);
    if (info == InvokeInfo::Normal) doAutoDelete();
}

// Mode Zero lets the box go only when it is empty; mode One also when a single pane is left, which
// first takes over the box's place. A box whose parent is not a ZRDockSubLayout stays, even empty.
void ZRDockSubLayout::doAutoDelete() {
    if (isDying() || autoDelete == AutoDelete::Never || getChildCount() > 1) return;
    auto* parent = typedCast<ZRDockSubLayout>(getParent());
    if (parent == nullptr || hasDyingAncestor(parent)) return;
    if (getChildCount() == 1) {
        if (autoDelete != AutoDelete::One) return;
        collapseIntoParent(parent);
    }
    removeSelf();
}

void ZRDockSubLayout::collapseIntoParent(ZRDockSubLayout* parent) {
    ZRWidget* child = getFirstChild();
    bool selfContracting = false, childContracting = false;
    // Both states are read before the move, since the calls below end the animations or change the
    // parents they belong to.
    const bool selfAnimating = parent->isChildAnimating(this, selfContracting);
    const bool childAnimating = isChildAnimating(child, childContracting);
    deleteAnimationObject();
    // Internal, or onChildRemoved would start doAutoDelete again on this box in the middle of the
    // move.
    removeChild(child, InvokeInfo::Internal);
    parent->replaceChild(child, this, InvokeInfo::Internal);
    if (!childAnimating) return;
    const ContextOptions& o = ZRSystem::getOptions();
    // The pane goes on in the parent with what it was doing here. A contracting pane is still
    // deleted at the end; an expanding one starts anew only if the box itself was not animating.
    if (childContracting) {
        if (!selfContracting)
            parent->animateChildContract(child, ContractEndAction::Delete, o.windowAnimEasingUndock,
                                         o.windowAnimDurationUndock);
    } else if (!selfAnimating) {
        parent->animateChildExpand(child, true, o.windowAnimEasingDock, o.windowAnimDurationDock);
    }
}

void ZRDockSubLayout::removeSelf() {
    AnimationBlocker blocker(true);
    // Each of the following calls may delete this box, so self is tested before a member is used
    // again.
    WidgetSafePtr self(this);
    if (ZRWidget* parent = getParent()) parent->removeChild(this, InvokeInfo::Normal);
    if (!self) return;
    if (WidgetAnimationManager* animations = WidgetAnimationManager::current()) animations->abortAnimations(this);
    if (!self) return;
    if (ZRWidget* parent = getParent()) parent->removeChild(this, InvokeInfo::Normal);
    // Queued instead of deleted, because the call can come from this box's own onChildRemoved,
    // which is still running.
    if (WidgetAnimationManager* animations = WidgetAnimationManager::current())
        animations->queueWidgetForDeletion(this);
}

bool ZRDockSubLayout::startAnimationsDying() {
    auto* parent = typedCast<ZRDockSubLayout>(getParent());
    if (parent == nullptr) return false;
    // With living siblings the box shrinks away between them. As the last one it passes the dying
    // on to a parent that may delete itself, so no empty parent box stays behind.
    if (parent->hasNonDyingChildren()) {
        const ContextOptions& o = ZRSystem::getOptions();
        parent->animateChildContract(this, ContractEndAction::Delete, o.windowAnimEasingUndock,
                                     o.windowAnimDurationUndock);
        return true;
    }
    if (parent->getAutoDelete() != AutoDelete::Never && !parent->isDying() &&
        typedCast<ZRDockSubLayout>(parent->getParent()) != nullptr)
        parent->die();
    return true;
}

void ZRDockSubLayout::fadeInOut(bool fadeIn) {
    WidgetAnimationManager* animations = WidgetAnimationManager::current();
    AnimationManager* manager = AnimationManager::currentOrNull();
    if (isDying() || animations == nullptr || manager == nullptr) return;
    const void* kind = WidgetAnimationOpacity::staticTypeId();
    auto* running = static_cast<WidgetAnimationOpacity*>(animations->getFirstWidgetAnimation(this, kind));
    // A fade that deletes the box at its end must not be replaced, or the box would outlive its
    // own dying.
    if (running != nullptr && running->deleteWhenDone) return;
    // Read before the abort, which may change the opacity: the new fade starts from what was last
    // shown, while the tests below use the value after the abort.
    const float first = getOpacity();
    animations->abortAnimations(this, kind);
    const float now = getOpacity();
    if (fadeIn && now >= 1.0f) return;
    constexpr float kGone = 0.001f;
    if (!fadeIn && now <= kGone) {
        setOpacity(kGone);
        return;
    }
    manager->startAnimation(new WidgetAnimationOpacity(this, first, fadeIn ? 1.0f : kGone, false),
                            qk::Easing::SmoothStep, 0.2, AnimationTimeStart::FirstUpdate);
}

void ZRDockSubLayout::fadeInAncestors() {
    for (ZRDockSubLayout* layout = this; layout != nullptr; layout = typedCast<ZRDockSubLayout>(layout->getParent()))
        layout->fadeInOut(true);
}

// A ZRDockContainer parent decides for itself what the end of a fade means. Otherwise only a
// completed fade to nothing deletes the panes; an aborted one does not, since fadeInOut aborts the
// running fade when it reverses direction.
void ZRDockSubLayout::onFadeAnimationStop(AnimationObject* animation, bool aborted) {
    if (auto* container = typedCast<ZRDockContainer>(getParent())) {
        container->onLayoutFadeAnimationStop(animation, aborted);
        return;
    }
    if (!aborted && getOpacity() <= 0.001f) deleteAllChildren();
}

bool ZRDockSubLayout::onEvent(const WidgetEvent& event) {
    if (event.type == EventType::AnimationStop) {
        const auto& stop = static_cast<const WidgetEventAnimationStop&>(event);
        if (auto* fade = typedCast<WidgetAnimationOpacity>(stop.animation); fade != nullptr && !fade->deleteWhenDone) {
            onFadeAnimationStop(stop.animation, stop.aborted);
            return true;
        }
    }
    return ZRBoxLayout::onEvent(event);
}

// The panes are not asked, so a box prefers the same size however many it holds.
PreferredSize ZRDockSubLayout::onCalculatePreferredContentSize(SizeConstraints) {
    PreferredSize size;
    size.minWidth = size.minHeight = toPx(*this, 20);
    size.prefWidth = size.prefHeight = toPx(*this, ZRSystem::getOptions().dockSideDockPreferredSize);
    size.maxWidth = size.maxHeight = 30000;
    return size;
}

ZRDockSubLayout* ZRDockSubLayout::getFromWindow(const ZRDockWindow* window) {
    return window != nullptr ? typedCast<ZRDockSubLayout>(window->getParent()) : nullptr;
}

ZRDockSubLayout* ZRDockSubLayout::getFirstDockLayoutAncestor(ZRWidget* widget) {
    for (ZRWidget* w = widget; w != nullptr; w = w->getParent())
        if (auto* layout = typedCast<ZRDockSubLayout>(w)) return layout;
    return nullptr;
}

// Climbs only through directly nested layouts. A tab group or a window in between ends the climb,
// whereas getFirstDockLayoutAncestor passes over other widgets to find its start.
ZRDockSubLayout* ZRDockSubLayout::getLastDockLayoutAncestor(ZRWidget* widget) {
    ZRDockSubLayout* top = getFirstDockLayoutAncestor(widget);
    while (top != nullptr)
        if (auto* up = typedCast<ZRDockSubLayout>(top->getParent()))
            top = up;
        else
            break;
    return top;
}

} // namespace zr
