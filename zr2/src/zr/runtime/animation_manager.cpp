/*
 * Starting an animation links it into the manager's running list; update() then feeds eased
 * progress to it and its listeners, and at the end unlinks, notifies and deletes it. Being in that
 * list is what ownership means, so an animation is unlinked before its stop is announced.
 * Callbacks may abort or restart the very animation that is calling them: inUpdate turns a
 * deletion into a mark that an outer call acts on, and startCount reveals a restart.
 */
#include "zr/runtime/animation_manager.h"

#include "zr/runtime/context.h"
#include "zr/runtime/zr_system.h"

#include <algorithm>
#include <cmath>

namespace zr {

AnimationManager* AnimationManager::ms_firstManager = nullptr;

namespace {

// Raises a manager's notification depth for the length of a scope.
struct NotifyScope {
    // A count, not a flag, because passes nest: an abort inside an update callback raises it from
    // 1 to 2 and back.
    explicit NotifyScope(AnimationManager& m) : manager(m) { ++manager.notifyDepth; }
    ~NotifyScope() { --manager.notifyDepth; }
    AnimationManager& manager;
};

} // namespace

// ---- AnimationObject --------------------------------------------------------

AnimationObject::~AnimationObject() {
    // The listeners are not owned here, so they are only unlinked.
    while (qk::Link* link = listeners.getHead())
        listeners.remove(link);
}

void AnimationObject::invokeOnAnimationStart() {
    onAnimationStart();
    qk::LinkListSafeIterator it(&listeners, listeners.getHead(), true);
    while (qk::Link* link = it.getAndStep())
        static_cast<AnimationListener*>(link)->onAnimationStart(this);
}

void AnimationObject::invokeOnAnimationUpdate(double progress) {
    onAnimationUpdate(progress);
    qk::LinkListSafeIterator it(&listeners, listeners.getHead(), true);
    while (qk::Link* link = it.getAndStep())
        static_cast<AnimationListener*>(link)->onAnimationUpdate(this, progress);
}

void AnimationObject::invokeOnAnimationStop(bool aborted) {
    onAnimationStop(aborted);
    // The callback runs before the listeners, so an AnimationSafePointer still returns the
    // animation here and turns null only in the loop below.
    if (onStopCallback) onStopCallback(this, aborted);
    qk::LinkListSafeIterator it(&listeners, listeners.getHead(), true);
    while (qk::Link* link = it.getAndStep())
        static_cast<AnimationListener*>(link)->onAnimationStop(this, aborted);
}

// ---- AnimationSafePointer ---------------------------------------------------

void AnimationSafePointer::set(AnimationObject* target) {
    if (target == animation) return;
    // The pointer is itself the list link, so it has to leave the old animation's list before it
    // joins another.
    if (animation != nullptr) animation->removeListener(this);
    animation = target;
    if (animation != nullptr) animation->addListener(this);
}

void AnimationSafePointer::onAnimationStop(AnimationObject* stopping, bool) {
    if (stopping == animation) set(nullptr);
}

// ---- AnimationManager -------------------------------------------------------

AnimationManager::AnimationManager(Context& owner) : context(&owner) {
    next = ms_firstManager;
    ms_firstManager = this;
}

AnimationManager::~AnimationManager() {
    // Runs while this manager is still in the chain, so a stop handler that calls
    // abortOwnedAndDelete can still find it.
    abortAllAnimations();
    // Walking the addresses of the next pointers lets the head be unlinked like any other manager.
    for (AnimationManager** slot = &ms_firstManager; *slot != nullptr; slot = &(*slot)->next) {
        if (*slot == this) {
            *slot = next;
            break;
        }
    }
}

AnimationManager& AnimationManager::current() {
    return ZRSystem::getCurrentContext()->animations;
}

AnimationManager* AnimationManager::currentOrNull() {
    Context* ctx = ZRSystem::getCurrentContext();
    return ctx != nullptr ? &ctx->animations : nullptr;
}

AnimationManager& AnimationManager::instance(Context* ctx) {
    return ctx->animations;
}

void AnimationManager::startAnimation(AnimationObject* animation, qk::Easing easing, double duration,
                                      AnimationTimeStart timeStart, double delay) {
    startWithEasing(animation, qk::getEasingFunction(easing), duration, timeStart, delay);
}

void AnimationManager::startAnimation(AnimationObject* animation, qk::EasingFunction easing, double duration,
                                      AnimationTimeStart timeStart, double delay) {
    startWithEasing(animation, easing != nullptr ? easing : qk::easeLinear, duration, timeStart, delay);
}

void AnimationManager::startWithEasing(AnimationObject* animation, qk::EasingFunction easing, double duration,
                                       AnimationTimeStart timeStart, double delay) {
    if (animation == nullptr) return;
    if (animation->getList() != nullptr) {
        // Removed through its own list because another manager may be running it.
        animation->getList()->remove(animation);
        NotifyScope scope(*this);
        animation->invokeOnAnimationStop(true);
    }
    animation->startOnFirstUpdate = timeStart == AnimationTimeStart::FirstUpdate;
    // At render time 10 with AfterDelay and a delay of 2, this gives 12. Until then update()
    // computes a negative progress and clamps it to 0, so updates still go out during the delay.
    animation->startTime =
        ZRSystem::getRenderTime() + (timeStart == AnimationTimeStart::AfterDelay ? delay : 0.0);
    // NaN compares false, so it ends at 0 as well.
    animation->duration = (blockCount > 0 || !(duration > 0)) ? 0.0 : duration;
    animation->easing = easing;
    ++animation->startCount;
    // Linked before the notification, so isRunning() is already true in onAnimationStart.
    running.addLast(animation);
    NotifyScope scope(*this);
    animation->invokeOnAnimationStart();
}

void AnimationManager::update() {
    NotifyScope scope(*this);
    // Read once, so that animations in the same pass share one time.
    const double now = ZRSystem::getRenderTime();
    qk::LinkListSafeIterator it(&running, running.getHead(), true);
    while (qk::Link* link = it.getAndStep()) {
        auto* animation = static_cast<AnimationObject*>(link);
        // Time spent between the start call and the first frame is not counted.
        if (animation->startOnFirstUpdate) {
            animation->startTime = now;
            animation->startOnFirstUpdate = false;
        }
        // A zero duration keeps this 1 and ends in this update. With startTime 10, duration 4 and
        // now 11, progress is 0.25.
        double progress = 1.0;
        if (animation->duration > 0)
            progress = std::clamp((now - animation->startTime) / animation->duration, 0.0, 1.0);
        const double value = animation->easing != nullptr ? animation->easing(progress) : progress;
        const uint32_t startCount = animation->startCount;
        animation->inUpdate = true;
        animation->invokeOnAnimationUpdate(value);
        animation->inUpdate = false;
        if (animation->deleteRequested) {
            delete animation;
            continue;
        }
        // The callback may have aborted the animation without deleting it, or restarted it;
        // neither may be finished here. The end is judged by progress, not by the eased value, so
        // a curve that overshoots 1 does not stop early.
        if (owns(animation) && animation->startCount == startCount && progress >= 1.0) {
            running.remove(animation);
            notifyStop(animation, false);
            delete animation;
        }
    }
}

void AnimationManager::abortAnimation(AnimationObject* animation, bool deleteIt) {
    if (animation == nullptr) return;
    NotifyScope scope(*this);
    bool deleteRequested = false;
    if (owns(animation)) {
        running.remove(animation);
        deleteRequested = notifyStop(animation, true);
    }
    if (!deleteIt && !deleteRequested) return;
    // An outer call is still using the object, so it is only marked.
    if (animation->inUpdate)
        animation->deleteRequested = true;
    else
        delete animation;
}

bool AnimationManager::notifyStop(AnimationObject* animation, bool aborted) {
    // While its stop runs, a deletion asked for from inside (a widget deleted
    // by its handler aborts the widget's animations) only marks it.
    const bool wasInUpdate = animation->inUpdate;
    animation->inUpdate = true;
    animation->invokeOnAnimationStop(aborted);
    animation->inUpdate = wasInUpdate;
    // Only the outermost notification claims the request. Inside an update the mark stays set, and
    // update() deletes the object once its callback returns.
    const bool requested = animation->deleteRequested && !wasInUpdate;
    if (requested) animation->deleteRequested = false;
    return requested;
}

void AnimationManager::stopAndDelete(AnimationObject* animation, bool aborted) {
    NotifyScope scope(*this);
    running.remove(animation);
    notifyStop(animation, aborted);
    if (animation->inUpdate)
        animation->deleteRequested = true;
    else
        delete animation;
}

void AnimationManager::abortAllAnimations() {
    // The head is fetched anew each time because stop handlers can change the list; animations
    // they start here are aborted too.
    while (qk::Link* head = running.getHead())
        stopAndDelete(static_cast<AnimationObject*>(head), true);
}

void AnimationManager::abortOwnedAndDelete(AnimationObject* animation) {
    if (animation == nullptr) return;
    // An animation knows its list but not its manager, hence the search.
    for (AnimationManager* m = ms_firstManager; m != nullptr; m = m->next) {
        if (m->owns(animation)) {
            m->abortAnimation(animation, true);
            return;
        }
    }
    if (animation->inUpdate)
        animation->deleteRequested = true;
    else
        delete animation;
}

// ---- AnimationBlocker -------------------------------------------------------

AnimationBlocker::AnimationBlocker(AnimationManager& m, bool on) : manager(&m) {
    setBlocking(on);
}

AnimationBlocker::AnimationBlocker(bool on) : manager(AnimationManager::currentOrNull()) {
    setBlocking(on);
}

void AnimationBlocker::setBlocking(bool on) {
    // Repeating the current state does nothing, so each blocker adds at most 1. With two blocking,
    // blockCount is 2 and animations stay blocked until both let go.
    if (manager == nullptr || on == blocking) return;
    blocking = on;
    manager->blockCount += on ? 1 : -1;
}

} // namespace zr
