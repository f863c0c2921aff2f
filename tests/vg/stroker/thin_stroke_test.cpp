/*
 * Checks the meshes that vg::strokerPolylineStrokeAAThin emits, from exact vertices, colours and
 * indices up to rasterised coverage. The tests pass coordinates through stroke(), which gathers
 * meshes in the fixture's log and checks their form before the test compares them. The log keeps
 * growing across calls, so a test that wants one stroke's result alone has to clear it first. The
 * layout expected is a ridge: an opaque centre vertex between two transparent ones.
 */
#include <cmath>
#include <limits>

#include "stroker_fixture.h"

using namespace stroker_test;
using vg::LineCap;
using vg::LineJoin;
using vg::Vec2;

namespace {

constexpr uint32_t kColor = 0xFF204080u;
// The top byte is alpha, so the mask keeps the colour at zero alpha: 0xFF204080 becomes
// 0x00204080. Outer vertices carry it, which makes coverage fade out from the centre line.
constexpr uint32_t kEdge = kColor & 0xFFFFFFu;

class ThinStroke : public StrokerTest {
protected:
    // Draws one polyline from flat x, y pairs. The checks also run over meshes of earlier calls,
    // so dashed and plain strokes that both draw need a log.clear() between them, or hasDistances
    // fails for one of them. The numVertices check makes sure nothing stays batched after the
    // call.
    void stroke(std::vector<float> xy, bool closed, LineCap cap, LineJoin join, float miterLimit = 4.0f,
                bool dashed = false) {
        vg::strokerPolylineStrokeAAThin(s, xy.data(), uint32_t(xy.size() / 2), closed, kColor, cap, join, miterLimit,
                                        dashed, log.callback());
        expectWellFormed(log.meshes, std::max<uint32_t>(s->vertexCap, 20));
        for (const CopiedMesh& m : log.meshes) EXPECT_EQ(m.hasDistances, dashed);
        EXPECT_EQ(s->numVertices, 0u);
    }
    // The count check doesn't stop the test, hence at(0), which throws on an empty log instead of
    // reading out of bounds. The reference points into the log and is dead after a clear or a
    // further stroke that draws.
    const CopiedMesh& only() {
        EXPECT_EQ(log.meshes.size(), 1u);
        return log.meshes.at(0);
    }
    // The size assertion ends this helper alone; the calling test carries on with its next line.
    void expectVertices(const CopiedMesh& m, size_t from, std::vector<Vec2> want) {
        ASSERT_GE(m.positions.size(), from + want.size());
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_TRUE(near(m.positions[from + i], want[i], 1e-3f))
                << from + i << ": " << m.positions[from + i].x << ", " << m.positions[from + i].y;
    }
};

TEST_F(ThinStroke, StraightLineIsARidgeOfTwoTriples) {
    stroke({0, 0, 10, 0}, false, LineCap::Butt, LineJoin::Miter);
    const CopiedMesh& m = only();
    expectVertices(m, 0, {{0, 1}, {0, 0}, {0, -1}, {10, 1}, {10, 0}, {10, -1}});
    EXPECT_EQ(m.colors, (std::vector<uint32_t>{kEdge, kColor, kEdge, kEdge, kColor, kEdge}));
    // Triples are stored left, centre, right. Two triangles fill the strip from the left edge to
    // the centre and two the strip on the right, so a segment costs 12 indices.
    EXPECT_EQ(m.indices, (std::vector<uint16_t>{0, 1, 4, 0, 4, 3, 1, 2, 5, 1, 5, 4}));
}

TEST_F(ThinStroke, RoundAndSquareCapsMatchAsDoRoundAndBevelJoins) {
    const std::vector<float> xy = {0, 0, 10, 0, 10, 10, 3, 12};
    stroke(xy, false, LineCap::Round, LineJoin::Round);
    const std::vector<CopiedMesh> round = log.meshes;
    log.clear();
    stroke(xy, false, LineCap::Square, LineJoin::Bevel);
    ASSERT_EQ(round.size(), 1u);
    EXPECT_EQ(round[0].indices, only().indices);
    ASSERT_EQ(round[0].positions.size(), only().positions.size());
    for (size_t i = 0; i < only().positions.size(); ++i) EXPECT_TRUE(near(round[0].positions[i], only().positions[i]));
    // A cap or join out of range draws nothing.
    log.clear();
    stroke(xy, false, LineCap(3), LineJoin::Miter);
    stroke(xy, false, LineCap::Butt, LineJoin(3));
    EXPECT_TRUE(log.meshes.empty());
}

TEST_F(ThinStroke, JoinFormsAtACorner) {
    struct Case {
        const char* name;
        std::vector<float> xy;
        float miterLimit;
        // Index of the join's first vertex: 3 throughout, as the start triple takes 0 to 2.
        size_t cornerAt;
        std::vector<Vec2> corner;
        size_t vertices;
        size_t indices;
    };
    // Totals are three vertices for either end plus the join's own, and 12 indices for each of the
    // two segments plus the join's fill. The bevel has 3 + 4 + 3 = 10 vertices and 24 + 3 = 27
    // indices. The split cases use sides of 0.5, shorter than the one-unit fringe: a shared inner
    // corner would land at (-0.5, 1), behind the segment's start.
    const Case cases[] = {
        {"miter", {0, 0, 10, 0, 10, 10}, 2, 3, {{9, 1}, {10, 0}, {11, -1}}, 9, 24},
        {"limit below 1.01 bevels", {0, 0, 10, 0, 10, 10}, 1, 3, {{9, 1}, {10, 0}, {10, -1}, {11, 0}}, 10, 27},
        {"right turn", {0, 0, 10, 0, 10, -10}, 2, 3, {{9, -1}, {10, 0}, {11, 1}}, 9, 24},
        {"split with miter", {0, 0, 0.5f, 0, 0.5f, 0.5f}, 4, 3,
         {{0.5f, 1}, {0.5f, 0}, {0.5f, -1}, {1.5f, 0}, {-0.5f, 0}, {1.5f, -1}}, 12, 12 + 6 + 12},
        {"split with bevel", {0, 0, 0.5f, 0, 0.5f, 0.5f}, 1, 3,
         {{0.5f, 1}, {0.5f, 0}, {0.5f, -1}, {1.5f, 0}, {-0.5f, 0}}, 11, 12 + 3 + 12},
        {"u-turn", {0, 0, 10, 0, 0, 0}, 4, 3, {{10, 1}, {10, 0}, {10, -1}, {10, 1}, {10, -1}}, 11, 27},
        {"collinear", {0, 0, 10, 0, 20, 0}, 4, 3, {{10, 1}, {10, 0}, {10, -1}}, 9, 24},
        {"coincident points", {0, 0, 0, 0, 10, 0}, 4, 3, {{0, 1}, {0, 0}, {0, -1}}, 9, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        stroke(c.xy, false, LineCap::Butt, LineJoin::Miter, c.miterLimit);
        const CopiedMesh& m = only();
        expectVertices(m, c.cornerAt, c.corner);
        EXPECT_EQ(m.positions.size(), c.vertices);
        EXPECT_EQ(m.indices.size(), c.indices);
    }
    // In a right turn the quad's left side is the outer corner.
    log.clear();
    stroke({0, 0, 10, 0, 10, -10}, false, LineCap::Butt, LineJoin::Miter, 2);
    // The join is stored inner side first, so in a right turn vertex 3 is (9, -1) on the right and
    // vertex 5 is (11, 1) on the left. The left edge therefore runs from 0 to 5, where a left turn
    // would use 3.
    EXPECT_EQ(std::vector<uint16_t>(only().indices.begin(), only().indices.begin() + 6),
              (std::vector<uint16_t>{0, 1, 4, 0, 4, 5}));
}

TEST_F(ThinStroke, SinglePointsAndClosedLines) {
    stroke({5, 5}, false, LineCap::Round, LineJoin::Miter);
    // A lone point with a cap becomes a segment 0.001 long along +x. The centres stay at 5 and
    // 5.001 while the edge vertices move one unit further out, to 4 and 6.001.
    expectVertices(only(), 0, {{4, 6}, {5, 5}, {4, 4}, {6.001f, 6}, {5.001f, 5}, {6.001f, 4}});
    EXPECT_EQ(only().indices.size(), 12u);

    log.clear();
    stroke({5, 5}, false, LineCap::Butt, LineJoin::Miter);
    stroke({}, false, LineCap::Round, LineJoin::Miter);
    EXPECT_TRUE(log.meshes.empty());

    // Closed triangle: miter joins everywhere, the last quad ends on the
    // first join's vertices.
    stroke({0, 0, 10, 0, 10, 10}, true, LineCap::Round, LineJoin::Miter, 4);
    EXPECT_EQ(only().positions.size(), 9u);
    EXPECT_EQ(only().indices.size(), 36u);
    // The corner at the origin is 45 degrees, so its miter points lie 1 / tan(22.5 degrees) =
    // 2.4142 along x.
    expectVertices(only(), 0, {{2.4142f, 1}, {0, 0}, {-2.4142f, -1}});
    const auto& idx = only().indices;
    EXPECT_EQ(std::vector<uint16_t>(idx.end() - 12, idx.end()),
              (std::vector<uint16_t>{6, 7, 1, 6, 1, 0, 7, 8, 2, 7, 2, 1}));

    // Two points closed: two U-turns covering the segment both ways.
    log.clear();
    stroke({0, 0, 10, 0}, true, LineCap::Butt, LineJoin::Miter, 4);
    // A U-turn has five vertices and three indices of its own: 2 * 5 = 10 and 2 * (12 + 3) = 30.
    EXPECT_EQ(only().positions.size(), 10u);
    EXPECT_EQ(only().indices.size(), 30u);
}

TEST_F(ThinStroke, DashedDistances) {
    stroke({0, 0, 10, 0, 10, 5}, false, LineCap::Butt, LineJoin::Miter, 4, true);
    const CopiedMesh& open = only();
    // Dashing splits the corner even when the sides are long: 3 + 6 + 3 vertices, where a plain
    // miter join takes three.
    ASSERT_EQ(open.distances.size(), 12u);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(open.distances[i], 0);
    for (int i = 3; i < 9; ++i) EXPECT_NEAR(open.distances[i], 10, 1e-5f) << i;
    for (int i = 9; i < 12; ++i) EXPECT_FLOAT_EQ(open.distances[i], 15);

    log.clear();
    stroke({0, 0, 10, 0, 10, 10, 0, 10}, true, LineCap::Butt, LineJoin::Miter, 4, true);
    // The closing side is counted first, so corner 0 starts at 10, not 0. The end can't reuse the
    // first join's vertices as a plain closed line does: they hold 10, while the end needs 10 + 40
    // = 50.
    const CopiedMesh& square = only();
    // Split with miter: six vertices a corner, the centre second.
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(square.distances[size_t(k) * 6 + 1], 10.0f * float(k + 1), 1e-4f);
    for (size_t i = square.distances.size() - 3; i < square.distances.size(); ++i)
        EXPECT_FLOAT_EQ(square.distances[i], 50);
}

TEST_F(ThinStroke, SmallCapFlushesBeforeEveryJoinAndCarriesTheTriple) {
    recreate(20);
    stroke({0, 0, 10, 0, 10, 10, 20, 10}, true, LineCap::Butt, LineJoin::Bevel, 4, true);
    ASSERT_GE(log.meshes.size(), 2u);
    // The first mesh holds the first join alone with the closing length.
    const CopiedMesh& first = log.meshes[0];
    EXPECT_EQ(first.positions.size(), 5u);
    EXPECT_EQ(first.indices.size(), 3u);
    // The closing side from (20, 10) to (0, 0) is sqrt(400 + 100) = 22.3607 long.
    EXPECT_NEAR(first.distances[1], 22.3607f, 1e-3f);
    for (size_t m = 1; m < log.meshes.size(); ++m) {
        const CopiedMesh& prev = log.meshes[m - 1];
        for (int k = 0; k < 3; ++k) {
            bool carried = false;
            // The whole previous mesh is searched, since the carried triple need not be its last
            // three vertices in order.
            for (size_t i = 0; i < prev.positions.size(); ++i)
                carried = carried || (near(prev.positions[i], log.meshes[m].positions[size_t(k)], 1e-6f) &&
                                      prev.distances[i] == log.meshes[m].distances[size_t(k)]);
            EXPECT_TRUE(carried) << m << " " << k;
        }
    }
    const CopiedMesh& last = log.meshes.back();
    // The closing length counts twice, as the starting offset and as the last side: 22.3607 + 10 +
    // 10 + 10 + 22.3607.
    EXPECT_NEAR(last.distances.back(), 74.7214f, 1e-3f);

    // Open polyline: the first mesh is the start triple alone.
    log.clear();
    stroke({0, 0, 10, 0, 20, 5, 30, 0}, false, LineCap::Butt, LineJoin::Miter);
    EXPECT_EQ(log.meshes[0].positions.size(), 3u);
    EXPECT_TRUE(log.meshes[0].indices.empty());
}

TEST_F(ThinStroke, NanMiterLimitActsAsTheMinimumAndBadPointsDrawNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    stroke({0, 0, 10, 0, 10, 10}, false, LineCap::Butt, LineJoin::Miter, nan);
    EXPECT_EQ(only().positions.size(), 10u); // bevel form

    log.clear();
    // One bad coordinate drops the whole polyline, though its other points are finite.
    stroke({0, 0, 10, nan, 10, 10}, false, LineCap::Butt, LineJoin::Miter);
    stroke({0, 0, std::numeric_limits<float>::infinity(), 0}, true, LineCap::Square, LineJoin::Bevel);
    EXPECT_TRUE(log.meshes.empty());
}

TEST_F(ThinStroke, CoverageIsATentOneFringeEachSide) {
    // A horizontal and a diagonal hairline: each pixel's coverage is the tent
    // 1 - |distance to the line| at its centre; the integral across the
    // line is one fringe.
    const std::vector<float> xy = {4.5f, 10.3f, 40.5f, 10.3f, 60.5f, 30.3f};
    stroke(xy, false, LineCap::Butt, LineJoin::Miter);
    Raster r(70, 40);
    r.drawAll(log.meshes);
    // The range stays clear of the end at 4.5 and the corner at 40.5. Row 10 has its centre 0.2
    // from the line and row 9 has it 0.8 away, so a column sums to 0.8 + 0.2 = 1.
    for (int x = 8; x < 38; ++x) {
        float column = 0;
        for (int y = 0; y < 40; ++y) column += r.at(x, y);
        EXPECT_NEAR(column, 1.0f, 0.01f) << x;
        EXPECT_NEAR(r.at(x, 10), 1.0f - std::fabs(10.5f + 0.7e-3f - 10.3f), 0.01f);
    }
    // Along the diagonal the ridge's cross-section still integrates to one
    // fringe: sqrt(2) pixels of a column per unit of width.
    for (int x = 45; x < 56; ++x) {
        float column = 0;
        for (int y = 0; y < 40; ++y) column += r.at(x, y);
        EXPECT_NEAR(column, std::sqrt(2.0f), 0.05f) << x;
    }
}

} // namespace
