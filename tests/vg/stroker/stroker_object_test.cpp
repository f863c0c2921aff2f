/*
 * Covers the stroker as an object: its creation defaults, how many meshes its operations deliver,
 * and how it keeps its buffers. The counting allocator supplies the evidence, with live showing
 * what is still held and calls showing whether anything grew. The buffer tests run several kinds
 * of operation on one stroker, since they share its arrays.
 */
#include "stroker_fixture.h"

using namespace stroker_test;

namespace {

TEST(StrokerObject, CreationClampsTheCapAndSetsDefaults) {
    CountingAllocator allocator;
    struct Case {
        uint32_t asked;
        uint32_t cap;
    };
    // Requests above 0xFFFF are cut to it, which keeps every vertex within reach of the 16-bit
    // mesh indices; 4096 passes unchanged.
    for (const Case& c : {Case{100000, 0xFFFF}, Case{65536, 0xFFFF}, Case{4096, 4096}}) {
        vg::Stroker* s = vg::createStroker(&allocator, c.asked);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->vertexCap, c.cap);
        EXPECT_EQ(s->allocator, &allocator);
        EXPECT_FLOAT_EQ(s->fringeWidth, 1.0f);
        EXPECT_FLOAT_EQ(s->scale, 1.0f);
        EXPECT_FLOAT_EQ(s->tessTolerance, 0.25f);
        // Creation leaves these arrays and the tessellator unallocated.
        EXPECT_EQ(s->positions, nullptr);
        EXPECT_EQ(s->distances, nullptr);
        EXPECT_EQ(s->tess, nullptr);
        // The arguments are scale, tolerance and fringe width, in that order; three different
        // values would reveal a swap.
        vg::strokerReset(s, 2.0f, 0.125f, 0.5f);
        EXPECT_FLOAT_EQ(s->scale, 2.0f);
        EXPECT_FLOAT_EQ(s->tessTolerance, 0.125f);
        EXPECT_FLOAT_EQ(s->fringeWidth, 0.5f);
        vg::destroyStroker(s);
    }
    EXPECT_EQ(allocator.live, 0);
}

class StrokerBuffers : public StrokerTest {};

TEST_F(StrokerBuffers, OneCallbackPerOperationUnderTheCapAndNoneWhenEmpty) {
    const std::vector<float> xy = {0, 0, 10, 0, 10, 10, 20, 5};
    vg::strokerPolylineStroke(s, xy.data(), 4, false, 2, vg::LineCap::Round, vg::LineJoin::Round, 4, true,
                              log.callback());
    vg::strokerPolylineStrokeAA(s, xy.data(), 4, true, 0xFF000000u, 3, vg::LineCap::Butt, vg::LineJoin::Miter, 4,
                                false, log.callback());
    vg::strokerPolylineStrokeAAThin(s, xy.data(), 4, false, 0xFF000000u, vg::LineCap::Butt, vg::LineJoin::Bevel, 4,
                                    false, log.callback());
    vg::strokerConvexFillAA(s, xy.data(), 4, 0xFF000000u, log.callback());
    // Four operations well below the cap give one mesh each.
    EXPECT_EQ(log.meshes.size(), 4u);
    // A dashed stroke before leaves the distance array, but plain meshes
    // after it do not carry it.
    EXPECT_TRUE(log.meshes[0].hasDistances);
    EXPECT_FALSE(log.meshes[1].hasDistances);

    log.clear();
    // The pointer is valid and only the count is zero, so the count alone must suppress the
    // callback.
    vg::strokerPolylineStroke(s, xy.data(), 0, false, 2, vg::LineCap::Round, vg::LineJoin::Round, 4, false,
                              log.callback());
    vg::strokerPolylineStrokeAA(s, xy.data(), 0, true, 0xFF000000u, 3, vg::LineCap::Butt, vg::LineJoin::Miter, 4,
                                false, log.callback());
    EXPECT_TRUE(log.meshes.empty());
}

TEST_F(StrokerBuffers, ArraysAreReusedOnceGrown) {
    std::vector<float> xy;
    for (int i = 0; i < 500; ++i) {
        xy.push_back(float(i));
        xy.push_back(float(i % 7));
    }
    // Strokes with colours and distances, a waveform and a plain fill, so the optional arrays have
    // to grow too. The log is left to pile up because no mesh is inspected.
    auto strokeAll = [&] {
        vg::strokerPolylineStrokeAA(s, xy.data(), 500, false, 0xFF000000u, 3, vg::LineCap::Round,
                                    vg::LineJoin::Round, 4, true, log.callback());
        vg::strokerWaveformAA(s, xy.data(), 250, 0, 1, 0xFF000000u, 0xFF000000u, log.callback());
        vg::strokerConvexFill(s, xy.data(), 500, log.callback());
    };
    strokeAll();
    // Taken after the first pass, which is allowed to allocate. The second has the same sizes, so
    // any further call would mean that buffers were dropped or regrown.
    const int calls = allocator.calls;
    strokeAll();
    EXPECT_EQ(allocator.calls, calls);
    EXPECT_LE(s->numVertices, s->vertexCapacity);
    // Distances are indexed by vertex, so their array has to keep pace with the vertex capacity.
    EXPECT_EQ(s->distanceCapacity, s->vertexCapacity);
}

} // namespace
