#include "app/framework_main.h"
#include "detached/linux/standalone.h"
#include "detached/linux/window_ops.h"
#include "x_server.h"
#include "zr/platform/gl_device.h"
#include "zr/runtime/base_application.h"
#include "zr/runtime/context.h"
#include "zr/runtime/platform_io.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/viewport.h"
#include "zr/runtime/zr_system.h"

#include <cstdlib>
#include <gtest/gtest.h>

// Xlib last: its macros clash with names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include "support/gl_driver_keeper.h"

namespace {

TEST(PlatformFeatures, NativeBitsMoveToTheFrameworkNumbering) {
    struct Case {
        uint32_t native, framework;
    } cases[] = {
        {0xFDEF, 0x6EFD},                          // every service of the full native layer
        {0xFDEF & ~0x2100u, 0x66FD},               // ours: no native message boxes or menus
        {1u << 4, 1u << 12},                       // drag images with windows of their own
        {1u << 8, 1u << 11},                       // message boxes
        {(1u << 12) | (1u << 13) | (1u << 16), 0}, // no meaning above
        {0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zr::platformFeaturesFromNative(c.native), c.framework) << std::hex << c.native;
}

constexpr uint32_t kClear = 0xFF2080C0u;

// What the application object saw of the running framework.
struct Seen {
    bool initialized = false;
    bool shutDown = false;
    uint32_t features = 0;
    int frames = 0;
    uintptr_t window = 0;
    uint32_t centre = 0;
    int closeAsks = 0;
};
Seen s_seen;

uint32_t centrePixel(uintptr_t window) {
    Display* display = XOpenDisplay(detached::test::XServer::shared().display());
    if (display == nullptr) return 0;
    XWindowAttributes attributes;
    uint32_t pixel = 0;
    if (XGetWindowAttributes(display, Window(window), &attributes) != 0) {
        XImage* image = XGetImage(display, Window(window), attributes.width / 2, attributes.height / 2, 1, 1,
                                  AllPlanes, ZPixmap);
        if (image != nullptr) {
            pixel = uint32_t(XGetPixel(image, 0, 0) & 0xFFFFFFu);
            XDestroyImage(image);
        }
    }
    XCloseDisplay(display);
    return pixel;
}

// Asks the window to close as a window manager's close button does.
void sendDeleteRequest(uintptr_t window) {
    Display* display = XOpenDisplay(detached::test::XServer::shared().display());
    if (display == nullptr) return;
    detached::test::requestWindowClose(display, window);
    XCloseDisplay(display);
}

// Draws a few frames of its main viewport, then quits, or asks its window to
// close and refuses the first request.
class ProbeApp : public zr::BaseApplication {
public:
    using BaseApplication::BaseApplication;
    static inline bool s_closeByWindow = false;
    void onInitialize() override {
        s_seen.initialized = true;
        s_seen.features = zr::ZRSystem::getIO().platformFeatures;
        if (zr::Viewport* main = context->getMainViewport()) {
            main->clearColor = qk::Color(kClear);
            // The framework's theme paints a page over the clear colour; this
            // program's window shows the clear colour itself.
            if (main->root != nullptr) main->root->setPaintNoBackground(true);
        }
    }
    void onFrame() override {
        ++s_seen.frames;
        zr::Viewport* main = context->getMainViewport();
        if (main != nullptr) main->needsPaint = true;
        if (s_closeByWindow) {
            if (main != nullptr && (s_seen.frames == 4 || s_seen.frames == 40))
                sendDeleteRequest(main->platformHandle);
            return;
        }
        if (s_seen.frames == 8 && main != nullptr) {
            s_seen.window = main->platformHandle;
            s_seen.centre = centrePixel(main->platformHandle);
            zr::ZRSystem::quitAppInstance();
        }
    }
    void onShutdown() override { s_seen.shutDown = true; }
    void onClose(bool& cancel) override { cancel = ++s_seen.closeAsks == 1; }
};

class ProbeFactory : public zr::ApplicationFactory {
public:
    zr::TypedObject* createApp(zr::Context* context) override { return new ProbeApp(context); }
};

int runProgram(bool closeByWindow) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    zr::test::keepGlDriverLoaded(detached::test::XServer::shared().display());
    ProbeApp::s_closeByWindow = closeByWindow;
    ProbeFactory factory;
    factory.registerFactory();
    s_seen = Seen{};
    const int exitCode =
        detached::runStandalone(0, nullptr, &zr::_main_, detached::test::XServer::shared().display());
    factory.unregisterFactory();
    return exitCode;
}

TEST(FrameworkStart, StandaloneProgramDrawsItsWindowAndEndsCleanly) {
    ASSERT_TRUE(detached::test::XServer::shared().isRunning());
    EXPECT_EQ(runProgram(false), 0);
    EXPECT_TRUE(s_seen.initialized);
    EXPECT_TRUE(s_seen.shutDown);
    EXPECT_EQ(s_seen.features, 0x66FDu);
    EXPECT_GE(s_seen.frames, 8);
    EXPECT_NE(s_seen.window, 0u);
    // The viewport's clear colour reached the window through the renderer.
    EXPECT_TRUE(s_seen.centre == (kClear & 0xFFFFFFu) || s_seen.centre == 0xC08020u)
        << std::hex << s_seen.centre;
    EXPECT_FALSE(zr::ProcessEnv::ms_processEnv.initialized);
}

TEST(FrameworkStart, ClosingTheWindowEndsTheProgramUnlessTheApplicationRefuses) {
    ASSERT_TRUE(detached::test::XServer::shared().isRunning());
    EXPECT_EQ(runProgram(true), 0);
    // The first request was refused and the program went on drawing.
    EXPECT_EQ(s_seen.closeAsks, 2);
    EXPECT_GE(s_seen.frames, 40);
    EXPECT_TRUE(s_seen.shutDown);
}

} // namespace
