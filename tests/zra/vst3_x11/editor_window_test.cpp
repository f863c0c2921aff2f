// The built bundle's editor for real: the test host dlopens it, gives each
// view a plug frame (with or without its run loop) and a parent X window on
// Xvfb, and checks that the framework's editor window appears as that
// window's child, follows the host's size and goes away with the view,
// leaving no window and no thread behind. A failing test saves what the
// host windows show as PNG.
#include "../vst3/test_host.h"
#include "zr/graphics/image/image_writer.h"
#include "x_server.h"

#include <gtest/gtest.h>

// Xlib last: its macros clash with names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <EGL/egl.h>
#undef None
#undef Bool

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <dlfcn.h>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace zra::test {
namespace {

using namespace vst3;

// Threads of this process. A sanitizer may add a helper thread of its own
// when the first thread starts, so one is started and joined beforehand.
int threadCount() {
    static const bool settled = [] {
        std::thread([] {}).join();
        return true;
    }();
    (void)settled;
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks)) count += entry->d_name[0] != '.';
        closedir(tasks);
    }
    return count;
}

// The editors' last GL device of a connection terminates its display, and
// with the last display Mesa unloads its driver, whose own unfreed blocks
// the leak checker could then not name. The test keeps a display of its own
// open, as a host's own drawing would, so that the driver stays loaded.
Display* g_ownConnection = nullptr;
EGLDisplay g_ownDisplay = EGL_NO_DISPLAY;

void keepGlDriverLoaded() {
    if (g_ownConnection) return;
    // Mesa's EGL vendor library too, which the EGL dispatcher unloads at exit.
    dlopen("libEGL_mesa.so.0", RTLD_NOW | RTLD_NODELETE);
    g_ownConnection = XOpenDisplay(detached::test::XServer::shared().display());
    if (!g_ownConnection) return;
    g_ownDisplay = eglGetDisplay(reinterpret_cast<EGLNativeDisplayType>(g_ownConnection));
    if (g_ownDisplay != EGL_NO_DISPLAY) eglInitialize(g_ownDisplay, nullptr, nullptr);
}

class Vst3EditorWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!detached::test::XServer::shared().isRunning()) GTEST_SKIP() << "no Xvfb";
        keepGlDriverLoaded();
        setenv("DISPLAY", detached::test::XServer::shared().display(), 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        host = XOpenDisplay(detached::test::XServer::shared().display());
        ASSERT_NE(host, nullptr);
        bundle = std::make_unique<Bundle>(true);
        ASSERT_TRUE(bundle->loaded());
    }
    void TearDown() override {
        if (!host) return;
        if (HasFailure()) saveHostWindows();
        for (Window w : parents) XDestroyWindow(host, w);
        XCloseDisplay(host);
        bundle.reset();
    }

    Window makeHostWindow(int width, int height) {
        Window w = XCreateSimpleWindow(host, DefaultRootWindow(host), 0, 0, unsigned(width), unsigned(height), 0, 0,
                                       kBackground);
        XMapWindow(host, w);
        XSync(host, False);
        parents.push_back(w);
        return w;
    }
    static void* asParent(Window w) { return reinterpret_cast<void*>(static_cast<uintptr_t>(w)); }

    std::vector<Window> children(Window w) {
        XSync(host, False);
        Window root = 0, parent = 0;
        Window* list = nullptr;
        unsigned count = 0;
        std::vector<Window> out;
        if (XQueryTree(host, w, &root, &parent, &list, &count)) out.assign(list, list + count);
        if (list) XFree(list);
        return out;
    }
    XWindowAttributes attributes(Window w) {
        XWindowAttributes a{};
        XGetWindowAttributes(host, w, &a);
        return a;
    }

    // Runs the host's loop (when there is one) until `done`; false after 20 s.
    bool until(const std::function<bool()>& done, RunLoop* loop) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            if (loop)
                loop->spinOnce(5);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // A joined thread can still be listed for a moment while the kernel
    // reaps it: read again, for at most two seconds, until it matches.
    int threadsOnceSettledAt(int expected) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        int count = threadCount();
        while (count != expected && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            count = threadCount();
        }
        return count;
    }

    // Opens a view of `plugin` in `parent` and waits for its window there.
    IPlugView* open(HostedPlugin& plugin, Window parent, PlugFrame& frame) {
        IPlugView* view = plugin.controller->createView("editor");
        EXPECT_NE(view, nullptr);
        if (!view) return nullptr;
        view->setFrame(&frame);
        EXPECT_EQ(view->attached(asParent(parent), kPlatformTypeX11EmbedWindowID), result::kOk);
        EXPECT_TRUE(until([&] { return children(parent).size() == 1; }, frame.loop)) << "no editor window";
        return view;
    }
    void close(IPlugView* view, Window parent) {
        EXPECT_EQ(view->removed(), result::kOk);
        EXPECT_EQ(view->release(), 0u);
        EXPECT_TRUE(children(parent).empty()) << "the editor window stayed";
    }

    // What the server shows of a top-level window: the part on the screen.
    XImage* capture(Window w) {
        XWindowAttributes a = attributes(w);
        const int width = std::min(a.width, DisplayWidth(host, DefaultScreen(host)) - a.x);
        const int height = std::min(a.height, DisplayHeight(host, DefaultScreen(host)) - a.y);
        if (width < 1 || height < 1) return nullptr;
        return XGetImage(host, w, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    }
    // Whether any pixel of the window differs from the host's background
    // (the editor window covers it).
    bool drawnOver(Window w) {
        XImage* image = capture(w);
        if (!image) return false;
        bool differs = false;
        for (int y = 0; y < image->height && !differs; y += 7)
            for (int x = 0; x < image->width && !differs; x += 7)
                differs = (XGetPixel(image, x, y) & 0xFFFFFF) != kBackground;
        XDestroyImage(image);
        return differs;
    }

    void saveHostWindows() {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        for (size_t i = 0; i < parents.size(); ++i) {
            XImage* image = capture(parents[i]);
            if (!image) continue;
            const int width = image->width, height = image->height;
            std::vector<unsigned char> rgba(size_t(width) * size_t(height) * 4);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const unsigned long p = XGetPixel(image, x, y);
                    unsigned char* out = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
                    out[0] = uint8_t(p >> 16), out[1] = uint8_t(p >> 8), out[2] = uint8_t(p), out[3] = 255;
                }
            XDestroyImage(image);
            const std::string path = std::string(info->test_suite_name()) + "." + info->name() + "-" +
                                     std::to_string(i) + ".png";
            if (zr::writePngFile(path.c_str(), rgba.data(), width, height, zr::PngSpeed::Fast))
                std::fprintf(stderr, "host window saved as %s\n", path.c_str());
        }
    }

    static constexpr unsigned long kBackground = 0x202020;
    Display* host = nullptr;
    std::unique_ptr<Bundle> bundle;
    std::vector<Window> parents;
};

TEST_F(Vst3EditorWindow, FiftyOpenAndCloseCyclesOnTheHostsLoopLeaveNothingBehind) {
    const int before = threadCount();
    RunLoop loop;
    PlugFrame frame;
    frame.loop = &loop;
    const Window parent = makeHostWindow(1400, 449);
    {
        HostedPlugin plugin(*bundle);
        ASSERT_TRUE(plugin.ok());
        int threadsWhileOpen = -1;
        for (int cycle = 0; cycle < 50; ++cycle) {
            IPlugView* view = open(plugin, parent, frame);
            ASSERT_NE(view, nullptr);
            const std::vector<Window> inside = children(parent);
            ASSERT_EQ(inside.size(), 1u) << "cycle " << cycle;
            EXPECT_EQ(attributes(inside[0]).width, 1400);
            EXPECT_EQ(attributes(inside[0]).height, 449);
            // The X connection, the wake descriptor, the native timer and the tick.
            EXPECT_EQ(loop.descriptors.size(), 2u);
            EXPECT_EQ(loop.timers.size(), 2u);
            if (cycle == 0) {
                EXPECT_TRUE(until([&] { return drawnOver(parent); }, &loop)) << "the editor window never showed";
            }
            for (int pass = 0; pass < 3; ++pass) loop.spinOnce(5);
            if (cycle == 1) threadsWhileOpen = threadCount();
            if (cycle > 1) {
                EXPECT_EQ(threadCount(), threadsWhileOpen) << "cycle " << cycle;
            }
            close(view, parent);
            ASSERT_FALSE(HasFailure()) << "cycle " << cycle;
        }
        EXPECT_EQ(loop.timers.size(), 1u) << "the tick left; the native loop waits for the instance";
    }
    // The last instance gone, the editors' app thread stops and leaves the loop.
    EXPECT_TRUE(loop.descriptors.empty());
    EXPECT_TRUE(loop.timers.empty());
    EXPECT_EQ(loop.refs, 1) << "every reference to the loop went back";
    EXPECT_EQ(threadsOnceSettledAt(before), before);
}

TEST_F(Vst3EditorWindow, WithoutAHostLoopTheEditorRunsOnItsOwnThreads) {
    const int before = threadCount();
    PlugFrame frame; // offers no run loop
    const Window parent = makeHostWindow(800, 300);
    {
        HostedPlugin plugin(*bundle);
        ASSERT_TRUE(plugin.ok());
        for (int cycle = 0; cycle < 3; ++cycle) {
            IPlugView* view = open(plugin, parent, frame);
            ASSERT_NE(view, nullptr);
            ViewRect r{0, 0, 900, 350};
            EXPECT_EQ(view->onSize(&r), result::kOk);
            const Window editor = children(parent).at(0);
            EXPECT_TRUE(until([&] { return attributes(editor).width == 900 && attributes(editor).height == 350; },
                              nullptr));
            close(view, parent);
        }
    }
    EXPECT_EQ(threadsOnceSettledAt(before), before);
}

TEST_F(Vst3EditorWindow, TwoInstancesShowTwoEditorsAtOnce) {
    const int before = threadCount();
    RunLoop loop;
    PlugFrame frameA, frameB;
    frameA.loop = frameB.loop = &loop;
    const Window parentA = makeHostWindow(1400, 449), parentB = makeHostWindow(1400, 449);
    {
        HostedPlugin a(*bundle), b(*bundle);
        ASSERT_TRUE(a.ok() && b.ok());
        IPlugView* viewA = open(a, parentA, frameA);
        IPlugView* viewB = open(b, parentB, frameB);
        ASSERT_TRUE(viewA && viewB);
        EXPECT_EQ(loop.descriptors.size(), 2u) << "one native loop serves both";
        EXPECT_EQ(loop.timers.size(), 3u) << "its timer and one tick per view";
        ViewRect r{0, 0, 1200, 385};
        EXPECT_EQ(viewB->onSize(&r), result::kOk);
        const Window editorA = children(parentA).at(0), editorB = children(parentB).at(0);
        EXPECT_TRUE(until([&] { return attributes(editorB).width == 1200; }, &loop));
        EXPECT_EQ(attributes(editorB).height, 385);
        EXPECT_EQ(attributes(editorA).width, 1400) << "the other editor keeps its size";
        close(viewA, parentA);
        EXPECT_EQ(children(parentB).size(), 1u);
        for (int pass = 0; pass < 3; ++pass) loop.spinOnce(5);
        // The remembered size of b's instance opens its next editor.
        ViewRect remembered{};
        IPlugView* again = b.controller->createView("editor");
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->getSize(&remembered), result::kOk);
        EXPECT_EQ(remembered.right, 1200);
        EXPECT_EQ(remembered.bottom, 385);
        again->release();
        close(viewB, parentB);
    }
    EXPECT_TRUE(loop.descriptors.empty());
    EXPECT_EQ(threadsOnceSettledAt(before), before);
}

} // namespace
} // namespace zra::test
