/*
 * Draws one scene a thousand times and checks that renderer counts and host memory stay where they
 * were after a warm-up. The scene mixes gradient, image pattern, clip and dashed stroke, so that
 * several kinds of per-frame resource are exercised.
 */
#include "gl_fixture.h"

#include <malloc.h>

// Long runs of frames: whatever a frame takes it gives back.

namespace gltest {
namespace {

class GLFrames : public GLFixture {};

size_t hostBytesInUse() {
    // Counts bytes in allocated blocks, not pages the allocator keeps, so freed memory lowers it.
    return mallinfo2().uordblks;
}

TEST_F(GLFrames, AThousandFramesHoldGpuAndHostMemorySteady) {
    static const uint8_t pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    const vg::ImageHandle image = vg::createImage(ctx, 2, 2, 0, vg::ImageFormat::RGBA8, pixels);
    // The gradient and pattern are created anew each frame and not destroyed here; the image is
    // made once, outside the loop.
    auto scene = [&](vg::Context* c) {
        vg::beginPath(c);
        vg::rect(c, 0, 0, 64, 64);
        vg::fillPath(
            c, vg::createLinearGradient(c, 0, 0, 64, 0, vg::rgba(0, 0, 0, 255), vg::rgba(255, 255, 255, 255)),
            0);
        vg::beginPath(c);
        vg::circle(c, 32, 32, 20);
        vg::fillPath(c, vg::createImagePattern(c, 0, 0, 16, 16, 0.3f, image), vg::rgba(255, 255, 255, 200),
                     vg::FillFlags::AntiAliased);
        vg::pushClipRoundedRect(c, 32, 32, 20, 20, 6, 6, 6, 6);
        vg::beginPath(c);
        vg::moveTo(c, 0, 10);
        vg::lineTo(c, 64, 50);
        vg::DashParameters dash;
        vg::strokePathDashed(c, vg::rgba(0, 0, 255, 255), 3.0f, vg::StrokeFlags::make(0, 0), dash);
        vg::popClipRoundedRect(c);
    };
    zr::RendererGL::Counts settled;
    size_t settledHost = 0;
    for (int frame = 0; frame < 1000; ++frame) {
        draw(scene);
        // The baseline is taken after 100 frames, once first-use allocations have been made,
        // leaving 900 frames to show growth.
        if (frame == 99) {
            settled = renderer->counts();
            settledHost = hostBytesInUse();
        }
    }
    const zr::RendererGL::Counts end = renderer->counts();
    EXPECT_EQ(end.textures, settled.textures);
    EXPECT_EQ(end.targets, settled.targets);
    EXPECT_EQ(end.meshes, settled.meshes);
    EXPECT_EQ(end.frameBufferBytes, settled.frameBufferBytes);
    // Host memory may move a little with the allocator's bookkeeping, not
    // by a frame's worth per frame.
    EXPECT_LT(hostBytesInUse(), settledHost + (256u << 10));
    vg::destroyImage(ctx, image);
}

} // namespace
} // namespace gltest
