#pragma once

#include "zr/layout/layout_processor.h"

#include "qk/math/easing.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zr {

class ZRWidget;

// What happens to a child once its contraction has ended: it is made gone,
// and then, for the last two, queued for unparenting or deletion.
enum class ContractEndAction : int32_t { Gone = 0, Unparent = 1, Delete = 2 };

// The arithmetic of a box layout whose children expand, contract or change
// size smoothly. It keeps one slot per child (its main-axis size, its
// preferred sizes and gravity) and the size animations running on the
// slots; each frame it retires finished animations, aims every running one
// at the size its child will have in the static layout when it ends, and
// evaluates every slot's size for the current time. Sizes are main-axis
// pixels as doubles and include one spacing; times are seconds on the
// owner's animation clock. UI thread only.
class LayoutAnimationProcessor {
public:
    using Params = LayoutProcessor::Params;
    // Marks a size or a point of the curve that is not set yet.
    static constexpr double kUnset = -99999.0;

    struct WidgetReference {
        ZRWidget* widget = nullptr; // null for a free slot
        int32_t animation = -1;     // index of the running animation
        bool collapsed = false;     // takes no room
        double gapDragScale = 0;
    };

    // Main-axis sizes after the gap-drag value, and the local gravity
    // (bits 0 and 1: main start and end; 2 and 3: cross start and end).
    struct PrefSizeGravity {
        double min = 0, pref = 0, max = 0;
        int32_t gravity = 0;
    };

    struct Animation {
        qk::EasingFunction easing = nullptr;
        int32_t slot = -1; // -1 once ended or aborted
        double startTime = 0;
        double duration = 0;
        bool contract = false;
        double startExpansion = 1;
        ContractEndAction endAction = ContractEndAction::Gone;
        double startSize = 0;
        double targetSize = kUnset;
        // A point the size curve passes through: the size and the animation
        // value when it was captured.
        double middleSize = kUnset;
        double middleValue = kUnset;

        double getEndTime() const { return startTime + duration; }
        // Eased progress elapsed seconds after the start (may overshoot 0..1).
        double getAnimationValue(double elapsed) const;
        // 1 while the child fully takes part in the run, 0 once it has left it.
        double getExpansionValue(double elapsed) const;
        void addMiddle(double time, double size);
        double getAnimatedWidth(double time) const {
            return getAnimatedWidthFromAnimationValue(getAnimationValue(time - startTime));
        }
        double getAnimatedWidthFromAnimationValue(double value) const;
    };

    // Called when a contraction with an end action other than Gone ends.
    using ContractEndHandler = void (*)(void* owner, ZRWidget* widget, ContractEndAction action);

    void startAnimation(int32_t slot, double duration, qk::Easing easing, bool contract, bool fromZero,
                        ContractEndAction endAction);
    // Captures the current sizes of the running animations as middle
    // points, at most once per distinct current time.
    void addMiddle(double time);
    // Retires the animations that have ended by time; time becomes current.
    void update(const Params& params, double time);
    void sortAnimations();
    // Aims every running animation at its child's static size at its end;
    // availableAt, when not empty, gives per animation the space then.
    void updateTargets(const Params& params, std::span<const double> availableAt);
    // Every slot's size at time into out (one entry per slot); answers the
    // used main length.
    double evaluateAt(double time, const Params& params, double avail, std::vector<double>& out);
    double evaluateAt(double time, const Params& params, std::vector<double>& out) {
        return evaluateAt(time, params, params.availMain, out);
    }
    // One slot's size at time, from the static sums of the last targets pass.
    double evaluateChildAt(int32_t slot, double time, const Params& params, double avail) const;
    double process(const Params& params, double time, std::span<const double> availableAt);
    void reset();
    void abortAnimation(int32_t slot);
    void abortAllAnimations();

    // The running animation of a slot, or null.
    const Animation* runningAnimation(int32_t slot) const {
        const int32_t a = refs[size_t(slot)].animation;
        return a < 0 ? nullptr : &animations[size_t(a)];
    }
    static bool takesFreeSpace(const PrefSizeGravity& p, const Params& params) {
        return LayoutProcessor::takesFreeSpace(p.gravity, params.distribution);
    }
    static double growRoom(const PrefSizeGravity& p, const Params& params);
    static double shrinkRoom(const PrefSizeGravity& p) { return std::max(p.pref - p.min, 0.0); }

    double staticPrefSum = 0, staticGrowSum = 0, staticShrinkSum = 0;
    std::vector<WidgetReference> refs;
    std::vector<int32_t> freeSlots;
    std::vector<Animation> animations;
    std::vector<int32_t> order; // animation indices by end time
    std::vector<double> sizes;
    std::vector<PrefSizeGravity> prefs;
    bool needsSort = false;
    double currentTime = 0;
    double middleTime = 0;
    int32_t activeCount = 0;

    ContractEndHandler onContractEnd = nullptr;
    void* contractEndOwner = nullptr;

private:
    void detach(Animation& animation);
    void finishAnimation(Animation& animation);
    void targetsForEqual(const Params& params, std::span<const double> availableAt);
    double evaluateEqual(double time, const Params& params, double avail, double animSum, std::vector<double>& out) const;
    double evaluateStatic(const Params& params, double avail, double animSum, std::vector<double>& out) const;
    bool isStatic(size_t slot) const { return !refs[slot].collapsed && refs[slot].animation < 0; }
};

} // namespace zr
