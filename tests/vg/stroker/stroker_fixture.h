#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "vg/stroker.h"
#include "vg/vg_allocator.h"

// Shared pieces of the stroker tests: a heap allocator that counts live
// blocks, a callback that copies every delivered mesh, and checks every mesh
// must pass whatever produced it.

namespace stroker_test {

class CountingAllocator : public vgu::AllocatorI {
public:
    void* realloc(void* ptr, size_t size, size_t, const char*, uint32_t) override {
        if (size == 0) {
            if (ptr != nullptr) --live;
            std::free(ptr);
            return nullptr;
        }
        if (ptr == nullptr) ++live;
        ++calls;
        return std::realloc(ptr, size);
    }
    int live = 0;
    int calls = 0; // allocations and resizes
};

struct CopiedMesh {
    std::vector<vg::Vec2> positions;
    std::vector<uint32_t> colors;
    std::vector<float> distances;
    std::vector<uint16_t> indices;
    bool hasColors = false;
    bool hasDistances = false;

    uint32_t alpha(uint32_t v) const { return colors[v] >> 24; }
};

class MeshLog {
public:
    vg::FlushCallback callback() { return {this, &MeshLog::receive}; }

    std::vector<CopiedMesh> meshes;

    size_t totalVertices() const;
    size_t totalIndices() const;
    void clear() { meshes.clear(); }

private:
    static void receive(void* user, vg::Mesh* mesh);
};

// Every index inside its mesh, index counts in threes, every position (and
// distance) finite, no mesh above the cap, no empty mesh.
void expectWellFormed(const std::vector<CopiedMesh>& meshes, uint32_t vertexCap);

// A stroker on a counting allocator, released at the end of each test.
class StrokerTest : public ::testing::Test {
protected:
    void SetUp() override { s = vg::createStroker(&allocator, 0xFFFF); }
    void TearDown() override {
        vg::destroyStroker(s);
        EXPECT_EQ(allocator.live, 0);
    }
    void recreate(uint32_t cap) {
        vg::destroyStroker(s);
        s = vg::createStroker(&allocator, cap);
    }

    CountingAllocator allocator;
    vg::Stroker* s = nullptr;
    MeshLog log;
};

bool near(vg::Vec2 a, vg::Vec2 b, float tolerance = 1e-4f);

// Distance from (x, y) to a polyline of x, y pairs.
float distanceToPolyline(const std::vector<float>& xy, bool closed, float x, float y);

// Coverage of a unit-pixel grid, width x height, from meshes: each triangle
// is sampled at pixel centres, alpha interpolated from the vertex colours
// (meshes without colours are opaque) and composited over what is there.
class Raster {
public:
    Raster(int width, int height, float originX = 0.0f, float originY = 0.0f);
    void draw(const CopiedMesh& mesh);
    void drawAll(const std::vector<CopiedMesh>& meshes) {
        for (const CopiedMesh& m : meshes) draw(m);
    }
    float at(int x, int y) const { return cover_[size_t(y) * size_t(width_) + size_t(x)]; }
    float total() const;
    int width() const { return width_; }
    int height() const { return height_; }
    float originX() const { return originX_; }
    float originY() const { return originY_; }

private:
    int width_;
    int height_;
    float originX_;
    float originY_;
    std::vector<float> cover_;
};

// Exact-enough coverage of each pixel of an analytic shape, by 8 x 8
// supersampling of inside(x, y).
template <typename Inside>
std::vector<float> analyticCoverage(const Raster& r, Inside inside) {
    std::vector<float> out(size_t(r.width()) * size_t(r.height()));
    constexpr int kSub = 8;
    for (int y = 0; y < r.height(); ++y) {
        for (int x = 0; x < r.width(); ++x) {
            int hits = 0;
            for (int sy = 0; sy < kSub; ++sy) {
                for (int sx = 0; sx < kSub; ++sx) {
                    const float px = r.originX() + float(x) + (float(sx) + 0.5f) / kSub;
                    const float py = r.originY() + float(y) + (float(sy) + 0.5f) / kSub;
                    hits += inside(px, py) ? 1 : 0;
                }
            }
            out[size_t(y) * size_t(r.width()) + size_t(x)] = float(hits) / float(kSub * kSub);
        }
    }
    return out;
}

// Largest per-pixel difference and the difference of the totals.
struct CoverageError {
    float worstPixel;
    float totalDifference;
    float analyticTotal;
};
CoverageError compareCoverage(const Raster& r, const std::vector<float>& analytic);

} // namespace stroker_test
