/*
 * Keeps the list of a context's widget animations, lets widgets start animations when they are
 * added or die, and carries out queued removals. The signals of the context's widget state,
 * connected by initialize(), lead to the widget's own start functions. Widgets to be removed wait
 * in two queues of weak pointers until deletePendingWidgets() drains them, deletions first.
 */
#include "zr/widget/widget_animation_manager.h"

#include "zr/runtime/animation_manager.h"
#include "zr/runtime/context.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_animation.h"
#include "zr/widget/widget_context_state.h"

namespace zr {

namespace {

// The cast is unchecked: it holds only for links from `animations`, where the links are
// ManagerLink members.
WidgetAnimationObject* ownerOf(qk::Link* link) {
    return static_cast<WidgetAnimationObject::ManagerLink*>(link)->owner;
}

} // namespace

WidgetAnimationManager::WidgetAnimationManager(AnimationManager& manager) : animationManager(&manager) {}

// Widgets still queued are not deleted here; finalize() has to run first for that.
WidgetAnimationManager::~WidgetAnimationManager() {
    dyingSlot.disconnect();
    addedSlot.disconnect();
    // Animations outliving the manager must not unlink from a dead list.
    animations.removeAll();
}

WidgetAnimationManager* WidgetAnimationManager::current() {
    Context* ctx = ZRSystem::getCurrentContext();
    return ctx != nullptr ? &ctx->widgetAnimations : nullptr;
}

WidgetAnimationManager& WidgetAnimationManager::instance(Context* ctx) {
    return ctx->widgetAnimations;
}

void WidgetAnimationManager::initialize() {
    WidgetContextState* state = WidgetContextState::of(animationManager->context);
    if (state == nullptr) return;
    dyingSlot.setCallback(this, &WidgetAnimationManager::onWidgetDying);
    dyingSlot.connect(state->widgetDying);
    addedSlot.setCallback(this, &WidgetAnimationManager::onWidgetAdded);
    addedSlot.connect(state->childAdded);
}

void WidgetAnimationManager::finalize() {
    // Disconnected before the queues are drained, so the removals below start no animations
    // through these handlers.
    dyingSlot.disconnect();
    addedSlot.disconnect();
    deletePendingWidgets();
}

void WidgetAnimationManager::onWidgetDying(ZRWidget* widget, bool& handled) {
    // The call stands left of || so that it runs even if another listener has already set handled;
    // an earlier true is kept.
    handled = widget->startAnimationsDying() || handled;
}

void WidgetAnimationManager::onWidgetAdded(ZRWidget*, ZRWidget* child, InvokeInfo info) {
    if (info != InvokeInfo::Internal) child->startAnimationsAdded();
}

void WidgetAnimationManager::queueWidgetForDeletion(ZRWidget* widget) {
    // A widget deleted elsewhere before the queue is drained reads as null there and is skipped.
    if (widget != nullptr) deleteQueue.emplace_back(widget);
}

void WidgetAnimationManager::queueWidgetForUnparenting(ZRWidget* widget) {
    if (widget != nullptr) unparentQueue.emplace_back(widget);
}

void WidgetAnimationManager::deletePendingWidgets() {
    // Entries queued by the deletions themselves are handled in this call.
    // The vector may grow meanwhile, so each entry is re-read by index.
    for (size_t i = 0; i < deleteQueue.size(); ++i) {
        ZRWidget* widget = deleteQueue[i].get();
        if (widget == nullptr) continue;
        if (ZRWidget* parent = widget->getParent()) {
            parent->removeChild(widget, InvokeInfo::Normal);
            // The removal may have deleted the widget already, so the pointer is read again;
            // deleting null does nothing.
            widget = deleteQueue[i].get();
        }
        delete widget;
    }
    deleteQueue.clear();
    // These widgets are only detached, not deleted. One queued twice has no parent the second time
    // and is passed over.
    for (size_t i = 0; i < unparentQueue.size(); ++i) {
        ZRWidget* widget = unparentQueue[i].get();
        if (widget != nullptr && widget->getParent() != nullptr)
            widget->getParent()->removeChild(widget, InvokeInfo::Normal);
    }
    unparentQueue.clear();
}

WidgetAnimationObject* WidgetAnimationManager::getFirstWidgetAnimation(const ZRWidget* widget,
                                                                       const void* typeId) const {
    // Animations are appended at construction, so the match returned is the one constructed first,
    // which need not have started first.
    for (qk::Link* link = animations.getHead(); link != nullptr; link = link->getNext()) {
        WidgetAnimationObject* animation = ownerOf(link);
        if (animation->widget == widget && (typeId == nullptr || animation->isOfTypeId(typeId)))
            return animation;
    }
    return nullptr;
}

void WidgetAnimationManager::abortAnimations(const ZRWidget* widget, const void* typeId) {
    // The iterator has stepped on before the abort runs, since the abort may destroy the animation
    // and the link inside it.
    qk::LinkListSafeIterator it(&animations, animations.getHead(), true);
    while (qk::Link* link = it.getAndStep()) {
        WidgetAnimationObject* animation = ownerOf(link);
        if (animation->widget == widget && (typeId == nullptr || animation->isOfTypeId(typeId)))
            animationManager->abortAnimation(animation, true);
    }
}

} // namespace zr
