#pragma once

#include "vg/vg.h"

#include <cstdint>
#include <vector>

// A back end of the tests' own: it keeps a copy of everything render()
// receives and hands the arrays back as the platform renderer does, and a
// small rasteriser turns the copy into coverage for pixel checks.

namespace vgtest {

struct CapturedVertexBuffer {
    std::vector<float> positions;
    std::vector<float> uvs;
    std::vector<uint32_t> colors;
    std::vector<float> floats;
};

struct CapturedFrame {
    uint16_t width = 0;
    uint16_t height = 0;
    std::vector<vg::DrawCommand> commands;
    std::vector<vg::DrawCommand> clipCommands;
    std::vector<CapturedVertexBuffer> vertexBuffers;
    std::vector<uint16_t> indices;
    std::vector<vg::Gradient> gradients;
    // The layers whose passes the back end was asked to draw.
    uint16_t layerPasses = 0;
};

struct TestBackend {
    std::vector<CapturedFrame> frames;
    int texturesCreated = 0;
    int texturesDestroyed = 0;
    int updates = 0;
    int lastRowPitch = 0;
    int lastUpdate[4] = {};
    bool releaseArrays = true;
    std::vector<uintptr_t> liveTextures;

    vg::Backend table();
};

class ContextFixture {
public:
    explicit ContextFixture(const vg::ContextConfig* config = nullptr, bool withBackend = true);
    ~ContextFixture();
    ContextFixture(const ContextFixture&) = delete;
    ContextFixture& operator=(const ContextFixture&) = delete;

    // beginViewport of the given size at ratio 1.
    void begin(uint16_t width = 200, uint16_t height = 200, float ratio = 1.0f);
    // endViewport; returns the frame the back end saw, empty when none.
    CapturedFrame end();

    vgu::DefaultAllocator allocator;
    TestBackend backend;
    vg::Context* ctx = nullptr;
};

// Coverage in [0, 1] per pixel: every triangle of every drawn command
// (clip masks and paints other than vertex colour ignored), 4 x 4 samples a
// pixel, the vertex alpha interpolated across the triangle and composited
// with "over".
std::vector<float> rasterise(const CapturedFrame& frame);

// All triangles of a frame's draw commands, as index triples into one vertex
// list per command (absolute vertex numbers of its buffer).
struct Triangle {
    float x[3], y[3];
};
std::vector<Triangle> trianglesOf(const CapturedFrame& frame);

double sum(const std::vector<float>& values);

} // namespace vgtest
