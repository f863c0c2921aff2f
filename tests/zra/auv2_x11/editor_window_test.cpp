// The unit's editor view opening the framework's window for real: a child
// of the host's X window on Xvfb, made by the shared app thread for the
// unit's instance, resized with the view and gone when the view leaves. The
// instrument's unit shows its own editor there, made by the application
// object's plug-in form, and leaves no window and no thread behind.
#include <gtest/gtest.h>

#include "../auv2/test_host.h"
#include "../x11_host/host_windows.h"
#include "zra/formats/auv2/auv2_editor_view.h"

#include "detached/linux/app_i.h"
#include "detached/linux/app_loop.h"
#include "detached/linux/plugin_editor.h"
#include "detached/linux/window_ops.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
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

class Auv2EditorX11Concurrent : public ::testing::Test {
protected:
    void SetUp() override {
        if (!windows.open()) GTEST_SKIP() << "no Xvfb";
    }
    void TearDown() override {
        windows.close();
        unsetenv("DISPLAY");
    }
    // Waits (the host's timer ticking the view) until the editor window
    // stands in `parent`.
    bool editorShown(Auv2EditorView& view, Window parent) {
        return waitUntil([&] { return windows.children(parent).size() == 1; }, [&] { tick(view); });
    }
    // Waits until the instrument's panel shows at named points of its own
    // size: the LFO rate cap, the first voice's tune cap and the lit
    // triangle button.
    bool panelShown(Auv2EditorView& view, Window parent) {
        struct Point {
            int x, y;
            uint32_t colour;
        };
        static constexpr Point kPoints[] = {{38, 165, 0xA33F45}, {226, 108, 0x2F8FD0}, {35, 235, 0xF0B030}};
        const auto shown = [&] {
            for (const Point& p : kPoints)
                if (!windows.showsNear(parent, p.x, p.y, p.colour, 12)) return false;
            return true;
        };
        return waitUntil(shown, [&] { tick(view); });
    }
    static void tick(Auv2EditorView& view) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        view.tick(std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count());
    }

    HostWindows windows;
};

TEST_F(Auv2EditorX11Concurrent, ViewOpensResizesAndClosesTheFrameworkWindow) {
    plugin_detached::setAppMain(&editorMain);
    Window parent = windows.makeHostWindow(640, 360);
    {
        TestPlugin plugin;
        plugin.descriptor.editorWidth = 640;
        plugin.descriptor.editorHeight = 360;
        plugin.entry();
        Unit u(probeComponent());
        gExpectedInstance = &u.shell()->instance;
        auto view = Auv2EditorView::create(u.unit, HostWindows::asParent(parent));
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(seen("init instance"));
        EXPECT_TRUE(seen("create 640x360"));
        EXPECT_EQ(windows.children(parent).size(), 1u);
        view->setFrameSize(900, 300);
        EXPECT_TRUE(seen("size 900x300"));
        view->viewWillMoveToWindow(nullptr);
        EXPECT_TRUE(seen("destroy"));
        EXPECT_EQ(u.shell()->instance.editorWindow, nullptr);
    }
    // The last unit gone with no editor open stops the app thread.
    EXPECT_FALSE(plugin_detached::pluginAppThreadRunning());
}

TEST_F(Auv2EditorX11Concurrent, TheInstrumentsViewShowsItsPanel) {
    const Window parent = windows.makeHostWindow(1400, 449);
    {
        Unit u(instrumentComponent());
        ASSERT_EQ(u.openStatus, err::kOk);
        auto view = Auv2EditorView::create(u.unit, HostWindows::asParent(parent));
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(editorShown(*view, parent)) << "no editor window";
        const Window editor = windows.children(parent).at(0);
        EXPECT_EQ(windows.attributes(editor).width, 1400);
        EXPECT_EQ(windows.attributes(editor).height, 449);
        EXPECT_TRUE(panelShown(*view, parent)) << "the editor never showed the panel";
        view->viewWillMoveToWindow(nullptr);
        EXPECT_TRUE(windows.children(parent).empty());
    }
    EXPECT_FALSE(plugin_detached::pluginAppThreadRunning());
}

// Two units' editors at once, each with its own panel, resized on their
// own; the next view of a resized unit asks for the size the user left.
TEST_F(Auv2EditorX11Concurrent, TwoUnitsShowTwoEditorsResizedOnTheirOwn) {
    const std::set<int> before = threadIds();
    // Side by side on the screen, so that each shows what its editor draws.
    const Window parentA = windows.makeHostWindow(1400, 449), parentB = windows.makeHostWindow(1400, 449, 0, 500);
    {
        Unit a(instrumentComponent()), b(instrumentComponent());
        ASSERT_TRUE(a.unit && b.unit);
        auto viewA = Auv2EditorView::create(a.unit, HostWindows::asParent(parentA));
        auto viewB = Auv2EditorView::create(b.unit, HostWindows::asParent(parentB));
        ASSERT_TRUE(viewA && viewB);
        EXPECT_TRUE(panelShown(*viewA, parentA)) << "first editor";
        EXPECT_TRUE(panelShown(*viewB, parentB)) << "second editor";
        viewB->setFrameSize(1200, 385);
        const Window editorB = windows.children(parentB).at(0);
        EXPECT_TRUE(waitUntil([&] { return windows.attributes(editorB).width == 1200; }, [&] { tick(*viewB); }));
        EXPECT_EQ(windows.attributes(editorB).height, 385);
        EXPECT_EQ(windows.attributes(windows.children(parentA).at(0)).width, 1400) << "the other keeps its size";
        viewA->viewWillMoveToWindow(nullptr);
        EXPECT_TRUE(windows.children(parentA).empty());
        EXPECT_EQ(windows.children(parentB).size(), 1u);
        viewB.reset();
        EXPECT_TRUE(windows.children(parentB).empty());
        auto again = Auv2EditorView::create(b.unit, HostWindows::asParent(parentB));
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->frameWidth, 1200);
        EXPECT_EQ(again->frameHeight, 385);
        EXPECT_TRUE(editorShown(*again, parentB));
    }
    EXPECT_FALSE(plugin_detached::pluginAppThreadRunning());
    EXPECT_EQ(threadsStartedSince(before).size(), 0u) << "threads left behind";
}

TEST_F(Auv2EditorX11Concurrent, TwentyOpenAndCloseCyclesLeaveNoWindowAndNoThread) {
    const std::set<int> before = threadIds();
    const Window parent = windows.makeHostWindow(1400, 449);
    {
        Unit u(instrumentComponent());
        ASSERT_EQ(u.openStatus, err::kOk);
        int threadsWhileOpen = -1;
        for (int cycle = 0; cycle < 20; ++cycle) {
            auto view = Auv2EditorView::create(u.unit, HostWindows::asParent(parent));
            ASSERT_NE(view, nullptr) << "cycle " << cycle;
            ASSERT_TRUE(editorShown(*view, parent)) << "cycle " << cycle;
            for (int pass = 0; pass < 3; ++pass) tick(*view);
            if (cycle == 1) threadsWhileOpen = threadCount();
            if (cycle > 1) {
                EXPECT_EQ(threadCount(), threadsWhileOpen) << "cycle " << cycle;
            }
            // The host window closes: the view leaves it, then goes.
            view->viewWillMoveToWindow(nullptr);
            view.reset();
            EXPECT_TRUE(windows.children(parent).empty()) << "cycle " << cycle;
            EXPECT_EQ(u.shell()->instance.editorWindow, nullptr);
            ASSERT_FALSE(HasFailure()) << "cycle " << cycle;
        }
    }
    EXPECT_FALSE(plugin_detached::pluginAppThreadRunning());
    EXPECT_EQ(threadsStartedSince(before).size(), 0u) << "threads left behind";
}

} // namespace
} // namespace zra::test
