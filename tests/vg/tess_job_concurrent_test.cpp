#include "mesh_backend.h"
#include "vg_test_support.h"

#include "vg/command_list.h"
#include "vg/command_list_cache.h"
#include "vg/command_list_replay.h"
#include "vg/tess_job.h"

#include <gtest/gtest.h>

namespace {

using vgtest::ContextFixture;

constexpr int kSquares = 20;

void recordSquares(vg::Context* ctx, vg::CommandListHandle list) {
    for (int i = 0; i < kSquares; ++i) {
        vg::clBeginPath(ctx, list);
        vg::clRect(ctx, list, float(i % 5) * 12, float(i / 5) * 12, 10, 10);
        vg::clFillPath(ctx, list, vg::rgba(200, uint8_t(i), 0, 255), 0);
    }
}

uint32_t indicesDrawn(const vgtest::CapturedFrame& frame) {
    uint32_t total = 0;
    for (const vg::DrawCommand& c : frame.commands)
        total += c.numIndices;
    return total;
}

// Workers rebuild the cache while the drawing thread keeps submitting at
// alternating scales, grows the list under the copy or records it anew.
// Every frame draws every square (stale, adopted or rebuilt), and all jobs,
// copies and meshes are released by whoever sees them last.
TEST(TessJobConcurrent, BackgroundRebuildsRaceNewRecordings) {
    ContextFixture f;
    vgtest::MeshBackend meshes(f.ctx);
    vgtest::ThreadRunner runner(f.ctx);
    const vg::CommandListHandle list = vg::createCommandList(f.ctx, vg::CommandListFlags::Cacheable);
    recordSquares(f.ctx, list);
    for (int iteration = 0; iteration < 200; ++iteration) {
        f.begin();
        vg::transformScale(f.ctx, iteration % 2 == 0 ? 1.0f : 2.5f, iteration % 2 == 0 ? 1.0f : 2.5f);
        vg::submitCommandList(f.ctx, list);
        const vgtest::CapturedFrame frame = f.end();
        ASSERT_EQ(indicesDrawn(frame), uint32_t(kSquares) * 6) << "iteration " << iteration;
        if (iteration % 3 == 0) {
            vg::resetCommandList(f.ctx, list); // abandons a job in any state
            recordSquares(f.ctx, list);
        } else {
            for (int i = 0; i < 40; ++i) // grows the buffer while a job may copy it
                vg::clSetMiterLimit(f.ctx, list, 4.0f);
        }
        vg::frame(f.ctx);
    }
    // Settle: one job at scale 3, adopted exactly once.
    vg::resetCommandList(f.ctx, list);
    recordSquares(f.ctx, list);
    f.begin();
    vg::submitCommandList(f.ctx, list); // built here, at scale 1
    f.end();
    f.begin();
    vg::transformScale(f.ctx, 3, 3);
    vg::submitCommandList(f.ctx, list); // dispatches and draws stale
    f.end();
    runner.join();
    const uint32_t adopted = f.ctx->liveStats.asyncBuilds;
    for (int i = 0; i < 2; ++i) {
        f.begin();
        vg::transformScale(f.ctx, 3, 3);
        vg::submitCommandList(f.ctx, list);
        EXPECT_EQ(indicesDrawn(f.end()), uint32_t(kSquares) * 6);
    }
    EXPECT_EQ(f.ctx->liveStats.asyncBuilds, adopted + 1);
    EXPECT_FLOAT_EQ(vg::getCommandList(f.ctx, list)->cache->scale, 3.0f);
    vg::destroyCommandList(f.ctx, list);
    vg::frame(f.ctx);
    runner.join();
    EXPECT_EQ(f.ctx->pendingJobs->load(), 0u);
    EXPECT_EQ(meshes.live(), 0);
}

} // namespace
