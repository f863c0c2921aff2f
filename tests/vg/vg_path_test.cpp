/*
 * Tests how path commands are flattened into vertices and sub-paths. The fixture owns one path per
 * test; a test calls reset() to set scale and tolerance, issues commands, and reads the result
 * back through points(). Curves and arcs are measured against their exact formulas, with distances
 * multiplied by the scale so that the limits are in screen units. Other tests pin vertex counts,
 * the treatment of degenerate or repeated points, and the growth and reuse of the arrays.
 */
#include "vg/vg_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr float kPi = 3.14159265358979f;

// Measurements are made in double, so rounding in the check itself stays far below the tolerances.
struct Pt {
    double x, y;
};

class PathTest : public ::testing::Test {
protected:
    void SetUp() override { path = vg::createPath(&allocator); }
    // The path was made with the fixture's allocator, so it must be destroyed here, while that
    // member still exists.
    void TearDown() override { vg::destroyPath(path); }

    void reset(float scale = 1.0f, float tolerance = 0.25f) { vg::pathReset(path, scale, tolerance); }

    // Vertices are stored as x, y pairs, and a sub-path's first and count are in vertices, hence
    // the factor of 2. The result is a copy, so it stays valid when the path grows or is reset.
    // The sub-path must exist, as the index is not checked.
    std::vector<Pt> points(uint32_t sub = 0) const {
        const vg::SubPath& s = vg::pathGetSubPaths(path)[sub];
        std::vector<Pt> out;
        for (uint32_t i = 0; i < s.count; ++i)
            out.push_back({path->vertices[2 * (s.first + i)], path->vertices[2 * (s.first + i) + 1]});
        return out;
    }

    vgu::DefaultAllocator allocator;
    vg::Path* path = nullptr;
};

double distanceToSegment(Pt p, Pt a, Pt b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    // The projection of p onto the line, as a fraction of the segment; clamping makes points
    // beyond an end measure to that end. A segment of zero length uses t = 0, which gives the
    // distance to a.
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

double distanceToPolyline(Pt p, const std::vector<Pt>& line) {
    // A line of fewer than two points has no segments and returns this huge value, so a curve that
    // produced none fails its limit.
    double best = 1e30;
    for (size_t i = 0; i + 1 < line.size(); ++i)
        best = std::min(best, distanceToSegment(p, line[i], line[i + 1]));
    return best;
}

Pt cubicAt(const Pt c[4], double t) {
    const double u = 1 - t;
    // The Bernstein weights of the four control points, which sum to 1; at t = 0.5 they are 1/8,
    // 3/8, 3/8 and 1/8.
    const double a = u * u * u, b = 3 * u * u * t, d = 3 * u * t * t, e = t * t * t;
    return {a * c[0].x + b * c[1].x + d * c[2].x + e * c[3].x, a * c[0].y + b * c[1].y + d * c[2].y + e * c[3].y};
}

TEST_F(PathTest, CubicStaysWithinTheFlatnessBoundAtEveryScale) {
    const Pt curve[4] = {{0, 0}, {30, -80}, {90, 120}, {120, 10}};
    const float tolerance = 0.25f;
    size_t previousCount = 0;
    // Scales must rise through the list, because each pass expects more points than the one
    // before.
    for (float scale : {0.25f, 1.0f, 4.0f, 16.0f}) {
        SCOPED_TRACE(scale);
        reset(scale, tolerance);
        vg::pathMoveTo(path, 0, 0);
        vg::pathCubicTo(path, 30, -80, 90, 120, 120, 10);
        const std::vector<Pt> line = points();
        // Every vertex after the first is an end point of a flat piece, so
        // it lies on the curve; between them the curve strays from a chord by
        // at most 3/4 of the control points' distance, which the flatness
        // test keeps below sqrt(tolerance) / scale.
        double worst = 0;
        for (int i = 0; i <= 2000; ++i)
            worst = std::max(worst, distanceToPolyline(cubicAt(curve, i / 2000.0), line));
        // The limit is 0.75 * 0.5 = 0.375 pixel. At scale 16 that is about 0.023 path units.
        EXPECT_LE(worst * scale, 0.75 * std::sqrt(tolerance) + 1e-3);
        EXPECT_NEAR(line.back().x, 120, 1e-4);
        EXPECT_GT(line.size(), previousCount); // finer on a larger screen
        previousCount = line.size();
    }
}

TEST_F(PathTest, QuadraticIsTheEquivalentCubic) {
    reset(2.0f);
    vg::pathMoveTo(path, 0, 0);
    vg::pathQuadraticTo(path, 50, 100, 100, 0);
    const std::vector<Pt> line = points();
    double worst = 0;
    for (int i = 0; i <= 1000; ++i) {
        const double t = i / 1000.0, u = 1 - t;
        // The start point is the origin and the end has y = 0, so their terms drop out of the
        // formula.
        const Pt q{2 * u * t * 50 + t * t * 100, 2 * u * t * 100};
        worst = std::max(worst, distanceToPolyline(q, line));
    }
    // The distance is in path units and the path was reset with scale 2, so it is doubled to
    // compare it with 0.375 pixel.
    EXPECT_LE(worst * 2.0, 0.75 * std::sqrt(0.25) + 1e-3);
}

TEST_F(PathTest, CirclesAndArcsDeviateLessThanTheTolerance) {
    for (float scale : {0.5f, 1.0f, 3.0f, 10.0f}) {
        for (float r : {1.0f, 10.0f, 100.0f}) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << " radius " << r);
            for (int shape = 0; shape < 2; ++shape) {
                reset(scale, 0.25f);
                if (shape == 0) vg::pathCircle(path, 5, 7, r);
                if (shape == 1) vg::pathArc(path, 5, 7, r, 0.3f, 2.5f, vg::Winding::CW);
                std::vector<Pt> line = points();
                // A closed sub-path does not repeat its first point. Adding it here brings the
                // closing chord into the measurement.
                if (vg::pathGetSubPaths(path)[0].closed) line.push_back(line.front());
                double sagitta = 0;
                for (size_t i = 0; i + 1 < line.size(); ++i) {
                    const Pt mid{(line[i].x + line[i + 1].x) / 2, (line[i].y + line[i + 1].y) / 2};
                    EXPECT_NEAR(std::hypot(line[i].x - 5, line[i].y - 7), r, 1e-3 * r);
                    // The vertices lie on the circle, so a chord is furthest from it at its
                    // middle; the gap there is the radius minus the distance from the centre to
                    // the midpoint.
                    sagitta = std::max(sagitta, r - std::hypot(mid.x - 5, mid.y - 7));
                }
                EXPECT_LE(sagitta * scale, 0.25 + 1e-4);
            }
        }
    }
}

TEST_F(PathTest, SegmentCountsFollowRadiusAtUnitScale) {
    struct Case {
        float r;
        uint32_t ellipse;
        uint32_t corner;
        uint32_t quarterArcSegments;
    };
    // The counts belong to scale 1 and tolerance 0.25, the defaults of reset(). For radius 10 the
    // rounded rectangle has 4 * 4 + 4 = 20 points, and a quarter arc of 4 segments has 5, since an
    // open arc keeps both ends.
    for (const Case& c : {Case{100, 46, 11, 12}, Case{10, 16, 4, 4}, Case{1, 6, 1, 2}}) {
        SCOPED_TRACE(c.r);
        reset();
        vg::pathEllipse(path, 0, 0, c.r, c.r);
        EXPECT_EQ(points(0).size(), c.ellipse); // closed, the last point is not the first
        EXPECT_TRUE(vg::pathGetSubPaths(path)[0].closed);
        reset();
        vg::pathRoundedRect(path, 0, 0, 4 * c.r, 4 * c.r, c.r);
        // Four corners and four edge points; the last corner lands on the start.
        EXPECT_EQ(points(0).size(), 4 * c.corner + 4);
        reset();
        vg::pathArc(path, 0, 0, c.r, 0, kPi / 2, vg::Winding::CW);
        EXPECT_EQ(points(0).size(), c.quarterArcSegments + 1);
    }
}

TEST_F(PathTest, ArcSweepsFollowTheWinding) {
    reset();
    vg::pathArc(path, 0, 0, 10, 0, 2 * kPi, vg::Winding::CW);
    std::vector<Pt> full = points();
    // A whole turn goes round the circle, back to where it began.
    ASSERT_GT(full.size(), 8u);
    double leftmost = 0;
    for (const Pt& p : full) {
        EXPECT_NEAR(std::hypot(p.x, p.y), 10, 1e-3);
        leftmost = std::min(leftmost, p.x);
    }
    // Matching end points alone would also fit an arc of no length; reaching the far left shows
    // that the sweep went round.
    EXPECT_LT(leftmost, -9.5);
    EXPECT_NEAR(full.back().x, 10, 1e-3);
    EXPECT_NEAR(full.back().y, 0, 1e-3);

    struct Case {
        vg::Winding winding;
        double extremeX;
    };
    // Both arcs run from the top, (0, -10), to the bottom, (0, 10). CW increases the angle from 3
    // pi / 2 through 2 pi and passes x = 10; CCW decreases it through pi and passes x = -10.
    for (const Case& c : {Case{vg::Winding::CW, 10}, Case{vg::Winding::CCW, -10}}) {
        reset();
        vg::pathArc(path, 0, 0, 10, 3 * kPi / 2, kPi / 2, c.winding);
        const std::vector<Pt> half = points();
        EXPECT_NEAR(half.front().y, -10, 1e-4);
        EXPECT_NEAR(half.back().y, 10, 1e-3);
        double extreme = 0;
        for (const Pt& p : half)
            extreme = std::fabs(p.x) > std::fabs(extreme) ? p.x : extreme;
        EXPECT_NEAR(extreme, c.extremeX, 0.2);
    }
}

TEST_F(PathTest, DegenerateInputIsAbsorbed) {
    reset();
    // A rectangle this thin leaves no sub-path at all, so the next two shapes become sub-paths 0
    // and 1.
    vg::pathRect(path, 0, 0, 1e-6f, 10);
    EXPECT_EQ(vg::pathGetNumSubPaths(path), 0u);

    // The radius is too small to round anything, and the result must match the plain rectangle
    // point for point.
    vg::pathRoundedRect(path, 0, 0, 10, 10, 0.05f);
    vg::pathRect(path, 0, 0, 10, 10);
    EXPECT_EQ(points(0).size(), 4u);
    EXPECT_EQ(points(1).size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(points(0)[i].x, points(1)[i].x);
        EXPECT_EQ(points(0)[i].y, points(1)[i].y);
    }

    reset();
    vg::pathMoveTo(path, 0, 0);
    vg::pathLineTo(path, 5, 0);
    // Two points enclose no area, so the close is ignored and the line stays open.
    vg::pathClose(path);
    EXPECT_FALSE(vg::pathGetSubPaths(path)[0].closed);
    EXPECT_EQ(points().size(), 2u);

    // A negative size extends the plain rectangle left and up.
    reset();
    vg::pathRect(path, 10, 10, -5, -5);
    // Index 2 is the corner opposite the start, at 10 - 5.
    EXPECT_EQ(points()[2].x, 5);
}

TEST_F(PathTest, RepeatedPointsFollowTheScale) {
    reset(2.0f);
    vg::pathMoveTo(path, 0, 0);
    // Points closer than sqrt(0.1) / scale to the last vertex count as repeats. At scale 2 that is
    // about 0.158, so 0.1565 is dropped and 0.1597 is kept.
    const float nearDistance = std::sqrt(0.1f) / 2;
    vg::pathLineTo(path, nearDistance * 0.99f, 0);
    EXPECT_EQ(points().size(), 1u);
    vg::pathLineTo(path, nearDistance * 1.01f, 0);
    EXPECT_EQ(points().size(), 2u);

    // arcTo with a zero radius or coincident points is a line to P1.
    vg::pathArcTo(path, 20, 0, 20, 20, 0);
    EXPECT_EQ(points().back().x, 20);
    const size_t before = points().size();
    vg::pathArcTo(path, 20, 0, 30, 0, 5); // P1 equals P0
    EXPECT_EQ(points().size(), before);

    // A polyline's first point is skipped when it repeats the last vertex.
    const float line[6] = {20, 0, 30, 5, 40, 0};
    vg::pathPolyline(path, line, 3);
    EXPECT_EQ(points().size(), before + 2);
    // The one point passed is (40, 0), which is already the last vertex, so nothing is added.
    vg::pathPolyline(path, line + 4, 1);
    EXPECT_EQ(points().size(), before + 2);
}

TEST_F(PathTest, CommandsWithoutACurrentPointStartOne) {
    reset();
    // With no current point the line starts a sub-path at its own end, (3, 4), and the cubic
    // continues from there.
    vg::pathLineTo(path, 3, 4);
    vg::pathCubicTo(path, 0, 0, 0, 0, 6, 8);
    ASSERT_EQ(vg::pathGetNumSubPaths(path), 1u);
    EXPECT_EQ(points().front().x, 3);
    EXPECT_EQ(points().back().x, 6);
}

TEST_F(PathTest, RoundedRectVaryingRadiiShapesEachCorner) {
    reset();
    // The radii run clockwise from the top left: 10, 0, 30 and 0.05. The last is small enough to
    // be treated as a sharp corner.
    vg::pathRoundedRectVarying(path, 0, 0, 100, 60, 10, 0, 30, 0.05f);
    const std::vector<Pt> line = points();
    EXPECT_NEAR(line.front().x, 10, 1e-5); // starts on the top edge after the top-left corner
    EXPECT_NEAR(line.front().y, 0, 1e-5);
    bool sharpBottomLeft = false, sharpTopRight = false;
    for (const Pt& p : line) {
        // Exact comparison works because a sharp corner takes its coordinates straight from the
        // box, without trigonometry.
        sharpBottomLeft |= p.x == 0 && p.y == 60;
        sharpTopRight |= p.x == 100 && p.y == 0;
        // Nothing lies outside the box or inside the rounded corners.
        EXPECT_GE(p.x, -1e-4);
        EXPECT_LE(p.y, 60 + 1e-4);
        // This quadrant belongs to the bottom-right corner, whose arc has its centre at (100 - 30,
        // 60 - 30).
        if (p.x > 70 && p.y > 30) {
            EXPECT_NEAR(std::hypot(p.x - 70, p.y - 30), 30, 1e-3);
        }
    }
    EXPECT_TRUE(sharpBottomLeft);
    EXPECT_TRUE(sharpTopRight);
}

TEST_F(PathTest, SegmentCountsStayBoundedForHugeOrBrokenRadii) {
    // Multiplied by the scale of 1000, the first radius reaches 1e15; NaN and infinity have no
    // meaningful segment count at all.
    for (float r : {1e12f, std::nanf(""), std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(r);
        reset(1000.0f);
        vg::pathCircle(path, 0, 0, r);
        vg::pathArc(path, 0, 0, r, 0, 3, vg::Winding::CW);
        vg::pathRoundedRect(path, 0, 0, 1e12f, 1e12f, r);
        // The three shapes share one path, so the limit of 32768 vertices covers their sum.
        // Positions are not checked.
        EXPECT_LE(vg::pathGetNumVertices(path), 4u * 8192);
    }
}

TEST_F(PathTest, ArraysGrowAndSurviveReset) {
    reset();
    for (int i = 0; i < 40; ++i)
        vg::pathRect(path, float(i), 0, 1, 1);
    EXPECT_EQ(vg::pathGetNumSubPaths(path), 40u);
    EXPECT_EQ(vg::pathGetNumVertices(path), 160u);
    // A reset empties the path but keeps its memory, so the capacity reached with 160 vertices
    // must be unchanged afterwards.
    const uint32_t capacity = path->vertexCapacity;
    reset();
    EXPECT_EQ(vg::pathGetNumVertices(path), 0u);
    EXPECT_EQ(path->vertexCapacity, capacity);
}

} // namespace
