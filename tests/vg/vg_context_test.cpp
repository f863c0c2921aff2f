/*
 * Covers what surrounds drawing in a context: configuration, image handles, viewport setup, atlas
 * uploads, pool trimming, statistics and back end changes. The fixture's back end counts texture
 * calls and captures submitted frames, so most tests act on the context and then read those counts
 * or the context's own fields. A viewport runs from begin to end and submits its geometry, while
 * vg::frame is the separate step that publishes statistics, trims idle memory, drops deferred
 * meshes and replaces an outgrown atlas texture. Some tests write context fields by hand to reach
 * a state directly.
 */
#include "vg_test_support.h"

#include <gtest/gtest.h>

namespace {

using vgtest::ContextFixture;

TEST(VgContext, NullConfigTakesLibraryDefaults) {
    ContextFixture f;
    const vg::ContextConfig& c = f.ctx->config;
    EXPECT_EQ(c.maxImages, 16);
    EXPECT_EQ(c.maxStateStackSize, 32);
    EXPECT_EQ(c.maxGradients, 64);
    EXPECT_EQ(c.maxImagePatterns, 64);
    EXPECT_EQ(c.maxLayers, 16);
    EXPECT_EQ(vg::getMaxVerticesPerDrawCall(f.ctx), 65536u);
    EXPECT_EQ(f.ctx->atlas->width(), 256);
    EXPECT_EQ(f.ctx->atlas->bytesPerPixel(), 4);
    EXPECT_EQ(vg::maxImages(f.ctx), 16);
}

TEST(VgContext, ConfigIsClampedWhereTheRendererCannotHonourIt) {
    struct Case {
        uint16_t atlasSize;
        uint16_t maxLayers;
        uint32_t maxVertices;
        int atlasSide;
        uint16_t layers;
        uint32_t vertices;
    };
    // Atlas sides of 0 and 31 both fall back to 256. Layers stop at 255, and vertices at 65536,
    // the number that a 16-bit index can tell apart. The last row has values the context takes
    // unchanged.
    const Case cases[] = {{0, 300, 100000, 256, 255, 65536}, {31, 16, 4096, 256, 16, 4096}, {512, 2, 65536, 512, 2, 65536}};
    for (const Case& c : cases) {
        vg::ContextConfig config;
        config.fontAtlasSize = c.atlasSize;
        config.maxLayers = c.maxLayers;
        config.maxVBVertices = c.maxVertices;
        config.alphaOnlyFontAtlas = 1;
        ContextFixture f(&config);
        EXPECT_EQ(f.ctx->atlas->width(), c.atlasSide);
        EXPECT_EQ(f.ctx->atlas->bytesPerPixel(), 1);
        EXPECT_EQ(f.ctx->config.maxLayers, c.layers);
        EXPECT_EQ(vg::getMaxVerticesPerDrawCall(f.ctx), c.vertices);
    }
}

TEST(VgContext, ImageTableGrowsByFourAndRefusesBeyondItsHandles) {
    ContextFixture f; // 16 handles; the atlas texture holds one
    EXPECT_EQ(f.ctx->imageTableSize, 4u);
    std::vector<vg::ImageHandle> handles;
    for (int i = 0; i < 15; ++i) {
        const vg::ImageHandle h = vg::createImage(f.ctx, 8, 8, 0, vg::ImageFormat::RGBA8, nullptr);
        ASSERT_NE(h, vg::kInvalidImage) << i;
        handles.push_back(h);
        EXPECT_GE(f.ctx->imageTableSize, uint32_t(h) + 1);
    }
    EXPECT_EQ(f.ctx->imageTableSize, 16u);
    EXPECT_EQ(vg::createImage(f.ctx, 8, 8, 0, vg::ImageFormat::RGBA8, nullptr), vg::kInvalidImage);
    EXPECT_TRUE(vg::destroyImage(f.ctx, handles[3]));
    EXPECT_EQ(f.backend.texturesDestroyed, 1);
    EXPECT_TRUE(vg::destroyImage(f.ctx, handles[3])); // no longer live: nothing changes
    EXPECT_EQ(f.backend.texturesDestroyed, 1);
    EXPECT_EQ(f.ctx->imageHandles.count, 15);
    EXPECT_FALSE(vg::destroyImage(f.ctx, vg::kInvalidImage));
    EXPECT_NE(vg::createImage(f.ctx, 8, 8, 0, vg::ImageFormat::RGBA8, nullptr), vg::kInvalidImage);
}

TEST(VgContext, WrappedTexturesAreNeverDestroyedByTheContext) {
    ContextFixture f;
    int texture = 0;
    const vg::ImageHandle h = vg::createImageFromTexture(f.ctx, 0, vg::ImageFormat::RGBA8, &texture);
    uint16_t w = 0, hgt = 0;
    ASSERT_TRUE(vg::getImageSize(f.ctx, h, &w, &hgt));
    EXPECT_EQ(w, 0xFFFF);
    EXPECT_EQ(hgt, 0xFFFF);
    // Destroying the handle succeeds, but the texture behind it belongs to whoever supplied it, so
    // the back end is not asked to destroy it.
    EXPECT_TRUE(vg::destroyImage(f.ctx, h));
    EXPECT_EQ(f.backend.texturesDestroyed, 0);
    EXPECT_FALSE(vg::getImageSize(f.ctx, vg::kInvalidImage, &w, &hgt));
    EXPECT_EQ(w, 0xFFFF);
}

TEST(VgContext, UpdatePitchFollowsTheFormatAndBc7IsRefused) {
    ContextFixture f;
    struct Case {
        vg::ImageFormat format;
        int pitch;
    };
    // Without a pitch argument the source is taken to have full image rows, even for a 1 x 1
    // update: 100 pixels of 4 bytes give 400. A pitch passed in, such as 7, goes through as it is.
    for (const Case& c : {Case{vg::ImageFormat::RGBA8, 400}, Case{vg::ImageFormat::RG8, 200},
                          Case{vg::ImageFormat::R8, 100}, Case{vg::ImageFormat::R16F, 200}}) {
        const vg::ImageHandle h = vg::createImage(f.ctx, 100, 10, 0, c.format, nullptr);
        const uint8_t pixels[4] = {};
        EXPECT_TRUE(vg::updateImage(f.ctx, h, 0, 0, 1, 1, pixels));
        EXPECT_EQ(f.backend.lastRowPitch, c.pitch);
        EXPECT_TRUE(vg::updateImage(f.ctx, h, 0, 0, 1, 1, pixels, 7));
        EXPECT_EQ(f.backend.lastRowPitch, 7);
        vg::destroyImage(f.ctx, h);
    }
    const int updates = f.backend.updates;
    const vg::ImageHandle bc7 = vg::createImage(f.ctx, 8, 8, 0, vg::ImageFormat::BC7, nullptr);
    const uint8_t block[16] = {};
    // BC7 stores 4 x 4 blocks of 16 bytes, so a pitch counted in bytes per pixel has no meaning
    // for it. Both calls are turned down before the back end is reached.
    EXPECT_FALSE(vg::updateImage(f.ctx, bc7, 0, 0, 4, 4, block));
    EXPECT_FALSE(vg::updateImage(f.ctx, vg::kInvalidImage, 0, 0, 4, 4, block));
    EXPECT_EQ(f.backend.updates, updates);
}

TEST(VgContext, ViewportBeforeTheFirstFrameDraws) {
    vgu::DefaultAllocator allocator;
    vg::Context* ctx = vg::createContext(&allocator, nullptr);
    vgtest::TestBackend backend;
    const vg::Backend table = backend.table();
    vg::setBackend(ctx, &table);
    vg::beginViewport(ctx, 50, 50, 1.0f);
    vg::beginPath(ctx);
    vg::rect(ctx, 0, 0, 10, 10);
    vg::fillPath(ctx, 0xFFFFFFFFu, 0);
    vg::endViewport(ctx);
    ASSERT_EQ(backend.frames.size(), 1u);
    EXPECT_EQ(backend.frames[0].commands.size(), 1u);
    vg::removeBackend(ctx);
    vg::destroyContext(ctx);
}

TEST(VgContext, ViewportSetsToleranceAndFringeFromTheRatio) {
    ContextFixture f;
    f.begin(100, 50, 2.0f);
    // Both values shrink as the pixel ratio grows: 0.25 / 2 = 0.125 and 1 / 2 = 0.5. The scissor
    // stays in viewport units, 100 x 50, and is not multiplied by the ratio.
    EXPECT_FLOAT_EQ(f.ctx->tessTolerance, 0.125f);
    EXPECT_FLOAT_EQ(f.ctx->fringeWidth, 0.5f);
    float scissor[4];
    vg::getScissor(f.ctx, scissor);
    EXPECT_EQ(scissor[2], 100);
    EXPECT_EQ(scissor[3], 50);
    f.end();
}

TEST(VgContext, EmptyViewportRendersNothingAndReturnsItsArrays) {
    ContextFixture f;
    for (int i = 0; i < 3; ++i) {
        f.begin();
        const vgtest::CapturedFrame frame = f.end();
        EXPECT_TRUE(frame.commands.empty());
    }
    EXPECT_TRUE(f.backend.frames.empty());
    // One vertex buffer's three arrays in use; nothing leaked per viewport.
    EXPECT_EQ(f.ctx->pools[0].inUse, 2u);
    EXPECT_EQ(f.ctx->pools[1].inUse, 1u);
    EXPECT_EQ(f.ctx->numIndexBuffers, 1u);
}

TEST(VgContext, ViewportsWithOnlyClipGeometryKeepReusingTheirIndexBuffer) {
    ContextFixture f;
    for (int i = 0; i < 3; ++i) {
        f.begin();
        vg::beginClip(f.ctx, vg::ClipRule::In);
        vg::beginPath(f.ctx);
        vg::rect(f.ctx, 0, 0, 10, 10);
        vg::fillPath(f.ctx, 0xFFFFFFFFu, 0);
        vg::endClip(f.ctx);
        EXPECT_TRUE(f.end().commands.empty()); // nothing to render
    }
    // Clip shapes use index room without producing a draw command. The buffer has to be recycled
    // although nothing is submitted; otherwise three viewports would leave more than one.
    EXPECT_EQ(f.ctx->numIndexBuffers, 1u);
}

TEST(VgContext, AtlasUploadsOnlyItsDirtyRectangleOncePerViewport) {
    ContextFixture f;
    f.begin();
    f.end();
    // The first viewport may upload the atlas's initial contents, so counting starts after it.
    const int updates = f.backend.updates;
    f.ctx->atlas->addDirtyRect(10, 20, 5, 6);
    f.begin();
    f.end();
    EXPECT_EQ(f.backend.updates, updates + 1);
    EXPECT_EQ(f.backend.lastUpdate[0], 10);
    EXPECT_EQ(f.backend.lastUpdate[1], 20);
    EXPECT_EQ(f.backend.lastUpdate[2], 5);
    EXPECT_EQ(f.backend.lastUpdate[3], 6);
    // The pitch is a whole atlas row, 1024 bytes, although the rectangle is 5 pixels wide, since
    // its rows lie a full atlas width apart in memory.
    EXPECT_EQ(f.backend.lastRowPitch, 256 * 4);
    f.begin();
    f.end();
    EXPECT_EQ(f.backend.updates, updates + 1);
}

TEST(VgContext, LargerAtlasReplacesTheSmallerTextureAtTheNextFrame) {
    ContextFixture f;
    const vg::ImageHandle first = vg::getAtlasImage(f.ctx);
    ASSERT_NE(first, vg::kInvalidImage);
    ASSERT_TRUE(f.ctx->atlas->expand(512, 256));
    vg::frame(f.ctx);
    const vg::ImageHandle now = vg::getAtlasImage(f.ctx);
    uint16_t w = 0, h = 0;
    vg::getImageSize(f.ctx, now, &w, &h);
    EXPECT_EQ(w, 512);
    EXPECT_EQ(h, 256);
    EXPECT_EQ(f.backend.texturesDestroyed, 1);
    // At the old 0.5 / 256, plain geometry would sample the edge between two texels of the
    // 512-wide atlas instead of a centre.
    EXPECT_FLOAT_EQ(f.ctx->atlasHalfTexel[0], 0.5f / 512);
    // A texture at least as large as the atlas stays.
    vg::frame(f.ctx);
    EXPECT_EQ(vg::getAtlasImage(f.ctx), now);
}

TEST(VgContext, PoolsShrinkOnlyAfter120OversizedFramesInARow) {
    vg::ContextConfig config;
    config.maxVBVertices = 1024;
    ContextFixture f(&config);
    f.backend.releaseArrays = true;
    // Ten vertex buffers in one viewport, then quiet frames.
    f.begin();
    const float quad[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    const uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
    const uint32_t color = 0xFFFFFFFF;
    // A buffer of 1024 vertices holds 256 quads, so 2560 quads fill ten.
    for (int i = 0; i < 10 * 256; ++i)
        vg::createDrawCommand_VertexColor(f.ctx, quad, 4, &color, 1, idx, 6);
    f.end();
    EXPECT_EQ(f.ctx->numVertexBuffers, 1u);
    const uint32_t bytesBefore = f.ctx->liveStats.vertexPoolBytes;
    // A vertex takes 8 bytes of position, 8 of texture coordinate and 4 of colour. The figure
    // still counts ten buffers' arrays although one buffer is left in the context, because
    // returned arrays stay allocated in the pools.
    EXPECT_EQ(bytesBefore, 10u * 1024 * (8 + 8 + 4));
    vg::frame(f.ctx); // judged against the viewport's peak; keeps become 2, 1, 0
    for (int i = 0; i < 119; ++i)
        vg::frame(f.ctx);
    EXPECT_EQ(f.ctx->liveStats.vertexPoolBytes, bytesBefore);
    // This is the 120th quiet frame, the one that trims. Halves are whole-number divisions: 2 + 1
    // + 2 = 5 and 1 + 0 + 2 = 3, which leaves 1024 x 52 bytes.
    vg::frame(f.ctx);
    // Limit k + k/2 + 2 with k = 2 and 1: five two-float and three colour arrays stay.
    EXPECT_EQ(f.ctx->liveStats.vertexPoolBytes, 1024u * (5 * 8 + 3 * 4));
    EXPECT_EQ(vg::getStats(f.ctx)->vertexPoolBytes, f.ctx->liveStats.vertexPoolBytes);
}

TEST(VgContext, FreeIndexBufferShrinksAfter120Frames) {
    ContextFixture f;
    vg::IndexBuffer& ib = f.ctx->indexBuffers[f.ctx->currentIndexBuffer];
    // The array comes from the context's allocator because the context will later resize and free
    // it. The byte count is set to match, 1000 x 2, since shrinking adjusts it.
    ib.indices = vg::arrayRealloc<uint16_t>(f.ctx->allocator, ib.indices, 1000);
    ib.capacity = 1000;
    ib.peak = 100;
    ib.count = 0;
    f.ctx->liveStats.indexBufferBytes = 2000;
    for (int i = 0; i < 119; ++i) {
        vg::frame(f.ctx);
        f.ctx->indexBuffers[0].peak = 100; // as if each frame had used 100 indices
    }
    EXPECT_EQ(f.ctx->indexBuffers[0].capacity, 1000u);
    vg::frame(f.ctx);
    // The shrunk buffer keeps spare room above the peak of 100, at 2 bytes per index.
    EXPECT_EQ(f.ctx->indexBuffers[0].capacity, 182u);
    EXPECT_EQ(f.ctx->liveStats.indexBufferBytes, 364u);
}

TEST(VgContext, StatisticsSnapshotIsTheLastCompletedFrame) {
    ContextFixture f;
    f.begin();
    vg::beginPath(f.ctx);
    vg::rect(f.ctx, 0, 0, 10, 10);
    vg::fillPath(f.ctx, 0xFF0000FFu, 0);
    f.end();
    // The viewport has ended, but its counts stay in liveStats until vg::frame copies them out and
    // clears the live ones.
    EXPECT_EQ(vg::getStats(f.ctx)->drawCommands, 0u);
    vg::frame(f.ctx);
    EXPECT_EQ(vg::getStats(f.ctx)->drawCommands, 1u);
    EXPECT_EQ(f.ctx->liveStats.drawCommands, 0u);
    vg::frame(f.ctx);
    EXPECT_EQ(vg::getStats(f.ctx)->drawCommands, 0u);
}

struct MeshLog {
    std::vector<void*> destroyed;
    std::vector<std::pair<void (*)(void*), void*>> queued;
};

TEST(VgContext, DeferredMeshesAreDroppedPerTheBackendsSlots) {
    struct Case {
        bool runAsync;
        bool destroyMesh;
        size_t destroyedAtFrame;
    };
    // Without runAsync the meshes are destroyed inside vg::frame; with it they go when the queued
    // job runs. Without destroyMesh there is nothing to call, yet the list must still be emptied.
    for (const Case& c : {Case{false, true, 2}, Case{true, false, 0}, Case{true, true, 2}}) {
        ContextFixture f;
        // Static, because lambdas converted to plain function pointers cannot capture; it is
        // cleared for each case.
        static MeshLog log;
        log = MeshLog{};
        vg::Backend table = f.backend.table();
        if (c.destroyMesh) table.destroyMesh = [](void*, void* mesh) { log.destroyed.push_back(mesh); };
        if (c.runAsync) table.runAsync = [](void*, void (*fn)(void*), void* arg) { log.queued.emplace_back(fn, arg); };
        f.ctx->backend = table;
        int a = 0, b = 0;
        f.ctx->deferredMeshes = vg::arrayRealloc<void*>(f.ctx->allocator, nullptr, 4, 8);
        f.ctx->deferredMeshes[0] = &a;
        f.ctx->deferredMeshes[1] = &b;
        f.ctx->numDeferredMeshes = 2;
        f.ctx->deferredMeshCapacity = 4;
        vg::frame(f.ctx);
        EXPECT_EQ(f.ctx->numDeferredMeshes, 0u);
        // Queued work runs here on the test's own thread, so the counts below are final. It also
        // has to leave pendingJobs at 0.
        for (auto& [fn, arg] : log.queued)
            fn(arg); // the worker runs the drop job
        EXPECT_EQ(log.destroyed.size(), c.destroyedAtFrame);
        EXPECT_EQ(f.ctx->pendingJobs->load(), 0u);
        f.ctx->backend = f.backend.table();
    }
}

TEST(VgContext, RemovingTheBackendReleasesEveryTexture) {
    ContextFixture f;
    vg::createImage(f.ctx, 4, 4, 0, vg::ImageFormat::RGBA8, nullptr);
    vg::createImage(f.ctx, 4, 4, 0, vg::ImageFormat::RGBA8, nullptr);
    vg::removeBackend(f.ctx);
    EXPECT_TRUE(f.backend.liveTextures.empty());
    EXPECT_EQ(f.ctx->imageHandles.count, 0);
    EXPECT_EQ(vg::getAtlasImage(f.ctx), vg::kInvalidImage);
}

TEST(VgContext, WithoutDestroyTextureImagesOutliveTheBackend) {
    ContextFixture f;
    const vg::ImageHandle h = vg::createImage(f.ctx, 4, 4, 0, vg::ImageFormat::RGBA8, nullptr);
    f.ctx->backend.destroyTexture = nullptr;
    vg::removeBackend(f.ctx);
    // Without a way to destroy textures the entries are kept: the created image and the atlas.
    // Destroying the image by hand afterwards still frees its handle.
    EXPECT_EQ(f.ctx->imageHandles.count, 2);
    EXPECT_TRUE(vg::destroyImage(f.ctx, h));
    EXPECT_EQ(f.ctx->imageHandles.count, 1);
}

} // namespace
