// The unit's editor view opening the framework's window for real: a child
// of the host's X window on Xvfb, made by the shared app thread for the
// unit's instance, resized with the view and gone when the view leaves.
#include <gtest/gtest.h>

#include "../auv2/test_host.h"
#include "zra/formats/auv2/auv2_editor_view.h"

#include "detached/linux/app_i.h"
#include "detached/linux/app_loop.h"
#include "detached/linux/plugin_editor.h"
#include "detached/linux/window_ops.h"
#include "x_server.h"

#include <X11/Xlib.h>
#undef None

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace zra::test {
namespace {

using namespace au;

std::mutex gMutex;
std::condition_variable gChanged;
std::vector<std::string> gLines;

void record(std::string line) {
    std::lock_guard lock(gMutex);
    gLines.push_back(std::move(line));
    gChanged.notify_all();
}

// Waits for a line from the app thread; false after 20 s.
bool seen(const std::string& line) {
    std::unique_lock lock(gMutex);
    return gChanged.wait_for(lock, std::chrono::seconds(20),
                             [&] { return std::find(gLines.begin(), gLines.end(), line) != gLines.end(); });
}

void* gExpectedInstance = nullptr;

class EditorApp : public detached::AppI {
public:
    EditorApp() : AppI("zra", "") {}
    void init(int, char**, const detached::AppInitArgs& args) override {
        record(std::string("init ") + (args.instanceData == gExpectedInstance ? "instance" : "other"));
    }
    int shutdown() override { return 0; }
    bool update() override {
        detached::WindowState state;
        return !detached::processWindowEvents(this, state, -1);
    }
    void onCreateWindow(detached::WindowHandle, const detached::WindowState& s, qk::EdgeInset,
                        detached::BorderStyle) override {
        record("create " + std::to_string(s.width) + "x" + std::to_string(s.height));
    }
    void onSizeMove(detached::WindowHandle, const detached::WindowState& s) override {
        record("size " + std::to_string(s.width) + "x" + std::to_string(s.height));
    }
    void onDestroyWindow(detached::WindowHandle) override { record("destroy"); }
};

int editorMain(int argc, char** argv, const detached::AppInitArgs& args) {
    EditorApp app;
    return detached::runApp(&app, argc, argv, args);
}

unsigned childCount(Display* d, Window w) {
    Window root = 0, parent = 0;
    Window* list = nullptr;
    unsigned count = 0;
    XQueryTree(d, w, &root, &parent, &list, &count);
    if (list) XFree(list);
    return count;
}

TEST(Auv2EditorX11Concurrent, ViewOpensResizesAndClosesTheFrameworkWindow) {
    ASSERT_TRUE(detached::test::XServer::shared().isRunning());
    setenv("DISPLAY", detached::test::XServer::shared().display(), 1);
    Display* host = XOpenDisplay(detached::test::XServer::shared().display());
    ASSERT_NE(host, nullptr);
    plugin_detached::setAppMain(&editorMain);
    Window parent = XCreateSimpleWindow(host, DefaultRootWindow(host), 0, 0, 640, 360, 0, 0, 0);
    XMapWindow(host, parent);
    XSync(host, False);
    {
        TestPlugin plugin;
        plugin.descriptor.editorWidth = 640;
        plugin.descriptor.editorHeight = 360;
        plugin.entry();
        Unit u(probeComponent());
        gExpectedInstance = &u.shell()->instance;
        auto view = Auv2EditorView::create(u.unit, reinterpret_cast<void*>(static_cast<uintptr_t>(parent)));
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(seen("init instance"));
        EXPECT_TRUE(seen("create 640x360"));
        XSync(host, False);
        EXPECT_EQ(childCount(host, parent), 1u);
        view->setFrameSize(900, 300);
        EXPECT_TRUE(seen("size 900x300"));
        view->viewWillMoveToWindow(nullptr);
        EXPECT_TRUE(seen("destroy"));
        EXPECT_EQ(u.shell()->instance.editorWindow, nullptr);
    }
    // The last unit gone with no editor open stops the app thread.
    EXPECT_FALSE(plugin_detached::pluginAppThreadRunning());
    XDestroyWindow(host, parent);
    XCloseDisplay(host);
    unsetenv("DISPLAY");
}

} // namespace
} // namespace zra::test
