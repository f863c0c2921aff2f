/*
 * Checks how the viewport manager drives native windows and converts between root pixels and
 * screen points. RecordingWindows takes the place of the process-wide viewports interface and logs
 * each request as text, so a test can compare the calls, their order and their arguments. Tests
 * often clear the log after their setup, leaving only the calls under test. Nearly all the numbers
 * rest on the fixture's main window having two pixels to a point. Several tests take the interface
 * away to check what the manager does with no native side.
 */
#include "input_fixture.h"

#include "zr/platform/backend_viewport_i.h"
#include "zr/runtime/context.h"
#include "zr/runtime/process_env.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

using namespace zr;
using zr::test::RecWidget;

namespace {

// The native side of viewport windows, writing down what it is asked.
class RecordingWindows : public BackendViewportI {
public:
    void createPlatformWindow(Viewport* v, Viewport* owner) override {
        note("create", v, owner ? " owner " + std::to_string(owner->handle) : "");
        // Gives the viewport a non-zero native handle, different for each viewport;
        // destroyPlatformWindow sets it back to 0.
        v->platformHandle = 100 + v->handle;
    }
    void destroyPlatformWindow(Viewport* v) override {
        note("destroy", v);
        v->platformHandle = 0;
    }
    void showHidePlatformWindow(Viewport* v, bool show) override { note(show ? "show" : "hide", v); }
    // A viewport without an entry gets a value-initialised position, which the lookup also adds to
    // the map.
    qk::Vec2T<int> getPlatformWindowPos(Viewport* v) override { return positions[v->handle]; }
    int getPlatformWindowMode(Viewport*) override { return mode; }
    void setPlatformWindowMode(Viewport* v, int m) override { note("mode " + std::to_string(m), v); }
    void startMouseViewportMove(Viewport* v, qk::Vec2T<int> grab) override {
        note("move " + std::to_string(grab.x) + "," + std::to_string(grab.y), v);
    }
    void stopMouseViewportMove(Viewport* v) override { note("stop move", v); }
    void startMouseViewportResize(Viewport* v, qk::Vec2T<int> offset, qk::Vec2T<int> minimum) override {
        note("resize " + std::to_string(offset.x) + "," + std::to_string(offset.y) + " min " +
                 std::to_string(minimum.x) + "x" + std::to_string(minimum.y),
             v);
    }
    void stopMouseViewportResize(Viewport* v) override { note("stop resize", v); }
    void setPlatformWindowTopMost(Viewport* v, bool on) override { note(on ? "top" : "not top", v); }
    void setPlatformWindowTitleBar(Viewport* v, uint8_t bar) override { note("bar " + std::to_string(bar), v); }
    void setPlatformWindowTitle(Viewport* v, const char* title) override { note(std::string("title ") + title, v); }
    // Optional parts appear only when they apply, so the text differs for each setting. Opacity is
    // logged as a whole percentage: 0.5 gives 50, and the default of -1 gives -100.
    void setPlatformWindowProps(Viewport* v, const PlatformWindowProps& p) override {
        note("props " + std::to_string(p.minSize.x) + "x" + std::to_string(p.minSize.y) + " to " +
                 std::to_string(p.maxSize.x) + "x" + std::to_string(p.maxSize.y) + (p.ignoreMouse ? " through" : "") +
                 (p.focusable ? "" : " unfocusable") + (p.title ? std::string(" '") + p.title + "'" : "") +
                 " opacity " + std::to_string(int(p.opacity * 100)),
             v, p.owner ? " owner " + std::to_string(p.owner->handle) : "");
    }
    qk::RectT<int> getPlatformWindowButtonsRect(Viewport*) override { return buttons; }
    // Ignores the point, so a result that the geometry contradicts must have come from here.
    Viewport* findViewportAtPoint(Context*, qk::Vec2T<int>) override { return answer; }
    // Returns the address of a member, which lets a test tell this answer from an entry in the
    // monitor list.
    const PlatformMonitor* getPlatformMonitor(Viewport*) override { return &own; }
    PlatformMonitor own{{0, 0, 1, 1}, {0, 0, 1, 1}, 3.0f};

    // Writes the request, the handle and then any extra, as in "create 2 owner 1".
    void note(const std::string& what, Viewport* v, const std::string& more = "") {
        log.push_back(what + " " + std::to_string(v->handle) + more);
    }
    std::vector<std::string> log;
    std::map<uint16_t, qk::Vec2T<int>> positions;
    qk::RectT<int> buttons;
    // What findViewportAtPoint replies; null until a test sets it.
    Viewport* answer = nullptr;
    // The window mode reported for every viewport.
    int mode = 0;
};

// A root that asks for a fixed size.
class SizedWidget : public ZRWidget {
public:
    // Ignores the constraints, so the size is the same however the root is laid out: 800 x 600
    // pixels, or 400 x 300 points in the main window.
    PreferredSize getPreferredSize(SizeConstraints) override {
        PreferredSize s;
        s.prefWidth = 800;
        s.prefHeight = 600;
        return s;
    }
};

// Swaps the native side for the recorder during a test. The interface pointer is process-wide, so
// TearDown must put the old one back before the recorder, a member of this fixture, is destroyed.
class ViewportPlatformTest : public zr::test::InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        savedInterface = std::exchange(ProcessEnv::ms_processEnv.viewportsInterface, &windows);
        // The main window: 200 x 150 points at (1000, 500), twice as many pixels.
        vp->pos = {1000, 500};
        vp->size = {200, 150};
        // Together with size this gives the factor of two; tests that depend on the DPI scale set
        // dpiScale to match.
        vp->framebufferSize = {400, 300};
        windows.positions[vp->handle] = {1000, 500};
    }
    void TearDown() override {
        ProcessEnv::ms_processEnv.viewportsInterface = savedInterface;
        InputFixture::TearDown();
    }
    std::string h(const Viewport* v) const { return std::to_string(v->handle); }

    RecordingWindows windows;
    BackendViewportI* savedInterface = nullptr;
};

// Pixels in the owner become points on the screen: the widget's (100, 40) is halved to (50, 20)
// and added to (1000, 500), and its 300 x 200 pixels become 150 x 100 points.
TEST_F(ViewportPlatformTest, APopupIsPlacedWhereItsWidgetWasAndShownOnceSettled) {
    RecWidget* w = add("popup", {100, 40, 300, 200});
    vp->dpiScale = 2.0f;
    Viewport* popup = mgr->platformCreateWindow(w, 59, vp, nullptr);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->pos, (qk::Vec2T<int>{1050, 520}));
    EXPECT_EQ(popup->size, (qk::Vec2T<int>{150, 100}));
    EXPECT_EQ(popup->framebufferSize, (qk::Vec2T<int>{300, 200}));
    EXPECT_FLOAT_EQ(popup->dpiScale, 2.0f);
    EXPECT_EQ(popup->flags, 59u);
    EXPECT_TRUE(popup->hasPlatformWindow);
    EXPECT_EQ(mgr->getOwnerViewport(popup), vp);
    EXPECT_EQ(mgr->getContainingViewport(w), popup) << "the widget moved into the new viewport";
    // The place has passed to the window, so the widget starts at the new root's origin and keeps
    // its size.
    EXPECT_EQ(w->getRect(), (qk::RectT<int>{0, 0, 300, 200}));
    // The log also fixes the order: the window is created first and shown afterwards.
    EXPECT_EQ(windows.log, (std::vector<std::string>{"create " + h(popup) + " owner " + h(vp), "show " + h(popup)}));
    EXPECT_GT(popup->activationSerial, vp->activationSerial) << "a new window comes up on top";

    // A given rectangle wins over the widget's own.
    RecWidget* other = add("other", {0, 0, 10, 10});
    const qk::RectT<int> at{20, 10, 80, 60};
    Viewport* placed = mgr->platformCreateWindow(other, 3, vp, &at);
    ASSERT_NE(placed, nullptr);
    // The rectangle is in the owner's pixels too: (20, 10) halved is (10, 5).
    EXPECT_EQ(placed->pos, (qk::Vec2T<int>{1010, 505}));
    EXPECT_EQ(placed->framebufferSize, (qk::Vec2T<int>{80, 60}));
}

// With neither a parent nor an owner, the scales are copied from the main viewport. The odd width
// shows the rounding: 301 / 2 = 150.5 becomes 151.
TEST_F(ViewportPlatformTest, AWidgetWithoutParentTakesTheMainWindowsScale) {
    vp->dpiScale = 2.0f;
    vp->userScale = 1.5f;
    auto* w = new RecWidget("free", &log, {0, 0, 301, 200});
    Viewport* v = mgr->platformCreateWindow(w, 0, nullptr, nullptr);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->framebufferSize, (qk::Vec2T<int>{301, 200}));
    EXPECT_EQ(v->size, (qk::Vec2T<int>{151, 100})) << "points round half up";
    EXPECT_FLOAT_EQ(v->userScale, 1.5f);
    EXPECT_EQ(mgr->getOwnerViewport(v), nullptr);
}

TEST_F(ViewportPlatformTest, OwnedWindowsAreDestroyedFirstAndOnlyOnce) {
    Viewport* owner = mgr->platformCreateWindow(add("owner", {0, 0, 40, 40}), 3, vp, nullptr);
    Viewport* a = mgr->platformCreateWindow(add("a", {0, 0, 10, 10}), 59, owner, nullptr);
    Viewport* b = mgr->platformCreateWindow(add("b", {0, 0, 10, 10}), 59, owner, nullptr);
    ASSERT_TRUE(owner && a && b);
    windows.log.clear();
    mgr->destroyViewport(owner);
    // Exactly three entries, with the owner last; the order of the two owned windows is left open,
    // which is why they are searched for.
    ASSERT_EQ(windows.log.size(), 3u);
    EXPECT_EQ(windows.log[2], "destroy " + h(owner));
    EXPECT_NE(std::find(windows.log.begin(), windows.log.end(), "destroy " + h(a)), windows.log.end());
    EXPECT_NE(std::find(windows.log.begin(), windows.log.end(), "destroy " + h(b)), windows.log.end());
    // The owned records outlive their owner, now without windows.
    EXPECT_EQ(mgr->getOwnerViewport(a), vp);
    windows.log.clear();
    mgr->destroyViewport(a);
    // Destroying the owner already removed the native window of a, so destroying its viewport now
    // must send nothing.
    EXPECT_TRUE(windows.log.empty()) << "a window already destroyed is not destroyed again";
    mgr->destroyViewport(vp);
    EXPECT_TRUE(context->closeRequested) << "the main window only asks to close";
    EXPECT_TRUE(windows.log.empty());
}

TEST_F(ViewportPlatformTest, TitleBarDoubleClickTogglesMaximised) {
    // Each pair is the mode now and the mode asked for: 2 goes back to 0, anything else goes to 2.
    const std::pair<int, int> cases[] = {{2, 0}, {0, 2}, {1, 2}, {3, 2}};
    for (auto [now, next] : cases) {
        windows.log.clear();
        windows.mode = now;
        mgr->platformTitleBarDoubleClick(vp);
        EXPECT_EQ(windows.log, (std::vector<std::string>{"mode " + std::to_string(next) + " " + h(vp)})) << now;
    }
}

TEST_F(ViewportPlatformTest, PointerMovesAndResizesWorkInPoints) {
    // The grab point comes in root pixels and is passed on in points, (5, 10).
    mgr->platformStartWindowMove(vp, {10, 20});
    EXPECT_TRUE(vp->moving);
    EXPECT_EQ(mgr->findViewportAtPointGeometric({1001, 501}), nullptr) << "a moving window is not found";
    // The dragged window is kept out of point lookups, so it needs a lookup of its own.
    EXPECT_EQ(mgr->findDraggedViewport(), vp);
    mgr->platformStopWindowMove(vp);
    EXPECT_FALSE(vp->moving);

    auto* sized = new SizedWidget();
    // The minimum size comes from the root's preferred size, so the root is exchanged for one with
    // a known answer.
    ZRWidget* own = std::exchange(vp->root, sized);
    sized->setRect(0, 0, 400, 300);
    mgr->platformStartWindowResize(vp);
    EXPECT_TRUE(vp->resizing);
    mgr->platformStopWindowResize(vp);
    EXPECT_FALSE(vp->resizing);
    // The old root goes back before the substitute is deleted, so the viewport never points at a
    // deleted widget.
    vp->root = own;
    delete sized;
    ASSERT_EQ(windows.log.size(), 4u);
    EXPECT_EQ(windows.log[0], "move 5,10 " + h(vp));
    EXPECT_EQ(windows.log[1], "stop move " + h(vp));
    // Only the end is compared: 800 x 600 pixels are 400 x 300 points, and the offset before it is
    // left unchecked.
    EXPECT_TRUE(windows.log[2].ends_with(" min 400x300 " + h(vp))) << windows.log[2];
    EXPECT_EQ(windows.log[3], "stop resize " + h(vp));
}

// Doubling (10, 5, 31, 10) gives (20, 10, 62, 20), and the top inset of 4 pixels then moves y to
// 6.
TEST_F(ViewportPlatformTest, WindowButtonsAreReportedInRootPixels) {
    windows.buttons = {10, 5, 31, 10};
    vp->insets[1] = 4;
    // Changing an inset does not move the root by itself here, so its rectangle is set again.
    vp->root->setRect(vp->rootRect());
    EXPECT_EQ(mgr->platformGetWindowButtonsRect(vp), (qk::RectT<int>{20, 6, 62, 20}));
    windows.buttons = {};
    // An empty rectangle stays empty; it is not shifted by the inset to y -4.
    EXPECT_EQ(mgr->platformGetWindowButtonsRect(vp), (qk::RectT<int>{}));
}

TEST_F(ViewportPlatformTest, SettingsReachTheNativeSideOnlyWhenTheyChange) {
    mgr->platformSetWindowTopMost(vp, true);
    mgr->platformSetWindowTopMost(vp, true);
    EXPECT_TRUE(vp->staysOnTop());
    // With no native handle the style is stored and can be read back, but nothing is logged.
    mgr->platformSetWindowTitleBar(vp, 2);
    EXPECT_EQ(mgr->platformGetWindowTitleBar(vp), 2);
    // Any non-zero handle makes the viewport count as having a native window, so the next style is
    // sent, and only once.
    vp->platformHandle = 7;
    mgr->platformSetWindowTitleBar(vp, 3);
    mgr->platformSetWindowTitleBar(vp, 3);
    // The view ends in the middle of a longer literal, while the native side takes a C string. The
    // title must therefore be cut and terminated before it is passed on.
    mgr->platformSetWindowTitle(vp, std::string_view("Orvane - preset").substr(0, 6));
    EXPECT_EQ(windows.log, (std::vector<std::string>{"top " + h(vp), "bar 3 " + h(vp), "title Orvane " + h(vp)}));
    // The handle was made up, so it is cleared before teardown could treat it as a real window.
    vp->platformHandle = 0;
}

TEST_F(ViewportPlatformTest, WindowPropsReachTheNativeSideWholeAndOnlyWithAWindowSystem) {
    Viewport* popup = mgr->platformCreateWindow(add("p", {0, 0, 20, 20}), 59, vp, nullptr);
    ASSERT_NE(popup, nullptr);
    windows.log.clear();
    PlatformWindowProps props;
    props.minSize = {120, 80};
    // A zero in one direction has to arrive as given, so it is set beside a real maximum.
    props.maxSize = {640, 0};
    props.ignoreMouse = true;
    props.focusable = false;
    props.owner = vp;
    props.title = "Browser";
    props.opacity = 0.5f;
    mgr->platformSetWindowProps(popup, props);
    mgr->platformSetWindowProps(vp, PlatformWindowProps{});
    // Neither a null viewport nor a missing interface adds a line to the log, which ends with two
    // entries for four calls.
    mgr->platformSetWindowProps(nullptr, props);
    ProcessEnv::ms_processEnv.viewportsInterface = nullptr;
    mgr->platformSetWindowProps(popup, props);
    EXPECT_EQ(windows.log,
              (std::vector<std::string>{
                  "props 120x80 to 640x0 through unfocusable 'Browser' opacity 50 " + h(popup) + " owner " + h(vp),
                  "props 0x0 to 0x0 opacity -100 " + h(vp)}));
}

TEST_F(ViewportPlatformTest, PointLookupAsksTheNativeSideWhenItCanTell) {
    const uint32_t saved = io().platformFeatures;
    Viewport* popup = mgr->platformCreateWindow(add("p", {0, 0, 20, 20}), 59, vp, nullptr);
    windows.answer = popup;
    // Clears bits 2 and 4. With both off the lookup gives null, with 4 alone it goes by geometry,
    // and with both it asks the native side.
    io().platformFeatures = saved & ~6u;
    EXPECT_EQ(mgr->findViewportAtPoint({1005, 505}), nullptr) << "without the feature nothing is found";
    io().platformFeatures = (saved & ~2u) | 4u;
    // The main window spans (1000, 500) to (1200, 650), and the small popup in its corner does not
    // reach this point.
    EXPECT_EQ(mgr->findViewportAtPoint({1100, 560}), vp) << "geometric: outside the popup";
    io().platformFeatures = saved | 6u;
    // The same point now gives the popup, because the recorder's answer is taken over the
    // geometry.
    EXPECT_EQ(mgr->findViewportAtPoint({1100, 560}), popup) << "the native stacking decides";
    io().platformFeatures = saved;
}

// Each call must have a harmless result: creating gives null and leaves the widget on its panel, a
// move does not start, and the getters return a zero position and the normal mode.
TEST_F(ViewportPlatformTest, WithoutNativeWindowsNothingIsCreatedAndNothingBreaks) {
    ProcessEnv::ms_processEnv.viewportsInterface = nullptr;
    RecWidget* w = add("w", {0, 0, 10, 10});
    EXPECT_EQ(mgr->platformCreateWindow(w, 59, vp, nullptr), nullptr);
    EXPECT_EQ(w->getParent(), panel) << "the widget stays where it was";
    EXPECT_EQ(mgr->getViewportCount(), 1u);
    mgr->platformStartWindowMove(vp);
    EXPECT_FALSE(vp->moving);
    EXPECT_EQ(mgr->platformGetWindowPos(vp), (qk::Vec2T<int>{}));
    EXPECT_EQ(mgr->platformGetWindowMode(vp), PlatformWindowMode::Normal);
    mgr->platformSetWindowTitle(nullptr, "x");
    mgr->platformDestroyWindow(nullptr);
    // Capturing starts just before the interface returns, so the successful creation below is what
    // must print nothing.
    testing::internal::CaptureStderr();
    ProcessEnv::ms_processEnv.viewportsInterface = &windows;
    ASSERT_NE(mgr->platformCreateWindow(w, 59, vp, nullptr), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "no trace unless asked for";
}

TEST_F(ViewportPlatformTest, FullTableOfViewportsRefusesANewWindow) {
    // Handle 0 names no viewport, so a full table holds one fewer than kHandles.
    while (mgr->getViewportCount() < ViewportMgr::kHandles - 1)
        ASSERT_NE(mgr->alloc(), nullptr);
    RecWidget* w = add("w", {0, 0, 10, 10});
    windows.log.clear();
    EXPECT_EQ(mgr->platformCreateWindow(w, 59, vp, nullptr), nullptr);
    // The refusal must come before any side effect: the widget keeps its parent and no native
    // window is requested.
    EXPECT_EQ(w->getParent(), panel);
    EXPECT_TRUE(windows.log.empty());
}

// Goes through the list sizes in turn: with no monitor the answer is null, with one it is that
// entry, and with several the native side decides.
TEST_F(ViewportPlatformTest, TheMonitorOfAWindowIsTheOnlyOneOrTheNativeSidesAnswer) {
    std::vector<PlatformMonitor>& monitors = io().monitors;
    const PlatformMonitor left{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0f};
    const PlatformMonitor right{{1920, 0, 2560, 1440}, {1920, 0, 2560, 1400}, 2.0f};
    EXPECT_EQ(mgr->platformGetMonitor(vp), nullptr) << "none known";
    monitors = {right};
    ASSERT_NE(mgr->platformGetMonitor(vp), nullptr);
    // Compared by value, because the list holds a copy of right.
    EXPECT_EQ(*mgr->platformGetMonitor(vp), right) << "the only one needs no asking";
    monitors = {left, right};
    // Compared by address: the recorder's monitor is not in the list, so the answer can only have
    // come from asking.
    EXPECT_EQ(mgr->platformGetMonitor(vp), &windows.own);
    EXPECT_EQ(mgr->platformGetMonitor(nullptr), nullptr);
    ProcessEnv::ms_processEnv.viewportsInterface = nullptr;
    EXPECT_EQ(mgr->platformGetMonitor(vp), nullptr) << "several and no one to ask";
    monitors.clear();
}

} // namespace
