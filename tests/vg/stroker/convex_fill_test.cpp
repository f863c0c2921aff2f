/*
 * Runs the plain and the anti-aliased convex fill and checks the meshes they hand to a callback:
 * vertex layout, cuts at the vertex cap, and coverage. Most tests go through ConvexFill::fill,
 * which records into the fixture's log and checks that nothing stays pending in the stroker. The
 * log grows from fill to fill, so a test that reads single meshes clears it before the next fill.
 * A call to recreate sets the cap and has to come before the fill it is meant for. Expected values
 * come from geometry computed here, such as polygon areas and a point-in-polygon test.
 */
#include <cmath>
#include <limits>

#include "stroker_fixture.h"

using namespace stroker_test;
using vg::Vec2;

namespace {

// Alpha is the top byte, so kColor & 0xFFFFFF is the same colour with alpha 0, which is what
// fringe vertices carry.
constexpr uint32_t kColor = 0xFFFF8040u;

class ConvexFill : public StrokerTest {
protected:
    // Takes x, y pairs, so the point count is half the vector's size. The plain fill gets no
    // colour.
    void fill(const std::vector<float>& xy, bool aa) {
        if (aa) {
            vg::strokerConvexFillAA(s, xy.data(), uint32_t(xy.size() / 2), kColor, log.callback());
        } else {
            vg::strokerConvexFill(s, xy.data(), uint32_t(xy.size() / 2), log.callback());
        }
        // Caps below 6 are checked as 6 here; the tests that use such caps compare exact vertex
        // counts themselves.
        expectWellFormed(log.meshes, std::max<uint32_t>(s->vertexCap, 6));
        // Both counters must be back at 0, or leftovers of this fill would end up in the next
        // mesh.
        EXPECT_EQ(s->numVertices, 0u);
        EXPECT_EQ(s->numIndices, 0u);
    }
};

// The last point does not repeat the first, as the fills close the outline themselves. For n = 4
// and r = 10 around 0 the points are (10, 0), (0, 10), (-10, 0), (0, -10); clockwise negates the
// angle and swaps the second and fourth.
std::vector<float> circle(int n, float cx, float cy, float r, bool clockwise = false) {
    std::vector<float> xy;
    for (int i = 0; i < n; ++i) {
        const float a = float(clockwise ? -i : i) * 6.2831853f / float(n);
        xy.push_back(cx + r * std::cos(a));
        xy.push_back(cy + r * std::sin(a));
    }
    return xy;
}

TEST_F(ConvexFill, PlainFanUsesTheCallersPointsAndSplitsAtTheCap) {
    // A polygon under the cap is drawn on the caller's own points.
    const std::vector<float> triangle = {0, 0, 10, 0, 0, 10};
    // The log holds copies of meshes, so it cannot show whose memory a mesh points at. This
    // callback notes the raw pointers instead, and they are compared but not read through.
    struct Seen {
        const void* positions = nullptr;
        const uint32_t* colors = nullptr;
        uint32_t numIndices = 0;
    } seen;
    vg::strokerConvexFill(s, triangle.data(), 3, {&seen, [](void* user, vg::Mesh* m) {
                                                      auto* out = static_cast<Seen*>(user);
                                                      out->positions = m->positions;
                                                      out->colors = m->colors;
                                                      out->numIndices = m->numIndices;
                                                  }});
    EXPECT_EQ(seen.positions, static_cast<const void*>(triangle.data()));
    EXPECT_EQ(seen.colors, nullptr);
    EXPECT_EQ(seen.numIndices, 3u);

    struct Case {
        uint32_t cap;
        int points;
        std::vector<size_t> meshVertices;
    };
    // Chunks after the first spend two vertices on point 0 and the previous chunk's last point.
    // With cap 8, 9 points give points 0 to 7 and then 0, 7, 8, hence {8, 3}; 20 points give 0 to
    // 7, then 0 and 7 to 13, then 0 and 13 to 19. A cap of 0 still yields single triangles.
    const Case cases[] = {{8, 8, {8}}, {8, 9, {8, 3}}, {8, 20, {8, 8, 8}}, {3, 5, {3, 3, 3}}, {0, 4, {3, 3}}};
    for (const Case& c : cases) {
        recreate(c.cap);
        log.clear();
        const std::vector<float> xy = circle(c.points, 0, 0, 10);
        fill(xy, false);
        ASSERT_EQ(log.meshes.size(), c.meshVertices.size()) << c.cap << " " << c.points;
        float area = 0;
        for (size_t m = 0; m < log.meshes.size(); ++m) {
            const CopiedMesh& mesh = log.meshes[m];
            EXPECT_EQ(mesh.positions.size(), c.meshVertices[m]);
            // Every chunk fans from point 0 and starts on the last edge of
            // the previous one.
            EXPECT_TRUE(near(mesh.positions[0], {xy[0], xy[1]}));
            if (m > 0) {
                EXPECT_TRUE(near(mesh.positions[1], log.meshes[m - 1].positions.back()));
            }
            for (size_t t = 0; t < mesh.indices.size(); t += 3) {
                const Vec2 a = mesh.positions[mesh.indices[t]], b = mesh.positions[mesh.indices[t + 1]],
                           d = mesh.positions[mesh.indices[t + 2]];
                // The area is signed, so a triangle wound against the others lowers the sum and
                // fails the comparison below, as does a gap or an overlap at a cut.
                area += ((b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x)) * 0.5f;
            }
        }
        const float n = float(c.points);
        // A regular n-gon of radius r has the area n / 2 * r * r * sin(2 pi / n); for n = 4 and r
        // = 10 that is 200.
        EXPECT_NEAR(area, 0.5f * n * 100 * std::sin(6.2831853f / n), 1e-2f);
    }
}

// Outline of a rounded rect, clockwise on screen, corners of n points.
std::vector<float> roundedRect(float x, float y, float w, float h, float r, int n) {
    std::vector<float> xy;
    const float cx[4] = {x + w - r, x + w - r, x + r, x + r}, cy[4] = {y + r, y + h - r, y + h - r, y + r};
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < n; ++i) {
            // Corner c sweeps from (c - 1) * 90 to c * 90 degrees, both ends included, so corner 0
            // runs from -90 to 0. The division by n - 1 needs n to be at least 2.
            const float a = 6.2831853f * (float(c) - 1.0f + float(i) / float(n - 1)) / 4.0f;
            xy.push_back(cx[c] + r * std::cos(a));
            xy.push_back(cy[c] + r * std::sin(a));
        }
    return xy;
}

// Even-odd test: counts the edges crossed by a ray from the point towards larger x.
bool insidePolygon(const std::vector<float>& xy, float px, float py) {
    bool in = false;
    const size_t n = xy.size() / 2;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
        // An edge counts when exactly one end lies above py. A vertex at the height of the ray is
        // therefore not counted twice, and a horizontal edge is skipped before yj - yi could
        // divide by zero.
        if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

// Plain fills cover every pixel centre inside the outline exactly once and
// none outside: convex outlines by the strip, whose triangles stay near
// their part of the outline, and outlines that are only star-shaped around
// point 0 (a pie slice of three quarters) by the fan, as before. A fill
// told to keep the fan (a paint interpolated across it) fans from point 0.
TEST_F(ConvexFill, InteriorCoversEachCentreOnceAndStaysLocal) {
    // The slice's centre comes first, followed by 25 arc points over 270 degrees. The corner at
    // the centre is reflex, so the outline is not convex, yet a fan from point 0 still covers it.
    std::vector<float> pie = {40, 40};
    for (int i = 0; i <= 24; ++i) {
        const float a = 4.712389f * float(i) / 24.0f;
        pie.push_back(40 + 30 * std::cos(a));
        pie.push_back(40 + 30 * std::sin(a));
    }
    const struct {
        const char* name;
        std::vector<float> outline;
        bool strip;
        bool local; // interior triangles' boxes add up to little more than the shape
    } cases[] = {
        {"tall rounded rect", roundedRect(30, 2, 14, 76, 3, 5), true, true},
        {"wide rounded rect", roundedRect(2, 30, 76, 12, 4, 6), true, true},
        {"circle", circle(40, 40, 40, 30), true, true},
        {"pie slice", pie, true, false},
        {"rounded rect, fan kept", roundedRect(30, 2, 14, 76, 3, 5), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // The flag is read from the stroker, so it has to be set before the fill. It goes back to
        // true before the assertion below can leave the test.
        s->stripInterior = c.strip;
        fill(c.outline, false);
        s->stripInterior = true;
        ASSERT_EQ(log.meshes.size(), 1u);
        const CopiedMesh& mesh = log.meshes[0];
        std::vector<int> hits(80 * 80, 0);
        float boxes = 0, area = 0;
        bool fan = true;
        for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
            const Vec2 a = mesh.positions[mesh.indices[t]], b = mesh.positions[mesh.indices[t + 1]],
                       d = mesh.positions[mesh.indices[t + 2]];
            // Index 0 stands for point 0 only because the assertion above allows a single mesh.
            fan = fan && (mesh.indices[t] == 0 || mesh.indices[t + 1] == 0 || mesh.indices[t + 2] == 0);
            // Twice the signed area, also the divisor of the weights below. Its sign cancels
            // there, so triangles of either winding are counted.
            const float twice = (b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x);
            area += std::fabs(twice) / 2;
            boxes += (std::max({a.x, b.x, d.x}) - std::min({a.x, b.x, d.x})) *
                     (std::max({a.y, b.y, d.y}) - std::min({a.y, b.y, d.y}));
            // A triangle without area covers no sample, and dividing by it would give meaningless
            // weights.
            if (std::fabs(twice) < 1e-9f) continue;
            for (int y = 0; y < 80; ++y)
                for (int x = 0; x < 80; ++x) {
                    // The samples sit slightly off the pixel centres to keep them off shared
                    // edges. The weight tests include the border, so a sample on such an edge
                    // would count for both triangles.
                    const float px = float(x) + 0.5013f, py = float(y) + 0.5007f;
                    const float wa = ((b.x - px) * (d.y - py) - (b.y - py) * (d.x - px)) / twice;
                    const float wb = ((d.x - px) * (a.y - py) - (d.y - py) * (a.x - px)) / twice;
                    if (wa >= 0 && wb >= 0 && 1 - wa - wb >= 0) ++hits[size_t(y) * 80 + size_t(x)];
                }
        }
        int wrong = 0;
        // Uses the same offsets as above, so both tests judge the same points. Each pixel needs
        // one hit inside and none outside, which catches overlaps as well as holes.
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 80; ++x)
                wrong += hits[size_t(y) * 80 + size_t(x)] !=
                         (insidePolygon(c.outline, float(x) + 0.5013f, float(y) + 0.5007f) ? 1 : 0);
        EXPECT_EQ(wrong, 0);
        if (c.local) {
            // A triangle's bounding box has at least twice its area, so 2 is the lowest possible
            // ratio. Long slivers fanned across the shape have far larger boxes.
            EXPECT_LT(boxes, 2.5f * area);
        }
        if (!c.strip) {
            EXPECT_TRUE(fan);
        }
    }
}

TEST_F(ConvexFill, DegenerateInputDrawsNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (bool aa : {false, true}) {
        fill({}, aa);
        fill({0, 0, 10, 0}, aa);
        fill({0, 0, 10, nan, 0, 10}, aa);
        fill({0, 0, 10, 0, std::numeric_limits<float>::infinity(), 10}, aa);
    }
    // One check covers all eight fills, since the log was not cleared in between.
    EXPECT_TRUE(log.meshes.empty());
}

TEST_F(ConvexFill, FringeIsCentredOnTheOutlineWhicheverTheOrientation) {
    for (bool clockwise : {false, true}) {
        log.clear();
        fill(circle(4, 0, 0, 10, clockwise), true);
        ASSERT_EQ(log.meshes.size(), 1u);
        const CopiedMesh& m = log.meshes[0];
        ASSERT_EQ(m.positions.size(), 8u);
        // Fringe quads for 4 edges, then the interior fan over inner vertices.
        EXPECT_EQ(m.indices.size(), 4u * 6 + 2 * 3);
        // Even vertices are the opaque inner ones, odd vertices their transparent outer partners,
        // and point i owns vertices 2i and 2i + 1.
        for (size_t i = 0; i < 8; i += 2) {
            EXPECT_EQ(m.colors[i], kColor);
            EXPECT_EQ(m.colors[i + 1], kColor & 0xFFFFFF);
            // A right-angle corner moves half a fringe along both axes, so
            // the diagonal distance changes by sqrt(2) / 2.
            EXPECT_NEAR(std::hypot(m.positions[i].x, m.positions[i].y), 10 - 0.70710678f, 1e-4f) << clockwise;
            EXPECT_NEAR(std::hypot(m.positions[i + 1].x, m.positions[i + 1].y), 10 + 0.70710678f, 1e-4f);
        }
    }
    // A clockwise polygon that starts with three collinear points still gets
    // its fringe outside (its first corner alone cannot tell the way round).
    for (bool clockwise : {false, true}) {
        log.clear();
        std::vector<float> xy = {0, 0, 5, 0, 10, 0, 10, 10, 0, 10};
        if (clockwise) xy = {0, 10, 5, 10, 10, 10, 10, 0, 0, 0};
        fill(xy, true);
        const CopiedMesh& m = log.meshes.at(0);
        for (size_t i = 0; i < m.positions.size(); i += 2) {
            // Distances are taken from the centre of the square. Point (5, 0) has to give about
            // 4.5 inside and 5.5 outside, whichever way round the outline runs.
            EXPECT_LT(std::hypot(m.positions[i].x - 5, m.positions[i].y - 5),
                      std::hypot(m.positions[i + 1].x - 5, m.positions[i + 1].y - 5))
                << clockwise << " " << i;
        }
    }
}

TEST_F(ConvexFill, SharpCornerOffsetStaysWithinTenHalfFringes) {
    // Without a limit the offset at the tip would be 0.5 divided by the sine of half the tip's
    // angle: about 2.5 at height 20, 10 at height 5 and 50 at height 1. The limit of 5 therefore
    // takes effect from height 5 down.
    for (float halfHeight : {20.0f, 5.0f, 1.0f, 0.2f, 0.01f}) {
        log.clear();
        fill({0, 0, 100, halfHeight, 0, 2 * halfHeight}, true);
        const CopiedMesh& m = log.meshes.at(0);
        const Vec2 tip = {100, halfHeight};
        // The tip is point 1, so its inner and outer vertices are 2 and 3.
        EXPECT_LE(std::hypot(m.positions[2].x - tip.x, m.positions[2].y - tip.y), 5.0f + 1e-4f) << halfHeight;
        EXPECT_LE(std::hypot(m.positions[3].x - tip.x, m.positions[3].y - tip.y), 5.0f + 1e-4f) << halfHeight;
    }
    // Repeated points still give a pair each.
    log.clear();
    fill({0, 0, 10, 0, 10, 0, 10, 10, 0, 10}, true);
    EXPECT_EQ(log.meshes.at(0).positions.size(), 10u);
}

TEST_F(ConvexFill, SmallCapRestartsWithPointZeroAndTheLastPair) {
    // Eight vertices hold four pairs. A restarted mesh spends two on point 0 and the last point,
    // which leaves room for two new points. Point 0 is needed for the interior fan and the closing
    // edge, the last pair for the next fringe quad.
    recreate(8);
    fill(circle(12, 0, 0, 20), true);
    ASSERT_GT(log.meshes.size(), 2u);
    const CopiedMesh& first = log.meshes[0];
    for (size_t m = 1; m < log.meshes.size(); ++m) {
        const CopiedMesh& prev = log.meshes[m - 1];
        const CopiedMesh& cur = log.meshes[m];
        EXPECT_TRUE(near(cur.positions[0], first.positions[0]));
        EXPECT_TRUE(near(cur.positions[1], first.positions[1]));
        EXPECT_TRUE(near(cur.positions[2], prev.positions[prev.positions.size() - 2]));
        EXPECT_TRUE(near(cur.positions[3], prev.positions[prev.positions.size() - 1]));
    }
    // Cut or not, the rasterised coverage is the same.
    Raster cut(50, 50, -25, -25);
    // Has to be drawn before the log is cleared for the uncut run.
    cut.drawAll(log.meshes);
    recreate(0xFFFF);
    log.clear();
    fill(circle(12, 0, 0, 20), true);
    Raster whole(50, 50, -25, -25);
    whole.drawAll(log.meshes);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x) ASSERT_NEAR(cut.at(x, y), whole.at(x, y), 1e-4f) << x << ", " << y;
}

TEST_F(ConvexFill, AntiAliasedCoverageMatchesTheDisc) {
    // 64-gon of radius 20: pixels within 0.2 of exact coverage, total within
    // 1% (the polygon's own area deficit is 0.16%).
    fill(circle(64, 30, 30, 20), true);
    Raster r(60, 60);
    r.drawAll(log.meshes);
    const CoverageError e =
        compareCoverage(r, analyticCoverage(r, [](float x, float y) { return std::hypot(x - 30, y - 30) <= 20; }));
    EXPECT_LT(e.worstPixel, 0.2f);
    // The total is bounded as well, because a small error of the same sign on each border pixel
    // would pass the limit per pixel.
    EXPECT_LT(std::fabs(e.totalDifference), 0.01f * e.analyticTotal);
}

} // namespace
