/*
 * Draws the same scenes first on one thread and then on four at once, and requires bit-for-bit
 * equal output. drawScene() is a function of its seed alone and owns its stroker and log, so a
 * difference points to state shared between strokers. The allocator is the one object the threads
 * have in common.
 */
#include <cmath>
#include <thread>

#include "stroker_fixture.h"

using namespace stroker_test;

// Background tessellation gives every worker a stroker of its own; nothing in
// the stroker or its tessellator may be shared between them.

namespace {

std::vector<CopiedMesh> drawScene(vgu::AllocatorI* allocator, int seed) {
    // The low cap of 300 makes operations flush part way, so carrying state across a flush is
    // exercised as well.
    vg::Stroker* s = vg::createStroker(allocator, 300);
    MeshLog log;
    for (int round = 0; round < 20; ++round) {
        std::vector<float> xy;
        for (int i = 0; i < 80; ++i) {
            const float a = float(i) * 0.31f + float(seed + round);
            // Every third point is pulled towards x = 50, which gives the fill a jagged outline
            // instead of a smooth one.
            xy.push_back(50 + 40 * std::cos(a) * (i % 3 ? 1.0f : 0.6f));
            xy.push_back(50 + 40 * std::sin(a * 1.3f));
        }
        vg::strokerPolylineStrokeAA(s, xy.data(), 80, round % 2 == 0, 0xFF000000u, 3, vg::LineCap::Round,
                                    vg::LineJoin::Round, 4, round % 3 == 0, log.callback());
        vg::strokerConcaveFillBegin(s);
        vg::strokerConcaveFillAddContour(s, xy.data(), 80);
        vg::strokerConcaveFillEndAA(s, 0xFF000000u, vg::FillRule(round % 2), log.callback());
    }
    vg::destroyStroker(s);
    return log.meshes;
}

bool sameMeshes(const std::vector<CopiedMesh>& a, const std::vector<CopiedMesh>& b) {
    if (a.size() != b.size()) return false;
    for (size_t m = 0; m < a.size(); ++m) {
        // The flags for colours and distances need no comparison of their own, as an absent array
        // is copied as an empty vector.
        if (a[m].indices != b[m].indices || a[m].colors != b[m].colors || a[m].distances != b[m].distances)
            return false;
        if (a[m].positions.size() != b[m].positions.size()) return false;
        for (size_t v = 0; v < a[m].positions.size(); ++v)
            if (a[m].positions[v].x != b[m].positions[v].x || a[m].positions[v].y != b[m].positions[v].y)
                return false;
    }
    return true;
}

TEST(StrokerConcurrent, StrokersOnSeveralThreadsGiveTheirSingleThreadedMeshes) {
    // Called from all threads at once, so it must allow that. CountingAllocator would not do here,
    // since its counters are plain ints.
    vgu::DefaultAllocator allocator;
    constexpr int kThreads = 4;
    std::vector<std::vector<CopiedMesh>> expected;
    for (int t = 0; t < kThreads; ++t) expected.push_back(drawScene(&allocator, t));
    // Sized before any thread starts, so each one writes its own element and the vector never
    // reallocates.
    std::vector<std::vector<CopiedMesh>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] { got[size_t(t)] = drawScene(&allocator, t); });
    // The results may be read only after every join.
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) {
        // 20 rounds of two operations give 40 meshes without flushing, so more than 40 shows that
        // the cap was reached.
        EXPECT_GT(expected[size_t(t)].size(), 40u);
        EXPECT_TRUE(sameMeshes(got[size_t(t)], expected[size_t(t)])) << t;
    }
}

} // namespace
