/*
 * Implements the mesh log, the geometry checks and a small software rasteriser for the stroker
 * tests. The callback turns each delivered mesh into a CopiedMesh, which the checks and
 * Raster::draw() then read after the stroker has moved on. Raster accumulates coverage over
 * successive draws, and compareCoverage() sets the result against an array of the same size and
 * row order. Raster::draw() indexes positions unchecked, so a mesh should pass expectWellFormed()
 * first.
 */
#include "stroker_fixture.h"

#include <algorithm>

namespace stroker_test {

size_t MeshLog::totalVertices() const {
    size_t n = 0;
    for (const CopiedMesh& m : meshes) n += m.positions.size();
    return n;
}

size_t MeshLog::totalIndices() const {
    size_t n = 0;
    for (const CopiedMesh& m : meshes) n += m.indices.size();
    return n;
}

// The arrays belong to the stroker, which reuses them for later operations, so everything is
// copied before returning. A null colour or distance pointer means the mesh has none, and the
// flags keep that fact.
void MeshLog::receive(void* user, vg::Mesh* mesh) {
    auto* log = static_cast<MeshLog*>(user);
    CopiedMesh copy;
    copy.positions.assign(mesh->positions, mesh->positions + mesh->numVertices);
    copy.hasColors = mesh->colors != nullptr;
    if (copy.hasColors) copy.colors.assign(mesh->colors, mesh->colors + mesh->numVertices);
    copy.hasDistances = mesh->distances != nullptr;
    if (copy.hasDistances) copy.distances.assign(mesh->distances, mesh->distances + mesh->numVertices);
    if (mesh->numIndices != 0) copy.indices.assign(mesh->indices, mesh->indices + mesh->numIndices);
    log->meshes.push_back(std::move(copy));
}

// A failed ASSERT leaves only this function; the calling test carries on.
void expectWellFormed(const std::vector<CopiedMesh>& meshes, uint32_t vertexCap) {
    for (size_t m = 0; m < meshes.size(); ++m) {
        const CopiedMesh& mesh = meshes[m];
        SCOPED_TRACE(::testing::Message() << "mesh " << m);
        EXPECT_GT(mesh.positions.size(), 0u);
        EXPECT_LE(mesh.positions.size(), vertexCap);
        EXPECT_EQ(mesh.indices.size() % 3, 0u);
        for (uint16_t i : mesh.indices) {
            ASSERT_LT(i, mesh.positions.size());
        }
        for (const vg::Vec2& p : mesh.positions) {
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        }
        for (float d : mesh.distances) {
            ASSERT_TRUE(std::isfinite(d));
        }
    }
}

// Distance from (x, y) to a polyline.
float distanceToPolyline(const std::vector<float>& xy, bool closed, float x, float y) {
    // Also the result for an open path of fewer than two points, which has no segment to measure.
    float best = 1e30f;
    const size_t n = xy.size() / 2;
    // Adding to i instead of subtracting from n keeps the unsigned arithmetic from wrapping when n
    // is 0. A closed path runs one step further, and the modulo leads it back to point 0.
    for (size_t i = 0; i + (closed ? 0 : 1) < n; ++i) {
        const size_t j = (i + 1) % n;
        const float ax = xy[2 * i], ay = xy[2 * i + 1], bx = xy[2 * j], by = xy[2 * j + 1];
        // Projects the point on the segment and clamps to its ends. For (0, 0) to (10, 0) and the
        // point (13, 4), t is 1.3, clamped to 1, and the distance is hypot(3, 4) = 5. The 1e-12
        // floor avoids 0 / 0 on a repeated point, where t becomes 0.
        const float t = std::clamp(((x - ax) * (bx - ax) + (y - ay) * (by - ay)) /
                                       std::max((bx - ax) * (bx - ax) + (by - ay) * (by - ay), 1e-12f),
                                   0.0f, 1.0f);
        best = std::min(best, std::hypot(x - ax - t * (bx - ax), y - ay - t * (by - ay)));
    }
    return best;
}

// Compares per axis, so the accepted region is a square. A NaN makes it false.
bool near(vg::Vec2 a, vg::Vec2 b, float tolerance) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}

Raster::Raster(int width, int height, float originX, float originY)
    : width_(width), height_(height), originX_(originX), originY_(originY),
      cover_(size_t(width) * size_t(height), 0.0f) {}

void Raster::draw(const CopiedMesh& mesh) {
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const uint16_t ia = mesh.indices[t], ib = mesh.indices[t + 1], ic = mesh.indices[t + 2];
        const vg::Vec2 a = mesh.positions[ia], b = mesh.positions[ib], c = mesh.positions[ic];
        // Twice the signed area. The weights below are divided by it with its sign, so both
        // windings are drawn; near-zero triangles are skipped to avoid dividing by almost nothing.
        const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (std::fabs(area) < 1e-9f) continue;
        const float alphaA = mesh.hasColors ? float(mesh.alpha(ia)) / 255.0f : 1.0f;
        const float alphaB = mesh.hasColors ? float(mesh.alpha(ib)) / 255.0f : 1.0f;
        const float alphaC = mesh.hasColors ? float(mesh.alpha(ic)) / 255.0f : 1.0f;
        // Clamped to the grid, which leaves an empty range for a triangle wholly outside it.
        const int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x}) - originX_)));
        const int x1 = std::min(width_ - 1, int(std::ceil(std::max({a.x, b.x, c.x}) - originX_)));
        const int y0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y}) - originY_)));
        const int y1 = std::min(height_ - 1, int(std::ceil(std::max({a.y, b.y, c.y}) - originY_)));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                // Centres nudged off the half-integers that test shapes use,
                // so that no centre lies on a shared edge.
                const float px = originX_ + float(x) + 0.5f + 1.3e-3f;
                const float py = originY_ + float(y) + 0.5f + 0.7e-3f;
                // Barycentric weights, negative outside the opposite edge. In the triangle (0, 0),
                // (4, 0), (0, 4), the point (1, 1) gives 0.5, 0.25 and 0.25.
                const float wa = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
                const float wb = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
                const float wc = 1.0f - wa - wb;
                if (wa < 0.0f || wb < 0.0f || wc < 0.0f) continue;
                float& cover = cover_[size_t(y) * size_t(width_) + size_t(x)];
                // Overlaps keep the larger value instead of adding up: two triangles of 0.5 leave
                // 0.5.
                cover = std::max(cover, wa * alphaA + wb * alphaB + wc * alphaC);
            }
        }
    }
}

float Raster::total() const {
    float sum = 0.0f;
    for (float c : cover_) sum += c;
    return sum;
}

// The total is signed, positive when the raster covers more, so opposite errors cancel. Pixels of
// 1 and 0 against 0.5 each give a worst pixel of 0.5 and a total difference of 0.
CoverageError compareCoverage(const Raster& r, const std::vector<float>& analytic) {
    CoverageError e{0.0f, 0.0f, 0.0f};
    float rasterTotal = 0.0f;
    for (int y = 0; y < r.height(); ++y) {
        for (int x = 0; x < r.width(); ++x) {
            const float want = analytic[size_t(y) * size_t(r.width()) + size_t(x)];
            e.worstPixel = std::max(e.worstPixel, std::fabs(r.at(x, y) - want));
            e.analyticTotal += want;
            rasterTotal += r.at(x, y);
        }
    }
    e.totalDifference = rasterTotal - e.analyticTotal;
    return e;
}

} // namespace stroker_test
