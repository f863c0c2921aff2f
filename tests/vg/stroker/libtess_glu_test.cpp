/*
 * Feeds contours to the tessellator and checks the vertices, elements and chunks it returns. The
 * fixture connects it to Heap, which counts bytes and can refuse a request, so running out of
 * memory can be staged. A run follows a fixed order: add contours, set the cap if needed,
 * tessellate, then read the results. Tessellating uses up the contours, so a repeated run adds
 * them again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

#include "vg/libtess_glu.h"

// The tessellator adapter on its own, on the C heap: chunk numbering and
// limits, boundary output and the budget kept through the callbacks.

namespace {

// Blocks are kept until the heap itself goes away. The byte count is thus the sum of all requests
// granted so far, not the memory in use.
struct Heap {
    std::vector<void*> blocks;
    size_t bytes = 0;
    size_t budget = SIZE_MAX;
    ~Heap() {
        for (void* b : blocks) std::free(b);
    }
    static void* alloc(void* user, unsigned size) {
        auto* h = static_cast<Heap*>(user);
        // A refused request changes neither the count nor the list, so a later smaller one may
        // still succeed.
        if (h->bytes + size > h->budget) return nullptr;
        h->bytes += size;
        h->blocks.push_back(std::malloc(size));
        return h->blocks.back();
    }
    // Does nothing on purpose: the destructor frees each recorded block, and freeing here too
    // would release it twice.
    static void release(void*, void*) {}
};

class Tessellator : public ::testing::Test {
protected:
    void SetUp() override {
        TESSalloc a{};
        a.memalloc = Heap::alloc;
        a.memfree = Heap::release;
        a.userData = &heap;
        tess = tessNewTess(&a);
        ASSERT_NE(tess, nullptr);
    }
    // Runs before the members are destroyed, so the heap still exists while the tessellator is
    // taken down.
    void TearDown() override { tessDeleteTess(tess); }

    // A comb: a long base with n narrow teeth, so triangles run along it.
    static std::vector<float> comb(int teeth) {
        // Three points per tooth and three for the base make 3 * teeth + 3 points, for example 303
        // for 100 teeth. No edges cross, so tessellating needs no new vertices.
        std::vector<float> xy;
        for (int i = 0; i < teeth; ++i) {
            const float x = float(i) * 4;
            xy.insert(xy.end(), {x, 0, x + 1, 10, x + 2, 0});
        }
        xy.insert(xy.end(), {float(teeth) * 4, 0, float(teeth) * 4, -5, 0, -5});
        return xy;
    }

    Heap heap;
    TESStesselator* tess = nullptr;
};

TEST_F(Tessellator, ChunksStayUnderTheCapAndRepeatBorderVertices) {
    const std::vector<float> xy = comb(100);
    // The 8 is the distance in bytes from one point to the next, two floats.
    tessAddContour(tess, 2, xy.data(), 8, int(xy.size() / 2));
    tessSetVertexCap(tess, 50);
    ASSERT_EQ(tessTesselate(tess, TESS_WINDING_NONZERO, TESS_POLYGONS, 3, 2, nullptr), 1);
    const int chunks = tessGetChunkCount(tess);
    // 303 points at no more than 50 per chunk need at least seven chunks.
    ASSERT_GT(chunks, 6);
    const TESSchunk* c = tessGetChunks(tess);
    const TESSindex* elements = tessGetElements(tess);
    const TESSreal* vertices = tessGetVertices(tess);
    int vertexEnd = 0, elementEnd = 0;
    std::set<std::pair<float, float>> distinct;
    for (int k = 0; k < chunks; ++k) {
        // Each chunk has to start where the previous one ended, for vertices and for triangles,
        // without gaps.
        EXPECT_EQ(c[k].vertexStart, vertexEnd);
        EXPECT_EQ(c[k].elementStart, elementEnd);
        EXPECT_LE(c[k].vertexCount, 50);
        // Local numbers start at 0 and come in order of first use.
        int next = 0;
        for (int e = 0; e < c[k].elementCount * 3; ++e) {
            // Chunk starts count triangles, hence the factor 3. The index itself is relative to
            // the chunk's first vertex.
            const int index = elements[(c[k].elementStart) * 3 + e];
            ASSERT_LT(index, c[k].vertexCount);
            // An index is either the next unused number or one seen before. For example 0, 1, 2,
            // 2, 1, 3 passes, while 0, 2 fails at the 2.
            if (index == next) ++next;
            EXPECT_LT(index, next);
        }
        // Reaching the vertex count means that the chunk holds no vertex its triangles leave out.
        EXPECT_EQ(next, c[k].vertexCount);
        vertexEnd += c[k].vertexCount;
        elementEnd += c[k].elementCount;
    }
    for (int v = 0; v < tessGetVertexCount(tess); ++v) distinct.insert({vertices[2 * v], vertices[2 * v + 1]});
    EXPECT_EQ(vertexEnd, tessGetVertexCount(tess));
    EXPECT_EQ(elementEnd, tessGetElementCount(tess));
    EXPECT_EQ(distinct.size(), xy.size() / 2);
    // Vertices on the border between chunks appear once in each chunk that uses them, so the total
    // exceeds the 303 distinct points.
    EXPECT_GT(vertexEnd, int(distinct.size()));
    // Input indices survive for vertices that were given.
    for (int v = 0; v < tessGetVertexCount(tess); ++v) {
        const TESSindex in = tessGetVertexIndices(tess)[v];
        ASSERT_LT(in, xy.size() / 2);
        EXPECT_EQ(xy[2 * in], vertices[2 * v]);
    }
}

TEST_F(Tessellator, CapZeroOrTooLargeMeansTheWidest16BitChunk) {
    // More than 65,534 distinct vertices: with no usable cap they still
    // come in chunks that 16-bit indices can address.
    const std::vector<float> xy = comb(22000);
    // 22000 teeth give 66003 points, 469 more than the 65534 that fit the first chunk, so the
    // three caps must all lead to two chunks.
    for (int cap : {0, 0xFFFE, 100000}) {
        tessAddContour(tess, 2, xy.data(), 8, int(xy.size() / 2));
        tessSetVertexCap(tess, cap);
        ASSERT_EQ(tessTesselate(tess, TESS_WINDING_ODD, TESS_POLYGONS, 3, 2, nullptr), 1);
        ASSERT_EQ(tessGetChunkCount(tess), 2);
        EXPECT_EQ(tessGetChunks(tess)[0].vertexCount, 0xFFFE);
    }
}

TEST_F(Tessellator, BoundaryContoursKeepTheRegionOnTheirLeft) {
    const std::vector<float> outer = {0, 0, 30, 0, 30, 30, 0, 30};
    const std::vector<float> hole = {10, 10, 20, 10, 20, 20, 10, 20};
    tessAddContour(tess, 2, outer.data(), 8, 4);
    // The hole is wound the same way as the outer square. The odd rule makes it a hole regardless,
    // and the output has to turn its direction round.
    tessAddContour(tess, 2, hole.data(), 8, 4);
    const TESSreal up[3] = {0, 0, 1};
    ASSERT_EQ(tessTesselate(tess, TESS_WINDING_ODD, TESS_BOUNDARY_CONTOURS, 1, 2, up), 1);
    ASSERT_EQ(tessGetElementCount(tess), 2);
    const TESSindex* loops = tessGetElements(tess);
    const TESSreal* v = tessGetVertices(tess);
    float areas[2];
    for (int l = 0; l < 2; ++l) {
        float twice = 0;
        // For boundary output an element is a pair: first vertex and number of vertices.
        const int base = loops[2 * l], n = loops[2 * l + 1];
        for (int i = 0; i < n; ++i) {
            const int a = base + i, b = base + (i + 1) % n;
            // Shoelace sum, positive for a counter-clockwise loop. The outer square gives 30 * 30
            // = 900 and the hole -(10 * 10) = -100.
            twice += v[2 * a] * v[2 * b + 1] - v[2 * b] * v[2 * a + 1];
        }
        areas[l] = twice / 2;
    }
    // Counter-clockwise around the filled square, clockwise around the hole.
    EXPECT_FLOAT_EQ(std::max(areas[0], areas[1]), 900);
    EXPECT_FLOAT_EQ(std::min(areas[0], areas[1]), -100);
}

TEST_F(Tessellator, FailsAsAWholeWithoutContoursOrOverBudget) {
    EXPECT_EQ(tessTesselate(tess, TESS_WINDING_ODD, TESS_POLYGONS, 3, 2, nullptr), 0);
    const std::vector<float> xy = comb(50);
    tessAddContour(tess, 2, xy.data(), 8, int(xy.size() / 2));
    // This element type is refused even with a valid contour waiting.
    EXPECT_EQ(tessTesselate(tess, TESS_WINDING_ODD, TESS_CONNECTED_POLYGONS, 3, 2, nullptr), 0);
    EXPECT_EQ(tessGetChunkCount(tess), 0);
    // The contours were consumed: nothing left to work on.
    EXPECT_EQ(tessTesselate(tess, TESS_WINDING_ODD, TESS_POLYGONS, 3, 2, nullptr), 0);
    // Any budget short of what the whole fill needs fails it, at any point.
    for (size_t budget : {size_t(1000), size_t(20000), size_t(60000), size_t(80000)}) {
        // The byte count never falls, so the allowance is set on top of what has been handed out
        // already.
        heap.budget = heap.bytes + budget;
        tessAddContour(tess, 2, xy.data(), 8, int(xy.size() / 2));
        const int ok = tessTesselate(tess, TESS_WINDING_ODD, TESS_POLYGONS, 3, 2, nullptr);
        // Only the smallest budget has to fail. The larger ones may succeed, but a failure must
        // leave no partial result behind.
        if (budget == 1000) {
            EXPECT_EQ(ok, 0);
        }
        if (!ok) {
            EXPECT_EQ(tessGetVertices(tess), nullptr);
            EXPECT_EQ(tessGetChunkCount(tess), 0);
        }
    }
    // After the failed runs the same tessellator must work again once memory is available.
    heap.budget = SIZE_MAX;
    tessAddContour(tess, 2, xy.data(), 8, int(xy.size() / 2));
    EXPECT_EQ(tessTesselate(tess, TESS_WINDING_ODD, TESS_POLYGONS, 3, 2, nullptr), 1);
}

} // namespace
