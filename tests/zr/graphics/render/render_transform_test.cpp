/*
 * Checks the mapping between widget space and transformed space, and the matrix inverse and
 * average scale. Points are sent forward and back again, or compared with positions worked out by
 * hand. Degenerate input, a scale of zero or a nearly singular matrix, must give a defined result
 * instead of a division by zero.
 */
#include "zr/graphics/render/render_transform.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using zr::RenderTransform;
using zr::RenderTransformMtx;

TEST(RenderTransform, PointsRoundTripThroughWidgetSpace) {
    struct Case {
        const char* name;
        float scale, rotation, tx, ty, cx, cy;
        bool extra;
    };
    const Case cases[] = {
        {"identity", 1, 0, 0, 0, 0, 0, false},
        {"scaled about the centre", 2, 0, 0, 0, 0.5f, 0.5f, false},
        {"rotated and moved", 1, 90, 10, -4, 0.5f, 0.5f, false},
        {"all with an extra matrix", 1.5f, 30, 3, 7, 0.25f, 0.75f, true},
    };
    const qk::Vec2T<int> size{100, 60};
    const qk::Vec2T<int> points[] = {{0, 0}, {50, 30}, {99, 59}, {-20, 70}, {13, 41}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderTransform t;
        t.setScale(c.scale);
        t.setRotation(c.rotation);
        t.setTranslation({c.tx, c.ty});
        t.setRelativeCenterPoint({c.cx, c.cy});
        if (c.extra) {
            // A skew with determinant 1, so it can be inverted and the round trip stays possible.
            const float skew[6] = {1, 0, 0.25f, 1, 0, 0};
            std::copy(skew, skew + 6, t.matrix);
            t.hasMatrix = true;
        }
        for (qk::Vec2T<int> p : points) {
            const qk::Vec2T<int> back = zr::transformToWidget(t, size, zr::transformFromWidget(t, size, p));
            // Both directions return whole pixels, so rounding may move a point by one.
            EXPECT_LE(std::abs(back.x - p.x), 1) << p.x << "," << p.y;
            EXPECT_LE(std::abs(back.y - p.y), 1) << p.x << "," << p.y;
        }
    }
}

TEST(RenderTransform, CentreStaysFixedUnderScaleAndRotation) {
    RenderTransform t;
    t.setScale(3);
    t.setRotation(45);
    t.setRelativeCenterPoint({0.5f, 0.5f});
    // The relative centre 0.5, 0.5 of an 80 x 40 widget is 40, 20, the very point passed in.
    const qk::Vec2T<int> centre = zr::transformFromWidget(t, {80, 40}, {40, 20});
    EXPECT_EQ(centre.x, 40);
    EXPECT_EQ(centre.y, 20);
    t.setRotation(90);
    t.setScale(1);
    // The point lies 40 to the right of the centre; a turn by 90 degrees makes that 40 along y, so
    // it lands at 20 + 40 = 60.
    const qk::Vec2T<int> corner = zr::transformFromWidget(t, {80, 40}, {80, 20}); // right middle
    EXPECT_EQ(corner.x, 40);
    EXPECT_EQ(corner.y, 60);
    t.setScale(0); // everything collapses to the centre, and back there
    const qk::Vec2T<int> back = zr::transformToWidget(t, {80, 40}, {5, 5});
    EXPECT_EQ(back.x, 40);
    EXPECT_EQ(back.y, 20);
}

TEST(RenderTransformMtx, InverseAndAverageScale) {
    RenderTransformMtx m;
    const float values[6] = {2, 0, 0, 2, 10, 20};
    std::copy(values, values + 6, m.m);
    RenderTransformMtx inv;
    ASSERT_TRUE(m.getInverse(inv));
    // The last two values are the translation: x' = 2x + 10 inverts to x = 0.5x' - 5, and 20
    // becomes -10 likewise.
    const float expected[6] = {0.5f, 0, 0, 0.5f, -5, -10};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(inv.m[i], expected[i]);
    EXPECT_FLOAT_EQ(m.getAvgScale(), 2.0f);
    RenderTransformMtx singular;
    // The two diagonal values multiply to 1e-8, which counts as not invertible although it is not
    // exactly zero.
    singular.m[0] = 1e-4f, singular.m[3] = 1e-4f;
    EXPECT_FALSE(singular.getInverse(inv));
    // inv still held 0.5 and -5 from the inversion above, so these values show that a failed call
    // overwrites its output instead of leaving the old result.
    EXPECT_EQ(inv.m[0], 1.0f);
    EXPECT_EQ(inv.m[4], 0.0f);
}

} // namespace
