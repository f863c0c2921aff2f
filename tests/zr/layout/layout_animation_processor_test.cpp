/*
 * Drives the layout animation processor directly, with slots that are plain entries in its
 * parallel vectors, and checks their sizes against hand-worked numbers at chosen times.
 * AnimatedRun fills the vectors and supplies the clock: a typical test lays out once, starts an
 * animation by slot index and then asks for frames at times it picks, so nothing depends on real
 * time. Sizes left by one pass are where the next animation starts, so the order of calls within a
 * test matters. The curve tests work on a single Animation and need no run.
 */
#include "zr/layout/layout_animation_processor.h"
#include "zr/widget/widget_fixture.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace zr {
namespace {

using LAP = LayoutAnimationProcessor;
using qk::Easing;

// Slots with the given preferred sizes (min 0, no max), all growing.
struct AnimatedRun {
    LAP lap;
    LAP::Params params;

    // refs, prefs and sizes are parallel, with one entry of each per slot. The spacing goes into
    // sizes but not into prefs: a preference of 100 with spacing 10 starts at size 110.
    AnimatedRun(std::vector<double> prefs, LayoutDistribution distribution, int avail, int spacing = 0) {
        params.distribution = distribution;
        params.availMain = avail;
        params.spacing = spacing;
        for (double pref : prefs) {
            lap.refs.push_back({});
            lap.prefs.push_back({0, pref, 10000, 3});
            lap.sizes.push_back(pref + spacing);
        }
    }
    // Lays out without calling update first, which lets a test see what the layout pass does on
    // its own.
    double process(double t) { return lap.process(params, t, {}); }
    // Advances the clock as the owner does each frame, then lays out.
    double frame(double t) {
        lap.update(params, t);
        return process(t);
    }
    // Counts one spacing per slot, which is one more than the run length holds.
    double sum() const { return std::accumulate(lap.sizes.begin(), lap.sizes.end(), 0.0); }
};

TEST(LayoutAnimationCurve, SizeFollowsTheMiddlePoint) {
    struct Case {
        const char* name;
        // The value is the eased one and may lie outside 0 to 1. kUnset in both fields means a
        // single straight line from start to target.
        double middleValue, middleSize;
        std::vector<std::pair<double, double>> points; // value -> size
    };
    // From 0 to 100, with the middle point at (m, mid).
    const Case cases[] = {
        {"no middle point", LAP::kUnset, LAP::kUnset, {{0, 0}, {0.25, 25}, {1, 100}, {1.5, 150}}},
        {"two straight pieces", 0.5, 20, {{0, 0}, {0.25, 10}, {0.5, 20}, {0.75, 60}, {1, 100}}},
        {"overshoot past the target", 1.2, 130, {{0.5, 50}, {1, 100}, {1.1, 115}, {1.2, 130}, {1.3, 140}}},
        // Close to the start: the whole range's slope through the middle
        // point, no division by the small value.
        {"middle near the start", 0.05, 10, {{0.0, 5}, {0.05, 10}, {1, 100}}},
    };
    // With the middle at (0.5, 20) the second piece has slope 160, so 0.75 gives 20 + 0.25 * 160 =
    // 60. A middle value above 1 leaves the line up to the target alone: 1.1 lies half-way between
    // 100 and 130, and past 1.2 the slope is the whole range's 100 again, so 1.3 gives 140. For
    // the middle near the start, value 0 gives 10 - 0.05 * 100 = 5, so that curve does not begin
    // at startSize.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LAP::Animation a;
        a.startSize = 0;
        a.targetSize = 100;
        a.middleValue = c.middleValue;
        a.middleSize = c.middleSize;
        for (auto [x, size] : c.points)
            EXPECT_NEAR(a.getAnimatedWidthFromAnimationValue(x), size, 1e-9) << "at " << x;
    }
}

TEST(LayoutAnimationCurve, ValueAndExpansion) {
    LAP::Animation a;
    a.easing = qk::getEasingFunction(Easing::Linear);
    // The functions below take the time since the start, not the clock time: 0.25 means half of
    // the duration, although the start is at 2.
    a.startTime = 2;
    a.duration = 0.5;
    // Only the part left from here is animated: half-way, growing gives 0.5 + 0.5 * 0.5 = 0.75 and
    // contracting gives 0.5 * (1 - 0.5) = 0.25.
    a.startExpansion = 0.5;
    EXPECT_EQ(a.getAnimationValue(-0.1), 0);
    EXPECT_DOUBLE_EQ(a.getAnimationValue(0.25), 0.5);
    EXPECT_EQ(a.getAnimationValue(0.5), 1);
    EXPECT_DOUBLE_EQ(a.getExpansionValue(0.25), 0.75);
    a.contract = true;
    EXPECT_DOUBLE_EQ(a.getExpansionValue(0.25), 0.25);
    a.duration = 0; // jumps to the end at its start
    EXPECT_EQ(a.getAnimationValue(0), 1);
}

TEST(LayoutAnimationProcessor, ExpandingChildGrowsWhileTheOthersMakeRoom) {
    // Three children under "available" in 300; the last one expands from 0.
    AnimatedRun run({50, 50, 50}, LayoutDistribution::Available, 300);
    run.process(0);
    EXPECT_EQ(run.lap.sizes, (std::vector<double>{100, 100, 100}));
    run.lap.startAnimation(2, 1.0, Easing::Linear, false, true, ContractEndAction::Gone);
    // The start itself sets the size to 0, before any layout pass.
    EXPECT_EQ(run.lap.sizes[2], 0);

    // Below the size of 0 in the first frame, so the strict growth check holds there too.
    double previous = -1;
    for (int frame = 0; frame <= 10; ++frame) {
        const double t = frame * 0.1;
        const double used = run.frame(t);
        SCOPED_TRACE(testing::Message() << "t " << t);
        EXPECT_NEAR(used, 300, 1e-9);
        EXPECT_NEAR(run.lap.sizes[2], 100 * t, 1e-9);
        EXPECT_NEAR(run.lap.sizes[0], run.lap.sizes[1], 1e-9);
        EXPECT_GT(run.lap.sizes[2], previous);
        previous = run.lap.sizes[2];
    }
    run.frame(1.1);
    EXPECT_EQ(run.lap.activeCount, 0);
    EXPECT_EQ(run.lap.sizes, (std::vector<double>{100, 100, 100}));
}

TEST(LayoutAnimationProcessor, ContractionFromHalfWayThroughAnExpansion) {
    AnimatedRun run({100, 100}, LayoutDistribution::Preferred, 300);
    run.process(0);
    run.lap.startAnimation(1, 1.0, Easing::Linear, false, true, ContractEndAction::Gone);
    run.frame(0.5);
    ASSERT_NEAR(run.lap.sizes[1], 50, 1e-9);
    // Turning round part-way starts from the size and expansion reached so far. The duration is
    // not cut to match the shorter way: 0.5 into the full 1.0, half of the 50 is left.
    run.lap.startAnimation(1, 1.0, Easing::Linear, true, false, ContractEndAction::Gone);
    const LAP::Animation* a = run.lap.runningAnimation(1);
    ASSERT_NE(a, nullptr);
    EXPECT_DOUBLE_EQ(a->startExpansion, 0.5);
    EXPECT_DOUBLE_EQ(a->startSize, 50);
    EXPECT_EQ(a->targetSize, 0);
    run.frame(1.0);
    EXPECT_NEAR(run.lap.sizes[1], 25, 1e-9);
    // An expansion from zero restarts at 0 even from part-way.
    run.lap.startAnimation(1, 1.0, Easing::Linear, false, true, ContractEndAction::Gone);
    EXPECT_EQ(run.lap.sizes[1], 0);
    EXPECT_EQ(run.lap.runningAnimation(1)->startExpansion, 0);
}

TEST(LayoutAnimationProcessor, NewTargetKeepsTheCurveContinuous) {
    // The first child grows from 0; half-way the second starts shrinking,
    // which moves the first one's target.
    AnimatedRun run({100, 100}, LayoutDistribution::Available, 200);
    run.process(0);
    run.lap.startAnimation(0, 1.0, Easing::Linear, false, true, ContractEndAction::Gone);
    run.frame(0.5);
    const double before = run.lap.sizes[0];
    run.lap.startAnimation(1, 1.0, Easing::Linear, true, false, ContractEndAction::Gone);
    // The clock stands still here, so any change in size would be a jump. A straight line from 0
    // to a target of 200 would show 100 at half-way; the middle point holds the curve at the 50
    // already reached.
    run.frame(0.5);
    EXPECT_NEAR(run.lap.sizes[0], before, 1e-9);
    EXPECT_NEAR(run.lap.runningAnimation(0)->middleSize, before, 1e-9);
    // At its end the first child has all the room the second gives up.
    run.frame(1.0);
    EXPECT_NEAR(run.lap.sizes[0], 200 - run.lap.sizes[1], 1e-9);
    // The contraction began at 0.5 and lasts 1.0, so this is its end and the slot collapses.
    run.frame(1.5);
    EXPECT_NEAR(run.lap.sizes[0], 200, 1e-9);
    EXPECT_TRUE(run.lap.refs[1].collapsed);
}

TEST(LayoutAnimationProcessor, OvershootingEasingEndsOnTheTarget) {
    AnimatedRun run({100, 100}, LayoutDistribution::Preferred, 400);
    run.process(0);
    run.lap.startAnimation(0, 1.0, Easing::EaseOutBack, false, true, ContractEndAction::Gone);
    double largest = 0;
    for (int frame = 1; frame <= 10; ++frame) {
        run.frame(frame * 0.1);
        largest = std::max(largest, run.lap.sizes[0]);
        // Runs from 0.5 to 2.5, so the first animation ends while another is still active.
        if (frame == 5) run.lap.startAnimation(1, 2.0, Easing::Linear, false, false, ContractEndAction::Gone);
    }
    EXPECT_GT(largest, 100);
    // Just past the end, where no part of the overshoot may remain.
    run.frame(1.0001);
    EXPECT_NEAR(run.lap.sizes[0], 100, 1e-9);
}

TEST(LayoutAnimationProcessor, ZeroDurationShowsTheTargetAtOnce) {
    AnimatedRun run({80, 120}, LayoutDistribution::Preferred, 400);
    run.process(0);
    run.lap.startAnimation(0, 0.0, Easing::Linear, false, true, ContractEndAction::Gone);
    // Starting does not finish an animation, even one without duration: it counts as active at
    // size 0 until the next pass.
    EXPECT_EQ(run.lap.sizes[0], 0);
    EXPECT_EQ(run.lap.activeCount, 1);
    // The layout pass takes in the new animation, which has already ended.
    run.process(0);
    EXPECT_EQ(run.lap.sizes[0], 80);
    EXPECT_EQ(run.lap.activeCount, 0);
}

TEST(LayoutAnimationProcessor, AllAnimatingChildrenFillTheSpace) {
    AnimatedRun run({100, 100}, LayoutDistribution::Preferred, 300, 10);
    run.process(0);
    run.lap.startAnimation(0, 1.0, Easing::Linear, false, true, ContractEndAction::Gone);
    run.lap.startAnimation(1, 1.0, Easing::Linear, false, false, ContractEndAction::Gone);
    // Preferred lengths alone would come to at most 100 + 10 + 100 = 210. With no static child to
    // take up the rest, the animating ones are stretched to the full 300.
    const double used = run.frame(0.5);
    EXPECT_EQ(used, 300);
    EXPECT_NEAR(run.sum(), 310, 1e-9); // the sizes carry one spacing each
}

TEST(LayoutAnimationProcessor, EqualDistributionAimsEveryoneAtTheSharedSize) {
    AnimatedRun run({40, 60, 50}, LayoutDistribution::Equal, 1000);
    run.lap.startAnimation(0, 1.0, Easing::Linear, false, true, ContractEndAction::Gone);
    run.lap.startAnimation(2, 2.0, Easing::Linear, false, true, ContractEndAction::Gone);
    run.frame(0);
    // The slot itself prefers only 40; the target is the largest preference in the run, which the
    // static slot 1 shows at once.
    EXPECT_EQ(run.lap.runningAnimation(0)->targetSize, 60);
    EXPECT_EQ(run.lap.runningAnimation(2)->targetSize, 60);
    EXPECT_EQ(run.lap.sizes[1], 60);
}

// The widget side of a contraction's end: made gone, maybe queued.
class LayoutAnimationEndTest : public test::WidgetFixture {};

TEST_F(LayoutAnimationEndTest, ContractionsEndInOrderWithTheirAction) {
    struct Ended {
        ZRWidget* widget;
        ContractEndAction action;
    };
    std::vector<Ended> ended;
    // The run keeps plain pointers to these widgets and to the vector above, so they are declared
    // before it and outlive it.
    ZRWidget a, b, c;
    AnimatedRun run({50, 50, 50}, LayoutDistribution::Preferred, 400);
    run.lap.refs[0].widget = &a;
    run.lap.refs[1].widget = &b;
    run.lap.refs[2].widget = &c;
    run.lap.contractEndOwner = &ended;
    // The lambda captures nothing; the vector comes back to it through the owner pointer.
    run.lap.onContractEnd = [](void* owner, ZRWidget* w, ContractEndAction action) {
        static_cast<std::vector<Ended>*>(owner)->push_back({w, action});
    };
    run.process(0);
    // Started as 2, 0, 1, so a report in slot order would fail the checks at the end.
    run.lap.startAnimation(2, 0.5, Easing::Linear, true, false, ContractEndAction::Unparent);
    run.lap.startAnimation(0, 0.5, Easing::Linear, true, false, ContractEndAction::Delete);
    run.lap.startAnimation(1, 0.5, Easing::Linear, true, false, ContractEndAction::Gone);
    run.frame(0.25);
    EXPECT_EQ(run.lap.activeCount, 3);
    run.frame(0.5);
    EXPECT_EQ(run.lap.activeCount, 0);
    for (ZRWidget* w : {&a, &b, &c})
        EXPECT_EQ(w->getVisibility(), Visibility::Gone);
    // Same end time: in the order they were started; Gone is not reported.
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_EQ(ended[0].widget, &c);
    EXPECT_EQ(ended[0].action, ContractEndAction::Unparent);
    EXPECT_EQ(ended[1].widget, &a);
    EXPECT_EQ(ended[1].action, ContractEndAction::Delete);
}

} // namespace
} // namespace zr
