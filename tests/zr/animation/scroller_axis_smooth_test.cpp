/*
 * Checks smooth wheel scrolling on one axis, where a filter moves the content towards a target
 * over several frames. The helper smooth runs the frame loop: it syncs the axis with the content,
 * scrolls by the next step and stops when the target is reached or the content is blocked. Tests
 * change the target or the content between frames through a callback and compare the recorded
 * positions.
 */
#include "zr/animation/scroller_axis.h"

#include "content_axis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace zr {
namespace {

constexpr double kFrame = 1.0 / 60;

using Content = test::ContentAxis;

// Steps the smoothing the way the scroller does for one axis. `during`
// runs before each frame with the frame number; the result lists the
// positions after each frame.
std::vector<int64_t> smooth(ScrollerAxis& axis, Content& content,
                            const std::function<void(int)>& during = [](int) {}) {
    std::vector<int64_t> positions;
    for (int frame = 0; frame < 600; ++frame) {
        during(frame);
        // Catches up with content that moved since the last frame. The flag decides whether the
        // target shifts along, as for a relative scroll, or stays, as for an absolute one.
        axis.followContent(content.info(), axis.targetFollowsContent);
        const int64_t rest = content.scrollBy(axis.smoothStep(kFrame));
        // The position is recorded before the exit check, so back() is the final position.
        positions.push_back(content.pos);
        if (axis.smoothReachedTarget() || rest != 0) {
            // A remainder means that the content hit an edge. The axis restarts from there, or it
            // would go on aiming at a target out of reach.
            if (rest != 0)
                axis.startSmooth(content.info());
            break;
        }
        // By now the content has taken the whole step, and this sync passes true for both kinds of
        // scroll.
        axis.followContent(content.info(), true);
    }
    return positions;
}

TEST(ScrollerAxisSmooth, FollowsTheWheelCurveToTheTarget) {
    Content content{0, 100000, 1000};
    ScrollerAxis axis;
    axis.startSmooth(content.info());
    axis.smoothScrollBy(100, true, 1);
    std::vector<int64_t> positions = smooth(axis, content);
    // These are the filter's outputs for a distance of 100, rounded and added to 1000: 2.37 gives
    // 1002 and 23.86 gives 1024.
    const int64_t firstFrames[] = {1002, 1024, 1040, 1053, 1063, 1071, 1077};
    ASSERT_GE(positions.size(), 7u);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(positions[i], firstFrames[i]) << i;
    EXPECT_EQ(positions.back(), 1100);
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
}

TEST(ScrollerAxisSmooth, WheelBursts) {
    struct Case {
        const char* name;
        bool addToTarget;
        double sensitivity;
        int64_t expectedEnd;
    };
    // The second wheel step arrives after three frames, when the content has
    // covered only 16 of the first 40.
    const Case cases[] = {
        {"steps add up", true, 1, 1080},
        {"step from where the content is", false, 1, 1056},
        {"sensitivity scales each step", true, 2, 1160},
    };
    // Frame 3 is the fourth one, so the callback runs at 1016. Adding to the target gives 1000 +
    // 40 + 40 = 1080, starting from the content 1016 + 40 = 1056, and a sensitivity of 2 gives
    // 1000 + 80 + 80 = 1160.
    for (const auto& c : cases) {
        Content content{0, 100000, 1000};
        ScrollerAxis axis;
        axis.startSmooth(content.info());
        axis.smoothScrollBy(40, c.addToTarget, c.sensitivity);
        std::vector<int64_t> positions = smooth(axis, content, [&](int frame) {
            if (frame == 3)
                axis.smoothScrollBy(40, c.addToTarget, c.sensitivity);
        });
        EXPECT_EQ(positions.back(), c.expectedEnd) << c.name;
        EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end())) << c.name;
        EXPECT_LE(*std::max_element(positions.begin(), positions.end()), c.expectedEnd) << c.name;
    }
}

TEST(ScrollerAxisSmooth, ScrollToReplacesTheTarget) {
    Content content{0, 100000, 1000};
    ScrollerAxis axis;
    axis.startSmooth(content.info());
    axis.smoothScrollBy(500, true, 1);
    // After five frames the content is near 1315, already beyond 900, so it has to turn round and
    // the positions are not sorted.
    std::vector<int64_t> positions = smooth(axis, content, [&](int frame) {
        if (frame == 5)
            axis.smoothScrollTo(900);
    });
    EXPECT_EQ(positions.back(), 900);
    EXPECT_FALSE(axis.targetFollowsContent);
}

TEST(ScrollerAxisSmooth, ContentMovedByItself) {
    // A relative scroll keeps its distance when the content jumps; an
    // absolute one still ends at its position.
    for (bool relative : {true, false}) {
        Content content{0, 100000, 1000};
        ScrollerAxis axis;
        axis.startSmooth(content.info());
        if (relative)
            axis.smoothScrollBy(200, true, 1);
        else
            axis.smoothScrollTo(1200);
        std::vector<int64_t> positions = smooth(axis, content, [&](int frame) {
            if (frame == 4)
                content.pos += 300;
        });
        // The jump takes the content from about 1106 to 1406. The relative target moves along from
        // 1200 to 1500, while the absolute scroll has to come back down to 1200.
        EXPECT_EQ(positions.back(), relative ? 1500 : 1200) << relative;
    }
}

TEST(ScrollerAxisSmooth, BlockedAtTheEndStopsThere) {
    Content content{0, 1050, 1000};
    ScrollerAxis axis;
    axis.startSmooth(content.info());
    axis.smoothScrollBy(200, true, 1);
    // The third frame asks for about 1080 and is cut off at 1050, which ends the loop early.
    std::vector<int64_t> positions = smooth(axis, content);
    EXPECT_EQ(positions.back(), 1050);
    EXPECT_LT(positions.size(), 20u);
    // The smoothing restarts at rest where the content stopped.
    EXPECT_EQ(axis.wheelTarget, 1050);
    EXPECT_EQ(axis.smoothStep(kFrame), 0);
}

} // namespace
} // namespace zr
