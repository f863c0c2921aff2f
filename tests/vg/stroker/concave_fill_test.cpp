/*
 * Tests the concave fill of the stroker, which tessellates contours under a fill rule and delivers
 * meshes through a callback, with or without an antialiased fringe. Each test builds contours as
 * flat x, y lists, runs them through the fixture's fill and inspects the meshes collected in log.
 * Expected results come from independent sources: areas worked out by hand, vertex counts, a
 * triangle fan, or coverage computed from winding numbers and edge distances. The fixture does not
 * clear log, so a test that examines several fills separately must do so itself.
 */
#include <cmath>
#include <limits>

#include "stroker_fixture.h"
#include "vg/libtess_glu.h"

using namespace stroker_test;
using vg::FillRule;
using vg::Vec2;

namespace {

// The top byte is alpha, here fully opaque. The outer edge of a fringe keeps the lower 24 bits and
// has alpha 0, giving 0x0010A0F0.
constexpr uint32_t kColor = 0xFF10A0F0u;

using Contour = std::vector<float>;

class ConcaveFill : public StrokerTest {
protected:
    // Runs one whole begin, add, end sequence and returns what the end call reports. The mesh
    // checks run after failures too, and the stroker must hold no pending vertices either way.
    // Only the antialiased variant takes a colour, so plain fills yield meshes without colours.
    bool fill(const std::vector<Contour>& contours, FillRule rule, bool aa = false) {
        EXPECT_TRUE(vg::strokerConcaveFillBegin(s));
        for (const Contour& c : contours) vg::strokerConcaveFillAddContour(s, c.data(), uint32_t(c.size() / 2));
        const bool ok = aa ? vg::strokerConcaveFillEndAA(s, kColor, rule, log.callback())
                           : vg::strokerConcaveFillEnd(s, rule, log.callback());
        expectWellFormed(log.meshes, s->vertexCap);
        EXPECT_EQ(s->numVertices, 0u);
        return ok;
    }
};

// Sums half the absolute cross product of each triangle, so winding does not matter and
// overlapping triangles count twice. That lets an area check catch doubled as well as missing
// triangles.
float triangleArea(const CopiedMesh& m) {
    float sum = 0;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const Vec2 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]], c = m.positions[m.indices[t + 2]];
        sum += std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) * 0.5f;
    }
    return sum;
}

float totalArea(const std::vector<CopiedMesh>& meshes) {
    float sum = 0;
    for (const CopiedMesh& m : meshes) sum += triangleArea(m);
    return sum;
}

// The default order gives winding +1 inside and the clockwise one -1, as counted by winding below.
// A clockwise square within a default one therefore cancels to 0 and is a hole under both rules.
Contour square(float x, float y, float side, bool clockwise = false) {
    if (clockwise) return {x, y, x, y + side, x + side, y + side, x + side, y};
    return {x, y, x + side, y, x + side, y + side, x, y + side};
}

// Returns 2 * points vertices that alternate between the outer and inner radius, starting with a
// tip on the positive x side.
Contour star(int points, float cx, float cy, float outer, float inner) {
    Contour c;
    for (int i = 0; i < 2 * points; ++i) {
        const float a = float(i) * 3.14159265f / float(points);
        const float r = i % 2 ? inner : outer;
        c.push_back(cx + r * std::cos(a));
        c.push_back(cy + r * std::sin(a));
    }
    return c;
}

// Distance from (x, y) to the nearest edge of the contours.
float edgeDistance(const std::vector<Contour>& contours, float x, float y) {
    float best = 1e30f;
    for (const Contour& c : contours) best = std::min(best, distanceToPolyline(c, true, x, y));
    return best;
}

// Winding number of (x, y) around the contours.
int winding(const std::vector<Contour>& contours, float x, float y) {
    int w = 0;
    for (const Contour& c : contours) {
        const size_t n = c.size() / 2;
        for (size_t i = 0; i < n; ++i) {
            const float ax = c[2 * i], ay = c[2 * i + 1], bx = c[2 * ((i + 1) % n)], by = c[2 * ((i + 1) % n) + 1];
            const float side = (bx - ax) * (y - ay) - (by - ay) * (x - ax);
            // Counts edges that cross the horizontal line through y to the right of the point: +1
            // for rising y, -1 for falling. The half-open comparison counts a shared vertex once
            // and skips horizontal edges. For (5, 5) in square(0, 0, 10) only the edge at x = 10
            // counts, so w is 1.
            if (ay <= y && by > y && side > 0) ++w;
            if (ay > y && by <= y && side < 0) --w;
        }
    }
    return w;
}

TEST_F(ConcaveFill, RulesDecideOverlapsSelfIntersectionsAndHoles) {
    // The diagonals cross at (5, 5) and leave two triangles of area 25 each, wound in opposite
    // directions. Both rules fill both, giving 50.
    const Contour bowtie = {0, 0, 10, 10, 10, 0, 0, 10};
    // The same square traced twice has winding 2 inside, which is non-zero but even, so the areas
    // are 100 and 0.
    const Contour doubleLoop = {0, 0, 10, 0, 10, 10, 0, 10, 0, 0, 10, 0, 10, 10, 0, 10};
    struct Case {
        const char* name;
        std::vector<Contour> contours;
        float nonZero;
        float evenOdd;
    };
    // The last two numbers are the areas for NonZero and EvenOdd. Two squares of 100 overlapping
    // in 25 cover 175, or 150 when the overlap is left out. The L is 20 * 5 plus 5 * 15, which is
    // 175.
    const Case cases[] = {
        {"overlapping squares", {square(0, 0, 10), square(5, 5, 10)}, 175, 150},
        {"bowtie", {bowtie}, 50, 50},
        {"hole reversed", {square(0, 0, 30), square(10, 10, 10, true)}, 800, 800},
        {"hole same direction", {square(0, 0, 30), square(10, 10, 10)}, 900, 800},
        {"contour wound twice", {doubleLoop}, 100, 0},
        {"concave L", {{0, 0, 20, 0, 20, 5, 5, 5, 5, 20, 0, 20}}, 175, 175},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (FillRule rule : {FillRule::NonZero, FillRule::EvenOdd}) {
            log.clear();
            EXPECT_TRUE(fill(c.contours, rule));
            EXPECT_NEAR(totalArea(log.meshes), rule == FillRule::NonZero ? c.nonZero : c.evenOdd, 1e-2f);
            for (const CopiedMesh& m : log.meshes) EXPECT_FALSE(m.hasColors);
        }
    }
}

TEST_F(ConcaveFill, SmallPolygonIsOneMeshOnTheTessellatorsVertices) {
    EXPECT_TRUE(fill({star(5, 0, 0, 10, 4)}, FillRule::NonZero));
    ASSERT_EQ(log.meshes.size(), 1u);
    EXPECT_EQ(log.meshes[0].positions.size(), 10u);
    // A simple polygon with n vertices splits into n - 2 triangles, so 10 vertices give 8.
    EXPECT_EQ(log.meshes[0].indices.size(), 8u * 3);
}

TEST_F(ConcaveFill, LargeOutputIsCutIntoChunksUnderTheCap) {
    // With at most 64 vertices per mesh, the 200 outline points need at least four meshes.
    recreate(64);
    const Contour big = star(100, 0, 0, 100, 60);
    EXPECT_TRUE(fill({big}, FillRule::NonZero));
    ASSERT_GT(log.meshes.size(), 3u);
    size_t vertices = 0;
    for (const CopiedMesh& m : log.meshes) vertices += m.positions.size();
    // Vertices on chunk borders are emitted in both chunks.
    EXPECT_GT(vertices, 200u);
    // The reference is a fan from the centre, vertex 200, to each of the 200 edges. The star is
    // fully visible from its centre, so the fan covers it without overlap, about 18846 units of
    // area.
    EXPECT_NEAR(totalArea(log.meshes), triangleArea([&] {
                    CopiedMesh fan;
                    for (size_t i = 0; i < big.size(); i += 2) fan.positions.push_back({big[i], big[i + 1]});
                    fan.positions.push_back({0, 0});
                    for (uint16_t i = 0; i < 200; ++i) fan.indices.insert(fan.indices.end(), {200, i, uint16_t((i + 1) % 200)});
                    return fan;
                }()),
                0.5f);
}

TEST_F(ConcaveFill, FailuresDeliverNothingAndLeaveTheStrokerUsable) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(fill({}, FillRule::NonZero));
    EXPECT_FALSE(fill({}, FillRule::EvenOdd, true));
    EXPECT_FALSE(fill({{0, 0, nan, 0, 10, 10}}, FillRule::NonZero));
    EXPECT_FALSE(fill({{0, 0, 10, 0, std::numeric_limits<float>::infinity(), 10}}, FillRule::NonZero, true));
    // More points than the 16 MiB arena can tessellate fail as a whole.
    Contour huge;
    for (int i = 0; i < 60000; ++i) {
        const float a = float(i) * 6.2831853f / 60000;
        huge.push_back(1000 * std::cos(a) * (i % 2 ? 1.0f : 0.9f));
        huge.push_back(1000 * std::sin(a) * (i % 2 ? 1.0f : 0.9f));
    }
    EXPECT_FALSE(fill({huge}, FillRule::NonZero));
    // Nothing has cleared the log so far, so this covers all five failing fills at once. The
    // square that follows shows that the stroker still works.
    EXPECT_TRUE(log.meshes.empty());
    EXPECT_TRUE(fill({square(0, 0, 10)}, FillRule::NonZero));
    EXPECT_EQ(log.meshes.size(), 1u);
}

TEST_F(ConcaveFill, ScratchArenaAndStatistics) {
    EXPECT_EQ(vg::strokerScratchBytes(s), 0u);
    EXPECT_EQ(vg::strokerConcaveFills(s), 0u);
    vg::strokerReleaseScratch(s); // nothing to release
    EXPECT_TRUE(fill({square(0, 0, 10)}, FillRule::NonZero));
    // The arena is absent until the first fill, then takes 16 * 1024 * 1024 bytes and stays
    // allocated between fills. Releasing it twice is allowed and leaves the fill counter alone.
    EXPECT_EQ(vg::strokerScratchBytes(s), 16777216u);
    EXPECT_EQ(vg::strokerConcaveFills(s), 1u);
    EXPECT_GT(s->scratch.used, 0u);
    EXPECT_TRUE(fill({square(0, 0, 10)}, FillRule::EvenOdd));
    EXPECT_EQ(vg::strokerConcaveFills(s), 2u);
    vg::strokerReleaseScratch(s);
    vg::strokerReleaseScratch(s);
    EXPECT_EQ(vg::strokerScratchBytes(s), 0u);
    EXPECT_EQ(s->tess, nullptr);
    EXPECT_EQ(vg::strokerConcaveFills(s), 2u);
}

// Blocks start at multiples of 16, so after 5 bytes the next one begins at 16. At offset 32 a
// request for 33 bytes would end at 65 and fails without using up space, so 32 bytes still fit
// exactly. Freeing does not lower the used count.
TEST_F(ConcaveFill, ArenaHandsOutAlignedBlocksUntilFull) {
    alignas(16) static uint8_t memory[64];
    vg::StrokerScratch arena{memory, 64, 0};
    EXPECT_EQ(vg::libtess2Alloc(&arena, 5), memory);
    EXPECT_EQ(vg::libtess2Alloc(&arena, 16), memory + 16);
    EXPECT_EQ(vg::libtess2Alloc(&arena, 33), nullptr);
    EXPECT_EQ(vg::libtess2Alloc(&arena, 32), memory + 32);
    EXPECT_EQ(arena.used, 64u);
    vg::libtess2Free(&arena, memory);
    EXPECT_EQ(arena.used, 64u);
}

TEST_F(ConcaveFill, AntiAliasedSquareHasARingOfFringeThenTheInterior) {
    EXPECT_TRUE(fill({square(0, 0, 10)}, FillRule::NonZero, true));
    ASSERT_EQ(log.meshes.size(), 2u);
    const CopiedMesh& ring = log.meshes[0];
    // Four corners give an opaque and a transparent vertex each, and four edges give two triangles
    // each, or 24 indices. The fringe is one unit wide and mitred, so the corner (0, 0) is paired
    // with (-1, -1).
    EXPECT_EQ(ring.positions.size(), 8u);
    EXPECT_EQ(ring.indices.size(), 24u);
    for (size_t i = 0; i < 8; i += 2) {
        EXPECT_EQ(ring.colors[i], kColor);
        EXPECT_EQ(ring.colors[i + 1], kColor & 0xFFFFFF);
        const Vec2 p = ring.positions[i], o = ring.positions[i + 1];
        EXPECT_NEAR(std::fabs(o.x - p.x), 1, 1e-5f);
        EXPECT_NEAR(std::fabs(o.y - p.y), 1, 1e-5f);
        // Outwards: away from the centre.
        EXPECT_GT(std::hypot(o.x - 5, o.y - 5), std::hypot(p.x - 5, p.y - 5));
    }
    const CopiedMesh& inside = log.meshes[1];
    EXPECT_EQ(inside.positions.size(), 4u);
    EXPECT_EQ(inside.indices.size(), 6u);
    for (uint32_t c : inside.colors) EXPECT_EQ(c, kColor);
}

TEST_F(ConcaveFill, AntiAliasedHoleGetsItsFringeInsideTheHole) {
    EXPECT_TRUE(fill({square(0, 0, 30), square(10, 10, 10, true)}, FillRule::NonZero, true));
    ASSERT_GE(log.meshes.size(), 2u);
    const CopiedMesh& ring = log.meshes[0];
    EXPECT_EQ(ring.positions.size(), 16u);
    EXPECT_EQ(ring.indices.size(), 48u);
    for (size_t i = 0; i < 16; i += 2) {
        // Reflex corners list the fringe vertex first.
        const bool fringeFirst = ring.alpha(uint32_t(i)) == 0;
        const Vec2 p = ring.positions[fringeFirst ? i + 1 : i], o = ring.positions[fringeFirst ? i : i + 1];
        // Outer corners have x = 0 or 30, those of the hole 10 or 20. Measured as the larger axis
        // distance from the centre (15, 15), an outer corner moves from 15 to 16 and a hole corner
        // from 5 to 4.
        const bool hole = p.x > 5 && p.x < 25;
        const float before = std::max(std::fabs(p.x - 15), std::fabs(p.y - 15));
        const float after = std::max(std::fabs(o.x - 15), std::fabs(o.y - 15));
        EXPECT_NEAR(after - before, hole ? -1.0f : 1.0f, 1e-5f);
    }
}

TEST_F(ConcaveFill, ReflexNotchAndSplitOutlinesKeepTheirFringe) {
    // A notch narrower than the fringe: its reflex corners fold as A, p, C.
    EXPECT_TRUE(fill({{0, 0, 10, 0, 10, 10, 5.2f, 10, 5, 9.6f, 4.8f, 10, 0, 10}}, FillRule::NonZero, true));
    // This reference points into the log and is not valid after the log.clear() further down.
    const CopiedMesh& ring = log.meshes[0];
    size_t folded = 0;
    for (size_t i = 1; i + 1 < ring.positions.size(); ++i) {
        const bool sandwiched = ring.alpha(uint32_t(i)) == 0xFF && ring.alpha(uint32_t(i - 1)) == 0 &&
                                ring.alpha(uint32_t(i + 1)) == 0;
        if (!sandwiched) continue;
        const Vec2 a = ring.positions[i - 1], p = ring.positions[i], c = ring.positions[i + 1];
        // At a fold the two transparent neighbours lie opposite each other about the opaque point,
        // so A + C equals 2p. Only the notch's bottom at (5, 9.6) is reflex.
        if (near({a.x + c.x, a.y + c.y}, {2 * p.x, 2 * p.y}, 1e-4f)) ++folded;
    }
    EXPECT_EQ(folded, 1u);

    // An outline cut over several meshes covers exactly what the same
    // outline in one mesh covers, the edge back to its first point included.
    const Contour gear = star(40, 50, 50, 40, 36);
    log.clear();
    EXPECT_TRUE(fill({gear}, FillRule::NonZero, true));
    Raster whole(100, 100);
    whole.drawAll(log.meshes);
    recreate(32);
    log.clear();
    EXPECT_TRUE(fill({gear}, FillRule::NonZero, true));
    // The 80 outline points need at least 160 fringe vertices, which take five meshes or more at a
    // cap of 32.
    EXPECT_GT(log.meshes.size(), 4u);
    Raster cut(100, 100);
    cut.drawAll(log.meshes);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) ASSERT_NEAR(cut.at(x, y), whole.at(x, y), 1e-4f) << x << ", " << y;
}

TEST_F(ConcaveFill, AntiAliasedCoverageFollowsTheFillRule) {
    // The fringe lies wholly outside the filled region, so the fill covers
    // the shape grown by half a fringe. Pixels differ from that by less than
    // 0.5 (bevelled tips, sampling at pixel centres), totals by less than 1%.
    const std::vector<Contour> shape = {star(7, 40, 40, 35, 15), square(30, 30, 20)};
    for (FillRule rule : {FillRule::NonZero, FillRule::EvenOdd}) {
        log.clear();
        EXPECT_TRUE(fill(shape, rule, true));
        Raster r(80, 80);
        r.drawAll(log.meshes);
        const auto analytic = analyticCoverage(r, [&](float x, float y) {
            const int w = winding(shape, x, y);
            // The distance term grows the filled region by half a unit, which also shrinks the
            // square hole under EvenOdd. Under NonZero the square's edges are already inside, so
            // the term adds nothing there.
            return (rule == FillRule::NonZero ? w != 0 : (w & 1) != 0) || edgeDistance(shape, x, y) <= 0.5f;
        });
        const CoverageError e = compareCoverage(r, analytic);
        EXPECT_LT(e.worstPixel, 0.5f) << int(rule);
        EXPECT_LT(std::fabs(e.totalDifference), 0.01f * e.analyticTotal) << int(rule);
    }
}

} // namespace
