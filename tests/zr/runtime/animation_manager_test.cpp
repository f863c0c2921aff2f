/*
 * Drives the context's animation manager by setting the render time by hand and calling its
 * update, then reads the text log that a probe animation writes from its start, update and stop
 * notifications. Started probes are handed over as raw pointers, so a test learns of a deletion
 * from a flag kept outside the probe. Probes from make() share one log and one flag, so a test
 * clears them or gives a probe its own pair where older entries would mislead.
 */
#include "support/runtime_fixture.h"
#include "zr/runtime/animation_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace zr::test {
namespace {

// An animation that records its notifications and can act from inside them.
class ProbeAnimation : public AnimationObject {
public:
    // The log must outlive the probe and may not be null, since the notifications write through it
    // unchecked; the flag may be null.
    ProbeAnimation(std::vector<std::string>* log, bool* deleted) : log(log), deleted(deleted) {}
    ~ProbeAnimation() override {
        if (deleted) *deleted = true;
    }
    void onAnimationStart() override { log->push_back("start"); }
    void onAnimationUpdate(double v) override {
        // to_string writes six decimals and the cut keeps four characters, so 0.25 becomes "0.25".
        // The cut doesn't round: 0.999 would read "0.99".
        log->push_back("update " + std::to_string(v).substr(0, 4));
        // Read before the hook runs, because the hook may abort or restart this very animation.
        depthInUpdate = AnimationManager::current().notifyDepth;
        if (onUpdate) onUpdate(this, v);
    }
    void onAnimationStop(bool aborted) override {
        log->push_back(aborted ? "abort" : "stop");
        depthInStop = AnimationManager::current().notifyDepth;
        // Copied out of the object, as a test can't read depthInStop once the stopped animation
        // has been deleted.
        if (stopDepthOut) *stopDepthOut = depthInStop;
    }

    std::vector<std::string>* log;
    bool* deleted;
    std::function<void(ProbeAnimation*, double)> onUpdate;
    int depthInUpdate = -1;
    int depthInStop = -1;
    // Outlives the animation.
    int* stopDepthOut = nullptr;
};

class AnimationManagerTest : public RuntimeFixture {
protected:
    AnimationManager& manager() { return context->animations; }
    // The update takes its time from the context, so this jumps straight to a moment without
    // running the frames between.
    void advanceTo(double seconds) {
        context->renderTime = seconds;
        manager().update();
    }
    ProbeAnimation* make() { return new ProbeAnimation(&log, &deleted); }

    std::vector<std::string> log;
    bool deleted = false;
};

TEST_F(AnimationManagerTest, DegenerateDurationsGiveOneFinalUpdateThenANormalStop) {
    // NaN compares false with every number, so a check such as duration <= 0 alone would not catch
    // it.
    for (double duration : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        log.clear();
        deleted = false;
        manager().startAnimation(make(), qk::Easing::Linear, duration);
        // No time passes here: the single update must finish the run by itself.
        advanceTo(context->renderTime);
        EXPECT_EQ(log, (std::vector<std::string>{"start", "update 1.00", "stop"})) << duration;
        EXPECT_TRUE(deleted);
        EXPECT_FALSE(manager().hasRunningAnimations());
    }
}

TEST_F(AnimationManagerTest, ProgressFollowsTheStartModes) {
    context->renderTime = 10.0;
    auto* now = make();
    manager().startAnimation(now, qk::Easing::Linear, 1.0);
    advanceTo(10.5);
    EXPECT_EQ(log.back(), "update 0.50");

    // Started after this frame's update: the next update reads 0, no jump.
    log.clear();
    auto* first = make();
    manager().abortAnimation(now, true);
    // The clock of this run starts at its first update, 12.0, so 12.25 reads 0.25. Counted from
    // the start call at 10.5, the run would already be over at 12.0.
    manager().startAnimation(first, qk::Easing::Linear, 1.0, AnimationTimeStart::FirstUpdate);
    advanceTo(12.0);
    EXPECT_EQ(log.back(), "update 0.00");
    advanceTo(12.25);
    EXPECT_EQ(log.back(), "update 0.25");

    log.clear();
    manager().abortAnimation(first, true);
    // The delay counts from 12.25, so the run begins at 12.75: 12.5 still reads 0, and 13.0 is a
    // quarter of the way.
    manager().startAnimation(make(), qk::Easing::Linear, 1.0, 0.5);
    advanceTo(12.5);
    EXPECT_EQ(log.back(), "update 0.00");
    advanceTo(13.0);
    EXPECT_EQ(log.back(), "update 0.25");
}

TEST_F(AnimationManagerTest, RestartFromItsOwnFinalUpdateKeepsItRunning) {
    auto* a = make();
    int restarts = 0;
    a->onUpdate = [&](ProbeAnimation* self, double v) {
        // The counter lets only the first final update restart the run; without it each end would
        // start another one.
        if (v >= 1.0 && restarts++ == 0) manager().startAnimation(self, qk::Easing::Linear, 2.0);
    };
    manager().startAnimation(a, qk::Easing::Linear, 1.0);
    advanceTo(1.0);
    EXPECT_FALSE(deleted);
    EXPECT_TRUE(a->isRunning());
    EXPECT_EQ(a->duration, 2.0);
    // The second run lasts from 1.0 to 3.0, and its final update doesn't restart it, so now it is
    // deleted.
    advanceTo(3.0);
    EXPECT_TRUE(deleted);
}

TEST_F(AnimationManagerTest, BlockerMakesStartsImmediateAndCountsOnce) {
    AnimationBlocker blocker(manager());
    EXPECT_EQ(manager().blockCount, 1);
    manager().startAnimation(make(), qk::Easing::Linear, 5.0);
    advanceTo(0.0);
    EXPECT_TRUE(deleted);
    blocker.setBlocking(false);
    // The repeated call must not lower the count again, which would leave it at -1.
    blocker.setBlocking(false);
    EXPECT_EQ(manager().blockCount, 0);
}

TEST_F(AnimationManagerTest, SafePointerClearsOnFinishAbortAndRestart) {
    AnimationSafePointer finished(nullptr);
    auto* a = make();
    manager().startAnimation(a, qk::Easing::Linear, 1.0);
    finished.set(a);
    advanceTo(2.0);
    EXPECT_EQ(finished.get(), nullptr);

    auto* b = make();
    manager().startAnimation(b, qk::Easing::Linear, 1.0);
    AnimationSafePointer restarted(b);
    manager().startAnimation(b, qk::Easing::Linear, 1.0);
    EXPECT_EQ(restarted.get(), nullptr) << "a restart aborts the old run";
    AnimationSafePointer aborted(b);
    // With false the abort leaves the object alive, so the test deletes it itself.
    manager().abortAnimation(b, false);
    EXPECT_EQ(aborted.get(), nullptr);
    delete b;
}

TEST_F(AnimationManagerTest, DeletionFromItsOwnUpdateWaitsUntilTheUpdateEnds) {
    auto* a = make();
    int stopDepth = -1;
    a->stopDepthOut = &stopDepth;
    a->onUpdate = [&](ProbeAnimation* self, double) {
        // The stop notification comes at once, nested in the update, so its depth is 2. Only the
        // deletion waits, since the hook is still running inside the object.
        manager().abortAnimation(self, true);
        EXPECT_FALSE(deleted) << "deleted while its update runs";
        EXPECT_EQ(manager().notifyDepth, 1);
    };
    manager().startAnimation(a, qk::Easing::Linear, 1.0);
    advanceTo(0.5);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(stopDepth, 2) << "the abort's stop runs inside the update pass";
    EXPECT_EQ(manager().notifyDepth, 0);
}

TEST_F(AnimationManagerTest, NotifyDepthMarksCallbacks) {
    auto* a = make();
    int stopDepth = -1;
    a->stopDepthOut = &stopDepth;
    manager().startAnimation(a, qk::Easing::Linear, 1.0);
    EXPECT_EQ(manager().notifyDepth, 0);
    advanceTo(0.5);
    EXPECT_EQ(a->depthInUpdate, 1);
    // A normal end sends its stop after the update notification has returned, so the depth is 1
    // here and not 2. The probe is gone afterwards, hence the outside variable.
    advanceTo(2.0);
    EXPECT_EQ(stopDepth, 1);
}

TEST_F(AnimationManagerTest, AbortOwnedFindsTheRunningManagerAndFinalizeDeletesAll) {
    auto* a = make();
    manager().startAnimation(a, qk::Easing::Linear, 1.0);
    AnimationManager::abortOwnedAndDelete(a);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(log.back(), "abort");

    // The shared flag is already true from the first probe and would prove nothing about this one.
    bool secondDeleted = false;
    std::vector<std::string> secondLog;
    manager().startAnimation(new ProbeAnimation(&secondLog, &secondDeleted), qk::Easing::Linear, 1.0);
    manager().abortAllAnimations();
    EXPECT_TRUE(secondDeleted);
    EXPECT_EQ(secondLog.back(), "abort");
}

TEST_F(AnimationManagerTest, EasingShapesTheValue) {
    manager().startAnimation(make(), qk::Easing::EaseInQuad, 1.0);
    advanceTo(0.5);
    // Half the time squared: 0.5 * 0.5 = 0.25.
    EXPECT_EQ(log.back(), "update 0.25");
}

} // namespace
} // namespace zr::test
