/*
 * Starts, steers and ends the expand, contract and resize animations of a box layout's children.
 * One WidgetAnimationLayout, held in `animation`, serves the whole box: the first request creates
 * it, later requests add child animations to it, and it is deleted once an abort leaves none. Each
 * request that starts a child animation then invalidates the layout. While animations are blocked,
 * an expand or contract goes straight to its end state.
 */
#include "zr/layout/widget_animation_layout.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/runtime/animation_manager.h"
#include "zr/widget/widget_animation_manager.h"

namespace zr {

namespace {

// The animation layout runs as one long animation; each child animation
// stretches it when it would end sooner.
constexpr double kLayoutObjectDuration = 5.0;

// Without a manager the answer is false, so requests still create the layout object, but
// addAnimationOject then has nothing to start it with.
bool animationsBlocked() {
    const AnimationManager* manager = AnimationManager::currentOrNull();
    return manager != nullptr && manager->isBlocked();
}

// Gives a child at once the state a contract would leave it in. It is hidden whatever the action
// is; unparenting and deletion are queued with the widget manager, so without a manager the child
// is merely hidden.
void applyEndAction(ZRWidget* child, ContractEndAction action) {
    child->setVisibility(Visibility::Gone);
    WidgetAnimationManager* manager = WidgetAnimationManager::current();
    if (manager == nullptr) return;
    if (action == ContractEndAction::Unparent)
        manager->queueWidgetForUnparenting(child);
    else if (action == ContractEndAction::Delete)
        manager->queueWidgetForDeletion(child);
}

} // namespace

// Does nothing when the object exists, so callers can use it without a check and running child
// animations are kept.
void ZRBoxLayout::addAnimationOject() {
    if (animation != nullptr) return;
    animation = new WidgetAnimationLayout(this);
    if (AnimationManager* manager = AnimationManager::currentOrNull())
        manager->startAnimation(animation, qk::Easing::Linear, kLayoutObjectDuration, AnimationTimeStart::FirstUpdate);
}

void ZRBoxLayout::deleteAnimationObject() {
    WidgetAnimationLayout* layout = animation;
    if (layout == nullptr) return;
    // The member is cleared before the abort, so a call that comes back into this box during it
    // finds no animation and returns early.
    animation = nullptr;
    // A running object hands the gap-drag values back as it stops.
    if (!layout->isRunning()) layout->setGapDragScaleInLayout();
    AnimationManager::abortOwnedAndDelete(layout);
    invalidateLayout(3, true);
}

// The shared object goes away together with the last child animation.
void ZRBoxLayout::abortChildAnimation(ZRWidget* child) {
    if (animation == nullptr) return;
    animation->abortAnimation(child);
    if (animation->getNumAnimations() == 0) deleteAnimationObject();
}

// The caller's fromZero counts just for a visible child in a box that already has its animation
// object; in the two cases below it is forced to true.
void ZRBoxLayout::animateChildExpand(ZRWidget* child, bool fromZero, qk::Easing easing, double duration) {
    if (child == nullptr || child->getParent() != this) return;
    if (animationsBlocked()) {
        abortChildAnimation(child);
        child->setVisibility(Visibility::Visible);
        return;
    }
    // A Gone child has to be shown before it can grow, and it grows from nothing.
    if (child->getVisibility() == Visibility::Gone) {
        child->setVisibility(Visibility::Visible);
        fromZero = true;
    }
    if (animation == nullptr) {
        addAnimationOject();
        fromZero = true;
    }
    animation->startChildAnimation(child, duration, easing, false, fromZero, ContractEndAction::Gone);
    invalidateLayout(3, true);
}

void ZRBoxLayout::animateChildContract(ZRWidget* child, ContractEndAction endAction, qk::Easing easing,
                                       double duration) {
    if (child == nullptr || child->getParent() != this) return;
    // A child that is already Gone has nothing left to shrink, so its end action is applied now.
    // The abort comes first, so no earlier animation of this child is left running.
    if (animationsBlocked() || child->getVisibility() == Visibility::Gone) {
        abortChildAnimation(child);
        applyEndAction(child, endAction);
        return;
    }
    addAnimationOject();
    animation->startChildAnimation(child, duration, easing, true, false, endAction);
    invalidateLayout(3, true);
}

void ZRBoxLayout::animateChildResize(ZRWidget* child, qk::Easing easing, double duration) {
    if (child == nullptr || child->getParent() != this) return;
    // Unlike expand and contract, a refused resize leaves the child and its current animation as
    // they are.
    if (animationsBlocked() || child->getVisibility() == Visibility::Gone) return;
    addAnimationOject();
    animation->startChildAnimation(child, duration, easing, false, false, ContractEndAction::Gone);
    invalidateLayout(3, true);
}

void ZRBoxLayout::freezeUnfreezeLayoutAnimation(bool freeze) {
    if (animation == nullptr) return;
    if (freeze)
        animation->freeze();
    else
        animation->unfreeze();
}

bool ZRBoxLayout::isChildAnimating(const ZRWidget* child) const {
    return animation != nullptr && animation->isWidgetAnimating(child);
}

bool ZRBoxLayout::isChildAnimating(const ZRWidget* child, bool& contracting) const {
    contracting = false;
    return animation != nullptr && animation->isWidgetAnimating(child, contracting);
}

// Expansion is preset to 1.0, so a box without an animation object reports its children at full
// size.
bool ZRBoxLayout::isChildAnimating(const ZRWidget* child, double& expansion) const {
    expansion = 1.0;
    return animation != nullptr && animation->isWidgetAnimating(child, expansion);
}

bool ZRBoxLayout::isChildAnimating(const ZRWidget* child, bool& contracting, double& expansion) const {
    contracting = false;
    expansion = 1.0;
    return animation != nullptr && animation->isWidgetAnimating(child, contracting, expansion);
}

bool ZRBoxLayout::hasChildAnimations() const {
    return animation != nullptr && animation->getNumAnimations() > 0;
}

// `frozen` describes the animation object itself and may be true even when the result is false.
bool ZRBoxLayout::hasChildAnimations(bool& frozen) const {
    frozen = animation != nullptr && animation->isFrozen();
    return hasChildAnimations();
}

} // namespace zr
