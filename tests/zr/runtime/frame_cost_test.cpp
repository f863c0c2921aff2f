/*
 * Feeds frames into the cost accumulator and checks its sums, peaks, threshold counts and latest
 * readings. Frame work is the measured time less the excluded driver time, and not below zero.
 */
#include "vg/vg_context.h"
#include "zr/runtime/frame_cost.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

// The three upload sizes are fixed to add up to 123 and the two buffer sizes to 1200, so the tests
// can recognise the sums.
vg::Stats rendererFrame(uint32_t triangles, uint32_t draws, uint32_t stale, uint32_t scratch) {
    vg::Stats s{};
    s.triangles = triangles;
    s.drawCommands = draws;
    s.staleCacheDraws = stale;
    s.vertexUploadBytes = 100;
    s.indexUploadBytes = 20;
    s.residentUploadBytes = 3;
    s.vertexPoolBytes = 1000;
    s.indexBufferBytes = 200;
    s.scratchBytes = scratch;
    return s;
}

TEST(FrameCostTest, DriverWorkIsKeptApartFromFrameTime) {
    struct Frame {
        int64_t cpuNs;
        int64_t excludedNs;
        int32_t timeoutMs;
    };
    // 1 ms, 9 ms of which 1 ms is driver work, 20 ms, and a frame whose
    // driver time exceeds the measured time (counted as no frame work).
    const Frame frames[] = {{1000000, 0, 16}, {9000000, 1000000, 0}, {20000000, 0, 5}, {500, 800, 7}};
    FrameCost cost;
    for (const Frame& f : frames)
        cost.addFrame(f.cpuNs, f.excludedNs, nullptr, f.timeoutMs);
    EXPECT_EQ(cost.frames, 4);
    // The frames count as 1, 8, 20 and 0 ms of work, 29 ms in all. The 8 ms frame is over 2 ms but
    // not over 8, so the limits are exclusive.
    EXPECT_EQ(cost.cpuNsTotal, 29000000);
    EXPECT_EQ(cost.cpuNsMax, 20000000);
    EXPECT_EQ(cost.over2ms, 2);
    EXPECT_EQ(cost.over8ms, 1);
    EXPECT_EQ(cost.over16ms, 1);
    EXPECT_EQ(cost.driverNs, 1000800);
    EXPECT_EQ(cost.timeoutMs, 7);
    EXPECT_EQ(cost.timeoutMinMs, 0);
    EXPECT_EQ(cost.trianglesTotal, 0u);
}

TEST(FrameCostTest, RendererCountersSumPeakAndKeepTheLatestReading) {
    FrameCost cost;
    const vg::Stats a = rendererFrame(300, 4, 2, 4096), b = rendererFrame(100, 9, 0, 1024);
    cost.addFrame(0, 0, &a, 16);
    cost.addFrame(0, 0, &b, 16);
    EXPECT_EQ(cost.trianglesTotal, 400u);
    EXPECT_EQ(cost.trianglesMax, 300u);
    EXPECT_EQ(cost.drawsTotal, 13u);
    EXPECT_EQ(cost.drawsMax, 9u);
    EXPECT_EQ(cost.staleFrames, 1u);
    EXPECT_EQ(cost.staleListsTotal, 2u);
    EXPECT_EQ(cost.uploadTotal, 246u);
    EXPECT_EQ(cost.uploadMax, 123u);
    // Sizes are readings, not sums: two frames of 1200 bytes still give 1200, and the later 1024
    // replaces 4096.
    EXPECT_EQ(cost.frameBytes, 1200u);
    EXPECT_EQ(cost.scratchBytes, 1024u);
    EXPECT_EQ(cost.timeoutMinMs, 16);
}

} // namespace
} // namespace zr::test
