/*
 * Checks how one axis shares pan movements between the content and the rubber band at its edges,
 * and how a pan is locked to one direction. PannedContent keeps the position and applies the two
 * axis calls in their required order; the table then follows position and overscroll flag over
 * several moves of one pan.
 */
#include "zr/animation/scroller_axis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace zr {
namespace {

// One axis of content 0..1000 in a view 400 units long.
struct PannedContent {
    int64_t pos = 0;
    bool noOverscroll = false;
    ScrollerAxis axis;

    ScrollAxisInfo info() const { return {0, 1000, pos}; }

    // One pan movement, in the order the scroller applies it: the content
    // takes what it can, the rest pulls the rubber band.
    void pan(int d) {
        // From 30, a move of -100 asks for -70, stops at 0 and leaves -70 for the band, which
        // shows it as -30. Once past an edge, the whole move goes to the band.
        const int toContent = axis.panDeltaForContent(info(), d);
        int rest = d;
        if (!axis.inOverscroll) {
            const int64_t wanted = pos + toContent;
            pos = std::clamp<int64_t>(wanted, 0, 1000);
            rest = int(wanted - pos);
        }
        // info() must already hold the clamped position here, and the returned position replaces
        // it, in or out of overscroll.
        pos = axis.onPanMovedAxis(rest, 400, info(), noOverscroll);
    }
};

TEST(ScrollerAxisPan, PullPastTheEdgeAndBack) {
    struct Step {
        int d;
        int64_t expectedPos;
        bool expectedInOverscroll;
    };
    struct Case {
        const char* name;
        int64_t start;
        std::vector<Step> steps;
        bool noOverscroll = false;
    };
    // Moves back count one to one from the shown offset, while moves outward add to the unresisted
    // pull. From -30 the pull is about -69; another -20 makes -89, shown as -37. Then 60 back
    // gives 23.
    const Case cases[] = {
        {"100 past the top and 40 back", 0, {{-100, -40, true}, {40, 0, false}}},
        {"from inside, the rest of the move pulls", 30, {{-100, -30, true}}},
        {"small moves back stay on the band",
         0,
         {{-100, -40, true}, {10, -30, true}, {-20, -37, true}, {60, 23, false}}},
        {"past the bottom", 990, {{110, 1040, true}, {-50, 1000 - 10, false}}},
        {"switched off", 30, {{-100, 0, false}, {-50, 0, false}}, true},
    };
    for (const auto& c : cases) {
        PannedContent content;
        content.pos = c.start;
        content.noOverscroll = c.noOverscroll;
        // startPan comes first, as it sets up the axis from the current position.
        content.axis.startPan(content.info(), 400);
        for (const auto& s : c.steps) {
            content.pan(s.d);
            EXPECT_EQ(content.pos, s.expectedPos) << c.name << " d=" << s.d;
            EXPECT_EQ(content.axis.inOverscroll, s.expectedInOverscroll) << c.name << " d=" << s.d;
        }
    }
}

TEST(ScrollerAxisPan, DominantAxisLock) {
    struct Case {
        uint8_t locked;
        qk::Vec2T<int> delta;
        uint8_t expectedLocked;
        qk::Vec2T<int> expectedDelta;
    };
    // 0 means not locked yet, 1 keeps x and 2 keeps y. A tie goes to y, no movement leaves the
    // lock open, and a lock once set holds even when the other direction is larger.
    const Case cases[] = {
        {0, {5, 3}, 1, {5, 0}},   {0, {3, -5}, 2, {0, -5}}, {0, {4, 4}, 2, {0, 4}},
        {0, {0, 0}, 0, {0, 0}},   {1, {1, 9}, 1, {1, 0}},   {2, {9, 1}, 2, {0, 1}},
        {0, {-7, 0}, 1, {-7, 0}},
    };
    for (const auto& c : cases) {
        uint8_t locked = c.locked;
        qk::Vec2T<int> delta = c.delta;
        lockToDominantAxis(locked, delta);
        EXPECT_EQ(locked, c.expectedLocked) << c.delta.x << "," << c.delta.y;
        EXPECT_EQ(delta.x, c.expectedDelta.x) << c.delta.x << "," << c.delta.y;
        EXPECT_EQ(delta.y, c.expectedDelta.y) << c.delta.x << "," << c.delta.y;
    }
}

} // namespace
} // namespace zr
