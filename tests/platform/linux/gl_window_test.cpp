#include "vg/vg.h"
#include "x_server.h"
#include "zr/platform/gl_device.h"
#include "zr/platform/renderer_gl.h"

#include <gtest/gtest.h>

// Xlib after the test framework: its macros (None, Bool) clash with names
// inside it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// The whole road into a real window on Xvfb: a picture drawn into a target
// with row 0 at the top shows the right way up once presented.

namespace gltest {
namespace {

TEST(GLWindow, APresentedTargetShowsUprightInTheWindow) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    detached::test::XServer& server = detached::test::XServer::shared();
    if (!server.isRunning()) GTEST_SKIP() << "no Xvfb";
    Display* x = XOpenDisplay(server.display());
    ASSERT_NE(x, nullptr);
    constexpr int kSize = 64;
    const Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, kSize, kSize, 0, 0, 0);
    XMapWindow(x, window);
    XSync(x, False);
    {
        std::string error;
        std::unique_ptr<zr::GLDevice> device = zr::GLDevice::openOnX11(x, &error);
        ASSERT_NE(device, nullptr) << error;
        zr::GLDevice* deviceView = device.get();
        void* surface = device->createWindowSurface(window);
        ASSERT_NE(surface, nullptr);
        zr::RendererGL renderer(std::move(device), true);
        vgu::DefaultAllocator allocator;
        vg::Context* ctx = vg::createContext(&allocator, nullptr);
        renderer.attach(ctx);
        const vg::Backend table = renderer.vgBackend();
        vg::setBackend(ctx, &table);
        vg::frame(ctx);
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
        XSync(x, False);
        XImage* image = XGetImage(x, window, 0, 0, kSize, kSize, AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(XGetPixel(image, 32, 4) & 0xFFFFFFu, 0xFF0000u);
        EXPECT_EQ(XGetPixel(image, 32, 60) & 0xFFFFFFu, 0u);
        XDestroyImage(image);
        renderer.destroyRenderTarget(target);
        renderer.attach(nullptr);
        vg::destroyContext(ctx);
        deviceView->destroySurface(surface);
    }
    XDestroyWindow(x, window);
    XCloseDisplay(x);
}

} // namespace
} // namespace gltest
