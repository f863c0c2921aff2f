#include <cmath>
#include <limits>

#include "stroker_fixture.h"

using namespace stroker_test;
using vg::Vec2;

namespace {

constexpr uint32_t kTop = 0xFF0000FFu;    // on the second value's edge
constexpr uint32_t kBottom = 0x80FF0000u; // on the first value's edge

class Waveform : public StrokerTest {
protected:
    void band(const std::vector<float>& samples, float x0, float dx, bool aa) {
        const auto n = uint32_t(samples.size() / 2);
        if (aa) {
            vg::strokerWaveformAA(s, samples.data(), n, x0, dx, kTop, kBottom, log.callback());
        } else {
            vg::strokerWaveform(s, samples.data(), n, x0, dx, kTop, kBottom, log.callback());
        }
        expectWellFormed(log.meshes, std::max<uint32_t>(s->vertexCap, 8));
        for (const CopiedMesh& m : log.meshes) {
            EXPECT_TRUE(m.hasColors);
            EXPECT_FALSE(m.hasDistances);
        }
        EXPECT_EQ(s->numVertices, 0u);
    }
};

TEST_F(Waveform, TooFewOrUnusableSamplesDrawNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (bool aa : {false, true}) {
        band({}, 0, 1, aa);
        band({1, 2}, 0, 1, aa);
        band({1, 2, nan, 3}, 0, 1, aa);
        band({1, 2, 3, 4}, std::numeric_limits<float>::infinity(), 1, aa);
        band({1, 2, 3, 4}, 0, nan, aa);
    }
    EXPECT_TRUE(log.meshes.empty());
}

TEST_F(Waveform, PlainBandJoinsColumnsWithTwoTriangles) {
    band({1, 5, 2, 6}, 10, 4, false);
    ASSERT_EQ(log.meshes.size(), 1u);
    const CopiedMesh& m = log.meshes[0];
    const std::vector<Vec2> want = {{10, 5}, {10, 1}, {14, 6}, {14, 2}};
    for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(near(m.positions[i], want[i])) << i;
    EXPECT_EQ(m.colors, (std::vector<uint32_t>{kTop, kBottom, kTop, kBottom}));
    EXPECT_EQ(m.indices, (std::vector<uint16_t>{0, 2, 3, 0, 3, 1}));
}

TEST_F(Waveform, AntiAliasedBandHasAFringeOutsideEachEdge) {
    band({0, 10, 0, 10}, 0, 5, true);
    ASSERT_EQ(log.meshes.size(), 1u);
    EXPECT_EQ(log.meshes[0].positions.size(), 8u);
    EXPECT_EQ(log.meshes[0].indices.size(), 18u);

    // A flat band: fringes exactly one unit beyond each edge at every
    // column, even with a fringe width below one.
    vg::strokerReset(s, 1, 0.25f, 0.5f);
    log.clear();
    band({0, 10, 0, 10, 0, 10, 0, 10}, 0, 3, true);
    const CopiedMesh& m = log.meshes.at(0);
    for (size_t c = 0; c < 4; ++c) {
        EXPECT_TRUE(near(m.positions[4 * c + 0], {3.0f * float(c), 11}));
        EXPECT_TRUE(near(m.positions[4 * c + 1], {3.0f * float(c), 10}));
        EXPECT_TRUE(near(m.positions[4 * c + 2], {3.0f * float(c), 0}));
        EXPECT_TRUE(near(m.positions[4 * c + 3], {3.0f * float(c), -1}));
        EXPECT_EQ(m.colors[4 * c + 0], kTop & 0xFFFFFF);
        EXPECT_EQ(m.colors[4 * c + 1], kTop);
        EXPECT_EQ(m.colors[4 * c + 2], kBottom);
        EXPECT_EQ(m.colors[4 * c + 3], kBottom & 0xFFFFFF);
    }
}

TEST_F(Waveform, SpikeFallsBackToTheChordNormal) {
    // The middle column's second value jumps far off its neighbours, whose
    // segments are short against the fringe: its fringe follows the chord.
    band({0, 1, 0, 40, 0, 1}, 0, 0.5f, true);
    const CopiedMesh& m = log.meshes.at(0);
    // The chord from column 0 to column 2 is horizontal: its left normal is +y.
    EXPECT_TRUE(near(m.positions[4], {0.5f, 41}));
    // Identical samples with no column step keep the strip well formed.
    log.clear();
    band({3, 3, 3, 3, 3, 3}, 0, 0, true);
    EXPECT_EQ(log.meshes.size(), 1u);
}

TEST_F(Waveform, SmallCapRestartsFromTheLastColumn) {
    struct Case {
        bool aa;
        uint32_t cap;
        size_t perColumn;
    };
    for (const Case& c : {Case{false, 6, 2}, Case{true, 10, 4}}) {
        recreate(c.cap);
        log.clear();
        std::vector<float> samples;
        for (int i = 0; i < 9; ++i) {
            samples.push_back(float(i % 3));
            samples.push_back(10.0f + float(i % 2));
        }
        band(samples, 0, 2, c.aa);
        ASSERT_GT(log.meshes.size(), 2u);
        for (size_t m = 1; m < log.meshes.size(); ++m) {
            const CopiedMesh& prev = log.meshes[m - 1];
            for (size_t k = 0; k < c.perColumn; ++k) {
                EXPECT_TRUE(near(log.meshes[m].positions[k], prev.positions[prev.positions.size() - c.perColumn + k]));
                EXPECT_EQ(log.meshes[m].colors[k], prev.colors[prev.colors.size() - c.perColumn + k]);
            }
        }
        size_t columns = 0;
        for (const CopiedMesh& m : log.meshes) columns += m.positions.size() / c.perColumn - 1;
        EXPECT_EQ(columns + 1, 9u);
    }
}

TEST_F(Waveform, AntiAliasedCoverageOfASineBand) {
    std::vector<float> samples;
    for (int i = 0; i <= 60; ++i) {
        const float y = 30 + 10 * std::sin(float(i) * 0.1f);
        samples.push_back(y - 6);
        samples.push_back(y + 6);
    }
    vg::strokerWaveformAA(s, samples.data(), 61, 5, 1, 0xFFFFFFFFu, 0xFFFFFFFFu, log.callback());
    Raster r(70, 60);
    r.drawAll(log.meshes);
    // The fringe lies wholly outside the band: covered is the band grown
    // by half a fringe.
    const auto analytic = analyticCoverage(r, [](float x, float y) {
        if (x < 5 || x > 65) return false;
        const float mid = 30 + 10 * std::sin((x - 5) * 0.1f);
        return std::fabs(y - mid) <= 6.5f;
    });
    const CoverageError e = compareCoverage(r, analytic);
    // Columns at both ends have no fringe across x: only the band's rows are
    // compared there, and tolerances cover the sampling at pixel centres.
    EXPECT_LT(std::fabs(e.totalDifference), 0.02f * e.analyticTotal);
    for (int y = 0; y < 60; ++y)
        for (int x = 7; x < 63; ++x)
            EXPECT_NEAR(r.at(x, y), analytic[size_t(y) * 70 + size_t(x)], 0.25f) << x << ", " << y;
}

} // namespace
