/*
 * Checks a rectangle stored as a corner plus a size, for int, float and double elements. Sizes may
 * be zero or negative, and many cases fix what the queries and set operations return for such
 * rectangles. Intersection treats the far edge as outside, while point clipping and rectangle
 * containment work with the last pixel, one unit before that edge, even for floating types.
 */
#include "qk/math/rect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qk {
namespace {

// The typed tests run once per element type, so their numbers must be whole and divide evenly;
// cases that depend on rounding are in the plain tests below.
template <typename T>
class RectTyped : public ::testing::Test {};
using RectElementTypes = ::testing::Types<int, float, double>;
TYPED_TEST_SUITE(RectTyped, RectElementTypes);

TYPED_TEST(RectTyped, TouchingRectanglesDoNotIntersect) {
    using R = RectT<TypeParam>;
    R a(0, 0, 10, 10);
    R b(10, 0, 5, 5);
    EXPECT_FALSE(a.intersects(b));
    EXPECT_FALSE(b.intersects(a));
    // With no overlap, clip() gives size zero at the receiver's origin.
    EXPECT_EQ(a.clip(b), R(0, 0, 0, 0));
    // The vertical test looks only at the y ranges, 0 to 10 and 0 to 5, which overlap; the x
    // ranges merely touch at 10.
    EXPECT_TRUE(a.intersectsVert(b));
    EXPECT_FALSE(a.intersectsHorz(b));
    EXPECT_TRUE(a.intersects(R(9, 9, 5, 5)));
    EXPECT_EQ(a.clip(R(9, 8, 5, 5)), R(9, 8, 1, 2));
}

TYPED_TEST(RectTyped, EmptyRectanglesNeverIntersect) {
    using R = RectT<TypeParam>;
    R big(0, 0, 100, 100);
    EXPECT_FALSE(big.intersects(R(5, 5, 0, 10)));
    EXPECT_FALSE(big.intersects(R(5, 5, 10, -1)));
    EXPECT_FALSE(R(5, 5, 0, 10).intersects(big));
    EXPECT_EQ(R(3, 4, 0, 10).clip(big), R(3, 4, 0, 0));
}

TYPED_TEST(RectTyped, UnionTakesTheOtherSideWhenOneIsEmpty) {
    using R = RectT<TypeParam>;
    EXPECT_EQ(R(0, 0, 0, 5).rectUnion(R(3, 3, 2, 2)), R(3, 3, 2, 2));
    EXPECT_EQ(R(3, 3, 2, 2).rectUnion(R(0, 0, -1, 4)), R(3, 3, 2, 2));
    // An empty receiver returns the other even when that is inside out too.
    EXPECT_EQ(R(0, 0, 0, 0).rectUnion(R(1, 1, -2, -2)), R(1, 1, -2, -2));
    EXPECT_EQ(R(0, 0, 4, 4).rectUnion(R(6, -2, 2, 3)), R(0, -2, 8, 6));
}

TYPED_TEST(RectTyped, SanitizeNormalisesInsideOutRectangles) {
    using R = RectT<TypeParam>;
    // A negative width reaches left of x, so the true left edge is 10 - 4 = 6.
    EXPECT_EQ(R(10, 4, -4, -2).sanitize(), R(6, 2, 4, 2));
    EXPECT_EQ(R(1, 2, 3, 4).sanitize(), R(1, 2, 3, 4));
}

TYPED_TEST(RectTyped, ShrinkBelowZeroIsNotClamped) {
    using R = RectT<TypeParam>;
    R shrunk = R(0, 0, 10, 10).shrink(TypeParam(6));
    // Both sides move in by 6, so the width is 10 - 12 = -2. Check empty() before using a shrunken
    // rectangle.
    EXPECT_EQ(shrunk, R(6, 6, -2, -2));
    EXPECT_TRUE(shrunk.empty());
    EXPECT_TRUE(shrunk.isInsideOut());
    EXPECT_EQ(R(0, 0, 10, 10).shrink(1, 2, 3, 4), R(1, 2, 6, 4));
    EXPECT_EQ(R(0, 0, 10, 10).expand(1, 2), R(-1, -2, 12, 14));
    EXPECT_EQ(R(0, 0, 10, 10).expand(Vec2T<TypeParam>(1, 2)), R(-1, -2, 12, 14));
}

TYPED_TEST(RectTyped, MoveInPutsTheRectangleInsideOrAtTheLeadingEdge) {
    using R = RectT<TypeParam>;
    R box(5, 5, 20, 20);
    // A width of 30 cannot fit into 20, so the left edge is aligned with the box and the right one
    // sticks out.
    EXPECT_EQ(R(0, 0, 30, 10).moveIn(box), R(5, 5, 30, 10));
    EXPECT_EQ(R(40, 40, 5, 5).moveIn(box), R(20, 20, 5, 5));
    EXPECT_EQ(R(8, 9, 5, 5).moveIn(box), R(8, 9, 5, 5));
    EXPECT_EQ(R(0, 0, 4, 6).centerIn(box), R(13, 12, 4, 6));
}

TYPED_TEST(RectTyped, QueriesOfInsideOutRectangles) {
    using R = RectT<TypeParam>;
    R r(10, 20, -4, 6);
    EXPECT_EQ(r.xmin(), 6);
    EXPECT_EQ(r.xmax(), 10);
    EXPECT_EQ(r.ymin(), 20);
    EXPECT_EQ(r.ymax(), 26);
    // right() is plainly x + w and does not sort the edges, so with a negative width it equals
    // xmin().
    EXPECT_EQ(r.right(), 6);
    EXPECT_EQ(r.bottomRight(), Vec2T<TypeParam>(6, 26));
    EXPECT_TRUE(r.isInsideOut());
    EXPECT_FALSE(r.isZero());
    EXPECT_TRUE(R().isZero());
}

TEST(Rect, ContainsRectTestsTheLastPixel) {
    Rect r(0, 0, 10, 10);
    struct Case {
        Rect inner;
        bool contained;
    } cases[] = {
        {Rect(0, 0, 1, 1), true},   {Rect(0, 0, 10, 10), true}, {Rect(0, 0, 0, 0), false},
        {Rect(5, 5, 0, 0), true},   {Rect(5, 5, 6, 1), false},  {Rect(-1, 0, 2, 2), false},
    };
    // The test checks the corner and the point x + w - 1, y + h - 1. An empty rectangle at 0,0 has
    // its last pixel at -1 and fails, while one at 5,5 has it at 4 and passes.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inner.x << "," << c.inner.y << "," << c.inner.w << "," << c.inner.h);
        EXPECT_EQ(r.contains(c.inner), c.contained);
    }
    EXPECT_TRUE(r.contains(Vec2T<int>(9, 9)));
    EXPECT_FALSE(r.contains(Vec2T<int>(10, 9)));
}

TEST(Rect, FloatContainsRectSubtractsOneUnit) {
    RectF r(0, 0, 10, 10);
    // The same subtraction applies to floats: 0 + 0.5 - 1 = -0.5 lies outside, although the small
    // rectangle is geometrically inside.
    EXPECT_FALSE(r.contains(RectF(0, 0, 0.5f, 0.5f)));
    EXPECT_TRUE(r.contains(RectF(0.5f, 0.5f, 0.5f, 0.5f)));
}

TEST(Rect, IntCenterRoundsTowardZero) {
    EXPECT_EQ(Rect(0, 0, -3, 5).getCenter(), Vec2T<int>(-1, 2));
    // The offset is (0 - 5) / 2, which integer division cuts to -2.
    EXPECT_EQ(Rect(0, 0, 5, 5).centerIn(Rect(0, 0, 0, 0)), Rect(-2, -2, 5, 5));
    EXPECT_EQ(RectF(0, 0, -3, 5).getCenter(), Vec2T<float>(-1.5f, 2.5f));
}

TEST(Rect, ClipPointClampsToTheLastPixel) {
    Rect r(2, 2, 0, 3);
    // With width 0 the last pixel, 2 + 0 - 1 = 1, lies before the first. The lower limit must win,
    // so x is 2 for any input here.
    for (int px : {-100, 0, 2, 3, 100}) {
        SCOPED_TRACE(px);
        EXPECT_EQ(r.clip(Vec2T<int>(px, px)).x, 2);
    }
    EXPECT_EQ(r.clip(Vec2T<int>(0, 0)).y, 2);
    EXPECT_EQ(r.clip(Vec2T<int>(0, 3)).y, 3);
    EXPECT_EQ(r.clip(Vec2T<int>(0, 9)).y, 4);
    EXPECT_EQ(RectF(0, 0, 10, 10).clip(Vec2T<float>(20, 9.5f)), Vec2T<float>(9, 9));
}

TEST(Rect, NaNSizeIsEmptyAndInsideOut) {
    float nan = std::numeric_limits<float>::quiet_NaN();
    RectF r(0, 0, nan, 4);
    // Comparisons with NaN are false, so a plain test for w <= 0 would miss this; emptiness has to
    // mean "not greater than zero".
    EXPECT_TRUE(r.empty());
    EXPECT_TRUE(r.isInsideOut());
    EXPECT_FALSE(r.intersects(RectF(0, 0, 10, 10)));
    RectD d(0, 0, 4, std::nan(""));
    EXPECT_TRUE(d.empty());
    EXPECT_TRUE(d.isInsideOut());
}

TEST(Rect, ResetSetAndOffsets) {
    Rect r(1, 2, 3, 4);
    EXPECT_EQ(r.offset(1, 1), Rect(2, 3, 3, 4));
    // The result starts from 1,2, which shows that offset() above returned a copy and left r
    // alone.
    EXPECT_EQ(r.moveBy(Vec2T<int>(-1, -2)), Rect(0, 0, 3, 4));
    EXPECT_EQ(r.moveTo(Vec2T<int>(7, 8)), Rect(7, 8, 3, 4));
    r.set(5, 6, 7, 8);
    EXPECT_EQ(r, Rect(5, 6, 7, 8));
    r.reset();
    EXPECT_TRUE(r.isZero());
}

} // namespace
} // namespace qk
