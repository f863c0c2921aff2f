/*
 * Tests how a viewport's root widget treats the windows inside it: keeping them within reach on a
 * resize, letting one window own the viewport, choosing where painting starts, and turning pointer
 * gestures into platform window calls. The gesture tests swap the backend pointer in ProcessEnv
 * for a recorder, send pointer events through io(), run frame() and compare the logged strings.
 * That pointer is shared by the whole process, so each swap has to be paired with putting the old
 * one back. A viewport scheduled for destruction is only marked at first and disappears from the
 * manager in a later frame.
 */
#include "input_fixture.h"

#include "zr/containers/zr_base_window.h"
#include "zr/containers/zr_window.h"
#include "zr/controls/zr_mover.h"
#include "zr/platform/backend_viewport_i.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/process_env.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

using namespace zr;
using zr::test::RecWidget;

namespace {

// Logs the stop and focus calls as strings in the order they arrive. Creating and destroying
// platform windows leaves no entry, so tests that make viewports need not expect those calls in
// the log.
class StopRecorder : public BackendViewportI {
public:
    void createPlatformWindow(Viewport*, Viewport*) override {}
    void destroyPlatformWindow(Viewport*) override {}
    void stopMouseViewportMove(Viewport*) override { log.push_back("stop move"); }
    void stopMouseViewportResize(Viewport*) override { log.push_back("stop resize"); }
    void setPlatformWindowFocus(Viewport*) override { log.push_back("focus"); }
    std::vector<std::string> log;
};

class ViewportRootTest : public zr::test::InputFixture {
protected:
    // The base set-up runs first because vp comes from it. If the root is not a ZRViewportRoot the
    // assertion fails here, and gtest then skips the test body, which uses root without checking
    // it.
    void SetUp() override {
        InputFixture::SetUp();
        root = typedCast<ZRViewportRoot>(vp->root);
        ASSERT_NE(root, nullptr);
    }
    // Adds the window directly to the root, not to the content panel, because the root's rules for
    // windows are what these tests check.
    ZRBaseWindow* window(qk::RectT<int> r) {
        auto* w = new ZRBaseWindow();
        w->setRect(r);
        // Shown at once, without the fade in.
        AnimationBlocker blocker(true);
        // The blocker is still in scope here and ends when the function returns, so the window has
        // to be added inside this function.
        root->addChildRelative(w, WidgetZRel::Before, nullptr);
        return w;
    }

    ZRViewportRoot* root = nullptr;
};

// At least 20 design units of a window must stay inside the left, right and bottom edges, and its
// top may not go above 0. At scale 2 the margin is 40 pixels: a right edge at -95 + 100 = 5 has to
// move to 40, which puts x at -60.
TEST_F(ViewportRootTest, ResizingKeepsWindowsWithinReach) {
    struct Case {
        float scale;
        qk::RectT<int> before, after;
    };
    const Case cases[] = {
        {1, {-95, 10, 100, 50}, {-80, 10, 100, 50}},  // right edge at 5 comes to 20
        {2, {-95, 10, 100, 50}, {-60, 10, 100, 50}},  // 40 pixels at scale 2
        {1, {30, -20, 100, 50}, {30, 0, 100, 50}},    // the top never leaves the root
        {1, {395, 295, 100, 50}, {380, 280, 100, 50}}, // nor the margin at the far edges
        {1, {50, 50, 100, 50}, {50, 50, 100, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before.x);
        root->invokeUIScaleUpdate(c.scale, true);
        root->setRect(0, 0, 400, 300);
        ZRBaseWindow* w = window(c.before);
        // The root already has its final size when the window is added, so it is made one pixel
        // wider and brought back to force real size changes with the window in place. The expected
        // positions belong to the last size, 400 by 300: an x of 395 ends at 400 - 20 = 380 and a
        // y of 295 at 300 - 20 = 280.
        root->setRect(0, 0, 401, 300);
        root->setRect(0, 0, 400, 300);
        EXPECT_EQ(w->getRect(), c.after);
        delete w;
    }
    // Plain widgets are left where they are.
    RecWidget* plain = add("plain", {-95, -10, 100, 50}, root);
    root->setRect(0, 0, 401, 300);
    EXPECT_EQ(plain->getRect(), (qk::RectT<int>{-95, -10, 100, 50}));
}

TEST_F(ViewportRootTest, AnOwnerWindowReplacesTheContentPanelUntilItGoes) {
    ZRWidget* contentPanel = root->getContentRoot();
    ZRBaseWindow* a = window({10, 10, 50, 50});
    ZRBaseWindow* b = window({20, 20, 50, 50});
    // Ownership takes the content panel out of the tree without deleting it. The pointer saved
    // above stays valid and is compared again after the owner is detached.
    root->setOwnerWindow(a);
    EXPECT_EQ(root->getContentRoot(), a);
    EXPECT_EQ(contentPanel->getParent(), nullptr);
    EXPECT_EQ(a->getRect(), (qk::RectT<int>{0, 0, 400, 300})) << "the owner fills the root";

    // Removing the owner hands the viewport to the other window.
    root->removeChild(a);
    // The other window takes over without a second call to setOwnerWindow, so the viewport still
    // has an owner and is not scheduled for destruction. Removing a child does not delete it,
    // which is why the test deletes a itself.
    EXPECT_EQ(root->getOwnerWindow(), b);
    EXPECT_FALSE(vp->destroyScheduled);
    delete a;

    // With no window left the panel comes back and the viewport goes.
    Viewport* popup = mgr->alloc();
    auto* proot = typedCast<ZRViewportRoot>(popup->root);
    auto* c = new ZRBaseWindow();
    proot->addChildRelative(c, WidgetZRel::Before, nullptr);
    proot->setOwnerWindow(c);
    // This is the popup's only window, so no other can take over: the content panel becomes a
    // child of the root again and the popup is scheduled for destruction.
    proot->removeChild(c);
    delete c;
    EXPECT_EQ(proot->getOwnerWindow(), nullptr);
    EXPECT_EQ(proot->getContentRoot()->getParent(), proot);
    EXPECT_TRUE(popup->destroyScheduled);
    root->detachOwnerWindow();
    EXPECT_EQ(root->getOwnerWindow(), nullptr);
    EXPECT_EQ(root->getContentRoot(), contentPanel);
    EXPECT_FALSE(vp->destroyScheduled) << "detaching keeps the viewport";
    // With no owner left, a second detach must do nothing, and in particular must not request that
    // the application close.
    root->detachOwnerWindow();
    EXPECT_FALSE(context->closeRequested);
    delete b;
}

TEST_F(ViewportRootTest, ADyingOwnerWindowTakesItsViewportAlong) {
    Viewport* popup = mgr->alloc();
    popup->size = popup->framebufferSize = {100, 100};
    auto* proot = typedCast<ZRViewportRoot>(popup->root);
    auto* w = new ZRBaseWindow();
    proot->addChildRelative(w, WidgetZRel::Before, nullptr);
    proot->setOwnerWindow(w);
    // The frame below removes the viewport, after which popup must not be read. The handle is
    // copied first so that the last check can ask the manager instead.
    const ViewportHandle h = popup->handle;
    w->die();
    EXPECT_TRUE(popup->destroyScheduled);
    frame();
    EXPECT_EQ(mgr->getViewport(h), nullptr);
}

// The paint start is the topmost child that is visible, opaque and covers the whole root, since
// nothing below it can show through. The window full spans -5 to 405 and -5 to 305, so it covers
// 400 by 300; small lies above it but covers too little. Without such a window the first child is
// the answer.
TEST_F(ViewportRootTest, PaintingStartsAtTheTopmostWindowThatCoversTheRoot) {
    ZRWidget* contentPanel = root->getContentRoot();
    EXPECT_EQ(root->getFirstPaintable(), contentPanel) << "no window: the first child";
    ZRBaseWindow* full = window({-5, -5, 410, 310});
    ZRBaseWindow* small = window({10, 10, 50, 50});
    ZRBaseWindow* hiddenFull = window({0, 0, 400, 300});
    // This window is above full and matches the root exactly, so its visibility alone decides
    // which of the two is returned.
    hiddenFull->setVisibility(Visibility::Invisible);
    EXPECT_EQ(root->getFirstPaintable(), full);
    hiddenFull->setVisibility(Visibility::Visible);
    EXPECT_EQ(root->getFirstPaintable(), hiddenFull);
    hiddenFull->setOpacity(0.5f);
    EXPECT_EQ(root->getFirstPaintable(), full) << "a translucent window lets the one below show";
    delete hiddenFull;
    delete full;
    EXPECT_EQ(root->getFirstPaintable(), contentPanel);
    delete small;
}

// The moving and resizing flags are set by hand, so only the end of a gesture is tested: the
// release must clear the flag and send the matching stop call. An undecorated viewport also gets a
// focus call after the move stops, and a release with neither flag set sends nothing.
TEST_F(ViewportRootTest, ReleasingThePointerEndsAWindowMoveOrResize) {
    StopRecorder windows;
    // The recorder is a local object, so the old backend is kept and has to go back before the
    // test returns, or ProcessEnv would be left pointing at a destroyed object.
    BackendViewportI* saved = std::exchange(ProcessEnv::ms_processEnv.viewportsInterface, &windows);
    RecWidget* w = add("w", {0, 0, 100, 100});
    struct Case {
        bool moving, resizing;
        uint32_t flags;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {true, false, 0, {"stop move"}},
        {true, false, viewport_flag::kNoDecoration, {"stop move", "focus"}},
        {false, true, 0, {"stop resize"}},
        {false, false, 0, {}},
    };
    for (const Case& c : cases) {
        windows.log.clear();
        vp->moving = c.moving;
        vp->resizing = c.resizing;
        vp->flags = c.flags;
        io().invokeMouseButton(vp, {10, 10}, MouseButton::Left, true, 0);
        io().invokeMouseMove(vp, {30, 30}, 0);
        io().invokeMouseButton(vp, {30, 30}, MouseButton::Left, false, 0);
        frame();
        EXPECT_EQ(windows.log, c.expected);
        EXPECT_FALSE(vp->moving);
        EXPECT_FALSE(vp->resizing);
    }
    (void)w;
    vp->flags = 0;
    ProcessEnv::ms_processEnv.viewportsInterface = saved;
}

} // namespace

namespace {

TEST_F(ViewportRootTest, TheOwnerWindowKnowsItFillsTheViewport) {
    ZRBaseWindow* w = window({0, 0, 10, 10});
    vp->borderStyle = 1;
    // The link is made in both directions: the window receives the viewport's handle, and the
    // viewport reports the window as its owning widget.
    root->setOwnerWindow(w);
    EXPECT_EQ(w->getViewportHandle(), vp->handle);
    EXPECT_TRUE(w->hasWindowSetting(window_setting::kFillsViewport | window_setting::kBorderless));
    EXPECT_EQ(vp->getOwningWindowWidget(), w);

    // The platform's maximised state follows into the window's settings.
    io().invokePlatformWindowModeChanged(vp, int(PlatformWindowMode::Maximised));
    // The mode event names the viewport and not the window, so the setting can change only by
    // following the ownership link.
    frame();
    EXPECT_TRUE(w->hasWindowSetting(window_setting::kMaximised));
    io().invokePlatformWindowModeChanged(vp, int(PlatformWindowMode::Normal));
    frame();
    EXPECT_FALSE(w->hasWindowSetting(window_setting::kMaximised));

    // Detaching must undo both directions of the link and clear the settings. The two settings are
    // checked one by one, so a leftover in either is caught.
    root->detachOwnerWindow();
    EXPECT_EQ(w->getViewportHandle(), kNoViewport);
    EXPECT_FALSE(w->hasWindowSetting(window_setting::kFillsViewport));
    EXPECT_FALSE(w->hasWindowSetting(window_setting::kBorderless));
    EXPECT_EQ(vp->getOwningWindowWidget(), nullptr);
    delete w;
}

// A centred window is placed anew at each root size: (500 - 100) / 2 = 200 and (400 - 50) / 2 =
// 175, then (300 - 100) / 2 = 100 and (200 - 50) / 2 = 75.
TEST_F(ViewportRootTest, CentredWindowsFollowTheRootAndSomeAreLeftAlone) {
    ZRBaseWindow* centred = window({0, 0, 100, 50});
    centred->setWindowSetting(window_setting::kCentred, true);
    ZRBaseWindow* free = window({-200, -30, 100, 50});
    // This window lies wholly outside the root, with its right edge at -100. Without the setting,
    // the clamp at scale 1 would move it to -80, 0.
    free->setWindowSetting(window_setting::kNoResizeClamp, true);
    root->setRect(0, 0, 500, 400);
    EXPECT_EQ(centred->getRect(), (qk::RectT<int>{200, 175, 100, 50}));
    root->setRect(0, 0, 300, 200);
    EXPECT_EQ(centred->getRect(), (qk::RectT<int>{100, 75, 100, 50}));
    EXPECT_EQ(free->getRect(), (qk::RectT<int>{-200, -30, 100, 50}));
    delete centred;
    delete free;
}

class AWindowWidget : public ZRBaseWindow {};

TEST_F(ViewportRootTest, AWindowMovedIntoItsOwnPlatformWindowBecomesTheOwner) {
    // Adds the title and the mode to the same log, so the test also fixes their order: the title
    // is set before the mode.
    struct Windows : StopRecorder {
        void setPlatformWindowTitle(Viewport*, const char* title) override { log.push_back(title); }
        void setPlatformWindowMode(Viewport*, int mode) override { log.push_back("mode " + std::to_string(mode)); }
    } windows;
    BackendViewportI* saved = std::exchange(ProcessEnv::ms_processEnv.viewportsInterface, &windows);
    auto* w = new AWindowWidget();
    w->setText("Mixer");
    w->setRect(10, 10, 120, 80);
    w->setWindowSetting(window_setting::kTopMost | window_setting::kMaximised, true);
    panel->addChildRelative(w, WidgetZRel::Before, nullptr);
    // The window starts as a child of the panel at 10, 10 and ends as owner of a new viewport. It
    // keeps its size of 120 by 80 but moves to 0, 0, because its position is now relative to its
    // own root.
    Viewport* v = mgr->platformCreateWindow(w, 3, vp, nullptr);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->getOwningWindowWidget(), w);
    EXPECT_TRUE(v->staysOnTop()) << "from the window's settings";
    EXPECT_EQ(w->getViewportHandle(), v->handle);
    EXPECT_EQ(w->getRect(), (qk::RectT<int>{0, 0, 120, 80}));
    EXPECT_EQ(windows.log, (std::vector<std::string>{"Mixer", "mode 2"})) << "shown maximised";
    ProcessEnv::ms_processEnv.viewportsInterface = saved;
}

} // namespace

namespace {

// Records window moves and modes besides the stops.
struct MoveRecorder : StopRecorder {
    void startMouseViewportMove(Viewport*, qk::Vec2T<int> grab) override {
        log.push_back("move " + std::to_string(grab.x) + "," + std::to_string(grab.y));
    }
    void startMouseViewportResize(Viewport*, qk::Vec2T<int> offset, qk::Vec2T<int> minimum) override {
        log.push_back("resize " + std::to_string(offset.x) + "," + std::to_string(offset.y) + " min " +
                      std::to_string(minimum.x) + "x" + std::to_string(minimum.y));
    }
    // Returns the mode last set, so that code which toggles the mode sees the result of its
    // previous call. Starting from 0, a first toggle sends 2 and a second sends 0.
    int getPlatformWindowMode(Viewport*) override { return mode; }
    void setPlatformWindowMode(Viewport*, int m) override {
        mode = m;
        log.push_back("mode " + std::to_string(m));
    }
    int mode = 0;
};

// Keeps the recorder installed for the whole test. The platform features are saved as well,
// because tests switch one of their bits.
class ViewportRootGestureTest : public ViewportRootTest {
protected:
    void SetUp() override {
        ViewportRootTest::SetUp();
        saved = std::exchange(ProcessEnv::ms_processEnv.viewportsInterface, &windows);
        savedFeatures = io().platformFeatures;
    }
    void TearDown() override {
        // The changes are undone before the base tear-down, so that runs with the earlier backend
        // in place.
        io().platformFeatures = savedFeatures;
        ProcessEnv::ms_processEnv.viewportsInterface = saved;
        ViewportRootTest::TearDown();
    }
    void press(qk::Vec2T<int> p) { io().invokeMouseButton(vp, p, MouseButton::Left, true, 0); }
    void release(qk::Vec2T<int> p) { io().invokeMouseButton(vp, p, MouseButton::Left, false, 0); }

    MoveRecorder windows;
    BackendViewportI* saved = nullptr;
    uint32_t savedFeatures = 0;
};

TEST_F(ViewportRootGestureTest, DoubleClickingAPlatformTitleBarTogglesMaximised) {
    auto* mover = new ZRMover();
    mover->setRect(0, 0, 400, 20);
    mover->setActsOnPlatformWindow(true);
    panel->addChildRelative(mover, WidgetZRel::Before, nullptr);
    io().platformFeatures |= 8;
    for (const char* expected : {"mode 2", "mode 0"}) {
        windows.log.clear();
        press({50, 10});
        release({50, 10});
        // The second press alone completes the double click; the button is still down when the log
        // and the capture are checked.
        press({50, 10});
        frame();
        EXPECT_EQ(windows.log, (std::vector<std::string>{expected}));
        EXPECT_EQ(ZRWidget::getCapturedWidget(), nullptr) << "the mover lets go";
        release({50, 10});
        frame();
        // A second passes between rounds so that the next press starts a new double click and does
        // not count as a continuation of this one.
        advance(1.0);
    }
    // Without the platform's title-bar feature, or with the mover's
    // switch off, a double click is the mover's own.
    for (bool feature : {false, true}) {
        // Each round withholds one condition only. First the feature bit is cleared while the
        // mover's switch is on, then the bit is set while the switch is off, which shows that both
        // are needed.
        io().platformFeatures = feature ? savedFeatures | 8 : savedFeatures & ~8u;
        mover->setActsOnPlatformWindow(!feature);
        windows.log.clear();
        press({50, 10});
        release({50, 10});
        press({50, 10});
        release({50, 10});
        frame();
        EXPECT_TRUE(windows.log.empty());
        advance(1.0);
    }
}

TEST_F(ViewportRootGestureTest, DraggingAWindowBodyMovesThePlatformWindowPastTheThreshold) {
    auto* w = new ZRBaseWindow();
    root->addChildRelative(w, WidgetZRel::Before, nullptr);
    root->setOwnerWindow(w);
    w->setWindowSetting(window_setting::kBodyDrags, true);
    press({100, 100});
    io().invokeMouseMove(vp, {103, 102}, 0);
    frame();
    EXPECT_TRUE(windows.log.empty()) << "below the threshold of 6 pixels";
    EXPECT_FALSE(vp->moving);
    // The pointer is now 8 pixels from the press in x, past the threshold. The log must still give
    // 100, 100, the press position, and not the place where the threshold was crossed.
    io().invokeMouseMove(vp, {108, 102}, 0);
    frame();
    EXPECT_EQ(windows.log, (std::vector<std::string>{"move 100,100"})) << "grabbed where it was pressed";
    EXPECT_TRUE(vp->moving);
    release({108, 102});
    frame();
    EXPECT_FALSE(vp->moving);

    // Without the setting the body does not drag.
    w->setWindowSetting(window_setting::kBodyDrags, false);
    windows.log.clear();
    press({100, 100});
    // This goes 50 pixels each way, far past the threshold, so the empty log is due to the setting
    // alone.
    io().invokeMouseMove(vp, {150, 150}, 0);
    release({150, 150});
    frame();
    EXPECT_TRUE(windows.log.empty());
}

TEST_F(ViewportRootGestureTest, TheResizeHandleResizesAndADragAnywhereWindowMoves) {
    auto* w = new ZRWindow();
    root->addChildRelative(w, WidgetZRel::Before, nullptr);
    root->setOwnerWindow(w);
    // Without a title bar the minimum is 50 design units.
    w->showTitleBar(false, false);
    // The owner fills the 400 by 300 root, so a 16 by 16 handle in the bottom right corner starts
    // at 384, 284.
    ASSERT_EQ(w->getResizeHandle()->getRect(), (qk::RectT<int>{384, 284, 16, 16}));
    // Resizing begins on the press, without a threshold. The logged offset is the distance from
    // the pointer to the bottom right corner: 400 - 390 = 10 and 300 - 290 = 10.
    press({390, 290});
    frame();
    EXPECT_EQ(windows.log, (std::vector<std::string>{"resize 10,10 min 50x50"}));
    EXPECT_TRUE(vp->resizing);
    io().invokeMouseMove(vp, {395, 295}, 0);
    release({395, 295});
    frame();
    EXPECT_FALSE(vp->resizing);
    EXPECT_EQ(windows.log.back(), "stop resize");

    // A press elsewhere resizes nothing; with drag-anywhere on it moves.
    windows.log.clear();
    w->setDragAnywhere(true);
    press({50, 50});
    io().invokeMouseMove(vp, {70, 50}, 0);
    frame();
    EXPECT_EQ(windows.log, (std::vector<std::string>{"move 50,50"}));
    release({70, 50});
    frame();
}

TEST_F(ViewportRootGestureTest, OwnedWindowsFollowTheirOwnerIntoPlatformWindowsAndBack) {
    auto makeWindow = [this](uint32_t settings) {
        auto* w = new ZRBaseWindow();
        w->setRect(10, 10, 60, 40);
        w->setWindowSettings(settings);
        panel->addChildRelative(w, WidgetZRel::Before, nullptr);
        return w;
    };
    ZRBaseWindow* owner = makeWindow(0);
    ZRBaseWindow* wants = makeWindow(window_setting::kWantsPlatformWindow | window_setting::kTopMost);
    ZRBaseWindow* stays = makeWindow(0);
    ZRBaseWindow* unclamped = makeWindow(window_setting::kWantsPlatformWindow | window_setting::kNoResizeClamp);
    for (ZRBaseWindow* w : {wants, stays, unclamped})
        w->setOwner(owner);
    // Ownership is already set, so moving the owner also moves the owned windows that qualify. One
    // stays for lack of kWantsPlatformWindow, and another stays despite that setting because it
    // has kNoResizeClamp.
    Viewport* ov = mgr->platformCreateWindow(owner, 3, vp, nullptr);
    ASSERT_NE(ov, nullptr);
    Viewport* wv = mgr->getViewport(wants->getViewportHandle());
    ASSERT_NE(wv, nullptr) << "an owned window that wants one gets its own platform window";
    EXPECT_EQ(mgr->getOwnerViewport(wv), ov);
    EXPECT_TRUE(wv->staysOnTop());
    EXPECT_EQ(stays->getViewportHandle(), kNoViewport);
    EXPECT_EQ(unclamped->getViewportHandle(), kNoViewport);
    EXPECT_EQ(stays->getParent(), panel);

    // The owner leaving its platform window brings its owned windows home.
    ov->root->removeChild(owner);
    // The window returns to the main root, not to the panel it was first added to. Its viewport
    // goes together with the owner's, so a single viewport remains after the frame.
    EXPECT_EQ(wants->getParent(), root) << "back in the main window";
    EXPECT_EQ(wants->getViewportHandle(), kNoViewport);
    EXPECT_TRUE(wv->destroyScheduled);
    EXPECT_TRUE(ov->destroyScheduled);
    frame();
    EXPECT_EQ(mgr->getViewportCount(), 1u);
    // Owned windows are deleted with their owner.
    WidgetSafePtr watched[] = {wants, stays, unclamped};
    // The safe pointers turn null when their widgets are deleted, so they can be read after this
    // line, unlike the plain pointers. Deletion follows ownership and not the widget tree: two of
    // these windows are still children of the panel.
    delete owner;
    for (const WidgetSafePtr& w : watched) EXPECT_EQ(w.get(), nullptr);
}

} // namespace
