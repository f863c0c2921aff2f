/*
 * Checks the conversion of a pixel position in one viewport to the matching position in another.
 * Each case describes two viewports by window position, window size and frame buffer size, and the
 * result must match exactly in both axes.
 */
#include "zr/runtime/viewport.h"
#include "zr/runtime/viewport_points.h"

#include <gtest/gtest.h>

namespace zr {
namespace {

struct Place {
    qk::Vec2T<int> pos;
    qk::Vec2T<int> size;
    qk::Vec2T<int> framebuffer;
};

// Fills in just the three fields the cases vary; the rest of the viewport keeps its defaults.
Viewport at(const Place& p) {
    Viewport v;
    v.pos = p.pos;
    v.size = p.size;
    v.framebufferSize = p.framebuffer;
    return v;
}

struct Case {
    const char* what;
    Place from, to;
    qk::Vec2T<int> point, expected;
};

// Screen points are the meeting ground: each side's pixels are scaled by
// its own ratio of frame buffer to window size.
TEST(ViewportPointsTest, APointKeepsItsPlaceOnTheScreen) {
    // Into the double-density window: (150, 120) is also the screen point, less the window's
    // corner (100, 100) leaves (50, 20), and the ratio 200 / 100 = 2 makes it (100, 40). The last
    // row runs the same numbers backwards.
    const Case cases[] = {
        {"same place", {{0, 0}, {100, 100}, {100, 100}}, {{0, 0}, {50, 50}, {50, 50}}, {7, 9}, {7, 9}},
        {"window right of and below", {{40, 40}, {400, 300}, {400, 300}}, {{300, 100}, {200, 100}, {200, 100}},
         {420, 80}, {160, 20}},
        {"left of the other: negative", {{500, 0}, {100, 100}, {100, 100}}, {{0, 0}, {800, 600}, {800, 600}},
         {-30, 10}, {470, 10}},
        {"into a double-density window", {{0, 0}, {400, 300}, {400, 300}}, {{100, 100}, {100, 50}, {200, 100}},
         {150, 120}, {100, 40}},
        {"out of a double-density window", {{100, 100}, {100, 50}, {200, 100}}, {{0, 0}, {400, 300}, {400, 300}},
         {100, 40}, {150, 120}},
    };
    for (const Case& c : cases) {
        const Viewport from = at(c.from), to = at(c.to);
        const qk::Vec2T<int> got = convertRootPointBetweenViewports(from, to, c.point);
        EXPECT_EQ(got.x, c.expected.x) << c.what;
        EXPECT_EQ(got.y, c.expected.y) << c.what;
    }
}

} // namespace
} // namespace zr
