#include "zr/layout/gap_highlight_blend.h"

#include <gtest/gtest.h>

namespace zr {
namespace {

TEST(GapHighlightBlend, LightsAfterTheDelayAndFades) {
    GapHighlightBlend blend;
    blend.armTime = 10.0;
    blend.armed = true;
    struct Step {
        double now;
        bool forceOn;
        float amount;
        bool more;
    };
    // Delay 0.22 s, fade in 0.1 s, fade out 0.14 s.
    const Step steps[] = {
        {10.10, false, 0.0f, true},  // first tick: nothing to step from
        {10.20, false, 0.0f, true},  // still waiting
        {10.25, false, 0.5f, true},  // lit from 10.22 on: 0.05 s of 0.1
        {10.30, false, 1.0f, false}, // full: no more frames needed
        {10.40, false, 1.0f, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.now);
        EXPECT_EQ(blend.tickAt(s.now, s.forceOn), s.more);
        EXPECT_FLOAT_EQ(blend.amount, s.amount);
    }
    blend.armed = false;
    EXPECT_TRUE(blend.tickAt(10.47, false));
    EXPECT_FLOAT_EQ(blend.amount, 0.5f);
    EXPECT_FALSE(blend.tickAt(11.47, false)); // a long stall counts as 0.25 s, enough to go out
    EXPECT_FLOAT_EQ(blend.amount, 0.0f);
    EXPECT_EQ(blend.lastTick, 0.0); // idle: the next fade starts afresh
    EXPECT_FALSE(blend.tickAt(11.50, true)); // neither armed nor lit: forcing does not start it
}

TEST(GapHighlightBlend, ForcedOnIgnoresTheDelayAndTimeGoingBack) {
    GapHighlightBlend blend;
    blend.armTime = 5.0;
    blend.armed = true;
    EXPECT_TRUE(blend.tickAt(5.0, true)); // first tick
    EXPECT_TRUE(blend.tickAt(5.02, true));
    EXPECT_FLOAT_EQ(blend.amount, 0.2f);
    EXPECT_TRUE(blend.tickAt(4.0, true)); // the clock went back: no step
    EXPECT_FLOAT_EQ(blend.amount, 0.2f);

    GapHighlightTiming instant;
    instant.fadeIn = 0;
    blend.timing = instant;
    EXPECT_FALSE(blend.tickAt(4.01, true));
    EXPECT_FLOAT_EQ(blend.amount, 1.0f);
}

TEST(GapHighlightBlend, ArmRestartsAndGrabLightsAtOnce) {
    // Without a current context the render time is 0.
    GapHighlightBlend blend;
    blend.amount = 0.7f;
    blend.lastTick = 3.0;
    blend.arm(false);
    EXPECT_TRUE(blend.armed);
    EXPECT_FLOAT_EQ(blend.amount, 0.7f);
    EXPECT_EQ(blend.lastTick, 3.0);
    blend.arm(true);
    EXPECT_FLOAT_EQ(blend.amount, 0.0f);
    EXPECT_EQ(blend.lastTick, 0.0);
    EXPECT_EQ(blend.armTime, 0.0);
    blend.armed = false;
    blend.grab();
    EXPECT_TRUE(blend.armed);
    EXPECT_FLOAT_EQ(blend.amount, 1.0f);
    EXPECT_DOUBLE_EQ(blend.armTime, -0.22);
    // Already past the delay: the first tick keeps it lit.
    EXPECT_FALSE(blend.tickAt(0.0, false));
    EXPECT_FLOAT_EQ(blend.amount, 1.0f);
}

} // namespace
} // namespace zr
