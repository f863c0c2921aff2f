#include "zr/graphics/render/draw_list.h"
#include "zr/runtime/frame_rate.h"

#include <gtest/gtest.h>

namespace zr {
namespace {

TEST(FrameRate, AveragesTheLastFramesOnly) {
    FrameRate rate;
    for (int i = 0; i < FrameRate::kSamples; ++i)
        rate.frame(0.1);
    EXPECT_NEAR(rate.fps(), 10.0, 1e-9);
    for (int i = 0; i < FrameRate::kSamples; ++i)
        rate.frame(0.02);
    EXPECT_NEAR(rate.fps(), 50.0, 1e-6) << "older frames have left the window";
    rate.frame(0.5);
    EXPECT_EQ(rate.sample(FrameRate::kSamples - 1), 0.5) << "newest last";
    EXPECT_EQ(rate.sample(0), 0.02);
}

TEST(FrameRate, OverlaySitsInItsCornerInsetFromTheEdges) {
    struct Case {
        FrameRatePosition position;
        float x, y;
    };
    // 124 x 44 design pixels at scale 2 in a 1000 x 500 viewport, inset 5, 7.
    const Case cases[] = {
        {FrameRatePosition::TopLeft, 10, 14},
        {FrameRatePosition::TopRight, 1000 - 248 - 10, 14},
        {FrameRatePosition::BottomLeft, 10, 500 - 88 - 14},
        {FrameRatePosition::BottomRight, 1000 - 248 - 10, 500 - 88 - 14},
    };
    FrameRate rate;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.position));
        DrawList list;
        drawFrameRate(&list, {1000, 500}, 2.0f, c.position, {5, 7}, rate);
        ASSERT_EQ(list.commands.size(), 1u) << "no frames yet: the box alone";
        EXPECT_EQ(list.commands[0].x, c.x);
        EXPECT_EQ(list.commands[0].y, c.y);
        EXPECT_EQ(list.commands[0].w, 248);
        EXPECT_EQ(list.commands[0].h, 88);
    }
}

TEST(FrameRate, BarsShowEachFrameAgainstTwoDisplayFrames) {
    FrameRate rate;
    rate.frame(1.0 / 60.0);
    rate.frame(1.0 / 30.0);
    rate.frame(1.0);
    rate.frame(0.0);
    DrawList list;
    drawFrameRate(&list, {400, 300}, 1.0f, FrameRatePosition::TopLeft, {0, 0}, rate);
    ASSERT_EQ(list.commands.size(), 4u) << "the box and one bar per frame that took time";
    const DrawList::Command& fast = list.commands[1];
    const DrawList::Command& slow = list.commands[2];
    const DrawList::Command& stalled = list.commands[3];
    EXPECT_FLOAT_EQ(fast.h, 20.0f);
    EXPECT_FLOAT_EQ(slow.h, 40.0f);
    EXPECT_FLOAT_EQ(stalled.h, 40.0f) << "clamped to the graph";
    EXPECT_FLOAT_EQ(fast.y + fast.h, 42.0f) << "bars stand on the graph's base";
    EXPECT_FLOAT_EQ(slow.x - fast.x, 1.0f);
    EXPECT_FLOAT_EQ(stalled.x, 2.0f + FrameRate::kSamples - 2) << "the newest frame is the rightmost";
    EXPECT_NE(fast.color.value, slow.color.value);
    EXPECT_NE(slow.color.value, stalled.color.value);
}

} // namespace
} // namespace zr
