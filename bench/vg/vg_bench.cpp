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

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kFrames = 20;
constexpr int kRuns = 5;
constexpr double kPi = 3.14159265358979;

struct RoundedBox {
    float x, y, w, h, r;
    uint32_t fill, border;
};
struct Curve {
    float p[8];
    uint32_t color;
};
struct Polygon {
    std::vector<float> points;
    uint32_t color;
};

struct Scene {
    std::vector<RoundedBox> boxes;
    std::vector<Curve> curves;
    std::vector<Polygon> polygons;
};

uint32_t nextRandom(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

float uniform(uint32_t& state, float lo, float hi) {
    return lo + (hi - lo) * float(nextRandom(state) & 0xFFFF) / 65535.0f;
}

Scene makeScene() {
    Scene scene;
    uint32_t seed = 12345;
    for (int i = 0; i < 1000; ++i) {
        const float x = float(i % 40) * 32, y = float(i / 40) * 32;
        scene.boxes.push_back({x + 2, y + 2, 28, 24, uniform(seed, 2, 8), 0xFF000000u | nextRandom(seed),
                               0xFF202020u});
    }
    for (int i = 0; i < 200; ++i) {
        Curve c;
        for (float& v : c.p)
            v = uniform(seed, 0, 800);
        c.color = 0xFF000000u | nextRandom(seed);
        scene.curves.push_back(c);
    }
    for (int i = 0; i < 100; ++i) {
        Polygon p;
        const float cx = uniform(seed, 50, 1230), cy = uniform(seed, 50, 750);
        for (int k = 0; k < 14; ++k) {
            const float a = float(k) * 2 * float(kPi) / 14;
            const float r = k % 2 == 0 ? uniform(seed, 30, 45) : uniform(seed, 10, 20);
            p.points.push_back(cx + r * std::cos(a));
            p.points.push_back(cy + r * std::sin(a));
        }
        p.color = 0xFF000000u | nextRandom(seed);
        scene.polygons.push_back(std::move(p));
    }
    return scene;
}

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

// Every fill and stroke is one mesh handed to the sinks.
uint64_t drawOurs(vg::Context* ctx, const Scene& scene) {
    uint64_t meshes = 0;
    vg::beginViewport(ctx, kWidth, kHeight, 1.0f);
    for (const RoundedBox& b : scene.boxes) {
        vg::beginPath(ctx);
        vg::roundedRect(ctx, b.x, b.y, b.w, b.h, b.r);
        vg::fillPath(ctx, b.fill, vg::FillFlags::AntiAliased);
        vg::strokePath(ctx, b.border, 1.0f, vg::StrokeFlags::AntiAliased);
        meshes += 2;
    }
    for (const Curve& c : scene.curves) {
        vg::beginPath(ctx);
        vg::moveTo(ctx, c.p[0], c.p[1]);
        vg::cubicTo(ctx, c.p[2], c.p[3], c.p[4], c.p[5], c.p[6], c.p[7]);
        vg::strokePath(ctx, c.color, 2.0f, vg::StrokeFlags::make(1, 1, vg::StrokeFlags::AntiAliased));
        meshes += 1;
    }
    for (const Polygon& p : scene.polygons) {
        vg::beginPath(ctx);
        vg::polyline(ctx, p.points.data(), uint32_t(p.points.size() / 2));
        vg::closePath(ctx);
        vg::fillPath(ctx, p.color, vg::FillFlags::Concave | vg::FillFlags::AntiAliased);
        meshes += 1;
    }
    vg::endViewport(ctx);
    vg::frame(ctx);
    return meshes;
}

void setColor(cairo_t* cr, uint32_t c) {
    cairo_set_source_rgba(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0,
                          (c >> 24) / 255.0);
}

void drawCairo(cairo_t* cr, const Scene& scene) {
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_paint(cr);
    for (const RoundedBox& b : scene.boxes) {
        cairo_new_path(cr);
        cairo_arc(cr, b.x + b.w - b.r, b.y + b.r, b.r, -kPi / 2, 0);
        cairo_arc(cr, b.x + b.w - b.r, b.y + b.h - b.r, b.r, 0, kPi / 2);
        cairo_arc(cr, b.x + b.r, b.y + b.h - b.r, b.r, kPi / 2, kPi);
        cairo_arc(cr, b.x + b.r, b.y + b.r, b.r, kPi, 3 * kPi / 2);
        cairo_close_path(cr);
        setColor(cr, b.fill);
        cairo_fill_preserve(cr);
        setColor(cr, b.border);
        cairo_set_line_width(cr, 1.0);
        cairo_stroke(cr);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (const Curve& c : scene.curves) {
        cairo_move_to(cr, c.p[0], c.p[1]);
        cairo_curve_to(cr, c.p[2], c.p[3], c.p[4], c.p[5], c.p[6], c.p[7]);
        setColor(cr, c.color);
        cairo_set_line_width(cr, 2.0);
        cairo_stroke(cr);
    }
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    for (const Polygon& p : scene.polygons) {
        cairo_move_to(cr, p.points[0], p.points[1]);
        for (size_t k = 2; k < p.points.size(); k += 2)
            cairo_line_to(cr, p.points[k], p.points[k + 1]);
        cairo_close_path(cr);
        setColor(cr, p.color);
        cairo_fill(cr);
    }
    cairo_surface_flush(cairo_get_target(cr));
}

// 500 bordered boxes as one command list: 2,000 commands.
void recordBoxes(vg::Context* ctx, vg::CommandListHandle list, const Scene& scene) {
    for (size_t i = 0; i < 500; ++i) {
        const RoundedBox& b = scene.boxes[i];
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
void benchCommandLists(vg::Context* ctx, const Scene& scene) {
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
    const Scene scene = makeScene();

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
