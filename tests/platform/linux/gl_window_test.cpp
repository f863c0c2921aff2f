#include "app/x11_window_image_sink.h"
#include "gl_fixture.h"
#include "gl_viewport_scene.h"
#include "x_server.h"
#include "zr/platform/gl_device.h"

#include <gtest/gtest.h>

// Xlib after the test framework: its macros (None, Bool) clash with names
// inside it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include "support/gl_driver_keeper.h"

// The whole road into a real window on Xvfb: a picture drawn into a target
// with row 0 at the top shows the right way up once presented, through a
// window surface or through the X11 layer's pictures.

namespace gltest {

namespace {

// A mapped 64 x 64 window on the shared Xvfb and a GL device opened on its
// display; skipped without Xvfb.
class GLWindow : public ::testing::Test {
protected:
    static constexpr int kSize = 64;

    void SetUp() override {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        detached::test::XServer& server = detached::test::XServer::shared();
        if (!server.isRunning()) GTEST_SKIP() << "no Xvfb";
        zr::test::keepGlDriverLoaded(server.display());
        x = XOpenDisplay(server.display());
        ASSERT_NE(x, nullptr);
        window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, kSize, kSize, 0, 0, 0);
        XMapWindow(x, window);
        XSync(x, False);
        device = openDevice();
        ASSERT_NE(device, nullptr);
    }
    std::unique_ptr<zr::GLDevice> openDevice() {
        std::string error;
        std::unique_ptr<zr::GLDevice> opened = zr::GLDevice::openOnX11(x, &error);
        EXPECT_NE(opened, nullptr) << error;
        return opened;
    }
    void TearDown() override {
        device.reset();
        if (x == nullptr) return;
        XDestroyWindow(x, window);
        XCloseDisplay(x);
    }

    // The colour (0xRRGGBB) the window shows at a point.
    unsigned long shown(int px, int py, int size = kSize) {
        XSync(x, False);
        XImage* image = XGetImage(x, window, 0, 0, unsigned(size), unsigned(size), AllPlanes, ZPixmap);
        if (image == nullptr) return ~0ul;
        const unsigned long colour = XGetPixel(image, px, py) & 0xFFFFFFu;
        XDestroyImage(image);
        return colour;
    }

    Display* x = nullptr;
    Window window = 0;
    std::unique_ptr<zr::GLDevice> device;
};

TEST_F(GLWindow, APresentedTargetShowsUprightInTheWindow) {
    zr::GLDevice* deviceView = device.get();
    void* surface = device->createWindowSurface(window);
    ASSERT_NE(surface, nullptr);
    zr::RendererGL renderer(std::move(device), true);
    vgu::DefaultAllocator allocator;
    vg::Context* ctx = openContext(renderer, allocator);
    zr::RenderTargetSpec spec;
    spec.width = spec.height = kSize;
    const uint16_t target = renderer.createRenderTarget(spec);
    ASSERT_TRUE(renderer.beginTargetPass(target, vg::rgba(0, 0, 0, 255), true));
    vg::beginViewport(ctx, kSize, kSize, 1.0f);
    vg::beginPath(ctx);
    vg::rect(ctx, 0, 0, kSize, 16);
    vg::fillPath(ctx, vg::rgba(255, 0, 0, 255), 0);
    vg::endViewport(ctx);
    renderer.endTargetPass();
    EXPECT_FALSE(renderer.presentToSurface(target, nullptr, kSize, kSize, false));
    ASSERT_TRUE(renderer.presentToSurface(target, surface, kSize, kSize, false));
    EXPECT_EQ(shown(32, 4), 0xFF0000u);
    EXPECT_EQ(shown(32, 60), 0u);
    renderer.destroyRenderTarget(target);
    closeContext(renderer, ctx);
    deviceView->destroySurface(surface);
}

// The native backend's calling order for a window: create, render, swap,
// and again after a resize; destroying the window frees what it held. Shown
// through a window surface, and through the X11 layer's pictures, which the
// renderer takes when the driver's swaps cannot be told the changed boxes
// (Mesa's software driver's cannot).
TEST_F(GLWindow, ViewportFramesShowUprightAndFollowTheSize) {
    for (const bool throughPictures : {false, true}) {
        SCOPED_TRACE(throughPictures ? "pictures" : "surface");
        if (device == nullptr) device = openDevice();
        ASSERT_NE(device, nullptr);
        const zr::GLDevice* deviceView = device.get();
        zr::RendererGL renderer(std::move(device), true);
        zr::X11WindowImageSink images(x);
        if (throughPictures) renderer.setWindowImageSink(&images);
        EXPECT_EQ(renderer.presentsWaitForDisplay(), !throughPictures || deviceView->swapsTakeBoxes());
        const bool putsPictures = throughPictures && !deviceView->swapsTakeBoxes();
        vgu::DefaultAllocator allocator;
        vg::Context* ctx = openContext(renderer, allocator);
        {
            ViewportScene scene(ctx);
            zr::Viewport& v = scene.viewport;
            zr::RendererViewportI& windows = renderer;
            windows.platformCreateWindow(&v);
            EXPECT_EQ(v.rendererData, nullptr); // no platform window yet
            v.platformHandle = 1;
            windows.platformCreateWindow(&v);
            EXPECT_NE(v.rendererData, nullptr);
            void* layer = reinterpret_cast<void*>(uintptr_t(window));
            windows.renderWindow(&v, nullptr); // no surface: nothing to show
            windows.swapBuffers(&v, layer, false);
            for (int size : {64, 96, 80}) {
                SCOPED_TRACE(size);
                XResizeWindow(x, window, unsigned(size), unsigned(size));
                XSync(x, False);
                const uint64_t putBefore = images.pictures().pixelsPut();
                v.framebufferSize = {size, size};
                windows.platformSetWindowSize(&v, v.framebufferSize);
                windows.renderWindow(&v, layer);
                windows.swapBuffers(&v, layer, false);
                renderer.frame();
                EXPECT_EQ(shown(20, 4, size), 0xFF0000u);  // red band on top
                EXPECT_EQ(shown(20, 32, size), 0x0000FFu); // blue clear
                EXPECT_EQ(shown(20, 60, size), 0x00FF00u); // green band
                // A new size is shown whole.
                EXPECT_EQ(images.pictures().pixelsPut() - putBefore, putsPictures ? uint64_t(size * size) : 0u);
            }
            EXPECT_EQ(renderer.counts().targets, 1u);
            windows.platformDestroyWindow(&v);
            EXPECT_EQ(v.rendererData, nullptr);
            EXPECT_EQ(renderer.counts().targets, 0u);
            const qk::RectT<int> box[] = {{0, 0, 1, 1}};
            EXPECT_FALSE(images.put(uintptr_t(window), box)) << "the window's picture outlived it";
        }
        closeContext(renderer, ctx);
    }
}

} // namespace
} // namespace gltest
