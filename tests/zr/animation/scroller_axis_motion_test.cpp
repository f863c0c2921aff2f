/*
 * Drives a scroller axis through flings, edge bounces, pan releases and catches, with a small
 * content model standing in for the widget. animate repeats the frame order of a fling: step the
 * curve, move the content, let the axis start a bounce at an edge, then place the content by the
 * bounce. The later tests call the axis and Scroller::checkOverscrollTransition directly to pin
 * down when a bounce starts and with which limits.
 */
#include "zr/animation/scroller.h"
#include "zr/animation/scroller_axis.h"

#include "content_axis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace zr {
namespace {

constexpr double kFrame = 1.0 / 60;

using Content = test::ContentAxis;

// The frame count and the extreme positions of one run. The extremes show swings past an edge that
// the final position no longer tells.
struct Motion {
    int frames = 0;
    int64_t lowest = 0;
    int64_t highest = 0;
};

// Drives the axis frame by frame the way the scroller steps a fling.
Motion animate(ScrollerAxis& axis, Content& content, double threshold = 1) {
    // Both extremes begin at the start position, so a run without frames reports that position and
    // not 0.
    Motion run{0, content.pos, content.pos};
    // The limit of 2000 frames keeps a motion that never ends from hanging the test; callers check
    // isMotionDone afterwards where it matters.
    while (!axis.isMotionDone() && run.frames < 2000) {
        int moved = axis.flingStep(kFrame);
        // Even scrollBy(0) would clamp a position held past an edge: -40 would jump to 0 before
        // the bounce is stepped.
        if (moved != 0)
            content.scrollBy(moved);
        // This needs the position after the scroll, because a bounce starts from content that
        // already stands at the edge and the movement that led there.
        axis.bounceIfAtEdge(content.info(), moved, threshold);
        // The position is written directly, since scrollBy would stop at the edge and hide the
        // swing beyond it.
        if (axis.inOverscroll)
            content.pos = axis.bouncePosition(content.info(), kFrame);
        run.lowest = std::min(run.lowest, content.pos);
        run.highest = std::max(run.highest, content.pos);
        ++run.frames;
    }
    return run;
}

TEST(ScrollerAxisMotion, FlingInsideContentTravelsTheCurve) {
    const double velocities[] = {0, 0.5, -0.9, 300, 2000, -2000, 20000, -64000};
    for (double v : velocities) {
        // The range is wide enough that no throw in the list comes near an edge, so only the curve
        // decides where the content ends.
        Content content{0, 10'000'000, 5'000'000};
        ScrollerAxis axis;
        axis.startFling(content.info(), v, 1);
        // Both values are read before the run and serve as the prediction that the stepped motion
        // has to meet.
        const double total = axis.fling.getTotalDistance();
        const double duration = axis.fling.getDuration();
        Motion run = animate(axis, content);
        EXPECT_TRUE(axis.isMotionDone()) << v;
        EXPECT_FALSE(axis.inOverscroll) << v;
        // Positions are whole units, so one unit is allowed on top of the 0.2 percent.
        EXPECT_NEAR(double(content.pos - 5'000'000), total, std::fabs(total) * 0.002 + 1) << v;
        EXPECT_NEAR(run.frames, std::ceil(duration * 60), 1) << v;
        // The content only ever moves the way of the throw.
        EXPECT_EQ(v > 0 ? run.lowest : run.highest, 5'000'000) << v;
    }
}

TEST(ScrollerAxisMotion, FlingIntoAnEdgeBouncesAndSettlesOnIt) {
    struct Case {
        int64_t start;
        double velocity;
        int64_t edge;
    };
    const Case cases[] = {{900, 3000, 1000}, {100, -3000, 0}, {990, 64000, 1000}, {5, -800, 0}};
    for (const auto& c : cases) {
        Content content{0, 1000, c.start};
        ScrollerAxis axis;
        axis.startFling(content.info(), c.velocity, 1);
        Motion run = animate(axis, content);
        EXPECT_TRUE(axis.isMotionDone()) << c.velocity;
        // The flag stays set after the bounce has come to rest; a finished motion does not clear
        // it.
        EXPECT_TRUE(axis.inOverscroll) << c.velocity;
        EXPECT_EQ(content.pos, c.edge) << c.velocity;
        // It swung past the edge before coming back.
        EXPECT_TRUE(c.edge == 1000 ? run.highest > 1000 : run.lowest < 0) << c.velocity;
    }
}

// With min equal to max there is no edge to pull against. The fling still runs on the axis, but
// the content takes none of it.
TEST(ScrollerAxisMotion, ContentThatCannotScrollDoesNotBounce) {
    Content content{0, 0, 0};
    ScrollerAxis axis;
    axis.startFling(content.info(), 3000, 1);
    Motion run = animate(axis, content);
    EXPECT_FALSE(axis.inOverscroll);
    EXPECT_EQ(run.lowest, 0);
    EXPECT_EQ(run.highest, 0);
}

TEST(ScrollerAxisMotion, ReleaseVelocityOrSpringBack) {
    ScrollerAxis inside;
    for (int i = 0; i < 10; ++i)
        inside.deltas.addDelta(0.01, 20);
    // Samples of 20 units in 0.01 s make about 2000 units per second, and the release velocity
    // comes out just below that.
    EXPECT_NEAR(inside.onPanReleased({0, 1000, 500}, 0.8, 1), 1999.9, 0.01);
    EXPECT_FALSE(inside.inOverscroll);

    ScrollerAxis wild;
    // These samples amount to 5,000,000 units per second, far beyond the 64000 at which the
    // release velocity is cut off, with its sign kept.
    for (int i = 0; i < 10; ++i)
        wild.deltas.addDelta(0.001, -5000);
    EXPECT_EQ(wild.onPanReleased({0, 1000, 500}, 1, 1), -64000);

    // Let go while pulled past the top: the spring brings it back exactly to
    // the edge, slower with a smaller time scale.
    int framesAt[2] = {};
    const double scales[] = {1.0, 0.8};
    for (int i = 0; i < 2; ++i) {
        Content content{0, 1000, -40};
        ScrollerAxis axis;
        // This last movement runs at -3000, yet the release past the edge must return 0 so that no
        // fling competes with the spring.
        axis.deltas.addDelta(0.01, -30);
        EXPECT_EQ(axis.onPanReleased(content.info(), scales[i], 1), 0);
        EXPECT_TRUE(axis.inOverscroll);
        EXPECT_TRUE(axis.bounce.atMinEdge);
        EXPECT_EQ(axis.overscroll, -40);
        // A fling of velocity 0 is done at once, so the bounce alone moves the content, and
        // starting it must leave the bounce running.
        axis.startFling(content.info(), 0, 1);
        Motion run = animate(axis, content);
        EXPECT_EQ(content.pos, 0);
        // The spring starts from rest here: the outward speed of the last movement must not push
        // the content further than -40.
        EXPECT_GE(run.lowest, -40);
        framesAt[i] = run.frames;
    }
    EXPECT_GT(framesAt[1], framesAt[0]);
}

TEST(ScrollerAxisMotion, PanCatchesABounceWhereItIs) {
    ScrollerAxis axis;
    axis.startPan({0, 1000, -40}, 400);
    EXPECT_TRUE(axis.inOverscroll);
    // The pull behind the shown offset is recovered with the inverse curve: 40 in a view of 400
    // gives about 99.7, kept as 100.
    EXPECT_EQ(axis.overscroll, -100);
    EXPECT_EQ(axis.lastPos, -40);
    // Moving back by what is shown returns exactly to the edge.
    EXPECT_EQ(axis.onPanMovedAxis(40, 400, {0, 1000, -40}, false), 0);
    EXPECT_FALSE(axis.inOverscroll);

    ScrollerAxis insideAxis;
    insideAxis.startPan({0, 1000, 300}, 400);
    EXPECT_FALSE(insideAxis.inOverscroll);
    EXPECT_EQ(insideAxis.overscroll, 0);
}

// A bounce starts only if the content can scroll, has just moved, stands at or beyond an edge and
// is not bouncing yet.
TEST(ScrollerAxisMotion, OverscrollTransitionStartsTheBounceAtAnEdge) {
    struct Case {
        ScrollInfo::Axis info;
        int moved;
        bool alreadyPast;
        bool starts;
        bool atMin;
    };
    const Case cases[] = {
        {{0, 1000, 1000}, 12, false, true, false}, // ran into the end
        {{0, 1000, 0}, -3, false, true, true},     // ran into the start
        {{0, 1000, 1040}, 5, false, true, false},  // already beyond the end
        {{0, 1000, 500}, 12, false, false, false}, // inside the content
        {{0, 1000, 1000}, 0, false, false, false}, // did not move
        {{0, 0, 0}, 7, false, false, false},       // nothing to scroll
        {{0, 1000, 0}, -3, true, false, false},    // a bounce already runs
    };
    for (const auto& c : cases) {
        ScrollerAxis axis;
        axis.inOverscroll = c.alreadyPast;
        // A leftover fraction is planted so that the check below can tell that starting a bounce
        // resets it.
        axis.fraction = 0.4;
        // The velocity is 800 in every row, so atMinEdge has to follow from the position and the
        // movement, not from the velocity's sign.
        const bool started = Scroller::checkOverscrollTransition(axis, c.info, 0, c.moved, 0, 800, 1);
        EXPECT_EQ(started, c.starts) << c.info.position << " " << c.moved;
        EXPECT_EQ(axis.inOverscroll, c.starts || c.alreadyPast) << c.info.position;
        if (!c.starts)
            continue;
        EXPECT_EQ(axis.bounce.atMinEdge, c.atMin) << c.info.position;
        EXPECT_FALSE(axis.bounce.isFinished());
        EXPECT_EQ(axis.fraction, 0);
    }
}

TEST(ScrollerAxisMotion, OverscrollTransitionLimitsVelocityAndThreshold) {
    // A huge velocity springs like the largest one allowed, and a threshold
    // below half a unit rests like half a unit.
    auto framesToRest = [](ElasticOverscrollProcessor& bounce) {
        // The bounce is taken by reference and run to its end, so it cannot be used for another
        // count afterwards.
        int frames = 0;
        while (!bounce.isFinished() && frames < 5000) {
            bounce.process(kFrame);
            ++frames;
        }
        return frames;
    };
    ScrollerAxis axis;
    ASSERT_TRUE(Scroller::checkOverscrollTransition(axis, {0, 1000, 1000}, 0, 9, 0, 1e6, 0.01));
    ElasticOverscrollProcessor reference;
    // The content stands exactly on the edge, so the reference has offset 0 and gets its motion
    // from the velocity alone.
    reference.startBounceBack(0, 5000, 0.5);
    EXPECT_DOUBLE_EQ(axis.bounce.getFastAmplitude(), reference.getFastAmplitude());
    EXPECT_DOUBLE_EQ(axis.bounce.getSlowAmplitude(), reference.getSlowAmplitude());
    // The amplitudes follow from offset and velocity alone; a different rest threshold shows only
    // in the number of frames.
    EXPECT_EQ(framesToRest(axis.bounce), framesToRest(reference));

    ScrollerAxis negative;
    // The same limit holds for negative velocities, while a threshold of 4 is above the minimum
    // and is used as given.
    ASSERT_TRUE(Scroller::checkOverscrollTransition(negative, {0, 1000, 0}, 0, -9, 0, -1e6, 4));
    ElasticOverscrollProcessor coarse;
    coarse.startBounceBack(0, -5000, 4);
    EXPECT_DOUBLE_EQ(negative.bounce.getFastAmplitude(), coarse.getFastAmplitude());
    EXPECT_EQ(framesToRest(negative.bounce), framesToRest(coarse));
}

} // namespace
} // namespace zr
