#include "support/runtime_fixture.h"
#include "zr/containers/zr_base_window.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/runtime/window_closer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zr::test {
namespace {

using Log = std::vector<std::string>;

// How a window answers its close.
enum class Reply { Closes, VetoesAtOnce, Asks };

// Logs its close and closes, vetoes it, or stays open to ask the user.
class TestWindow : public ZRBaseWindow {
public:
    TestWindow(std::string name, Log* log) : name(std::move(name)), log(log) {}
    void close() override {
        log->push_back(name);
        if (reply == Reply::VetoesAtOnce) ZRSystem::cancelWindowClose(this);
        if (reply == Reply::Closes) ZRBaseWindow::close();
    }
    std::string name;
    Log* log;
    Reply reply = Reply::Closes;
};

class WindowCloserTest : public RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        mgr = ViewportMgr::instance(context);
        ASSERT_NE(mgr, nullptr);
        viewport = mgr->alloc();
        ASSERT_NE(viewport, nullptr);
    }
    TestWindow* addWindow(const char* name, ZRWidget* parent = nullptr) {
        auto* w = new TestWindow(name, &log);
        (parent ? parent : viewport->root)->addChildRelative(w, WidgetZRel::Before, nullptr);
        return w;
    }
    // One frame later: the clock moves and delayed messages are delivered.
    void nextFrame() {
        backend.time += 0.1;
        context->messages.processMessages();
    }

    ViewportMgr* mgr = nullptr;
    Viewport* viewport = nullptr;
    Log log;
};

TEST_F(WindowCloserTest, WindowsCloseTopmostFirstOnePerFrameThenTheViewportGoes) {
    addWindow("bottom");
    auto* holder = new ZRWidget();
    viewport->root->addChildRelative(holder, WidgetZRel::Before, nullptr);
    TestWindow* nested = addWindow("top", holder);
    addWindow("inner", nested); // closes with its window, not by itself

    WindowCloser& closer = context->closer;
    closer.invokeClose(viewport);
    EXPECT_EQ(log, (Log{"top"}));
    EXPECT_EQ(closer.getClosingViewport(), viewport);
    nextFrame();
    EXPECT_EQ(log, (Log{"top", "bottom"}));
    EXPECT_FALSE(viewport->destroyScheduled);
    nextFrame();
    EXPECT_TRUE(viewport->destroyScheduled);
    EXPECT_EQ(closer.getClosingViewport(), nullptr);
}

TEST_F(WindowCloserTest, AVetoAbandonsTheWholeClose) {
    struct Case {
        const char* name;
        Reply topReply;
        bool vetoLater;     // the top window refuses after its close, before the next frame
        bool unrelatedVeto; // a window outside the close refuses
        Log closed;
        bool viewportGoes;
    };
    const Case cases[] = {
        {"veto inside close", Reply::VetoesAtOnce, false, false, {"top"}, false},
        {"veto after asking", Reply::Asks, true, false, {"top"}, false},
        {"veto from another window", Reply::Closes, false, true, {"top", "bottom"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        viewport = mgr->alloc();
        addWindow("bottom");
        TestWindow* top = addWindow("top");
        top->reply = c.topReply;
        TestWindow outsider("outsider", &log);

        context->closer.invokeClose(viewport);
        if (c.vetoLater) ZRSystem::cancelWindowClose(top);
        if (c.unrelatedVeto) ZRSystem::cancelWindowClose(&outsider);
        nextFrame();
        nextFrame();
        EXPECT_EQ(log, c.closed);
        EXPECT_EQ(viewport->destroyScheduled, c.viewportGoes);
    }
}

TEST_F(WindowCloserTest, DeletedViewportEndsItsCloseAndANewCloseReplacesTheOld) {
    addWindow("a");
    addWindow("b");
    context->closer.invokeClose(viewport);
    context->closer.onViewportDeleted(viewport);
    nextFrame();
    EXPECT_EQ(log, (Log{"b"}));
    EXPECT_FALSE(viewport->destroyScheduled);

    Viewport* second = mgr->alloc();
    context->closer.invokeClose(viewport);
    context->closer.invokeClose(second);
    EXPECT_TRUE(second->destroyScheduled) << "a viewport without windows goes at once";
    nextFrame();
    EXPECT_FALSE(viewport->destroyScheduled);
}

TEST_F(WindowCloserTest, ClosingTheMainViewportAsksTheProcessToClose) {
    mgr->setMainViewport(viewport->handle);
    context->closer.invokeClose(viewport);
    EXPECT_TRUE(context->closeRequested);
    EXPECT_FALSE(viewport->destroyScheduled);
}

} // namespace
} // namespace zr::test
