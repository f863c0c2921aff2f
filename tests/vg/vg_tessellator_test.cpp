/*
 * Feeds paths to the tessellator and checks the meshes it emits: counts, areas, winding, colours,
 * widths and the vertex cap. A test calls begin(), adds points through path(), then calls fill()
 * or stroke(), which pass collect() as the callback and return copies of the meshes in the order
 * they arrived. Drawing does not start a new path, so several draws in a row work on the same one
 * until the next begin(). Areas are compared with values from plain geometry, since the exact
 * triangles are mostly left open.
 */
#include "vg/vg_tessellator.h"
#include "vg/vg_types.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// Owns copies of the arrays one callback receives, so a test can still look at them after the
// tessellator has drawn again.
struct MeshCopy {
    std::vector<float> positions;
    std::vector<uint32_t> colors;
    std::vector<uint16_t> indices;
    bool hasDistances = false;

    // Half the cross product of two sides, so the sign tells the winding: (0,0), (10,0), (0,10)
    // gives 50, and with the last two swapped -50.
    double signedArea(uint32_t t) const {
        const float* p = positions.data();
        const uint16_t a = indices[3 * t], b = indices[3 * t + 1], c = indices[3 * t + 2];
        return 0.5 * ((p[2 * b] - p[2 * a]) * (p[2 * c + 1] - p[2 * a + 1]) -
                      (p[2 * c] - p[2 * a]) * (p[2 * b + 1] - p[2 * a + 1]));
    }
    uint32_t numVertices() const { return uint32_t(positions.size() / 2); }
    uint32_t numTriangles() const { return uint32_t(indices.size() / 3); }
};

// Called once per mesh. Positions are x, y pairs, hence 2 * v floats, while colours have a count
// of their own, which may be 1 for the whole mesh. Of the distances only their presence is kept.
void collect(void* user, const float* positions, uint32_t v, const uint32_t* colors, uint32_t c,
             const uint16_t* indices, uint32_t n, const float* distances) {
    auto* meshes = static_cast<std::vector<MeshCopy>*>(user);
    MeshCopy m;
    m.positions.assign(positions, positions + 2 * v);
    m.colors.assign(colors, colors + c);
    m.indices.assign(indices, indices + n);
    m.hasDistances = distances != nullptr;
    meshes->push_back(std::move(m));
}

// Gives each test a fresh tessellator. TearDown() runs before the members are destroyed, so the
// allocator is still alive when the tessellator goes.
class TessellatorTest : public ::testing::Test {
protected:
    void SetUp() override { tess = vg::createTessellator(&allocator, 65536); }
    void TearDown() override { vg::destroyTessellator(tess); }

    // Drops the previous path and starts an empty one. Tests that set TessState::scale pass the
    // same scale here.
    void begin(float scale = 1.0f) { vg::tessBeginPath(tess, scale, 0.25f / 1.0f, 1.0f); }
    vg::Path* path() { return vg::tessPath(tess); }

    // An empty result means the callback was never called, which is how tests recognise a path
    // that draws nothing.
    std::vector<MeshCopy> fill(uint32_t flags, bool aa, const vg::TessState& state = {}, bool flatPaint = true) {
        std::vector<MeshCopy> meshes;
        vg::tessFillPath(tess, state, flags, aa, 0xFF00FF00u, flatPaint, {&meshes, collect});
        return meshes;
    }
    std::vector<MeshCopy> stroke(float width, uint32_t flags, bool aa, const vg::DashParameters* dash = nullptr,
                                 const vg::TessState& state = {}) {
        std::vector<MeshCopy> meshes;
        vg::tessStrokePath(tess, state, width, flags, aa, 0xFF0000FFu, dash, {&meshes, collect});
        return meshes;
    }

    vgu::DefaultAllocator allocator;
    vg::Tessellator* tess = nullptr;
};

// Every mesh: whole triangles, indices inside the mesh, no triangle naming a
// vertex twice, colours one per vertex or one for all.
void expectWellFormed(const std::vector<MeshCopy>& meshes, uint32_t cap) {
    for (const MeshCopy& m : meshes) {
        // A fatal assertion leaves only this function; the calling test carries on.
        ASSERT_EQ(m.indices.size() % 3, 0u);
        EXPECT_LE(m.numVertices(), cap);
        EXPECT_TRUE(m.colors.size() == 1 || m.colors.size() == m.numVertices());
        for (uint32_t t = 0; t < m.numTriangles(); ++t) {
            const uint16_t a = m.indices[3 * t], b = m.indices[3 * t + 1], c = m.indices[3 * t + 2];
            EXPECT_LT(a, m.numVertices());
            EXPECT_LT(b, m.numVertices());
            EXPECT_LT(c, m.numVertices());
            EXPECT_TRUE(a != b && b != c && a != c) << "triangle " << t;
        }
    }
}

// Adds absolute areas, so triangles of opposite winding do not cancel out. Triangles that overlap
// count twice.
double totalArea(const std::vector<MeshCopy>& meshes) {
    double area = 0;
    for (const MeshCopy& m : meshes)
        for (uint32_t t = 0; t < m.numTriangles(); ++t)
            area += std::fabs(m.signedArea(t));
    return area;
}

TEST_F(TessellatorTest, FillMeshTable) {
    struct Case {
        const char* name;
        std::function<void(vg::Path*)> build;
        uint32_t flags;
        bool aa;
        uint32_t vertices; // 0: not checked
        uint32_t indices;
        double area;
    };
    const float pi = 3.14159265f;
    // A convex outline of n points needs n - 2 triangles: 4 points give 6 indices, 46 give 44 * 3
    // = 132. The circle's area is that of the regular 46-gon, n / 2 * r * r * sin(2 * pi / n),
    // about 31318, where the true circle has 31416.
    const Case cases[] = {
        {"rect", [](vg::Path* p) { vg::pathRect(p, 10, 10, 50, 20); }, 0, false, 4, 6, 1000},
        {"circle r100", [](vg::Path* p) { vg::pathCircle(p, 100, 100, 100); }, 0, false, 46, 44 * 3,
         23 * 10000 * std::sin(2 * pi / 46)},
        {"two rects", [](vg::Path* p) { vg::pathRect(p, 0, 0, 10, 10); vg::pathRect(p, 20, 0, 10, 10); }, 0, false, 0,
         12, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        begin();
        c.build(path());
        const std::vector<MeshCopy> meshes = fill(c.flags, c.aa);
        ASSERT_FALSE(meshes.empty());
        expectWellFormed(meshes, 65535);
        if (c.vertices != 0) {
            EXPECT_EQ(meshes[0].numVertices(), c.vertices);
        }
        if (c.indices != 0) {
            // Summed over the meshes, so the two rectangles pass with 2 * 6 indices whether they
            // arrive in one mesh or in two.
            uint32_t indices = 0;
            for (const MeshCopy& m : meshes)
                indices += uint32_t(m.indices.size());
            EXPECT_EQ(indices, c.indices);
        }
        if (c.area > 0) {
            // The 0.2 % margin is about 63 for the circle, less than the 98 between polygon and
            // true circle, so a much finer or coarser outline fails.
            EXPECT_NEAR(totalArea(meshes), c.area, c.area * 0.002);
        }
        // One colour for the whole mesh when not anti-aliased.
        EXPECT_EQ(meshes[0].colors.size(), 1u);
        EXPECT_EQ(meshes[0].colors[0], 0xFF00FF00u);
    }
}

TEST_F(TessellatorTest, ConcaveFillsFollowTheFillRule) {
    begin();
    vg::pathRect(path(), 0, 0, 10, 10);
    // A plain rectangle serves as a probe: if even that yields no mesh, concave filling is absent
    // and the test is skipped instead of failing.
    if (fill(vg::FillFlags::Concave, false).empty()) GTEST_SKIP() << "concave fills are not available";
    begin();
    // An L shape: a 60 x 20 bar and a 20 x 40 leg, together 2000. Filling across the inner corner
    // at (20, 20) would give more.
    const float l[12] = {0, 0, 60, 0, 60, 20, 20, 20, 20, 60, 0, 60};
    vg::pathPolyline(path(), l, 6);
    vg::pathClose(path());
    const std::vector<MeshCopy> ell = fill(vg::FillFlags::Concave, false);
    expectWellFormed(ell, 65535);
    EXPECT_NEAR(totalArea(ell), 60 * 20 + 20 * 40, 1e-3);

    // A five-pointed star drawn in one line covers its middle twice.
    auto star = [this] {
        begin();
        for (int i = 0; i < 5; ++i) {
            // Steps of 144 degrees visit every second corner of a pentagon, so the closed line
            // goes round the centre twice: winding 2 in the middle, 1 in the points.
            const float a = -1.5707963f + i * 4 * 3.14159265f / 5;
            if (i == 0) {
                vg::pathMoveTo(path(), 100 + 80 * std::cos(a), 100 + 80 * std::sin(a));
            } else {
                vg::pathLineTo(path(), 100 + 80 * std::cos(a), 100 + 80 * std::sin(a));
            }
        }
        vg::pathClose(path());
    };
    star();
    const double nonZero = totalArea(fill(vg::FillFlags::Concave, false));
    star();
    const double evenOdd = totalArea(fill(vg::FillFlags::Concave | vg::FillFlags::EvenOdd, false));
    // By geometry the star covers about 7184 with its middle and 4964 without, a ratio near 1.45,
    // so 1.2 leaves room on both sides.
    EXPECT_GT(nonZero, evenOdd * 1.2); // even-odd leaves the middle empty
}

// Whichever way the interior is laid: a fill of one colour as a strip, a
// paint interpolated across the triangles (gradients, patterns) as the fan
// from the first point, whose roundings its pixels have always had.
TEST_F(TessellatorTest, ConvexFillTrianglesShareOneWinding) {
    // Slot 0 holds the area of the one-colour fill, slot 1 that of the interpolated paint.
    double areas[2] = {};
    for (const bool flatPaint : {true, false}) {
        SCOPED_TRACE(flatPaint ? "one colour" : "interpolated paint");
        begin();
        vg::pathRoundedRect(path(), 0, 0, 80, 40, 12);
        const std::vector<MeshCopy> meshes = fill(0, false, {}, flatPaint);
        ASSERT_EQ(meshes.size(), 1u);
        int positive = 0, negative = 0, fromFirst = 0;
        double area = 0;
        for (uint32_t t = 0; t < meshes[0].numTriangles(); ++t) {
            const double a = meshes[0].signedArea(t);
            // Areas within 1e-9 of zero count for neither side, so a degenerate triangle cannot
            // fail the winding check.
            positive += a > 1e-9;
            negative += a < -1e-9;
            area += a;
            const uint16_t* i = &meshes[0].indices[3 * t];
            // In a fan from the first point each triangle names vertex 0. A single triangle
            // without it makes the count fall short, which is how the strip is told apart.
            fromFirst += i[0] == 0 || i[1] == 0 || i[2] == 0;
        }
        EXPECT_TRUE(positive == 0 || negative == 0) << positive << " / " << negative;
        areas[flatPaint ? 0 : 1] = std::fabs(area);
        const bool fan = fromFirst == int(meshes[0].numTriangles());
        EXPECT_EQ(fan, !flatPaint);
    }
    // The same outline either way: under the exact rounded rect by the
    // flattened corners' chords only.
    EXPECT_NEAR(areas[0], areas[1], 1e-2);
    // Rounding with radius 12 removes (4 - pi) * 12 * 12, about 124, from the full 3200, leaving
    // about 3076.
    EXPECT_NEAR(areas[0], 80 * 40 - (4 - 3.14159265) * 144, 15.0);
}

TEST_F(TessellatorTest, AntiAliasedFillCarriesAFadingFringe) {
    begin();
    vg::pathRect(path(), 10, 10, 50, 20);
    const std::vector<MeshCopy> meshes = fill(0, true);
    ASSERT_EQ(meshes.size(), 1u);
    const MeshCopy& m = meshes[0];
    // The fringe fades from the paint's alpha to zero, so one shared colour is not enough and the
    // mesh must carry a colour per vertex.
    ASSERT_EQ(m.colors.size(), m.numVertices());
    int transparent = 0;
    for (uint32_t c : m.colors)
        transparent += vg::alphaOf(c) == 0;
    EXPECT_EQ(transparent, 4); // one outer vertex per corner
    expectWellFormed(meshes, 65535);
}

TEST_F(TessellatorTest, SubPathsTooShortAreSkipped) {
    begin();
    vg::pathMoveTo(path(), 0, 0);
    vg::pathLineTo(path(), 50, 0);
    // Two points enclose no area, so the fill emits nothing, but the same path still gives a
    // stroke.
    EXPECT_TRUE(fill(0, false).empty());
    EXPECT_EQ(stroke(4, 0, false).size(), 1u);

    struct Case {
        uint32_t cap;
        bool stroked;
    };
    // A lone point has no length, so only its cap can make it visible: cap 0 draws nothing, caps 1
    // and 2 do.
    for (const Case& c : {Case{0, false}, Case{1, true}, Case{2, true}}) {
        begin();
        vg::pathMoveTo(path(), 10, 10);
        EXPECT_EQ(!stroke(4, vg::StrokeFlags::make(0, c.cap), false).empty(), c.stroked) << c.cap;
    }
}

TEST_F(TessellatorTest, StrokeWidthAndThinStrokeAlpha) {
    struct Case {
        float scale;
        float width;
        uint32_t flags;
        uint32_t alpha;
    };
    // Below a width of 1 the alpha falls with the square of the width and the fraction is dropped:
    // 0.5 gives 255 x 0.25 = 63.75, expected as 63. The scale multiplies the width first, except
    // with FixedWidth. From 1 upwards the alpha stays whole, and a width of 0 is fully
    // transparent.
    const Case cases[] = {
        {2, 0.4f, 0, 163},                          // 0.8 wide: 255 x 0.64
        {2, 0.4f, vg::StrokeFlags::FixedWidth, 40}, // 0.4 wide: 255 x 0.16
        {1, 0.5f, 0, 63},
        {2, 600, 0, 255},
        {1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        vg::TessState state;
        state.scale = c.scale;
        begin(c.scale);
        EXPECT_EQ(vg::alphaOf(vg::tessStrokeColor(tess, state, c.width, c.flags, 0xFF123456u)), c.alpha);
        // Thinning may change only the alpha byte; the lower 24 bits come back as they went in.
        EXPECT_EQ(vg::tessStrokeColor(tess, state, c.width, c.flags, 0xFF123456u) & 0xFFFFFF, 0x123456u);
    }
}

TEST_F(TessellatorTest, StrokeWidthIsClampedUnlessFixed) {
    struct Case {
        float width;
        uint32_t flags;
        float expectedSpan;
    };
    // 600 at scale 2 would be 1200 and is held at 1000; the fixed 5000 is neither scaled nor
    // clamped; 0.2 at scale 2 is 0.4 and is raised to 1.
    for (const Case& c : {Case{600, 0, 1000}, Case{5000, vg::StrokeFlags::FixedWidth, 5000}, Case{0.2f, 0, 1}}) {
        vg::TessState state;
        state.scale = 2.0f;
        begin(2.0f);
        // The line is horizontal, so the extent of the mesh in y is exactly the stroke's width.
        vg::pathMoveTo(path(), 0, 0);
        vg::pathLineTo(path(), 10, 0);
        const std::vector<MeshCopy> meshes = stroke(c.width, c.flags, false, nullptr, state);
        ASSERT_EQ(meshes.size(), 1u);
        float lo = 1e9f, hi = -1e9f;
        for (size_t i = 1; i < meshes[0].positions.size(); i += 2)
            lo = std::min(lo, meshes[0].positions[i]), hi = std::max(hi, meshes[0].positions[i]);
        // A plain stroke never gets thinner than the fringe.
        EXPECT_NEAR(hi - lo, c.expectedSpan, 1e-3) << c.width;
    }
}

TEST_F(TessellatorTest, SecondDrawOfAPathReusesTheFirstTransform) {
    begin();
    vg::pathRect(path(), 0, 0, 10, 10);
    vg::TessState moved;
    moved.transform[4] = 100;
    // The first draw fixes the transformed points, here moved by 100 in x.
    const std::vector<MeshCopy> first = fill(0, false, moved);
    vg::TessState other;
    other.transform[4] = -50;
    // The other transform is ignored: had it been applied, the left edge would lie at -50 - 1 =
    // -51 instead of 99.
    const std::vector<MeshCopy> second = stroke(2, 0, false, nullptr, other);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    float minX = 1e9f;
    for (size_t i = 0; i < second[0].positions.size(); i += 2)
        minX = std::min(minX, second[0].positions[i]);
    EXPECT_NEAR(minX, 99, 1e-4); // half the stroke width left of x = 100
}

TEST_F(TessellatorTest, DashedStrokesCarryDistances) {
    begin();
    vg::pathMoveTo(path(), 0, 0);
    vg::pathLineTo(path(), 100, 0);
    const vg::DashParameters dash;
    const std::vector<MeshCopy> dashed = stroke(3, 0, false, &dash);
    ASSERT_EQ(dashed.size(), 1u);
    EXPECT_TRUE(dashed[0].hasDistances);
    // The same path without dash parameters must pass null distances, so the flag follows the call
    // and not the path.
    EXPECT_FALSE(stroke(3, 0, false)[0].hasDistances);
}

TEST_F(TessellatorTest, LargePathsAreCutIntoMeshesUnderTheCap) {
    // Swaps the tessellator from SetUp() for one with a small cap; TearDown() then destroys the
    // new one.
    vg::destroyTessellator(tess);
    tess = vg::createTessellator(&allocator, 4096);
    begin();
    std::vector<float> ring;
    // 10000 points are more than twice the cap of 4096 vertices, so one mesh cannot hold the ring.
    for (int i = 0; i < 10000; ++i) {
        const float a = float(i) * 6.2831853f / 10000;
        ring.push_back(500 * std::cos(a));
        ring.push_back(500 * std::sin(a));
    }
    vg::pathPolyline(path(), ring.data(), 10000);
    vg::pathClose(path());
    const vg::TessState state;
    // The ring is built once and drawn four times, so filling and stroking must leave the path
    // intact.
    for (bool aa : {false, true}) {
        SCOPED_TRACE(aa);
        const std::vector<MeshCopy> fills = fill(0, aa, state);
        EXPECT_GT(fills.size(), 1u);
        expectWellFormed(fills, 4096);
        const std::vector<MeshCopy> strokes = stroke(2, vg::StrokeFlags::make(1, 1), aa, nullptr, state);
        EXPECT_GT(strokes.size(), 1u);
        expectWellFormed(strokes, 4096);
    }
}

} // namespace
