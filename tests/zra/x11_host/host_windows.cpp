/*
 * Creates parent windows on the tests' X server and reads their pixels back to judge what was
 * drawn over them. open() has to succeed first, because the window methods use the `display` it
 * sets. makeHostWindow() records its windows in `parents`, from which close() saves and destroys
 * them. The pixel checks go through capture(), whose image the caller must destroy. A second
 * connection in file-level variables outlives the HostWindows objects.
 */
#include "host_windows.h"

#include "x_server.h"
#include "zr/graphics/image/image_writer.h"

#include <gtest/gtest.h>

#include <EGL/egl.h>


#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>

namespace zra::test {

namespace {

// A display of the test's own, open to the end as a host's own drawing
// would keep one.
Display* g_ownConnection = nullptr;
EGLDisplay g_ownDisplay = EGL_NO_DISPLAY;

} // namespace

void keepGlDriverLoaded() {
    // Once connected, later calls end here; after a failed open the pointer is still null and the
    // next call tries again.
    if (g_ownConnection) return;
    // Mesa's EGL vendor library too, which the EGL dispatcher unloads at exit.
    dlopen("libEGL_mesa.so.0", RTLD_NOW | RTLD_NODELETE);
    g_ownConnection = XOpenDisplay(detached::test::XServer::shared().display());
    if (!g_ownConnection) return;
    g_ownDisplay = eglGetDisplay(reinterpret_cast<EGLNativeDisplayType>(g_ownConnection));
    if (g_ownDisplay != EGL_NO_DISPLAY) eglInitialize(g_ownDisplay, nullptr, nullptr);
}

bool waitUntil(const std::function<bool()>& done, const std::function<void()>& step) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // A condition that already holds returns true without a step; the deadline is checked only
    // between steps.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        step();
    }
    return true;
}

bool HostWindows::open() {
    if (!detached::test::XServer::shared().isRunning()) return false;
    keepGlDriverLoaded();
    setenv("DISPLAY", detached::test::XServer::shared().display(), 1);
    // The last argument 0 keeps a value already in the environment, while DISPLAY above is
    // overwritten.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    display = XOpenDisplay(detached::test::XServer::shared().display());
    return display != nullptr;
}

void HostWindows::close() {
    if (!display) return;
    // Saving reads the windows from the server, so it has to come before they are destroyed.
    if (::testing::Test::HasFailure()) saveHostWindows();
    for (Window w : parents) XDestroyWindow(display, w);
    parents.clear();
    XCloseDisplay(display);
    display = nullptr;
}

Window HostWindows::makeHostWindow(int width, int height, int x, int y) {
    Window w = XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, unsigned(width), unsigned(height), 0,
                                   0, kBackground);
    XMapWindow(display, w);
    // Waits until the server has handled the creation and mapping, so another connection can use
    // the window's id.
    XSync(display, False);
    parents.push_back(w);
    return w;
}

std::vector<Window> HostWindows::children(Window w) {
    XSync(display, False);
    Window root = 0, parent = 0;
    Window* list = nullptr;
    unsigned count = 0;
    std::vector<Window> out;
    if (XQueryTree(display, w, &root, &parent, &list, &count)) out.assign(list, list + count);
    if (list) XFree(list);
    return out;
}

XWindowAttributes HostWindows::attributes(Window w) {
    XWindowAttributes a{};
    XGetWindowAttributes(display, w, &a);
    return a;
}

XImage* HostWindows::capture(Window w) {
    XWindowAttributes a = attributes(w);
    // XGetImage fails for a part off the screen: a window 800 wide at x = 1000 on a 1280 screen is
    // read 280 wide.
    const int width = std::min(a.width, DisplayWidth(display, DefaultScreen(display)) - a.x);
    const int height = std::min(a.height, DisplayHeight(display, DefaultScreen(display)) - a.y);
    if (width < 1 || height < 1) return nullptr;
    return XGetImage(display, w, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
}

bool HostWindows::drawnOver(Window w) {
    XImage* image = capture(w);
    if (!image) return false;
    bool differs = false;
    // Samples every seventh pixel each way, so a mark smaller than that can fall between samples.
    for (int y = 0; y < image->height && !differs; y += 7)
        for (int x = 0; x < image->width && !differs; x += 7)
            differs = (XGetPixel(image, x, y) & 0xFFFFFF) != kBackground;
    XDestroyImage(image);
    return differs;
}

bool HostWindows::showsNear(Window w, int x, int y, uint32_t colour, int tolerance) {
    XImage* image = capture(w);
    if (!image) return false;
    const auto near = [&](unsigned long p) {
        // Shifts 0, 8 and 16 compare blue, green and red: with tolerance 8, 0x80 against 0x88
        // passes and 0x89 fails.
        for (int shift = 0; shift <= 16; shift += 8)
            if (std::abs(int((p >> shift) & 0xFF) - int((colour >> shift) & 0xFF)) > tolerance) return false;
        return true;
    };
    bool found = false;
    // The square is clipped to the image: x = 2 searches columns 0 to 6.
    for (int py = std::max(0, y - 4); py <= std::min(image->height - 1, y + 4) && !found; ++py)
        for (int px = std::max(0, x - 4); px <= std::min(image->width - 1, x + 4) && !found; ++px)
            found = near(XGetPixel(image, px, py));
    XDestroyImage(image);
    return found;
}

void HostWindows::saveHostWindows() {
    // Null when no test is running, so windows must be saved before the test ends.
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    for (size_t i = 0; i < parents.size(); ++i) {
        XImage* image = capture(parents[i]);
        if (!image) continue;
        const int width = image->width, height = image->height;
        std::vector<unsigned char> rgba(size_t(width) * size_t(height) * 4);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                // Rows follow each other at four bytes a pixel: (3, 2) in a width of 100 starts at
                // byte 812.
                unsigned char* out = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
                out[0] = uint8_t(p >> 16), out[1] = uint8_t(p >> 8), out[2] = uint8_t(p), out[3] = 255;
            }
        XDestroyImage(image);
        const std::string path =
            std::string(info->test_suite_name()) + "." + info->name() + "-" + std::to_string(i) + ".png";
        if (zr::writePngFile(path.c_str(), rgba.data(), width, height, zr::PngSpeed::Fast))
            std::fprintf(stderr, "host window saved as %s\n", path.c_str());
    }
}

} // namespace zra::test
