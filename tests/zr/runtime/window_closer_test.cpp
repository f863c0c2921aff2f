/*
 * Drives the closer through whole close sequences and reads the outcome from a log of window
 * names. A test builds viewports with windows that accept, defer or veto, starts with invokeClose,
 * and lets nextFrame deliver messages where an answer is awaited. A window enters the log when it
 * is asked, so a deferring window is listed before it has closed. The state to watch is the
 * pending window, the closing viewport and the flags on viewport and context.
 */
#include "support/closing_window.h"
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
using Reply = ClosingWindow::Reply;

// Provides a main viewport and a secondary one. Most tests close the secondary, because closing
// the main one means quitting the application.
class WindowCloserTest : public RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        mgr = ViewportMgr::instance(context);
        ASSERT_NE(mgr, nullptr);
        main = mgr->alloc();
        ASSERT_NE(main, nullptr);
        // The main viewport is set before the second one is allocated, so that viewport is clearly
        // secondary.
        mgr->setMainViewport(main->handle);
        viewport = mgr->alloc();
        ASSERT_NE(viewport, nullptr);
    }
    ClosingWindow* addWindow(const char* name, ZRWidget* parent = nullptr) {
        // Without a parent the window goes under the root of whatever viewport currently holds, so
        // tests that replace that member get their windows in the new one. Windows added later
        // count as further up.
        auto* w = new ClosingWindow(name, &log);
        (parent ? parent : viewport->root)->addChildRelative(w, WidgetZRel::Before, nullptr);
        return w;
    }
    // Delivers the closer's posted messages.
    void nextFrame() {
        backend.time += 0.1;
        context->messages.processMessages();
    }
    WindowCloser& closer() { return context->closer; }

    ViewportMgr* mgr = nullptr;
    Viewport* main = nullptr;
    Viewport* viewport = nullptr;
    Log log;
};

TEST_F(WindowCloserTest, WindowsCloseTopMostFirstDepthFirstThenTheViewportGoes) {
    addWindow("bottom");
    // A plain widget between root and window: the search for windows has to look through widgets
    // that are not windows themselves.
    auto* holder = new ZRWidget();
    viewport->root->addChildRelative(holder, WidgetZRel::Before, nullptr);
    ClosingWindow* top = addWindow("top", holder);
    addWindow("inner", top);
    // Not asked: owned windows go with their owner, windows without a close
    // button with their viewport.
    ClosingWindow* owned = addWindow("owned");
    owned->setOwner(top);
    ClosingWindow* buttonless = addWindow("buttonless");
    buttonless->setWindowSetting(window_setting::kCloseButton, false);

    closer().invokeClose(viewport);
    // All windows accept at once, so the sequence completes inside invokeClose with no frame in
    // between. "inner" comes before "top" because children are asked before their parent, and
    // "bottom" was added first and so comes last.
    EXPECT_EQ(log, (Log{"inner", "top", "bottom"}));
    EXPECT_TRUE(viewport->destroyScheduled);
    EXPECT_EQ(closer().getClosingViewport(), nullptr);
    EXPECT_FALSE(context->closeRequested);
}

TEST_F(WindowCloserTest, ADeferringWindowHoldsTheCloseUntilItAnswers) {
    struct Case {
        const char* name;
        bool confirm; // the user's answer to the deferred close
        Log closed;
        bool viewportGoes;
    } const cases[] = {
        {"confirmed: the close goes on", true, {"top", "bottom"}, true},
        {"cancelled: nothing else closes", false, {"top"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // Each case needs a fresh viewport, since the confirmed case leaves its own scheduled for
        // destruction.
        viewport = mgr->alloc();
        addWindow("bottom");
        ClosingWindow* top = addWindow("top");
        top->reply = Reply::Defer;

        closer().invokeClose(viewport);
        // A frame without an answer must change nothing: "bottom" is still not asked and "top"
        // stays pending.
        nextFrame();
        EXPECT_EQ(log, (Log{"top"})) << "waits for the answer";
        EXPECT_EQ(closer().getPendingWindow(), top);
        // Confirming lets the sequence move on to "bottom"; cancelling ends it, and in both cases
        // the closer holds neither window nor viewport afterwards.
        top->answer(c.confirm);
        nextFrame();
        EXPECT_EQ(log, c.closed);
        EXPECT_EQ(viewport->destroyScheduled, c.viewportGoes);
        EXPECT_EQ(closer().getPendingWindow(), nullptr);
        EXPECT_EQ(closer().getClosingViewport(), nullptr);
    }
}

TEST_F(WindowCloserTest, AVetoStopsTheCloseAndADeletedPendingWindowResumesIt) {
    addWindow("bottom");
    ClosingWindow* top = addWindow("top");
    top->reply = Reply::Veto;
    closer().invokeClose(viewport);
    nextFrame();
    EXPECT_EQ(log, (Log{"top"}));
    EXPECT_FALSE(viewport->destroyScheduled);
    // A mark left behind would make the viewport look as if it were still closing; the second
    // attempt below starts from a clean state.
    EXPECT_FALSE(viewport->closing) << "the close-requested mark is cleared";

    log.clear();
    top->reply = Reply::Defer;
    closer().invokeClose(viewport);
    // The closer is still waiting for this window, so it must let go of the pointer and carry on
    // with "bottom" in the next frame.
    delete top; // gone without answering: counts as closed
    nextFrame();
    EXPECT_EQ(log, (Log{"top", "bottom"}));
    EXPECT_TRUE(viewport->destroyScheduled);
}

TEST_F(WindowCloserTest, QuittingClosesSecondaryViewportsLatestFirstThenMainThenQuits) {
    // Allocated after the fixture's secondary viewport, so its window is asked before "first".
    Viewport* later = mgr->alloc();
    addWindow("first");
    auto* second = new ClosingWindow("second", &log);
    later->root->addChildRelative(second, WidgetZRel::Before, nullptr);
    auto* inMain = new ClosingWindow("main", &log);
    inMain->reply = Reply::Defer;
    main->root->addChildRelative(inMain, WidgetZRel::Before, nullptr);

    closer().invokeClose(main);
    EXPECT_TRUE(closer().isClosingAll());
    // The two secondary viewports finish without a frame, and the main window is already asked,
    // though it has not agreed.
    EXPECT_EQ(log, (Log{"second", "first", "main"}));
    EXPECT_TRUE(later->destroyScheduled);
    EXPECT_TRUE(viewport->destroyScheduled);
    EXPECT_FALSE(context->closeRequested) << "the main window has not answered";
    inMain->answer(true);
    nextFrame();
    // The request to close the context is raised only now, once the last viewport's window has
    // confirmed.
    EXPECT_TRUE(context->closeRequested);
    EXPECT_FALSE(closer().isClosingAll());
}

// Cancels the close of a window outside the viewport that is being closed, while "waiting" holds
// up the sequence.
TEST_F(WindowCloserTest, ARefusalElsewhereStopsOnlyAnApplicationWideClose) {
    struct Case {
        const char* name;
        bool quitting;
        bool stops;
    } const cases[] = {
        {"viewport close goes on", false, false},
        {"application close stops", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        viewport = mgr->alloc();
        ClosingWindow* waiting = addWindow("waiting");
        waiting->reply = Reply::Defer;
        Viewport* other = mgr->alloc();
        auto* elsewhere = new ClosingWindow("elsewhere", &log);
        other->root->addChildRelative(elsewhere, WidgetZRel::Before, nullptr);

        // Closing main takes in all viewports, so the refusal concerns it. Closing a single
        // viewport does not involve "elsewhere", and its pending window stays.
        closer().invokeClose(c.quitting ? main : viewport);
        ZRSystem::cancelWindowClose(elsewhere);
        EXPECT_EQ(closer().getPendingWindow() == nullptr, c.stops);
        // The first case ends with a close still pending; without this reset it would run into the
        // next case.
        closer().cancelClose(nullptr);
        mgr->free(other);
    }
}

TEST_F(WindowCloserTest, DeletedViewportIsForgotten) {
    ClosingWindow* w = addWindow("a");
    w->reply = Reply::Defer;
    closer().invokeClose(viewport);
    ASSERT_EQ(closer().getClosingViewport(), viewport);
    // The notification is sent directly, while the deferring window keeps the close open; the
    // closer must drop its pointer to the viewport.
    closer().onViewportDeleted(viewport);
    EXPECT_EQ(closer().getClosingViewport(), nullptr);
}

} // namespace
} // namespace zr::test
