#include "gl_fixture.h"
#include "gl_viewport_scene.h"
#include "zr/graphics/render/viewport_capture.h"

// Viewports read back through the renderer (their windows: gl_window_test).

namespace gltest {
namespace {

class GLViewports : public GLFixture {};

TEST_F(GLViewports, ReadBackIsTheViewportTopRowFirst) {
    ViewportScene scene(ctx);
    const uint32_t targets = renderer->counts().targets;
    zr::BitmapData bitmap;
    ASSERT_TRUE(renderer->readPixels(&scene.viewport, bitmap));
    ASSERT_EQ(bitmap.width, 64);
    ASSERT_EQ(bitmap.height, 64);
    EXPECT_EQ(pixelWord(bitmap, 10, 2), kSceneRed.value);
    EXPECT_EQ(pixelWord(bitmap, 10, 32), kSceneBlue.value);
    EXPECT_EQ(pixelWord(bitmap, 10, 60), kSceneGreen.value);
    EXPECT_EQ(renderer->counts().targets, targets); // the read's own target is gone
}

// What shows where nothing is drawn, and viewports that cannot be read.
TEST_F(GLViewports, ClearColourTransparencyAndStaleLists) {
    ViewportScene scene(ctx);
    zr::Viewport& v = scene.viewport;
    const struct {
        const char* name;
        uint32_t flags;
        qk::Color clear;
        bool staleList;
        uint32_t middle;
    } cases[] = {
        {"transparent window", zr::viewport_flag::kTransparent, kSceneBlue, false, 0u},
        {"clear colour without alpha", 0, qk::Color(0x00FF0000u), false, 0xFF000000u},
        {"stale draw list: only the clear", 0, kSceneBlue, true, kSceneBlue.value},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zr::Viewport copy = v;
        copy.flags = c.flags;
        copy.clearColor = c.clear;
        if (c.staleList) copy.drawList = uint16_t(v.drawList + 1);
        zr::BitmapData bitmap;
        ASSERT_TRUE(renderer->readPixels(&copy, bitmap));
        EXPECT_EQ(pixelWord(bitmap, 10, 32), c.middle);
        EXPECT_EQ(pixelWord(bitmap, 10, 2), c.staleList ? c.middle : kSceneRed.value);
    }
    zr::BitmapData bitmap;
    zr::Viewport empty = v;
    empty.framebufferSize = {0, 64};
    EXPECT_FALSE(renderer->readPixels(&empty, bitmap));
    EXPECT_FALSE(renderer->readPixels(nullptr, bitmap));
}

TEST_F(GLViewports, CaptureReadsThroughTheRenderer) {
    ViewportScene scene(ctx);
    zr::BitmapData bitmap;
    EXPECT_FALSE(zr::captureViewport(nullptr, &scene.viewport, bitmap));
    EXPECT_FALSE(zr::captureViewport(renderer.get(), nullptr, bitmap));
    zr::Viewport unset = scene.viewport;
    unset.framebufferSize = {zr::kViewportUnset, zr::kViewportUnset};
    EXPECT_FALSE(zr::captureViewport(renderer.get(), &unset, bitmap));
    ASSERT_TRUE(zr::captureViewport(renderer.get(), &scene.viewport, bitmap));
    EXPECT_EQ(pixelWord(bitmap, 30, 1), kSceneRed.value);
    EXPECT_EQ(pixelWord(bitmap, 30, 62), kSceneGreen.value);
}

} // namespace
} // namespace gltest
