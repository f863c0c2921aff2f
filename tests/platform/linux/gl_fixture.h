#pragma once

#include "vg/vg.h"
#include "zr/platform/renderer_gl.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// A vector renderer context drawn by the GL renderer into an off-screen
// target on Mesa's software rasteriser, read back as RGBA, top row first.
// Skips the test when no EGL device can be opened at all.

namespace gltest {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
};

// The largest difference of any channel of any pixel of two pictures of
// one size.
int maxDifference(const Picture& a, const Picture& b);

// Writes the picture as a PNG named after the running test, next to the
// test's output; returns the path.
std::string savePicture(const Picture& picture, const std::string& suffix = "");

// A vector renderer context served by the renderer: attached, with the
// renderer's backend table and its first frame begun. closeContext detaches
// and destroys it.
vg::Context* openContext(zr::RendererGL& renderer, vgu::DefaultAllocator& allocator,
                         const vg::ContextConfig* config = nullptr);
void closeContext(zr::RendererGL& renderer, vg::Context* ctx);

class GLFixture : public ::testing::Test {
protected:
    static constexpr int kSize = 64;

    void SetUp() override;
    void TearDown() override;

    // Draws with the vector renderer's immediate calls into a cleared
    // target of kSize x kSize and reads it back.
    Picture draw(const std::function<void(vg::Context*)>& paint, uint32_t clearColor = 0);
    Picture read(uint16_t target);

    // Layer targets for replayed layers: a new one for every layer.
    static bool acquireLayer(void* user, uint16_t width, uint16_t height, uint32_t flags, uint64_t key,
                             uint16_t* target, uint16_t* image, bool* reused);
    std::vector<uint16_t> layerTargets;

    vgu::DefaultAllocator allocator;
    vg::Context* ctx = nullptr;
    std::unique_ptr<zr::RendererGL> renderer;
    uint16_t target = zr::RendererGL::kInvalid;
};

} // namespace gltest
