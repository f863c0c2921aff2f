/*
 * Computes the sizes of children along one axis while some of them expand, contract or resize. A
 * slot indexes refs, prefs and sizes alike, and a moving slot also points to an entry of
 * animations; a detached entry stays there with slot -1. update finishes due animations and
 * advances currentTime, updateTargets picks the size each expansion heads for, and evaluateAt
 * sizes the animated slots and shares the rest among the static ones. Computed widths carry one
 * spacing per child, so sums take one spacing off again. process runs these steps in the order
 * they need.
 */
#include "zr/layout/layout_animation_processor.h"

#include "zr/widget/zr_widget.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace zr {

namespace {

// Two end times closer than this end together.
constexpr double kSameEnd = 1e-9;
// A contraction below this expansion no longer counts for the shared size.
constexpr double kGoneExpansion = 0.001;

bool isEqual(const LayoutProcessor::Params& p) {
    return p.distribution == LayoutDistribution::Equal || p.distribution == LayoutDistribution::EqualAvailable;
}

// Running maxima of the equal distributions, each slot folded in by weight.
struct SharedSize {
    double min = 0, pref = 0, max = 0;
    int count = 0;

    // A slot lifts the maximum by its weight and never lowers it: from 100, a preferred size of
    // 200 at weight 0.25 gives 125, and one of 50 leaves 100. The count rises by one whatever the
    // weight.
    void fold(const LayoutAnimationProcessor::PrefSizeGravity& p, double weight) {
        const auto lift = [weight](double& v, double x) { v = std::max(v, v + (x - v) * weight); };
        lift(min, p.min);
        lift(pref, p.pref);
        lift(max, p.max);
        ++count;
    }
    double effMax() const { return std::max(pref, max); }
    double total(double spacing) const { return count * (pref + spacing) - spacing; }
    double each() const { return std::max(pref - std::min(pref, min), 0.0); }
    // Room one slot has to grow when there are `room` pixels.
    double growFor(double room) const { return std::max(std::min(std::max(room, pref + 1), effMax()) - pref, 0.0); }
};

} // namespace

// ---- One animation ----------------------------------------------------------

double LayoutAnimationProcessor::Animation::getAnimationValue(double elapsed) const {
    if (elapsed < 0) return 0;
    // Tested before the division, so a zero duration counts as finished and never divides.
    if (elapsed >= duration) return 1;
    return easing != nullptr ? easing(elapsed / duration) : elapsed / duration;
}

double LayoutAnimationProcessor::Animation::getExpansionValue(double elapsed) const {
    // 1 is fully present, 0 is gone. A contraction that took over at 0.4 and is a quarter through
    // stands at 0.3.
    const double target = contract ? 0.0 : 1.0;
    return startExpansion + getAnimationValue(elapsed) * (target - startExpansion);
}

// Pins the curve to the size last laid out, so that a change of targetSize afterwards bends the
// path from there instead of making the child jump.
void LayoutAnimationProcessor::Animation::addMiddle(double time, double size) {
    middleSize = size;
    middleValue = getAnimationValue(time - startTime);
}

// Maps the eased value x, which may leave 0 to 1, to a width. Without a middle point the path is a
// straight line; with one it passes through (m, mid). Either way x = 1 yields the target. Treating
// m close to 1 as unset keeps the divisions by m - 1 and 1 - m away from zero.
double LayoutAnimationProcessor::Animation::getAnimatedWidthFromAnimationValue(double x) const {
    const double s0 = startSize, s1 = targetSize, mid = middleSize, m = middleValue;
    if (m == kUnset || std::abs(m - 1) < 1e-9) return s0 + (s1 - s0) * x;
    if (m > 1) {
        // The easing overshoots: on to the target, out to the middle point
        // and back, then on with the slope of the whole range.
        if (x < 1) return s0 + (s1 - s0) * x;
        if (x <= m) return s1 + (mid - s1) * (x - 1) / (m - 1);
        return mid + (s1 - s0) * (x - m);
    }
    // From 0 to 100 with a middle of 40 at 0.5, x = 0.75 gives 40 + 60 * 0.25 / 0.5 = 70.
    if (x >= m) return mid + (s1 - mid) * (x - m) / (1 - m);
    // Before a middle point close to the start, the line of the whole
    // range's slope through it, not a steep segment to the start.
    if (m < 0.1) return mid + (s0 - s1) * (m - x);
    // m is at least 0.1 here, so the division cannot meet zero.
    return s0 + (mid - s0) * x / m;
}

// ---- Starting, advancing, aborting ------------------------------------------

void LayoutAnimationProcessor::addMiddle(double time) {
    // Takes one point for each value of currentTime, so several starts at the same time share the
    // first one.
    if (!(currentTime > middleTime)) return;
    middleTime = currentTime;
    for (int32_t a : order) {
        Animation& anim = animations[size_t(a)];
        if (anim.slot < 0 || anim.targetSize == kUnset) continue;
        anim.addMiddle(time, sizes[size_t(anim.slot)]);
    }
}

// Cuts both links but keeps the entry, since refs and order hold indices into animations. The
// animation must still own a slot, because that index is used unchecked.
void LayoutAnimationProcessor::detach(Animation& animation) {
    refs[size_t(animation.slot)].animation = -1;
    animation.slot = -1;
    --activeCount;
}

void LayoutAnimationProcessor::startAnimation(int32_t slot, double duration, qk::Easing easing, bool contract,
                                              bool fromZero, ContractEndAction endAction) {
    // Comes first because it records the sizes of the last layout, before this slot is zeroed or
    // its old animation detached.
    addMiddle(currentTime);
    WidgetReference& ref = refs[size_t(slot)];
    const bool restartFromZero = fromZero && !contract;
    double startExpansion = 1.0;
    if (ref.animation >= 0) {
        Animation& running = animations[size_t(ref.animation)];
        // A reversal goes on from the current expansion: a child that is 0.4 expanded contracts
        // from 0.4, not from 1.
        if (!restartFromZero) startExpansion = running.getExpansionValue(currentTime - running.startTime);
        detach(running);
    }
    if (restartFromZero) {
        startExpansion = 0;
        sizes[size_t(slot)] = 0;
    }
    Animation anim;
    anim.easing = qk::getEasingFunction(easing);
    anim.slot = slot;
    anim.startTime = currentTime;
    anim.duration = duration;
    anim.contract = contract;
    anim.startExpansion = startExpansion;
    anim.endAction = endAction;
    anim.startSize = sizes[size_t(slot)];
    // A contraction ends at 0, its spacing included; other targets stay open until updateTargets
    // sets them.
    anim.targetSize = contract ? 0.0 : kUnset;
    ref.animation = int32_t(animations.size());
    animations.push_back(anim);
    ++activeCount;
    needsSort = true;
}

void LayoutAnimationProcessor::sortAnimations() {
    needsSort = false;
    // Sorts indices and not entries, so those in refs stay valid. update and updateTargets both
    // rely on the ascending end times.
    order.resize(animations.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [this](int32_t a, int32_t b) {
        return animations[size_t(a)].getEndTime() < animations[size_t(b)].getEndTime();
    });
    addMiddle(currentTime);
}

void LayoutAnimationProcessor::finishAnimation(Animation& animation) {
    const int32_t slot = animation.slot;
    const bool contract = animation.contract;
    detach(animation);
    if (!contract) return; // an expansion or resize leaves a static slot
    WidgetReference& ref = refs[size_t(slot)];
    ref.collapsed = true;
    if (ref.widget == nullptr) return;
    ref.widget->setVisibility(Visibility::Gone);
    // Runs last, when the slot is already detached, collapsed and hidden; the plain Gone action
    // needs no callback.
    if (animation.endAction != ContractEndAction::Gone && onContractEnd != nullptr)
        onContractEnd(contractEndOwner, ref.widget, animation.endAction);
}

void LayoutAnimationProcessor::update(const Params&, double time) {
    const bool sorted = needsSort;
    if (sorted) sortAnimations();
    auto it = std::find_if(order.begin(), order.end(), [this](int32_t a) { return animations[size_t(a)].slot >= 0; });
    const bool ending = it != order.end() && animations[size_t(*it)].getEndTime() <= time;
    // Finishing animations changes what the others aim for, so their present sizes are recorded
    // first.
    if ((sorted || ending) && refs.size() == prefs.size()) addMiddle(currentTime);
    if (ending) {
        for (; it != order.end(); ++it) {
            Animation& anim = animations[size_t(*it)];
            if (anim.slot < 0) continue;
            // order ascends by end time, so no entry after this one can be due.
            if (anim.getEndTime() > time) break;
            finishAnimation(anim);
        }
    }
    // Set last, because the points recorded above belong to the time of the sizes in hand.
    currentTime = time;
}

// Drops animations without finishing them: no widget is hidden and onContractEnd is not called.
void LayoutAnimationProcessor::reset() {
    refs.clear();
    freeSlots.clear();
    animations.clear();
    order.clear();
    sizes.clear();
    prefs.clear();
    staticPrefSum = staticGrowSum = staticShrinkSum = 0;
    needsSort = false;
    currentTime = 0;
    activeCount = 0;
}

// The slot turns static at once, without passing through finishAnimation; an aborted contraction
// therefore leaves its child present.
void LayoutAnimationProcessor::abortAnimation(int32_t slot) {
    const int32_t a = refs[size_t(slot)].animation;
    if (a >= 0) detach(animations[size_t(a)]);
}

void LayoutAnimationProcessor::abortAllAnimations() {
    for (Animation& anim : animations) {
        if (activeCount <= 0) break;
        if (anim.slot >= 0) detach(anim);
    }
}

// ---- Targets -----------------------------------------------------------------

double LayoutAnimationProcessor::growRoom(const PrefSizeGravity& p, const Params& params) {
    if (!takesFreeSpace(p, params)) return 0;
    // Leaves one pixel of room, if max allows it, even where less than pref is available: pref 100
    // and max 200 give 1 with 50 available and 100 with 300. A max below pref gives 0.
    return std::max(std::min(std::max(double(params.availMain), p.pref + 1), p.max) - p.pref, 0.0);
}

void LayoutAnimationProcessor::updateTargets(const Params& params, std::span<const double> availableAt) {
    const double sp = params.spacing;
    double prefTotal = 0, growTotal = 0, shrinkTotal = 0;
    // The static sums cover the slots that are neither collapsed nor animated. evaluateStatic and
    // evaluateChildAt divide by them, so they have to be recomputed after a slot or an animation
    // changes.
    staticPrefSum = staticGrowSum = staticShrinkSum = 0;
    for (size_t s = 0; s < refs.size(); ++s) {
        const WidgetReference& ref = refs[s];
        if (ref.collapsed || (ref.animation >= 0 && animations[size_t(ref.animation)].contract)) continue;
        const PrefSizeGravity& p = prefs[s];
        const double grow = growRoom(p, params), shrink = shrinkRoom(p);
        prefTotal += p.pref + sp;
        growTotal += grow;
        shrinkTotal += shrink;
        if (ref.animation < 0) {
            staticPrefSum += p.pref + sp;
            staticGrowSum += grow;
            staticShrinkSum += shrink;
        }
    }
    staticPrefSum -= sp;

    // Latest end first: each animation aims at its child's share of the
    // space left by the animations that are still running when it ends.
    double remaining = prefTotal - sp;
    for (size_t i = order.size(); i-- > 0;) {
        Animation& anim = animations[size_t(order[i])];
        if (anim.slot < 0 || anim.contract) continue;
        const double end = anim.getEndTime();
        double later = 0;
        // Expansions that end later already have their targets, because the walk runs backwards;
        // later contractions count too, as they still take space at this moment.
        for (size_t j = i + 1; j < order.size(); ++j) {
            const Animation& next = animations[size_t(order[j])];
            if (next.slot >= 0) later += next.getAnimatedWidth(end);
        }
        // availableAt is indexed by position in animations, not by slot or sorted position; empty
        // means availMain for each end time.
        const double avail = availableAt.empty() ? params.availMain : availableAt[size_t(order[i])];
        const PrefSizeGravity& p = prefs[size_t(anim.slot)];
        const double over = std::max(remaining - (avail - later), 0.0);
        const double under = std::max(avail - later - remaining, 0.0);
        double size = p.pref;
        if (over > 0 && shrinkTotal > 0) {
            const double h = shrinkRoom(p);
            // One static and one expanding child, each with pref 200 and 100 of shrink room, in
            // 300 pixels without spacing: over is 100 and the target is 200 - 100 * 100 / 200 =
            // 150, which leaves 150 for the static one.
            size = p.pref - std::min(h, h * over / shrinkTotal);
            shrinkTotal -= h;
        } else if (under > 0 && growTotal > 0 && takesFreeSpace(p, params)) {
            const double g = growRoom(p, params);
            size = p.pref + std::min(g, g * under / growTotal);
            growTotal -= g;
        }
        anim.targetSize = size + sp;
        remaining -= p.pref + sp;
    }
    if (isEqual(params)) targetsForEqual(params, availableAt);
}

void LayoutAnimationProcessor::targetsForEqual(const Params& params, std::span<const double> availableAt) {
    const double sp = params.spacing;
    for (size_t i = order.size(); i-- > 0;) {
        Animation& anim = animations[size_t(order[i])];
        if (anim.slot < 0 || anim.contract) continue;
        const double end = anim.getEndTime();
        // The children present when this animation ends share one size.
        SharedSize shared;
        for (size_t s = 0; s < refs.size(); ++s) {
            const WidgetReference& ref = refs[s];
            if (ref.collapsed) continue;
            // Static slots, the ending animation itself and expansions done by then count in full;
            // an animation still running counts by its expansion at that moment.
            double weight = 1;
            if (ref.animation >= 0 && int32_t(s) != anim.slot) {
                const Animation& other = animations[size_t(ref.animation)];
                if (other.getEndTime() <= end + kSameEnd) {
                    if (other.contract) continue;
                } else {
                    weight = other.getExpansionValue(end - other.startTime);
                    if (other.contract && weight <= kGoneExpansion) continue;
                }
            }
            shared.fold(prefs[s], weight);
        }
        if (shared.count == 0) continue;
        const double avail = availableAt.empty() ? params.availMain : availableAt[size_t(order[i])];
        const double k = shared.count, total = shared.total(sp), each = shared.each();
        // Only EqualAvailable may grow past the shared preference; for Equal the cap is 0 and
        // extra space stays free.
        const double growCap =
            params.distribution == LayoutDistribution::EqualAvailable ? shared.growFor(avail) * k : 0.0;
        double size = shared.pref;
        if (total - avail > 0 && each * k > 0) {
            // Three children sharing a pref of 100 in 240 pixels without spacing lack 60, so each
            // gives up 20, or less if its minimum stops it.
            size = shared.pref - std::min(each, (total - avail) * each / (each * k));
        } else if (avail - total > 0 && growCap > 0) {
            const double g = shared.growFor(params.availMain);
            size = shared.pref + std::min(g, g * (avail - total) / growCap);
        }
        anim.targetSize = size + sp;
    }
}

// ---- Evaluation --------------------------------------------------------------

double LayoutAnimationProcessor::evaluateAt(double time, const Params& params, double avail,
                                            std::vector<double>& out) {
    out.resize(refs.size());
    // Animated slots are sized first, since the static ones share what these leave.
    double animSum = 0;
    int statics = 0;
    for (size_t s = 0; s < refs.size(); ++s) {
        const WidgetReference& ref = refs[s];
        if (ref.collapsed) {
            out[s] = 0;
        } else if (ref.animation >= 0) {
            out[s] = animations[size_t(ref.animation)].getAnimatedWidth(time);
            animSum += out[s];
        } else {
            ++statics;
        }
    }
    const double sp = params.spacing;
    if (statics > 0) {
        return isEqual(params) ? evaluateEqual(time, params, avail, animSum, out)
                               : evaluateStatic(params, avail, animSum, out);
    }
    // Every present child animates: stretch or squeeze them to fill.
    const double total = animSum;
    // total holds a spacing for each child, one more than the gaps between them, hence avail + sp.
    // The test for 0 guards the division below.
    if ((avail <= 0.01 && total <= 0.01) || std::abs(total - (avail + sp)) <= 0.01 || total == 0)
        return total - sp;
    const double factor = (avail + sp) / total;
    for (double& size : out)
        size *= factor;
    return avail;
}

double LayoutAnimationProcessor::evaluateEqual(double time, const Params& params, double avail, double animSum,
                                               std::vector<double>& out) const {
    const double sp = params.spacing;
    SharedSize shared;
    int statics = 0;
    for (size_t s = 0; s < refs.size(); ++s) {
        const WidgetReference& ref = refs[s];
        if (ref.collapsed) continue;
        double weight = 1;
        if (ref.animation >= 0) {
            const Animation& anim = animations[size_t(ref.animation)];
            weight = anim.getExpansionValue(time - anim.startTime);
        } else {
            ++statics;
        }
        // Animated slots take part by their expansion, so the shared size moves gradually as a
        // larger child comes or goes.
        shared.fold(prefs[s], weight);
    }
    shared.count = statics; // only the static slots share the space
    const double space = avail - animSum;
    const double total = shared.total(sp), each = shared.each();
    double shrinkTotal = each * statics;
    double growCap =
        params.distribution == LayoutDistribution::EqualAvailable ? shared.growFor(avail) * statics : 0.0;
    const double g = shared.growFor(params.availMain);
    double over = std::max(total - space, 0.0), under = std::max(space - total, 0.0);
    double sum = 0;
    for (size_t s = 0; s < refs.size(); ++s) {
        if (isStatic(s)) {
            double size = shared.pref;
            if (over > 0 && shrinkTotal > 0) {
                // Both running totals fall with each slot, which keeps the shares even: 60 pixels
                // too many over three slots with 50 to give are cut as 20, 20 and 20.
                const double cut = std::min(each, over * each / shrinkTotal);
                size -= cut;
                shrinkTotal -= each;
                over -= cut;
            } else if (under > 0 && growCap > 0 && takesFreeSpace(prefs[s], params)) {
                const double add = std::min(g, under * g / growCap);
                size += add;
                growCap -= g;
                under -= add;
            }
            out[s] = size + sp;
        }
        sum += out[s];
    }
    return sum - sp;
}

double LayoutAnimationProcessor::evaluateStatic(const Params& params, double avail, double animSum,
                                                std::vector<double>& out) const {
    const double sp = params.spacing;
    const double space = avail - animSum;
    // Only while animated sizes add up to less than nothing (an easing
    // overshooting a contraction) does the space exceed what is available.
    const double scale = space > params.availMain && params.availMain > 0 ? space / params.availMain : 1.0;
    double over = std::max(staticPrefSum - space, 0.0), under = std::max(space - staticPrefSum, 0.0);
    double shrinkTotal = staticShrinkSum, growTotal = staticGrowSum;
    double sum = 0;
    for (size_t s = 0; s < refs.size(); ++s) {
        if (isStatic(s)) {
            const PrefSizeGravity& p = prefs[s];
            double size = p.pref;
            if (over > 0 && shrinkTotal > 0) {
                const double h = shrinkRoom(p);
                const double cut = std::min(h, h * over / shrinkTotal);
                size -= cut;
                shrinkTotal -= h;
                over -= cut;
            } else if (under > 0 && growTotal > 0 && takesFreeSpace(p, params)) {
                const double gr = growRoom(p, params);
                // Slots with 100 and 50 of room and 60 pixels to fill get 40 and then 20.
                const double add = std::min(gr, gr * under / growTotal);
                size += add;
                growTotal -= gr;
                under -= add;
            }
            out[s] = (size + sp) * scale;
        }
        sum += out[s];
    }
    return sum - sp;
}

// Finds one slot's size without filling a vector, from the static sums of the last updateTargets.
// Its fixed totals lead to the same proportional shares as the falling ones in evaluateStatic.
double LayoutAnimationProcessor::evaluateChildAt(int32_t slot, double time, const Params& params,
                                                 double avail) const {
    const WidgetReference& ref = refs[size_t(slot)];
    if (ref.collapsed) return 0;
    if (ref.animation >= 0) return animations[size_t(ref.animation)].getAnimatedWidth(time);
    double animSum = 0;
    for (const WidgetReference& r : refs)
        if (!r.collapsed && r.animation >= 0) animSum += animations[size_t(r.animation)].getAnimatedWidth(time);
    const PrefSizeGravity& p = prefs[size_t(slot)];
    const double space = avail - animSum;
    double size = p.pref;
    if (staticPrefSum - space > 0 && staticShrinkSum > 0) {
        const double h = shrinkRoom(p);
        size = p.pref - std::min(h, h * (staticPrefSum - space) / staticShrinkSum);
    } else if (space - staticPrefSum > 0 && staticGrowSum > 0 && takesFreeSpace(p, params)) {
        const double g = growRoom(p, params);
        size = p.pref + std::min(g, g * (space - staticPrefSum) / staticGrowSum);
    }
    return size + params.spacing;
}

double LayoutAnimationProcessor::process(const Params& params, double time, std::span<const double> availableAt) {
    // New animations must be sorted in before updateTargets walks order. When nothing needs
    // sorting, `time` goes unused and the sizes are those of currentTime, so the clock is moved by
    // calling update.
    if (needsSort) update(params, time);
    updateTargets(params, availableAt);
    return evaluateAt(currentTime, params, params.availMain, sizes);
}

} // namespace zr
