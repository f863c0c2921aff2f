#include <cmath>
#include <limits>

#include "stroker_fixture.h"

using namespace stroker_test;
using vg::LineCap;
using vg::LineJoin;
using vg::Vec2;

namespace {

constexpr uint32_t kColor = 0xFF3366CCu;

class PolylineStrokeAA : public StrokerTest {
protected:
    void stroke(std::vector<float> xy, bool closed, float width, LineCap cap, LineJoin join, float miterLimit = 4.0f,
                bool dashed = false) {
        vg::strokerPolylineStrokeAA(s, xy.data(), uint32_t(xy.size() / 2), closed, kColor, width, cap, join,
                                    miterLimit, dashed, log.callback());
        expectWellFormed(log.meshes, std::max<uint32_t>(s->vertexCap, 4112));
        for (const CopiedMesh& m : log.meshes) {
            ASSERT_TRUE(m.hasColors);
            EXPECT_EQ(m.hasDistances, dashed);
            for (uint32_t c : m.colors) EXPECT_TRUE(c == kColor || c == (kColor & 0xFFFFFF));
        }
        EXPECT_EQ(s->numVertices, 0u);
    }
    const CopiedMesh& only() {
        EXPECT_EQ(log.meshes.size(), 1u);
        return log.meshes.at(0);
    }
    // Vertices of one mesh with alpha 0 (fringe) or full alpha (core).
    static std::vector<Vec2> withAlpha(const CopiedMesh& m, uint32_t alpha) {
        std::vector<Vec2> out;
        for (size_t i = 0; i < m.positions.size(); ++i)
            if (m.alpha(uint32_t(i)) == alpha) out.push_back(m.positions[i]);
        return out;
    }
    static bool contains(const std::vector<Vec2>& points, Vec2 p, float tolerance = 1e-3f) {
        for (const Vec2& q : points)
            if (near(p, q, tolerance)) return true;
        return false;
    }
};

TEST_F(PolylineStrokeAA, CapsPlaceCoreAndFringeAroundTheNominalEdge) {
    struct Case {
        LineCap cap;
        std::vector<Vec2> core;
        std::vector<Vec2> fringe;
    };
    const Case cases[] = {
        {LineCap::Butt, {{0, 4.5f}, {0, -4.5f}, {100, 4.5f}, {100, -4.5f}},
         {{-1, 5.5f}, {-1, -5.5f}, {101, 5.5f}, {101, -5.5f}}},
        {LineCap::Square, {{-4.5f, 4.5f}, {-4.5f, -4.5f}, {104.5f, 4.5f}, {104.5f, -4.5f}},
         {{-5.5f, 5.5f}, {-5.5f, -5.5f}, {105.5f, 5.5f}, {105.5f, -5.5f}}},
    };
    for (const Case& c : cases) {
        log.clear();
        stroke({0, 0, 100, 0}, false, 10, c.cap, LineJoin::Miter);
        const CopiedMesh& m = only();
        EXPECT_EQ(m.positions.size(), 8u);
        EXPECT_EQ(m.indices.size(), 30u);
        for (const Vec2& v : c.core) EXPECT_TRUE(contains(withAlpha(m, 0xFF), v)) << v.x << ", " << v.y;
        for (const Vec2& v : c.fringe) EXPECT_TRUE(contains(withAlpha(m, 0), v)) << v.x << ", " << v.y;
    }
}

TEST_F(PolylineStrokeAA, RoundCapIsAHalfDiscWithItsOwnFringe) {
    stroke({0, 0, 100, 0}, false, 10, LineCap::Round, LineJoin::Miter);
    const CopiedMesh& m = only();
    // Five points a cap at 45 degrees, core and fringe each.
    ASSERT_EQ(m.positions.size(), 20u);
    EXPECT_EQ(m.indices.size(), 33u + 18 + 33);
    for (int j = 0; j < 5; ++j) {
        const float a = 3.14159265f / 2 + float(j) * 3.14159265f / 4;
        EXPECT_TRUE(near(m.positions[2 * j], {4.5f * std::cos(a), 4.5f * std::sin(a)}));
        EXPECT_TRUE(near(m.positions[2 * j + 1], {5.5f * std::cos(a), 5.5f * std::sin(a)}));
    }
    // With width 2 the cap degenerates to the line across the end.
    log.clear();
    stroke({0, 0, 100, 0}, false, 2, LineCap::Round, LineJoin::Miter);
    EXPECT_EQ(only().positions.size(), 8u);
}

TEST_F(PolylineStrokeAA, JoinFormsFollowLimitLengthAndJoinKind) {
    struct Case {
        const char* name;
        std::vector<float> xy;
        bool closed;
        LineJoin join;
        float miterLimit;
        size_t vertices;
        size_t indices;
    };
    const Case cases[] = {
        // Square of side 10, width 4: plain miters, bevels, round corners.
        {"square miter", {0, 0, 10, 0, 10, 10, 0, 10}, true, LineJoin::Miter, 4, 16, 72},
        {"square bevel", {0, 0, 10, 0, 10, 10, 0, 10}, true, LineJoin::Bevel, 4, 24, 108},
        {"square round", {0, 0, 10, 0, 10, 10, 0, 10}, true, LineJoin::Round, 4, 32, 144},
        // A limit below 1.01 never keeps a right-angle miter.
        {"square low limit", {0, 0, 10, 0, 10, 10, 0, 10}, true, LineJoin::Miter, 1, 24, 108},
        {"limit 1.41 bevels", {0, 0, 10, 0, 10, 10}, false, LineJoin::Miter, 1.41f, 14, 6 + 18 + 9 + 18 + 6},
        {"limit 1.415 keeps", {0, 0, 10, 0, 10, 10}, false, LineJoin::Miter, 1.415f, 12, 6 + 18 + 18 + 6},
        // Segments shorter than the outer half width split the inner side.
        {"short segment", {9, 0, 10, 0, 10, 10}, false, LineJoin::Miter, 4, 8 + 11, 6 + 21 + 18 + 18 + 6},
        {"three equal points", {5, 5, 5, 5, 5, 5}, true, LineJoin::Miter, 4, 12, 54},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        stroke(c.xy, c.closed, 4, LineCap::Butt, c.join, c.miterLimit);
        EXPECT_EQ(only().positions.size(), c.vertices);
        EXPECT_EQ(only().indices.size(), c.indices);
    }
}

TEST_F(PolylineStrokeAA, OctagonVertexCountsPerJoinAndDash) {
    std::vector<float> xy;
    for (int i = 0; i < 8; ++i) {
        xy.push_back(20 * std::cos(float(i) * 3.14159265f / 4));
        xy.push_back(20 * std::sin(float(i) * 3.14159265f / 4));
    }
    struct Case {
        LineJoin join;
        bool dashed;
        size_t vertices;
    };
    // Dashed joins are split: 11 vertices a corner for miter and round, 9
    // for bevel, plus the re-appended section of point 0.
    const Case cases[] = {{LineJoin::Miter, false, 32}, {LineJoin::Bevel, false, 48}, {LineJoin::Round, false, 64},
                          {LineJoin::Miter, true, 92},  {LineJoin::Round, true, 92},  {LineJoin::Bevel, true, 76}};
    for (const Case& c : cases) {
        log.clear();
        stroke(xy, true, 4, LineCap::Butt, c.join, 4, c.dashed);
        EXPECT_EQ(only().positions.size(), c.vertices) << int(c.join) << " " << c.dashed;
    }
}

TEST_F(PolylineStrokeAA, BevelOfSixtyDegreesPlacesCornersAndFan) {
    stroke({-20, 0, 0, 0, 10, 17.320508f}, false, 4, LineCap::Butt, LineJoin::Bevel);
    const CopiedMesh& m = only();
    const Vec2 expected[] = {{-1.443f, 2.5f}, {-0.866f, 1.5f}, {0, -1.5f}, {0, -2.5f}, {1.299f, -0.75f},
                             {2.165f, -1.25f}};
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(near(m.positions[4 + i], expected[i], 1e-3f)) << i;
    EXPECT_EQ(m.alpha(4), 0u);
    EXPECT_EQ(m.alpha(5), 0xFFu);
    // Start cap 6 indices, body 18, then the join's fan.
    const std::vector<uint16_t> fan(m.indices.begin() + 24, m.indices.begin() + 33);
    EXPECT_EQ(fan, (std::vector<uint16_t>{5, 6, 8, 6, 7, 9, 6, 9, 8}));
}

TEST_F(PolylineStrokeAA, SharpBevelPullsTheOuterCoreBackAndSplitsAtReversal) {
    // 135 degrees: the outer core corners move back by cos(45) along each
    // segment, the fringe corners stay.
    stroke({-20, 0, 0, 0, -14.142136f, 14.142136f}, false, 10, LineCap::Butt, LineJoin::Bevel);
    const CopiedMesh& m = only();
    EXPECT_TRUE(contains(withAlpha(m, 0xFF), {-0.7071f, -4.5f}));
    EXPECT_TRUE(contains(withAlpha(m, 0), {0, -5.5f}));

    // A full reversal is a left turn in split form; its centre lies on the
    // centre line, one fringe behind the point.
    log.clear();
    stroke({0, 0, 10, 0, 0, 0}, false, 4, LineCap::Butt, LineJoin::Bevel);
    EXPECT_TRUE(near(only().positions[6], {9, 0}));
}

TEST_F(PolylineStrokeAA, RoundJoinStepsAndSinglePointSquare) {
    const float a = 100.0f * 3.14159265f / 180.0f;
    stroke({-100, 0, 0, 0, 100 * std::cos(a), 100 * std::sin(a)}, false, 40, LineCap::Butt, LineJoin::Round);
    // Start section, inner pair, six arc pairs (five steps), end section.
    EXPECT_EQ(only().positions.size(), 4u + 2 + 12 + 4);

    log.clear();
    stroke({3, 4}, false, 10, LineCap::Square, LineJoin::Miter);
    const CopiedMesh& m = only();
    EXPECT_TRUE(contains(withAlpha(m, 0xFF), {3 - 4.5f, 4 + 4.5f}));
    EXPECT_TRUE(contains(withAlpha(m, 0xFF), {3 + 4.51f, 4 - 4.5f}));
    EXPECT_TRUE(contains(withAlpha(m, 0), {3 - 5.5f, 4 - 5.5f}));
    EXPECT_TRUE(contains(withAlpha(m, 0), {3 + 5.51f, 4 + 5.5f}));
}

TEST_F(PolylineStrokeAA, ArcsAreBoundedWhenTheToleranceVanishesAgainstTheRadius) {
    // The arc angle comes out 0: caps and every turning round join take the
    // largest number of points, and the mesh still fits its reserve.
    vg::strokerReset(s, 1e9f, 1e-6f, 1.0f);
    stroke({0, 0, 10, 0, 10, 10}, false, 10, LineCap::Round, LineJoin::Round);
    // Two caps of 1024 core and fringe pairs, the inner pair and 1025 arc
    // pairs at the corner.
    EXPECT_EQ(only().positions.size(), 2u * 2048 + 2 + 2 * 1025);
}

TEST_F(PolylineStrokeAA, DashedDistancesRunAlongOpenAndClosedLines) {
    stroke({0, 0, 30, 0, 30, 40}, false, 4, LineCap::Butt, LineJoin::Bevel, 4, true);
    const CopiedMesh& open = only();
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(open.distances[i], 0);
    for (size_t i = 4; i + 4 < open.distances.size(); ++i) EXPECT_NEAR(open.distances[i], 30, 1e-4f) << i;
    for (size_t i = open.distances.size() - 4; i < open.distances.size(); ++i) EXPECT_FLOAT_EQ(open.distances[i], 70);

    log.clear();
    stroke({0, 0, 40, 0, 40, 30, 0, 30}, true, 4, LineCap::Butt, LineJoin::Miter, 4, true);
    const CopiedMesh& rect = only();
    // Split miter: IF0, IC0, C, ... 11 vertices a corner; C carries the
    // point's distance.
    const float expected[] = {30, 70, 100, 140};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(rect.distances[size_t(i) * 11 + 2], expected[i], 1e-3f) << i;
    for (size_t i = rect.distances.size() - 4; i < rect.distances.size(); ++i)
        EXPECT_FLOAT_EQ(rect.distances[i], 170);

    // The inner pair of a sharp corner is pulled back and carries its
    // projection onto the incoming segment.
    log.clear();
    stroke({0, 0, 20, 0, 0, 3}, true, 4, LineCap::Butt, LineJoin::Bevel, 4, true);
    const CopiedMesh& tri = only();
    EXPECT_NEAR(tri.distances[9 + 2], 23, 1e-3f);
    EXPECT_NEAR(tri.distances[9 + 0], 22.011f, 2e-3f);
    EXPECT_NEAR(tri.distances[9 + 1], 22.011f, 2e-3f);
}

TEST_F(PolylineStrokeAA, SmallCapFlushesCarryingTheSectionAndReappendsPointZero) {
    recreate(64);
    std::vector<float> xy;
    for (int i = 0; i < 25; ++i) {
        const float a = float(i) * 2 * 3.14159265f / 25;
        xy.push_back(100 * std::cos(a));
        xy.push_back(100 * std::sin(a) * (i % 2 ? 0.8f : 1.0f));
    }
    stroke(xy, true, 4, LineCap::Butt, LineJoin::Miter);
    ASSERT_GT(log.meshes.size(), 2u);
    for (size_t m = 1; m < log.meshes.size(); ++m) {
        const CopiedMesh& prev = log.meshes[m - 1];
        const CopiedMesh& cur = log.meshes[m];
        // The section a mesh starts with was already in the previous one.
        for (int k = 0; k < 4; ++k) {
            bool found = false;
            for (const Vec2& p : prev.positions) found = found || near(p, cur.positions[size_t(k)], 1e-6f);
            EXPECT_TRUE(found) << m << " " << k;
        }
    }
    const CopiedMesh& last = log.meshes.back();
    const size_t n = last.positions.size();
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(near(last.positions[n - 4 + size_t(k)], log.meshes[0].positions[size_t(k)]));
}

TEST_F(PolylineStrokeAA, DegenerateInputNeverBreaksTheMesh) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::vector<float> xy;
        bool closed;
        size_t meshes;
    };
    const Case cases[] = {
        {{}, false, 0},
        {{0, 0, nan, nan}, false, 0},
        {{0, 0, 1e30f, 0}, false, 0},
        {{1, 1, 1, 1, 1, 1, 5, 1}, false, 1},
        {{0, 0, 10, 0}, true, 1},
        {{0, 0, 10, 0, 0, 0.0001f, 10, 0.0002f}, false, 1},
        {{0, 0, 10, 0, 20, 0, 10, 0}, true, 1},
        {{7, 7}, true, 1},
    };
    for (const Case& c : cases) {
        for (int join = 0; join < 3; ++join) {
            for (int cap = 0; cap < 3; ++cap) {
                for (bool dashed : {false, true}) {
                    log.clear();
                    stroke(c.xy, c.closed, 3, LineCap(cap), LineJoin(join), 4, dashed);
                    const bool singleButt = c.xy.size() == 2 && cap == 0;
                    EXPECT_EQ(log.meshes.size(), singleButt ? 0u : c.meshes) << c.xy.size();
                }
            }
        }
    }
}

TEST_F(PolylineStrokeAA, CoverageMatchesTheRoundedStrokeWithinTolerance) {
    // Round caps and joins make the stroke every point within half the width
    // of the line. Arcs are made fine through the scale, so what remains is
    // the fringe sampled at pixel centres against a box filter: pixels may
    // differ by at most 0.2 and the total by 1%.
    struct Case {
        std::vector<float> xy;
        bool closed;
        float width;
    };
    const Case cases[] = {
        {{10, 10, 60, 14, 30, 50, 70, 58}, false, 6},
        {{15, 15, 60, 20, 40, 55}, true, 3.5f},
        {{10, 40, 70, 40, 12, 42}, false, 8}, // a hairpin
    };
    vg::strokerReset(s, 8.0f, 0.25f, 1.0f);
    for (const Case& c : cases) {
        log.clear();
        stroke(c.xy, c.closed, c.width, LineCap::Round, LineJoin::Round);
        Raster r(80, 72);
        r.drawAll(log.meshes);
        const auto analytic = analyticCoverage(
            r, [&](float x, float y) { return distanceToPolyline(c.xy, c.closed, x, y) <= c.width / 2; });
        const CoverageError e = compareCoverage(r, analytic);
        EXPECT_LT(e.worstPixel, 0.2f);
        EXPECT_LT(std::fabs(e.totalDifference), 0.01f * e.analyticTotal) << e.totalDifference;
    }
}

TEST_F(PolylineStrokeAA, MiterCoverageOfARectangleOutline) {
    stroke({10.5f, 10.5f, 50.5f, 10.5f, 50.5f, 40.5f, 10.5f, 40.5f}, true, 4, LineCap::Butt, LineJoin::Miter);
    Raster r(64, 52);
    r.drawAll(log.meshes);
    auto inside = [](float x, float y) {
        const bool outer = x >= 8.5f && x <= 52.5f && y >= 8.5f && y <= 42.5f;
        const bool hole = x > 12.5f && x < 48.5f && y > 12.5f && y < 38.5f;
        return outer && !hole;
    };
    const CoverageError e = compareCoverage(r, analyticCoverage(r, inside));
    EXPECT_LT(e.worstPixel, 0.3f);
    EXPECT_LT(std::fabs(e.totalDifference), 0.01f * e.analyticTotal);
}

} // namespace
