// The built bundle's editor for real: the test host dlopens it, gives each
// view a plug frame (with or without its run loop) and a parent X window on
// Xvfb, and checks that the framework's editor window appears as that
// window's child, follows the host's size and goes away with the view,
// leaving no window and no thread behind. A failing test saves what the
// host windows show as PNG.
#include <gtest/gtest.h>

#include "../vst3/test_host.h"
#include "../x11_host/host_windows.h"

#include <functional>
#include <thread>
#include <vector>

namespace zra::test {
namespace {

using namespace vst3;

class Vst3EditorWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!windows.open()) GTEST_SKIP() << "no Xvfb";
        bundle = std::make_unique<Bundle>(true);
        ASSERT_TRUE(bundle->loaded());
    }
    void TearDown() override {
        windows.close();
        bundle.reset();
    }

    Window makeHostWindow(int width, int height) { return windows.makeHostWindow(width, height); }
    std::vector<Window> children(Window w) { return windows.children(w); }
    XWindowAttributes attributes(Window w) { return windows.attributes(w); }
    bool drawnOver(Window w) { return windows.drawnOver(w); }

    // Runs the host's loop (when there is one) until `done`; false after 20 s.
    bool until(const std::function<bool()>& done, RunLoop* loop) {
        return waitUntil(done, [&] {
            if (loop)
                loop->spinOnce(5);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        });
    }

    // Opens a view of `plugin` in `parent` and waits for its window there.
    IPlugView* open(HostedPlugin& plugin, Window parent, PlugFrame& frame) {
        IPlugView* view = plugin.controller->createView("editor");
        EXPECT_NE(view, nullptr);
        if (!view) return nullptr;
        view->setFrame(&frame);
        EXPECT_EQ(view->attached(HostWindows::asParent(parent), kPlatformTypeX11EmbedWindowID), result::kOk);
        EXPECT_TRUE(until([&] { return children(parent).size() == 1; }, frame.loop)) << "no editor window";
        return view;
    }
    void close(IPlugView* view, Window parent) {
        EXPECT_EQ(view->removed(), result::kOk);
        EXPECT_EQ(view->release(), 0u);
        EXPECT_TRUE(children(parent).empty()) << "the editor window stayed";
    }

    HostWindows windows;
    std::unique_ptr<Bundle> bundle;
};

TEST_F(Vst3EditorWindow, FiftyOpenAndCloseCyclesOnTheHostsLoopLeaveNothingBehind) {
    const std::set<int> before = threadIds();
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
    EXPECT_EQ(threadsStartedSince(before).size(), 0u) << "threads left behind";
}

TEST_F(Vst3EditorWindow, WithoutAHostLoopTheEditorRunsOnItsOwnThreads) {
    const std::set<int> before = threadIds();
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
    EXPECT_EQ(threadsStartedSince(before).size(), 0u) << "threads left behind";
}

TEST_F(Vst3EditorWindow, TwoInstancesShowTwoEditorsAtOnce) {
    const std::set<int> before = threadIds();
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
    EXPECT_EQ(threadsStartedSince(before).size(), 0u) << "threads left behind";
}

} // namespace
} // namespace zra::test
