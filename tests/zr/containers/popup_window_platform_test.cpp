/*
 * Places popups while platform windows are enabled, with a fake window interface that only counts
 * and a fixed monitor smaller than the main window's reach. It checks that popups keep to the
 * monitor, and when a popup gets a window of its own: if it is asked to, or if another window
 * would cover it. A window asked for during the popup's own process pass is not made there but
 * from a queued microtask, so those tests run the pass, check the count, then drain the queue.
 * Cases work in window coordinates, while monitors and windows lie in screen coordinates, 100 and
 * 50 further on.
 */
#include "zr/async/event_loop.h"
#include "zr/containers/zr_popup_window.h"
#include "zr/input/input_fixture.h"
#include "zr/platform/backend_viewport_i.h"
#include "zr/platform/platform_monitor.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/process_env.h"

#include <gtest/gtest.h>
#include <utility>

namespace zr::test {
namespace {

using Rect = qk::RectT<int>;

// Platform windows that only count how many were made.
struct CountingWindows : BackendViewportI {
    // Counts each request and makes nothing. A test that reuses the fixture's counter for several
    // cases has to set it back itself.
    void createPlatformWindow(Viewport*, Viewport*) override { ++made; }
    void destroyPlatformWindow(Viewport*) override {}
    // Reports the position stored in the viewport, so that a position set by a test is also what
    // the platform seems to say.
    qk::Vec2T<int> getPlatformWindowPos(Viewport* v) override { return v->pos; }
    int made = 0;
};

// An 80 x 60 popup that can ask to be placed again from inside its own
// process pass.
class Popup : public ZRPopupWindow {
public:
    explicit Popup(ZRWidget* target) : ZRPopupWindow(target, 0) {}
    // Asks for the same size under all constraints, which lets the tests work out the expected
    // rectangles by hand.
    PreferredSize onCalculatePreferredSize(SizeConstraints) override {
        PreferredSize s;
        s.prefWidth = 80, s.prefHeight = 60;
        return s;
    }
    void onProcess(const ProcessProps& props) override {
        ZRPopupWindow::onProcess(props);
        if (!replaceInProcess) return;
        // Cleared before the popup is placed again, so that this happens in one pass only. The two
        // calls after it stand for two requests that must lead to a single window.
        replaceInProcess = false;
        updateRect(false);
        updateRect(false);
    }
    bool replaceInProcess = false;
};

// The 400 x 300 main window sits at (100, 50) on a 360 x 240 monitor, so
// the monitor ends 140 pixels short of the window's right edge and 110
// short of its bottom.
class PopupWindowPlatformTest : public InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        // This pointer belongs to the whole process, while the counter is a member of the fixture.
        // The old value is kept to be put back.
        saved = std::exchange(ProcessEnv::ms_processEnv.viewportsInterface, &windows);
        input->options.enableViewports = true;
        vp->pos = {100, 50};
        io().monitors = {PlatformMonitor{{0, 0, 360, 240}, {0, 0, 360, 240}, 1.0f}};
        blocker.emplace(true);
    }
    void TearDown() override {
        blocker.reset();
        io().monitors.clear();
        input->options.enableViewports = false;
        // Has to happen before the fixture goes, or the process would be left with a pointer to a
        // destroyed counter.
        ProcessEnv::ms_processEnv.viewportsInterface = saved;
        InputFixture::TearDown();
    }
    ZRWidget* addTarget(Rect r) {
        auto* t = new ZRWidget();
        t->setRect(r);
        panel->addChildRelative(t, WidgetZRel::Before, nullptr);
        return t;
    }

    CountingWindows windows;
    BackendViewportI* saved = nullptr;
    std::optional<AnimationBlocker> blocker;
};

TEST_F(PopupWindowPlatformTest, PlacementKeepsToTheMonitorTheWindowIsOn) {
    struct Case {
        const char* name;
        // Both are in window coordinates. In the second case the monitor's right limit is 360 - 4
        // = 356 on screen, so the popup starts at 356 - 80 = 276, which is 176 in the window.
        Rect target, shown;
    } cases[] = {
        // Below would end at screen y 280, past the monitor's 236.
        {"opens above where the monitor ends below", {10, 150, 50, 20}, {10, 90, 80, 60}},
        // Screen x 300 + 80 crosses the monitor; the margin holds it at 276.
        {"shifts left of the monitor's right edge", {200, 10, 50, 20}, {176, 30, 80, 60}},
        {"fits where the monitor has room", {10, 10, 50, 20}, {10, 30, 80, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZRWidget* target = addTarget(c.target);
        auto* popup = new Popup(target);
        ASSERT_TRUE(popup->show(PopupAlignment(Align::Bottom)));
        EXPECT_EQ(popup->getRect(), c.shown);
        EXPECT_EQ(popup->getOwnedViewport(), nullptr) << "it still fits in the window";
        // Called without an alignment, so it uses the one given to show. A limit applied only at
        // the first showing would be noticed here.
        popup->updateRect(false);
        EXPECT_EQ(popup->getRect(), c.shown) << "placing again keeps to the monitor too";
        // The popup goes before its target: the end of a target closes its popup, and this pointer
        // would then be stale.
        delete popup;
        delete target;
    }
}

TEST_F(PopupWindowPlatformTest, APlatformWindowAskedForInsideItsOwnPassIsMadeOnceAfterIt) {
    ZRWidget* target = addTarget({10, 10, 50, 20});
    auto* popup = new Popup(target);
    PopupAlignment inViewport(Align::Bottom);
    // Starts inside the window, so that a later window can only come from the change of mode
    // below.
    inViewport.mode = PopupWindowMode::InViewport;
    ASSERT_TRUE(popup->show(inViewport));
    ASSERT_EQ(popup->getOwnedViewport(), nullptr);

    PopupAlignment platform(Align::Bottom);
    platform.mode = PopupWindowMode::Platform;
    // Switches the shown popup to a platform window. Neither this call nor the two made inside the
    // pass may create the window at once, which is why the count is still 0 after the pass.
    popup->updateRect(platform, target, false);
    popup->replaceInProcess = true;
    popup->invokeProcess();
    EXPECT_EQ(windows.made, 0) << "no window from inside the pass";
    // Runs the queued work now. The window is made here, when the process pass is no longer on the
    // stack.
    async::EventLoop::current().drainMicrotasks();
    EXPECT_EQ(windows.made, 1) << "two requests, one window";
    EXPECT_NE(popup->getOwnedViewport(), nullptr);
    popup->die();
    delete target;
}

TEST_F(PopupWindowPlatformTest, AQueuedReplacementOfAPopupGoneMeanwhileDoesNothing) {
    ZRWidget* target = addTarget({10, 10, 50, 20});
    for (bool deleted : {true, false}) {
        SCOPED_TRACE(deleted ? "deleted" : "dying");
        // The safe pointer tells whether the popup still exists: it reads null after the delete
        // and stays set while the popup is only dying.
        WidgetSafePtr popup(new Popup(target));
        auto* p = static_cast<Popup*>(popup.get());
        PopupAlignment inViewport(Align::Bottom);
        inViewport.mode = PopupWindowMode::InViewport;
        ASSERT_TRUE(p->show(inViewport));
        PopupAlignment platform(Align::Bottom);
        platform.mode = PopupWindowMode::Platform;
        p->updateRect(platform, target, false);
        p->replaceInProcess = true;
        p->invokeProcess();
        // The request is in the queue by now. The popup is either deleted, so the queued work must
        // not touch it, or left dying, so the work finds it but must not give it a window.
        if (deleted) {
            delete p;
        } else {
            blocker.reset(); // the close animation keeps it alive, dying
            context->renderTime = 10.0;
            p->die();
            ASSERT_NE(popup.get(), nullptr);
        }
        async::EventLoop::current().drainMicrotasks();
        EXPECT_EQ(windows.made, 0);
        // Blocks animations again for the next round. In the deleted case the safe pointer is
        // empty, and deleting null does nothing.
        blocker.emplace(true);
        delete popup.get();
    }
    delete target;
}

TEST_F(PopupWindowPlatformTest, APopupOverARaisedOrOwnedWindowGetsAWindowOfItsOwn) {
    ViewportMgr& mgr = input->viewports();
    auto* content = new ZRWidget();
    const Rect at{0, 0, 100, 60};
    Viewport* other = mgr.platformCreateWindow(content, 0, nullptr, &at);
    ASSERT_NE(other, nullptr);
    ZRWidget* target = addTarget({10, 10, 50, 20});
    // Shown below the target, the popup covers screen (110, 80) to (190, 140).
    struct Case {
        const char* name;
        uint32_t flags;
        bool owned;
        qk::Vec2T<int> pos;
        bool ownWindow;
    } cases[] = {
        {"an unowned window that does not stay on top", 0, false, {130, 90}, false},
        {"a window that stays on top", viewport_flag::kTopMost, false, {130, 90}, true},
        {"a window the target's window owns", 0, true, {130, 90}, true},
        {"a window on top beside the popup", viewport_flag::kTopMost, false, {190, 90}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also clears the owner set by an earlier case, since the same window serves all of them.
        mgr.setOwnerViewport(c.owned ? vp : nullptr, other);
        other->flags = c.flags;
        other->pos = c.pos;
        other->size = {100, 60};
        // Set back in each round, so that windows counted earlier do not add to this case.
        windows.made = 0;
        WidgetSafePtr kept(new Popup(target));
        auto* popup = static_cast<Popup*>(kept.get());
        ASSERT_TRUE(popup->show(PopupAlignment(Align::Bottom)));
        // In a window of its own the popup fills that window's root.
        EXPECT_EQ(popup->getRect(), (c.ownWindow ? Rect{0, 0, 80, 60} : Rect{10, 30, 80, 60}));
        EXPECT_EQ(windows.made, c.ownWindow ? 1 : 0);
        EXPECT_EQ(popup->getOwnedViewport() != nullptr, c.ownWindow);
        // With animations blocked this may delete the popup at once, so what is left is fetched
        // through the safe pointer and not through the plain one.
        popup->die();
        delete kept.get();
    }
    delete target;
}

} // namespace
} // namespace zr::test
