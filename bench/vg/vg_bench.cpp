// Builds the meshes of a widget-like scene once per frame: 1,000 rounded
// rectangles with borders, 200 stroked cubic curves and 100 concave
// polygons, all anti-aliased, on a 1280 x 800 canvas. The peer is cairo
// rendering the same scene into an image surface. The two do different
// work (we stop at the meshes a GPU would draw, cairo rasterises every
// pixel), which is the choice a renderer has on the CPU side; the ratio is
// frames per second, ours over cairo's.
//
// A second figure compares command-list replay with and without its cache:
// 2,000 commands recorded and replayed each frame, against the same list
// drawn from its kept meshes.

#include "common/ratio.h"
#include "vg/command_list.h"
#include "vg/command_list_replay.h"
#include "vg/vg.h"
#include "vg/widget_scene.h"

#include <cstdio>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kFrames = 20;
constexpr int kRuns = 5;

// A back end that only counts what it would upload and hands the arrays
// straight back.
struct CountingBackend {
    uint64_t vertices = 0;
    uint64_t commands = 0;

    static void render(void* user, vg::Context* ctx) {
        auto* self = static_cast<CountingBackend*>(user);
        for (uint32_t i = 0; i < ctx->numVertexBuffers; ++i) {
            vg::VertexBuffer& vb = ctx->vertexBuffers[i];
            self->vertices += vb.numVertices;
            vg::releaseVertexBufferData_Vec2(ctx, vb.positions);
            vg::releaseVertexBufferData_Vec2(ctx, vb.uvs);
            vg::releaseVertexBufferData_Uint32(ctx, vb.colors);
            vg::releaseVertexBufferData_Float(ctx, vb.floats);
        }
        self->commands += ctx->numDrawCommands;
        vg::releaseIndexBuffer(ctx, ctx->indexBuffers[ctx->currentIndexBuffer].indices);
    }
};

// One frame of the scene up to the meshes.
uint64_t drawOurs(vg::Context* ctx, const bench::Scene& scene) {
    vg::beginViewport(ctx, kWidth, kHeight, 1.0f);
    const uint64_t meshes = bench::paintScene(ctx, scene);
    vg::endViewport(ctx);
    vg::frame(ctx);
    return meshes;
}

// 500 bordered boxes as one command list: 2,000 commands.
void recordBoxes(vg::Context* ctx, vg::CommandListHandle list, const bench::Scene& scene) {
    for (size_t i = 0; i < 500; ++i) {
        const bench::RoundedBox& b = scene.boxes[i];
        vg::clBeginPath(ctx, list);
        vg::clRoundedRect(ctx, list, b.x, b.y, b.w, b.h, b.r);
        vg::clFillPath(ctx, list, b.fill, vg::FillFlags::AntiAliased);
        vg::clStrokePath(ctx, list, b.border, 1.0f, vg::StrokeFlags::AntiAliased);
    }
}

void replayFrame(vg::Context* ctx, vg::CommandListHandle list) {
    vg::beginViewport(ctx, kWidth, kHeight, 1.0f);
    vg::submitCommandList(ctx, list);
    vg::endViewport(ctx);
    vg::frame(ctx);
}

// Recording and replaying the list every frame, against replaying it from
// its cache: the cached frames map stored meshes instead of flattening and
// tessellating.
void benchCommandLists(vg::Context* ctx, const bench::Scene& scene) {
    const vg::CommandListHandle fresh = vg::createCommandList(ctx, 0);
    const double uncached = bench::bestOf(kRuns, [&] {
        for (int i = 0; i < kFrames; ++i) {
            vg::resetCommandList(ctx, fresh);
            recordBoxes(ctx, fresh, scene);
            replayFrame(ctx, fresh);
        }
    });
    const vg::CommandListHandle cached = vg::createCommandList(ctx, vg::CommandListFlags::Cacheable);
    recordBoxes(ctx, cached, scene);
    replayFrame(ctx, cached); // builds the cache
    const double fromCache = bench::bestOf(kRuns, [&] {
        for (int i = 0; i < kFrames; ++i)
            replayFrame(ctx, cached);
    });
    std::printf("2,000-command list: record + replay %.3f ms, cached replay %.3f ms per frame\n",
                uncached / kFrames * 1e3, fromCache / kFrames * 1e3);
    bench::printTimeRatio("cached_vs_uncached_replay", fromCache, uncached, 24);
    vg::destroyCommandList(ctx, fresh);
    vg::destroyCommandList(ctx, cached);
}

} // namespace

int main() {
    const bench::Scene scene = bench::makeScene();

    vgu::DefaultAllocator allocator;
    vg::ContextConfig config;
    config.maxVBVertices = 32768;
    vg::Context* ctx = vg::createContext(&allocator, &config);
    CountingBackend counting;
    vg::Backend table;
    table.userData = &counting;
    table.createTexture = [](void*, const vg::Image&, const uint8_t*) -> void* { return nullptr; };
    table.updateTexture = [](void*, const vg::Image&, int, int, int, int, int, const uint8_t*) { return true; };
    table.getMaxTextureSize = [](void*) -> uint32_t { return 4096; };
    table.render = CountingBackend::render;
    vg::setBackend(ctx, &table);
    vg::frame(ctx);

    uint64_t meshesPerFrame = drawOurs(ctx, scene); // warm the pools
    counting = CountingBackend{};
    drawOurs(ctx, scene);
    const uint64_t verticesPerFrame = counting.vertices;
    const uint64_t commandsPerFrame = counting.commands;
    const double ours = bench::bestOf(kRuns, [&] {
        for (int i = 0; i < kFrames; ++i)
            drawOurs(ctx, scene);
    });

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    const double peer = bench::bestOf(kRuns, [&] {
        for (int i = 0; i < kFrames; ++i)
            drawCairo(cr, scene);
    });
    cairo_destroy(cr);
    cairo_surface_destroy(surface);

    const double frameSeconds = ours / kFrames;
    std::printf("scene: %llu meshes, %llu vertices, %llu draw commands per frame\n",
                (unsigned long long)meshesPerFrame, (unsigned long long)verticesPerFrame,
                (unsigned long long)commandsPerFrame);
    std::printf("ours: %.3f ms per frame, %.2f M meshes/s, %.2f M vertices/s\n", frameSeconds * 1e3,
                double(meshesPerFrame) / frameSeconds / 1e6, double(verticesPerFrame) / frameSeconds / 1e6);
    std::printf("cairo: %.3f ms per frame\n", peer / kFrames * 1e3);
    bench::printTimeRatio("scene_meshes_vs_cairo", ours, peer, 24);
    benchCommandLists(ctx, scene);

    vg::removeBackend(ctx);
    vg::destroyContext(ctx);
    return 0;
}
