#pragma once

#include "qk/container/function.h"
#include "qk/container/link_list.h"
#include "qk/math/easing.h"
#include "zr/object/typed_object.h"

#include <cstdint>

namespace zr {

class AnimationObject;
class Context;

// Observer of one animation, listed in that animation's listeners.
class AnimationListener : public qk::Link {
public:
    virtual ~AnimationListener() = default;
    virtual void onAnimationStart(AnimationObject*) {}
    virtual void onAnimationUpdate(AnimationObject*, double) {}
    virtual void onAnimationStop(AnimationObject*, bool) {}
};

// Something that moves from progress 0 to 1 over a duration, one update per
// frame, shaped by an easing curve. Owned by the manager from its start until
// it finishes or is aborted with deletion.
class AnimationObject : public TypedObject, public qk::Link {
    ZR_TYPED_OBJECT(AnimationObject, TypedObject)

public:
    using StopCallback = qk::Function<void(AnimationObject*, bool aborted)>;

    AnimationObject() = default;
    ~AnimationObject() override;

    virtual void onAnimationStart() = 0;
    virtual void onAnimationUpdate(double progress) = 0;
    virtual void onAnimationStop(bool aborted) = 0;
    virtual void invokeOnAnimationStop(bool aborted);

    void invokeOnAnimationStart();
    void invokeOnAnimationUpdate(double progress);
    void addListener(AnimationListener* listener) { listeners.addLast(listener); }
    void removeListener(AnimationListener* listener) { listeners.remove(listener); }
    bool isRunning() const { return getList() != nullptr; }

    double startTime = 0;
    double duration = 0;
    bool startOnFirstUpdate = false;
    qk::EasingFunction easing = nullptr;
    StopCallback onStopCallback;
    qk::LinkList listeners;
    bool inUpdate = false;
    bool deleteRequested = false;
    uint32_t startCount = 0;
};

// Reads null once the animation it holds stops for any reason.
class AnimationSafePointer : public AnimationListener {
public:
    AnimationSafePointer() = default;
    explicit AnimationSafePointer(AnimationObject* target) { set(target); }
    AnimationSafePointer(const AnimationSafePointer&) = delete;
    AnimationSafePointer& operator=(const AnimationSafePointer&) = delete;
    ~AnimationSafePointer() override { set(nullptr); }

    void set(AnimationObject* target);
    AnimationObject* get() const { return animation; }
    void onAnimationStop(AnimationObject* stopping, bool) override;

private:
    AnimationObject* animation = nullptr;
};

enum class AnimationTimeStart : int { Now = 0, FirstUpdate = 1, AfterDelay = 2 };

// The running animations of one UI context. The context's frame calls
// update() once, after delayed messages and before the scrollers. UI thread
// of the owning context only; the chain of managers is process-wide.
class AnimationManager {
public:
    explicit AnimationManager(Context& context);
    ~AnimationManager();
    AnimationManager(const AnimationManager&) = delete;
    AnimationManager& operator=(const AnimationManager&) = delete;

    static AnimationManager& current();
    static AnimationManager* currentOrNull();
    static AnimationManager& instance(Context* context);

    void initialize() {}
    void finalize() { abortAllAnimations(); }
    void abortAllAnimations();
    void update();

    // Takes ownership. Restarting a running animation aborts its run first.
    void startAnimation(AnimationObject* animation, qk::Easing easing, double duration,
                        AnimationTimeStart timeStart = AnimationTimeStart::Now, double delay = 0);
    void startAnimation(AnimationObject* animation, qk::EasingFunction easing, double duration,
                        AnimationTimeStart timeStart = AnimationTimeStart::Now, double delay = 0);
    void startAnimation(AnimationObject* animation, qk::Easing easing, double duration, double delay) {
        startAnimation(animation, easing, duration, AnimationTimeStart::AfterDelay, delay);
    }
    void startAnimation(AnimationObject* animation, qk::EasingFunction easing, double duration, double delay) {
        startAnimation(animation, easing, duration, AnimationTimeStart::AfterDelay, delay);
    }
    void abortAnimation(AnimationObject* animation, bool deleteIt);
    // Aborts the animation in whichever manager runs it, then deletes it.
    static void abortOwnedAndDelete(AnimationObject* animation);

    bool hasRunningAnimations() const { return !running.isEmpty(); }
    int runningCount() const { return running.getCount(); }
    bool isBlocked() const { return blockCount > 0; }

    qk::LinkList running;
    Context* context;
    // Notification passes in progress; above 0 inside an animation callback.
    int32_t notifyDepth = 0;
    int32_t blockCount = 0;
    AnimationManager* next = nullptr;

    static AnimationManager* ms_firstManager;

private:
    void startWithEasing(AnimationObject* animation, qk::EasingFunction easing, double duration,
                         AnimationTimeStart timeStart, double delay);
    void stopAndDelete(AnimationObject* animation, bool aborted);
    // True when a deletion was asked for during the notification.
    bool notifyStop(AnimationObject* animation, bool aborted);
    bool owns(const AnimationObject* animation) const { return animation->getList() == &running; }
};

// While blocking, animations started on the manager complete at their next
// update; callers also read blockCount to skip animating.
class AnimationBlocker {
public:
    explicit AnimationBlocker(AnimationManager& manager, bool blocking = true);
    explicit AnimationBlocker(bool blocking);
    ~AnimationBlocker() { setBlocking(false); }
    AnimationBlocker(const AnimationBlocker&) = delete;
    AnimationBlocker& operator=(const AnimationBlocker&) = delete;

    void setBlocking(bool on);

private:
    AnimationManager* manager;
    bool blocking = false;
};

} // namespace zr
