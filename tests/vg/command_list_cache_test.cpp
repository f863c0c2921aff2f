/*
 * Checks when a cacheable command list keeps, rebuilds or replaces the meshes made from its paths.
 * Most tests record a list, submit it at one scale to fill the cache, submit it again under
 * another transform, and then read the context's live counters and the list's cache. Mesh backends
 * count the resident copies, and the runners carry out tessellation jobs either during the
 * submission or when the test says so. The order of submissions and frame calls matters
 * throughout, because build limits, job adoption and the release of old meshes depend on it.
 */
#include "mesh_backend.h"
#include "replay_scenes.h"

#include "vg/command_list_cache.h"
#include "vg/tess_job.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vgtest::ContextFixture;

// Squares stand 12 apart and are 10 wide, so they do not touch, and the blue channel tells them
// apart. A count of 0 gives an empty list for a caller that records its own content. The caller
// destroys the list.
vg::CommandListHandle squares(vg::Context* ctx, int count, uint32_t flags = vg::CommandListFlags::Cacheable) {
    const vg::CommandListHandle list = vg::createCommandList(ctx, flags);
    for (int i = 0; i < count; ++i) {
        vg::clBeginPath(ctx, list);
        vg::clRect(ctx, list, float(i) * 12, 0, 10, 10);
        vg::clFillPath(ctx, list, vg::rgba(10, 20, uint8_t(i), 255), 0);
    }
    return list;
}

// One whole frame with the scale set outside the list, so the recording stays the same and just
// the scale the cache is compared with changes.
void drawAtScale(ContextFixture& f, vg::CommandListHandle list, float scale) {
    f.begin();
    vg::transformScale(f.ctx, scale, scale);
    vg::submitCommandList(f.ctx, list);
    f.end();
}

// Each case gets its own context, because the tolerance is part of the configuration and the
// rebuild counter has to start at zero.
TEST(CommandListCache, ReusesMeshesWithinTheScaleTolerance) {
    struct Case {
        float tolerance;
        float scale;
        bool rebuilt;
    };
    // The tolerance is a factor in both directions: 1.1 accepts from 1 / 1.1 = 0.909 up to 1.1, so
    // 0.91 reuses and 0.9 rebuilds. A tolerance below 1 acts like 1, where 1.01 is already too
    // far.
    const Case cases[] = {
        {1.1f, 0.91f, false}, {1.1f, 1.1f, false}, {1.1f, 0.9f, true},   {1.1f, 1.2f, true},
        {0.5f, 1.0f, false},  {0.5f, 1.01f, true}, {2.0f, 1.99f, false}, {2.0f, 0.49f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tolerance " << c.tolerance << " scale " << c.scale);
        vg::ContextConfig config;
        config.cacheScaleTolerance = c.tolerance;
        ContextFixture f(&config);
        const vg::CommandListHandle list = squares(f.ctx, 2);
        drawAtScale(f, list, 1.0f);
        EXPECT_EQ(f.ctx->liveStats.cacheRebuilds, 1u);
        drawAtScale(f, list, c.scale);
        EXPECT_EQ(f.ctx->liveStats.cacheRebuilds, c.rebuilt ? 2u : 1u);
        // The stored scale is the one the meshes were built at, not that of the latest draw. If
        // reuse moved it, many small steps could drift far from the built scale without a rebuild.
        EXPECT_FLOAT_EQ(vg::getCommandList(f.ctx, list)->cache->scale, c.rebuilt ? c.scale : 1.0f);
        vg::destroyCommandList(f.ctx, list);
    }
}

// Drawn from the cache under a new translation, a scene gives the geometry
// that drawing it directly under that translation gives.
TEST(CommandListCache, CachedDrawsMatchImmediateDrawing) {
    for (const vgtest::Scene& scene : vgtest::replayScenes()) {
        SCOPED_TRACE(scene.name);
        ContextFixture f;
        const vg::CommandListHandle list = vgtest::recordScene(f.ctx, scene, vg::CommandListFlags::Cacheable);
        f.begin();
        vg::submitCommandList(f.ctx, list);
        f.end();
        f.begin();
        vg::transformTranslate(f.ctx, 7, 3);
        vg::submitCommandList(f.ctx, list);
        const vgtest::CapturedFrame cached = f.end();
        // Still one build after two submissions, which proves that the second frame came from the
        // cache and the comparison below is not between two fresh tessellations.
        EXPECT_EQ(f.ctx->liveStats.cacheRebuilds, 1u);
        const vg::CommandListHandle plain = vgtest::recordScene(f.ctx, scene, 0);
        f.begin();
        vg::transformTranslate(f.ctx, 7, 3);
        vg::submitCommandList(f.ctx, plain);
        const vgtest::CapturedFrame direct = f.end();
        vg::destroyCommandList(f.ctx, plain);
        std::vector<double> a = vgtest::signature(cached), b = vgtest::signature(direct);
        // Dashes are not cached: compare the geometry of the other scenes only.
        if (std::string(scene.name).find("dash") != std::string::npos) {
            EXPECT_EQ(cached.commands.size(), direct.commands.size());
            vg::destroyCommandList(f.ctx, list);
            continue;
        }
        // The sizes must agree before b is indexed by a's length. The allowed error is relative
        // above 1 and fixed below it: 0.2 for a value of 100, 0.002 for 0.5.
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_NEAR(a[i], b[i], 2e-3 * std::max(1.0, std::fabs(b[i]))) << "at " << i;
        vg::destroyCommandList(f.ctx, list);
    }
}

TEST(CommandListCache, SynchronousRebuildsAreLimitedPerFrame) {
    vg::ContextConfig config;
    // One build in a frame: of the lists with meshes, the first to ask is rebuilt and the others
    // draw the meshes they have.
    config.maxSyncCacheBuildsPerFrame = 1;
    ContextFixture f(&config);
    const vg::CommandListHandle a = squares(f.ctx, 2), b = squares(f.ctx, 3);
    const vg::CommandListHandle quads = vg::createCommandList(f.ctx, vg::CommandListFlags::Cacheable);
    vg::clFillQuad(f.ctx, quads, 0, 0, 5, 5, 0xFF0000FFu); // no meshes to keep
    for (vg::CommandListHandle h : {a, b, quads})
        drawAtScale(f, h, 1.0f);
    // Closes the round of first builds, so that the submissions below share a fresh limit.
    vg::frame(f.ctx);
    const uint32_t before = f.ctx->liveStats.cacheRebuilds;
    f.begin();
    vg::transformScale(f.ctx, 2, 2);
    // Submission order decides the outcome. List a takes the one build, b finds the limit used up
    // and is drawn from its scale 1 meshes, and quads is still rebuilt after that, since a list
    // without meshes does not count against the limit.
    for (vg::CommandListHandle h : {a, b, quads})
        vg::submitCommandList(f.ctx, h);
    f.end();
    EXPECT_EQ(f.ctx->liveStats.cacheRebuilds - before, 2u); // a, and the list without meshes
    EXPECT_EQ(f.ctx->liveStats.staleCacheDraws, 1u);
    EXPECT_FLOAT_EQ(vg::getCommandList(f.ctx, b)->cache->scale, 1.0f);
    // The next frame brings a new limit, and b, still outside the tolerance, catches up.
    vg::frame(f.ctx);
    drawAtScale(f, b, 2.0f);
    EXPECT_FLOAT_EQ(vg::getCommandList(f.ctx, b)->cache->scale, 2.0f);
    for (vg::CommandListHandle h : {a, b, quads})
        vg::destroyCommandList(f.ctx, h);
}

TEST(CommandListCache, PlainFillsBecomeResidentAndDropTheirMeshes) {
    ContextFixture f;
    vgtest::MeshBackend meshes(f.ctx);
    const vg::CommandListHandle list = squares(f.ctx, 3);
    // The fourth square has another global alpha, which has to end the merged range of the first
    // three.
    vg::clGlobalAlphaSet(f.ctx, list, 0.5f);
    vg::clBeginPath(f.ctx, list);
    vg::clRect(f.ctx, list, 0, 20, 10, 10);
    vg::clFillPath(f.ctx, list, 0xFF000000u, 0);
    drawAtScale(f, list, 1.0f);
    const vg::CommandListCache* cache = vg::getCommandList(f.ctx, list)->cache;
    ASSERT_NE(cache->residentMesh, nullptr);
    EXPECT_TRUE(cache->meshesDropped);
    EXPECT_EQ(cache->meshes, nullptr);
    // The bytes move from one counter to the other: once the backend holds the geometry and the
    // copies are dropped, the cached total is 0 and the resident total is this one mesh.
    EXPECT_EQ(f.ctx->liveStats.cachedMeshBytes, 0u);
    EXPECT_EQ(f.ctx->liveStats.residentBytes, cache->residentSize);
    EXPECT_EQ(meshes.live(), 1);

    f.begin();
    vg::transformTranslate(f.ctx, 3, 3);
    vg::submitCommandList(f.ctx, list);
    const vgtest::CapturedFrame frame = f.end();
    // Three fills in a row merge; the change of alpha starts a second range.
    ASSERT_EQ(frame.commands.size(), 2u);
    EXPECT_EQ(frame.commands[0].type, vg::DrawCommand::Type::ResidentMesh);
    // Three squares of two triangles each give 3 x 6 = 18 indices; the fourth square's range
    // starts right behind them in the same mesh.
    EXPECT_EQ(frame.commands[0].numIndices, 18u);
    EXPECT_EQ(frame.commands[1].firstIndex, 18u);
    EXPECT_FLOAT_EQ(frame.commands[1].globalAlpha, 0.5f);
    // Resident vertices stay as uploaded, so the translation travels in the command.
    EXPECT_FLOAT_EQ(frame.commands[1].transform[4], 3.0f);

    // Inside a clip path the dropped meshes cannot serve: rebuilt on the spot.
    f.begin();
    vg::beginClip(f.ctx, vg::ClipRule::In);
    vg::submitCommandList(f.ctx, list);
    vg::endClip(f.ctx);
    f.end();
    EXPECT_EQ(f.ctx->liveStats.cacheRebuilds, 2u);
    // The build made for the clip has no resident mesh, and the earlier one has been destroyed.
    EXPECT_EQ(meshes.live(), 0);
    // ...and rebuilt again outside it, without a clip built in.
    drawAtScale(f, list, 1.0f);
    EXPECT_EQ(f.ctx->liveStats.cacheRebuilds, 3u);
    EXPECT_EQ(meshes.live(), 1);
    vg::destroyCommandList(f.ctx, list);
    EXPECT_EQ(meshes.live(), 0);
    EXPECT_EQ(f.ctx->liveStats.residentBytes, 0u);
}

// A gradient fill is drawn from the kept meshes as a ColorGradient command even though a resident
// copy exists, so dropping those meshes would leave it nothing to draw from.
TEST(CommandListCache, GradientFillsKeepTheirMeshesBesideTheResidentCopy) {
    ContextFixture f;
    vgtest::MeshBackend meshes(f.ctx);
    const vg::CommandListHandle list = vg::createCommandList(f.ctx, vg::CommandListFlags::Cacheable);
    const vg::GradientHandle g = vg::clCreateLinearGradient(f.ctx, list, 0, 0, 10, 0, 0xFF0000FFu, 0xFFFF0000u);
    vg::clBeginPath(f.ctx, list);
    vg::clRect(f.ctx, list, 0, 0, 10, 10);
    vg::clFillPath(f.ctx, list, g, 0);
    drawAtScale(f, list, 1.0f);
    const vg::CommandListCache* cache = vg::getCommandList(f.ctx, list)->cache;
    EXPECT_NE(cache->residentMesh, nullptr);
    EXPECT_FALSE(cache->meshesDropped);
    f.begin();
    // Takes gradient 0 of the frame, so the list's own local gradient 0 has to come out as handle
    // 1.
    vg::createLinearGradient(f.ctx, 0, 0, 1, 1, 0, 0);
    vg::submitCommandList(f.ctx, list);
    const vgtest::CapturedFrame frame = f.end();
    ASSERT_EQ(frame.commands.size(), 1u);
    EXPECT_EQ(frame.commands[0].type, vg::DrawCommand::Type::ColorGradient);
    EXPECT_EQ(frame.commands[0].handle, 1);
    vg::destroyCommandList(f.ctx, list);
}

// With 65536 vertices the highest index is 65535 and fits 16 bits; one vertex more needs 32. Two
// meshes are added because their own indices are 16 bits wide and start at 0, and joining them has
// to shift the second by the 40000 vertices of the first.
TEST(CommandListCache, ResidentIndicesWidenPast65536Vertices) {
    for (uint32_t total : {65536u, 65537u}) {
        SCOPED_TRACE(total);
        ContextFixture f;
        vgtest::MeshBackend meshes(f.ctx);
        vgu::DefaultAllocator allocator;
        vg::CommandListCache cache{};
        const float identity[6] = {1, 0, 0, 1, 0, 0};
        std::vector<float> xy(2 * 40000);
        std::vector<uint16_t> idx(3, 0);
        idx[2] = 2;
        const uint32_t color = 0xFFFFFFFFu;
        vg::cacheBeginDrawItem(&allocator, &cache, identity);
        vg::cacheAddMesh(&allocator, &cache, xy.data(), 40000, &color, 1, idx.data(), 3);
        vg::cacheAddMesh(&allocator, &cache, xy.data(), total - 40000, &color, 1, idx.data(), 3);
        vg::cacheEndDrawItem(&allocator, &cache, nullptr, 0);
        ASSERT_TRUE(vg::cacheMakeResident(f.ctx->backend, &cache));
        EXPECT_EQ(meshes.lastIndexSize(), total <= 65536 ? 2u : 4u);
        // Index 4 is the second index of the second mesh, 0 in its own numbering and 40000 after
        // the shift.
        EXPECT_EQ(meshes.lastIndex(4), 40000u + 0u);
        // A vertex takes 12 bytes, two floats and a 32-bit colour; the six indices add 12 bytes
        // when narrow and 24 when wide.
        EXPECT_EQ(cache.residentSize, 12 * total + meshes.lastIndexSize() * 6);
        // This cache belongs to no list, so the test cleans up itself. The mesh goes first,
        // through the backend, which cacheRelease is not given.
        f.ctx->backend.destroyMesh(f.ctx->backend.userData, cache.residentMesh);
        vg::cacheRelease(&allocator, &cache);
    }
}

// The skipped fill still owns a mesh in the cache. Passing over it has to move past that mesh, or
// the third square would be drawn with the second one's geometry and colour.
TEST(CommandListCache, EmptyScissorSkipsCachedDrawsButKeepsTheirOrder) {
    ContextFixture f;
    const vg::CommandListHandle list =
        squares(f.ctx, 0, vg::CommandListFlags::Cacheable | vg::CommandListFlags::CullEmptyScissor);
    auto square = [&](float x, uint32_t color) {
        vg::clBeginPath(f.ctx, list);
        vg::clRect(f.ctx, list, x, 0, 5, 5);
        vg::clFillPath(f.ctx, list, color, 0);
    };
    square(0, 0xFF000001u);
    vg::clSetScissor(f.ctx, list, 500, 500, 0, 0);
    square(10, 0xFF000002u);
    vg::clResetScissor(f.ctx, list);
    square(20, 0xFF000003u);
    drawAtScale(f, list, 1.0f);
    f.begin();
    vg::submitCommandList(f.ctx, list);
    const vgtest::CapturedFrame frame = f.end();
    std::vector<uint32_t> colors;
    // Reads one colour for every four vertices, one square, so the result does not depend on how
    // the squares were merged.
    for (const vg::DrawCommand& c : frame.commands)
        for (uint32_t v = 0; v < c.numVertices; v += 4)
            colors.push_back(frame.vertexBuffers[c.vertexBufferIndex].colors[c.firstVertex + v]);
    EXPECT_EQ(colors, (std::vector<uint32_t>{0xFF000001u, 0xFF000003u}));
    vg::destroyCommandList(f.ctx, list);
}

TEST(TessJob, InlineJobIsAdoptedAtTheNextSubmission) {
    ContextFixture f;
    vgtest::MeshBackend meshes(f.ctx);
    vgtest::InlineRunner runner(f.ctx);
    const vg::CommandListHandle list = squares(f.ctx, 2);
    drawAtScale(f, list, 1.0f); // no meshes yet: built on this thread
    EXPECT_EQ(f.ctx->liveStats.cacheRebuilds, 1u);
    // Scale 3 is outside the tolerance. With a runner present the frame draws the old meshes and
    // hands the rebuild to a job, which has finished by the time this returns but is not yet in
    // use.
    drawAtScale(f, list, 3.0f);
    EXPECT_EQ(f.ctx->liveStats.asyncJobs, 1u);
    EXPECT_EQ(f.ctx->liveStats.staleCacheDraws, 1u);
    // Read both before and after the adoption, so the new result has to arrive in this same cache
    // object.
    const vg::CommandListCache* cache = vg::getCommandList(f.ctx, list)->cache;
    ASSERT_NE(cache->job, nullptr);
    EXPECT_EQ(vg::tessJobStatus(cache->job), vg::TessJobStatus::Done);
    EXPECT_FLOAT_EQ(cache->scale, 1.0f);
    drawAtScale(f, list, 3.0f);
    EXPECT_EQ(cache->job, nullptr);
    EXPECT_FLOAT_EQ(cache->scale, 3.0f);
    EXPECT_EQ(f.ctx->liveStats.asyncBuilds, 1u);
    // Builds by jobs are counted apart; this counter still holds just the first one.
    EXPECT_EQ(f.ctx->liveStats.cacheRebuilds, 1u);
    EXPECT_TRUE(cache->meshesDropped); // the job made it resident and dropped the copies
    EXPECT_EQ(meshes.live(), 2);         // the old mesh waits for the frame's drop job
    vg::frame(f.ctx);
    EXPECT_EQ(meshes.live(), 1);
    EXPECT_EQ(f.ctx->pendingJobs->load(), 0u);
    vg::destroyCommandList(f.ctx, list);
    // With a runner the destroyed list's mesh goes at the next frame call, not at once.
    vg::frame(f.ctx);
    EXPECT_EQ(meshes.live(), 0);
}

// The runner holds the job while its list is reset and destroyed. The pending count has to stay at
// 1 until the job has run, since the job's memory is still in use by the queue.
TEST(TessJob, AbandonedQueuedJobNeverReadsItsList) {
    ContextFixture f;
    vgtest::QueuedRunner runner(f.ctx);
    const vg::CommandListHandle list = squares(f.ctx, 2);
    drawAtScale(f, list, 1.0f);
    drawAtScale(f, list, 2.0f);
    ASSERT_EQ(runner.size(), 1u);
    vg::resetCommandList(f.ctx, list); // abandons the job
    vg::destroyCommandList(f.ctx, list);
    EXPECT_EQ(f.ctx->pendingJobs->load(), 1u);
    runner.runAll(); // releases the job without touching the freed list
    EXPECT_EQ(f.ctx->pendingJobs->load(), 0u);
}

TEST(TessJob, JobsFollowTheListStateStack) {
    ContextFixture f;
    vgtest::QueuedRunner runner(f.ctx);
    const vg::CommandListHandle list = vg::createCommandList(f.ctx, vg::CommandListFlags::Cacheable);
    for (int i = 0; i < 70; ++i) {
        vg::clPushState(f.ctx, list);
        vg::clTransformTranslate(f.ctx, list, 1, 0);
    }
    vg::clSetViewBox(f.ctx, list, 0, 0, 0, 10); // zero width: ignored
    for (int i = 0; i < 7; ++i)
        vg::clPopState(f.ctx, list);
    vg::clBeginPath(f.ctx, list);
    vg::clRect(f.ctx, list, 0, 0, 4, 4);
    vg::clFillPath(f.ctx, list, 0xFF000000u, 0);
    // Three draws on purpose: the first builds on this thread, the second queues a job for scale
    // 2, and the third adopts what runAll built. The checks below therefore look at the job's own
    // walk through the list.
    drawAtScale(f, list, 1.0f);
    drawAtScale(f, list, 2.0f);
    runner.runAll();
    drawAtScale(f, list, 2.0f);
    const vg::CommandListCache* cache = vg::getCommandList(f.ctx, list)->cache;
    ASSERT_EQ(cache->numDrawItems, 1u);
    // 64 entries: 63 pushes kept, then seven pops land on entry 56 (x = 56).
    EXPECT_FLOAT_EQ(cache->drawItems[0].inverseTransform[4], -56.0f);
    // The item maps x to 2 * (x + 56), whose inverse is x / 2 - 56. The 0.5 shows that this is the
    // build for scale 2.
    EXPECT_FLOAT_EQ(cache->drawItems[0].inverseTransform[0], 0.5f);
    vg::destroyCommandList(f.ctx, list);
}

} // namespace
