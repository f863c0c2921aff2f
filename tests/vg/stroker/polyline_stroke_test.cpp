/*
 * Checks the geometry that strokerPolylineStroke delivers for caps, joins, odd input, dash
 * distances and flushing at a small vertex cap. The tests pass flat x, y pairs to stroke(), which
 * logs copies of the delivered meshes and runs the checks common to all strokes. Expected
 * positions follow one layout: a left and a right vertex half a width from the path, with left
 * being +y for a path along +x. The log keeps growing between strokes, so a test that strokes
 * again and expects a single mesh must clear it first.
 */
#include <cmath>
#include <limits>

#include "stroker_fixture.h"

using namespace stroker_test;
using vg::LineCap;
using vg::LineJoin;
using vg::Vec2;

namespace {

class PolylineStroke : public StrokerTest {
protected:
    // Meshes are added to whatever the log already holds. The count passed on is half of xy, so a
    // trailing odd value would be ignored, and an empty vector gives zero points.
    void stroke(std::vector<float> xy, bool closed, float width, LineCap cap, LineJoin join, float miterLimit = 4.0f,
                bool dashed = false) {
        vg::strokerPolylineStroke(s, xy.data(), uint32_t(xy.size() / 2), closed, width, cap, join, miterLimit, dashed,
                                  log.callback());
        // With a cap below 2058 this bound is looser than the cap itself, so a test that relies on
        // a small cap has to repeat the check with its own number.
        expectWellFormed(log.meshes, std::max<uint32_t>(s->vertexCap, 2058));
        // Nothing may stay pending after the call, even when the input was rejected; leftovers
        // would turn up in the next operation's mesh.
        EXPECT_EQ(s->numVertices, 0u);
        EXPECT_EQ(s->numIndices, 0u);
    }
    // Returns a reference into the log, valid until the next clear() or stroke(). The size check
    // does not stop the test, and at() throws on an empty log instead of reading past the end.
    const CopiedMesh& only() {
        EXPECT_EQ(log.meshes.size(), 1u);
        return log.meshes.at(0);
    }
};

struct ExactCase {
    const char* name;
    std::vector<float> xy;
    float width;
    LineCap cap;
    LineJoin join;
    float miterLimit;
    std::vector<Vec2> vertices;
    std::vector<uint16_t> indices; // empty: not checked
};

TEST_F(PolylineStroke, ProducesExactGeometryForCapsAndJoins) {
    // A width of 10 puts the butt pair at (0, 5) and (0, -5), and the square cap moves it back by
    // the same 5 to x = -5. At a join the inner corner comes first, whichever way the path turns:
    // (9, 1) before (11, -1) on the left turn, (9, -1) before (11, 1) on the right. That swaps
    // sides within the pair, which is why the two miter cases have different indices. The single
    // point spans 2.002, the width plus a length of 0.002.
    const ExactCase cases[] = {
        {"butt", {0, 0, 100, 0}, 10, LineCap::Butt, LineJoin::Miter, 4,
         {{0, 5}, {0, -5}, {100, 5}, {100, -5}}, {0, 1, 3, 0, 3, 2}},
        {"square", {0, 0, 100, 0}, 10, LineCap::Square, LineJoin::Miter, 4,
         {{-5, 5}, {-5, -5}, {105, 5}, {105, -5}}, {0, 1, 3, 0, 3, 2}},
        {"miter left turn", {0, 0, 10, 0, 10, 10}, 2, LineCap::Butt, LineJoin::Miter, 4,
         {{0, 1}, {0, -1}, {9, 1}, {11, -1}, {9, 10}, {11, 10}}, {0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4}},
        {"miter right turn", {0, 0, 10, 0, 10, -10}, 2, LineCap::Butt, LineJoin::Miter, 4,
         {{0, 1}, {0, -1}, {9, -1}, {11, 1}, {11, -10}, {9, -10}}, {0, 1, 2, 0, 2, 3, 3, 2, 5, 3, 5, 4}},
        {"bevel", {0, 0, 10, 0, 10, 10}, 2, LineCap::Butt, LineJoin::Bevel, 4,
         {{0, 1}, {0, -1}, {9, 1}, {10, -1}, {11, 0}, {9, 10}, {11, 10}},
         {0, 1, 3, 0, 3, 2, 2, 3, 4, 2, 4, 6, 2, 6, 5}},
        {"round", {0, 0, 10, 0, 10, 10}, 2, LineCap::Butt, LineJoin::Round, 4,
         {{0, 1}, {0, -1}, {9, 1}, {10, -1}, {10.7071f, -0.7071f}, {11, 0}, {9, 10}, {11, 10}}, {}},
        {"single point square", {3, 4}, 2, LineCap::Square, LineJoin::Miter, 4,
         {{2, 5}, {2, 3}, {4.002f, 5}, {4.002f, 3}}, {0, 1, 3, 0, 3, 2}},
    };
    for (const ExactCase& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        stroke(c.xy, false, c.width, c.cap, c.join, c.miterLimit);
        const CopiedMesh& m = only();
        // Must stop here on a mismatch, since the loop below indexes both arrays with one counter.
        ASSERT_EQ(m.positions.size(), c.vertices.size());
        for (size_t i = 0; i < c.vertices.size(); ++i) {
            EXPECT_TRUE(near(m.positions[i], c.vertices[i], 1e-3f))
                << i << ": " << m.positions[i].x << ", " << m.positions[i].y;
        }
        if (!c.indices.empty()) {
            EXPECT_EQ(m.indices, c.indices);
        }
        EXPECT_FALSE(m.hasColors);
        EXPECT_FALSE(m.hasDistances);
    }
}

TEST_F(PolylineStroke, RoundCapsUseHalfCirclePointsFromWidthAndTolerance) {
    struct Case {
        float width;
        size_t vertices;
        // A strip outline of n vertices takes n - 2 triangles: 12 vertices give 10 triangles and
        // 30 indices, 6 give 12, and 4 give 6.
        size_t indices;
    };
    // Width 10: six points per cap 36 degrees apart; width 2: three; width 1:
    // two, which is a butt end.
    for (const Case& c : {Case{10, 12, 30}, Case{2, 6, 12}, Case{1, 4, 6}}) {
        log.clear();
        stroke({0, 0, 100, 0}, false, c.width, LineCap::Round, LineJoin::Miter);
        EXPECT_EQ(only().positions.size(), c.vertices) << c.width;
        EXPECT_EQ(only().indices.size(), c.indices) << c.width;
    }
    log.clear();
    stroke({0, 0, 100, 0}, false, 10, LineCap::Round, LineJoin::Miter);
    // The start cap runs from the left normal round the back of the point.
    const CopiedMesh& m = only();
    EXPECT_TRUE(near(m.positions[0], {0, 5}));
    // 0.6283185 is 36 degrees in radians, one step of the cap, so the second point lies near
    // (-2.94, 4.05).
    EXPECT_TRUE(near(m.positions[1], {-5 * std::sin(0.6283185f), 5 * std::cos(0.6283185f)}));
    EXPECT_TRUE(near(m.positions[5], {0, -5}));
    // The six start cap points come before the end cap. Each must lie on the radius 5 circle and
    // none ahead of the path's start, or the cap would bulge into the stroke.
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(std::hypot(m.positions[i].x, m.positions[i].y), 5.0f, 1e-4f);
        EXPECT_LE(m.positions[i].x, 1e-4f);
    }
}

TEST_F(PolylineStroke, MiterLimitAndSegmentLengthChooseTheJoinForm) {
    struct Case {
        float miterLimit;
        float firstLength;
        size_t vertices;
    };
    // A right angle needs a limit of sqrt(2); a segment shorter than the
    // half width cannot reach the inner corner and splits the join.
    const Case cases[] = {{1.41f, 10, 7}, {1.415f, 10, 6}, {0.5f, 10, 7}, {4, 1.0f, 6}, {4, 0.99f, 10}};
    for (const Case& c : cases) {
        log.clear();
        // The start point moves and the corner stays at (10, 0), so only the first segment's
        // length changes between cases.
        stroke({10 - c.firstLength, 0, 10, 0, 10, 10}, false, 2, LineCap::Butt, LineJoin::Miter, c.miterLimit);
        EXPECT_EQ(only().positions.size(), c.vertices) << c.miterLimit << " " << c.firstLength;
    }
}

TEST_F(PolylineStroke, RoundJoinStepsFollowTheArcAngle) {
    // Width 40 turns 100 degrees in five steps of 20.
    const float a = 100.0f * 3.14159265f / 180.0f;
    stroke({-100, 0, 0, 0, 100 * std::cos(a), 100 * std::sin(a)}, false, 40, LineCap::Butt, LineJoin::Round);
    const CopiedMesh& m = only();
    // Start pair, inner, O0, four arc points, O1, end pair.
    ASSERT_EQ(m.positions.size(), 2u + 1 + 6 + 2);
    for (int j = 0; j <= 5; ++j) {
        // The arc starts at -90 degrees, the right side of the first segment, and ends at -90 +
        // 100 = 10 degrees, the right side of the second. The right side is the outer one because
        // the path turns left.
        const float angle = -3.14159265f / 2 + float(j) * 20.0f * 3.14159265f / 180.0f;
        EXPECT_TRUE(near(m.positions[3 + j], {20 * std::cos(angle), 20 * std::sin(angle)}, 1e-3f)) << j;
    }
}

TEST_F(PolylineStroke, DegenerateInputDrawsNothingOrStaysWellFormed) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::vector<float> xy;
        bool closed;
        LineCap cap;
        LineJoin join;
        size_t meshes;
    };
    // A bad coordinate drops the whole stroke, not just its point: the nan case still has two good
    // points and draws nothing. A lone point with butt caps draws nothing either, yet a closed
    // path of equal points gives one mesh.
    const Case cases[] = {
        {"empty", {}, false, LineCap::Round, LineJoin::Miter, 0},
        {"single point butt", {5, 5}, false, LineCap::Butt, LineJoin::Miter, 0},
        {"cap out of range", {0, 0, 10, 0}, false, LineCap(3), LineJoin::Miter, 0},
        {"join out of range", {0, 0, 10, 0}, false, LineCap::Butt, LineJoin(3), 0},
        {"nan coordinate", {0, 0, nan, 0, 10, 10}, false, LineCap::Butt, LineJoin::Miter, 0},
        {"infinite coordinate", {0, 0, 10, inf}, true, LineCap::Butt, LineJoin::Round, 0},
        {"repeated points", {0, 0, 0, 0, 0, 0, 10, 0, 10, 0}, false, LineCap::Round, LineJoin::Round, 1},
        {"all one point", {4, 4, 4, 4, 4, 4}, true, LineCap::Butt, LineJoin::Miter, 1},
        {"reversal", {0, 0, 10, 0, 0, 0}, false, LineCap::Square, LineJoin::Bevel, 1},
        {"reversal round", {0, 0, 10, 0, 0, 0}, false, LineCap::Square, LineJoin::Round, 1},
        {"collinear", {0, 0, 5, 0, 10, 0, 15, 0}, false, LineCap::Butt, LineJoin::Miter, 1},
        {"closed two points", {0, 0, 10, 0}, true, LineCap::Butt, LineJoin::Miter, 1},
        {"near reversal", {0, 0, 10, 0, 0, 0.001f}, false, LineCap::Butt, LineJoin::Miter, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Dashing adds distances, which stroke() also checks for being finite, so zero-length
        // segments are covered there too.
        for (bool dashed : {false, true}) {
            log.clear();
            stroke(c.xy, c.closed, 4, c.cap, c.join, 4, dashed);
            EXPECT_EQ(log.meshes.size(), c.meshes);
        }
    }
}

TEST_F(PolylineStroke, ReversalIsALeftTurnWithAZeroAreaBevel) {
    stroke({0, 0, 10, 0, 0, 0}, false, 2, LineCap::Butt, LineJoin::Bevel);
    const CopiedMesh& m = only();
    // Split bevel: I0, C, O0, O1, I1 after the start pair.
    ASSERT_EQ(m.positions.size(), 9u);
    // The path comes back along itself, so its right side flips from (10, -1) to (10, 1). Taken as
    // a left turn, those are the outer points, and with the centre (10, 0) they all lie on x = 10,
    // a triangle without area.
    EXPECT_TRUE(near(m.positions[2], {10, 1}));
    EXPECT_TRUE(near(m.positions[3], {10, 0}));
    EXPECT_TRUE(near(m.positions[4], {10, -1}));
    EXPECT_TRUE(near(m.positions[5], {10, 1}));
}

TEST_F(PolylineStroke, DashedStrokesCarryDistanceAlongThePath) {
    stroke({0, 0, 30, 0, 30, 40}, false, 2, LineCap::Butt, LineJoin::Bevel, 4, true);
    const CopiedMesh& open = only();
    ASSERT_TRUE(open.hasDistances);
    // The dashed join takes five vertices where the plain bevel in the table above takes three, so
    // 2 + 5 + 2 = 9. All five carry the corner's distance of 30, and the end pair has 30 + 40 =
    // 70.
    ASSERT_EQ(open.distances.size(), 9u);
    EXPECT_FLOAT_EQ(open.distances[0], 0);
    EXPECT_FLOAT_EQ(open.distances[1], 0);
    for (size_t i = 2; i < 7; ++i) EXPECT_NEAR(open.distances[i], 30, 1e-4f) << i;
    EXPECT_FLOAT_EQ(open.distances[7], 70);
    EXPECT_FLOAT_EQ(open.distances[8], 70);

    // This ends the life of the mesh that open refers to, so its checks have to come first.
    log.clear();
    stroke({0, 0, 10, 0, 10, 10, 0, 10}, true, 2, LineCap::Butt, LineJoin::Miter, 4, true);
    const CopiedMesh& closed = only();
    EXPECT_NEAR(closed.distances[1], 10, 1e-4f); // centre of point 0
    // Point 0 stands at 10 and the perimeter adds 40, so the closing pair needs 50. It cannot
    // share point 0's vertices, which already hold 10.
    EXPECT_FLOAT_EQ(closed.distances[closed.distances.size() - 1], 50);
    EXPECT_FLOAT_EQ(closed.distances[closed.distances.size() - 2], 50);
}

TEST_F(PolylineStroke, FlushesAtTheVertexCapCarryingThePendingPair) {
    recreate(20);
    stroke({0, 0, 10, 0, 20, 0, 30, 0, 40, 0, 50, 0}, false, 2, LineCap::Butt, LineJoin::Miter);
    ASSERT_EQ(log.meshes.size(), 2u);
    // All twelve vertices would fit under a cap of 20, yet the first mesh ends after three pairs.
    // The cap is an upper limit, not a size that meshes are filled to.
    EXPECT_EQ(log.meshes[0].positions.size(), 6u);
    EXPECT_EQ(log.meshes[0].indices.size(), 12u);
    const CopiedMesh& second = log.meshes[1];
    // The pair at x = 20 is repeated, followed by those at 30, 40 and 50. Indices count within one
    // mesh, so the quad from 20 to 30 needs its own copy of that pair.
    EXPECT_EQ(second.positions.size(), 8u);
    EXPECT_TRUE(near(second.positions[0], {20, 1}));
    EXPECT_TRUE(near(second.positions[1], {20, -1}));
    expectWellFormed(log.meshes, 20);
}

TEST_F(PolylineStroke, ClosedStrokeFlushedMidwayClosesOnReappendedPair) {
    recreate(20);
    std::vector<float> xy;
    for (int i = 0; i < 12; ++i) {
        const float a = float(i) * 3.14159265f / 6;
        xy.push_back(50 * std::cos(a));
        xy.push_back(50 * std::sin(a));
    }
    stroke(xy, true, 2, LineCap::Butt, LineJoin::Miter);
    // Without at least one flush the checks below would not exercise the repeated closing pair.
    ASSERT_GT(log.meshes.size(), 1u);
    const CopiedMesh& last = log.meshes.back();
    const CopiedMesh& first = log.meshes.front();
    const size_t n = last.positions.size();
    // Point 0's incoming pair is the first pair of the first mesh.
    EXPECT_TRUE(near(last.positions[n - 2], first.positions[0]));
    EXPECT_TRUE(near(last.positions[n - 1], first.positions[1]));
    EXPECT_EQ(last.indices[last.indices.size() - 1], n - 2);

    // Unflushed, the closing quad reuses point 0's vertices.
    recreate(0xFFFF);
    log.clear();
    stroke(xy, true, 2, LineCap::Butt, LineJoin::Miter);
    // Twelve miter corners of two vertices each; a repeated closing pair would make it 26.
    EXPECT_EQ(only().positions.size(), 24u);
}

TEST_F(PolylineStroke, RoundStrokeCoversTheDiscSweptAlongThePath) {
    const std::vector<float> xy = {10, 10, 50, 12, 30, 40, 55, 50};
    const float h = 4.0f;
    stroke(xy, false, 2 * h, LineCap::Round, LineJoin::Round);
    // The path with its radius of 4 spans 6 to 59 in x and 6 to 54 in y, so the grid cuts nothing
    // off.
    Raster r(70, 64);
    r.drawAll(log.meshes);
    auto inside = [&](float x, float y) { return distanceToPolyline(xy, false, x, y) <= h; };
    const CoverageError e = compareCoverage(r, analyticCoverage(r, inside));
    // Sampled without anti-aliasing: only the total is close.
    EXPECT_LT(std::fabs(e.totalDifference), 0.02f * e.analyticTotal);
}

} // namespace
