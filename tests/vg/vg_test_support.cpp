/*
 * Records what the library hands to a back end and turns the record into triangles or pixel
 * coverage for the tests. ContextFixture creates the context and installs the table from
 * TestBackend; when endViewport() leads to render, the callback copies the frame and then gives
 * the arrays back to the context. ContextFixture::end() returns that copy, which stays valid
 * however the context reuses its buffers. trianglesOf() and rasterise() read only the copy and
 * resolve indices in the same way.
 */
#include "vg_test_support.h"

#include <algorithm>
#include <cmath>

namespace vgtest {

namespace {

TestBackend* self(void* user) {
    return static_cast<TestBackend*>(user);
}

// Copies the array contents, not the pointers, so it has to run before the arrays are released.
CapturedFrame capture(vg::Context* ctx) {
    CapturedFrame frame;
    frame.width = ctx->canvasWidth;
    frame.height = ctx->canvasHeight;
    frame.commands.assign(ctx->drawCommands, ctx->drawCommands + ctx->numDrawCommands);
    frame.clipCommands.assign(ctx->clipCommands, ctx->clipCommands + ctx->numClipCommands);
    frame.gradients.assign(ctx->gradients, ctx->gradients + ctx->numGradients);
    frame.layerPasses = ctx->numLayerPasses;
    for (uint32_t i = 0; i < ctx->numVertexBuffers; ++i) {
        const vg::VertexBuffer& vb = ctx->vertexBuffers[i];
        CapturedVertexBuffer copy;
        copy.positions.assign(vb.positions, vb.positions + 2 * vb.numVertices);
        copy.uvs.assign(vb.uvs, vb.uvs + 2 * vb.numVertices);
        copy.colors.assign(vb.colors, vb.colors + vb.numVertices);
        // The floats array may be null; the copy then stays empty, which also tells a test that
        // there was none.
        if (vb.floats != nullptr) copy.floats.assign(vb.floats, vb.floats + vb.numVertices);
        frame.vertexBuffers.push_back(std::move(copy));
    }
    // Only the current index buffer is copied; the commands' firstIndex values count from its
    // start.
    const vg::IndexBuffer& ib = ctx->indexBuffers[ctx->currentIndexBuffer];
    frame.indices.assign(ib.indices, ib.indices + ib.count);
    return frame;
}

// Hands back the arrays of the frame just rendered: four per vertex buffer, of which positions and
// uvs are both Vec2, and the one index buffer.
void releaseAll(vg::Context* ctx) {
    for (uint32_t i = 0; i < ctx->numVertexBuffers; ++i) {
        vg::VertexBuffer& vb = ctx->vertexBuffers[i];
        vg::releaseVertexBufferData_Vec2(ctx, vb.positions);
        vg::releaseVertexBufferData_Vec2(ctx, vb.uvs);
        vg::releaseVertexBufferData_Uint32(ctx, vb.colors);
        vg::releaseVertexBufferData_Float(ctx, vb.floats);
    }
    vg::releaseIndexBuffer(ctx, ctx->indexBuffers[ctx->currentIndexBuffer].indices);
}

} // namespace

// The table holds a plain pointer to this object, so the object must stay in place for as long as
// a context uses the table.
vg::Backend TestBackend::table() {
    vg::Backend b;
    b.userData = this;
    b.createTexture = [](void* user, const vg::Image&, const uint8_t*) -> void* {
        TestBackend* t = self(user);
        ++t->texturesCreated;
        // The running count doubles as the handle. It starts at 1 and never goes down, so a handle
        // is neither null nor used twice, and a stale one can be told from a live one.
        t->liveTextures.push_back(uintptr_t(t->texturesCreated));
        return reinterpret_cast<void*>(uintptr_t(t->texturesCreated));
    };
    b.destroyTexture = [](void* user, void* texture) {
        TestBackend* t = self(user);
        ++t->texturesDestroyed;
        // An unknown handle removes nothing here but still raises the destroyed count, so
        // comparing the two shows a double destroy.
        std::erase(t->liveTextures, reinterpret_cast<uintptr_t>(texture));
    };
    b.updateTexture = [](void* user, const vg::Image&, int x, int y, int w, int h, int pitch, const uint8_t*) {
        TestBackend* t = self(user);
        ++t->updates;
        t->lastRowPitch = pitch;
        t->lastUpdate[0] = x, t->lastUpdate[1] = y, t->lastUpdate[2] = w, t->lastUpdate[3] = h;
        return true;
    };
    b.getMaxTextureSize = [](void*) -> uint32_t { return 4096; };
    b.render = [](void* user, vg::Context* ctx) {
        TestBackend* t = self(user);
        // Capture comes first: once released, the arrays may be given out again. With
        // releaseArrays off, returning them is left to the test.
        t->frames.push_back(capture(ctx));
        if (t->releaseArrays) releaseAll(ctx);
    };
    return b;
}

// Calls frame() once, with or without a back end, so a test can go straight to begin().
ContextFixture::ContextFixture(const vg::ContextConfig* config, bool withBackend) {
    ctx = vg::createContext(&allocator, config);
    if (withBackend) {
        const vg::Backend table = backend.table();
        vg::setBackend(ctx, &table);
    }
    vg::frame(ctx);
}

// Detaches the back end before destroying the context. Both steps run in the body, while the
// backend and allocator members still exist.
ContextFixture::~ContextFixture() {
    vg::removeBackend(ctx);
    vg::destroyContext(ctx);
}

void ContextFixture::begin(uint16_t width, uint16_t height, float ratio) {
    vg::beginViewport(ctx, width, height, ratio);
}

CapturedFrame ContextFixture::end() {
    // Comparing the count before and after shows whether render was called; without it, back()
    // would return an older frame or read an empty vector.
    const size_t before = backend.frames.size();
    vg::endViewport(ctx);
    return backend.frames.size() > before ? backend.frames.back() : CapturedFrame{};
}

std::vector<Triangle> trianglesOf(const CapturedFrame& frame) {
    std::vector<Triangle> out;
    for (const vg::DrawCommand& cmd : frame.commands) {
        const CapturedVertexBuffer& vb = frame.vertexBuffers[cmd.vertexBufferIndex];
        for (uint32_t i = 0; i + 2 < cmd.numIndices; i += 3) {
            Triangle t;
            for (int k = 0; k < 3; ++k) {
                // Indices are relative to the command's firstVertex: with firstVertex 100, index 3
                // means vertex 103, whose x and y are floats 206 and 207.
                const uint32_t v = cmd.firstVertex + frame.indices[cmd.firstIndex + i + k];
                t.x[k] = vb.positions[2 * v];
                t.y[k] = vb.positions[2 * v + 1];
            }
            out.push_back(t);
        }
    }
    return out;
}

std::vector<float> rasterise(const CapturedFrame& frame) {
    // 4 x 4 samples a pixel, so coverage from opaque triangles moves in steps of 1/16.
    constexpr int kSub = 4;
    const int w = frame.width, h = frame.height;
    std::vector<float> samples(size_t(w) * h * kSub * kSub, 0.0f);
    // Twice the signed area of a, b, p: the sign tells on which side of the line a-b the point
    // lies.
    auto edge = [](float ax, float ay, float bx, float by, float px, float py) {
        return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    for (const vg::DrawCommand& cmd : frame.commands) {
        const CapturedVertexBuffer& vb = frame.vertexBuffers[cmd.vertexBufferIndex];
        for (uint32_t i = 0; i + 2 < cmd.numIndices; i += 3) {
            float x[3], y[3], a[3];
            for (int k = 0; k < 3; ++k) {
                const uint32_t v = cmd.firstVertex + frame.indices[cmd.firstIndex + i + k];
                x[k] = vb.positions[2 * v];
                y[k] = vb.positions[2 * v + 1];
                a[k] = float(vb.colors[v] >> 24) / 255.0f;
            }
            const float area = edge(x[0], y[0], x[1], y[1], x[2], y[2]);
            // The weights below are divided by this area. Its sign cancels theirs, so both
            // windings are drawn, while zero would divide by zero and covers nothing anyway.
            if (area == 0.0f) continue;
            // Bounding box in sample units, clipped to the canvas: x from 1.3 to 2.6 gives samples
            // 5 to 11. Without the clipping, shapes over the border would write outside the array.
            const int sx0 = std::max(0, int(std::floor(std::min({x[0], x[1], x[2]}) * kSub)));
            const int sy0 = std::max(0, int(std::floor(std::min({y[0], y[1], y[2]}) * kSub)));
            const int sx1 = std::min(w * kSub - 1, int(std::ceil(std::max({x[0], x[1], x[2]}) * kSub)));
            const int sy1 = std::min(h * kSub - 1, int(std::ceil(std::max({y[0], y[1], y[2]}) * kSub)));
            for (int sy = sy0; sy <= sy1; ++sy) {
                for (int sx = sx0; sx <= sx1; ++sx) {
                    // Tests the centre of the sample, hence the half: sample 5 lies at x = 5.5 / 4
                    // = 1.375.
                    const float px = (sx + 0.5f) / kSub, py = (sy + 0.5f) / kSub;
                    const float w0 = edge(x[1], y[1], x[2], y[2], px, py) / area;
                    const float w1 = edge(x[2], y[2], x[0], y[0], px, py) / area;
                    const float w2 = 1.0f - w0 - w1;
                    // Half-open edges: shared edges are covered once.
                    if (w0 < 0 || w1 < 0 || w2 < 0 || (w0 == 0 && w1 == 0)) continue;
                    const float alpha = w0 * a[0] + w1 * a[1] + w2 * a[2];
                    float& s = samples[size_t(sy) * w * kSub + sx];
                    // Two layers of alpha 0.5 add up to 0.5 + 0.5 * 0.5 = 0.75, so a sample never
                    // exceeds 1 through overlap.
                    s = alpha + s * (1.0f - alpha);
                }
            }
        }
    }
    // Averages the 16 samples of a pixel; integer division finds it, so sample column 9 belongs to
    // pixel 9 / 4 = 2.
    std::vector<float> coverage(size_t(w) * h, 0.0f);
    for (int y = 0; y < h * kSub; ++y)
        for (int x = 0; x < w * kSub; ++x)
            coverage[size_t(y / kSub) * w + x / kSub] += samples[size_t(y) * w * kSub + x] / (kSub * kSub);
    return coverage;
}

// Adds up in double, so the small values of many pixels are not lost against a large total.
double sum(const std::vector<float>& values) {
    double total = 0;
    for (float v : values)
        total += v;
    return total;
}

} // namespace vgtest
