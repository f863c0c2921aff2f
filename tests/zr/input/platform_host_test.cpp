/*
 * Checks the layer between the native windows and the framework: what the native side reports goes
 * in through the host, and comes out as buffered input, renderer calls or calls of the services it
 * was given. The renderer and the services only write down what they are asked, with the
 * viewport's handle, so a test can compare whole sequences. A window counts as taken once its
 * first size is reported, so the tests that draw start with a resize. The host's frame then runs
 * the input, paints, draws what changed and returns how long the process may wait, or -1 when no
 * context is left.
 */
#include "input_fixture.h"

#include "vg/vg_context.h"
#include "zr/platform/renderer_i.h"
#include "zr/runtime/context.h"
#include "zr/runtime/platform_host.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/process_frame_state.h"
#include "zr/runtime/viewport_mgr.h"

#include <gtest/gtest.h>

#include <memory>

using namespace zr;
using zr::test::Log;
using zr::test::RecWidget;

namespace {

// Renders nothing; writes down which windows it was asked to handle.
class RecordingRenderer : public RendererI, public RendererViewportI {
public:
    uint32_t getCapabilities() const override { return 7; }
    // Null handles and empty bodies are enough, as no pixels are looked at; the log and the two
    // answers tests rely on are all that matters.
    void* createTexture(const vg::Image&, const unsigned char*) override { return nullptr; }
    void destroyTexture(void*) override {}
    void updateTexture(const vg::Image&, int, int, int, int, int, const unsigned char*) override {}
    int getMaxTextureSize() override { return 4096; }
    bool supportsTextureFormat(uint32_t) const override { return false; }
    void render(vg::Context*) override {}
    void destroyBuffers(vg::Context*) override {}
    void* createMesh(vg::MeshData&) override { return nullptr; }
    void destroyMesh(void*) override {}
    // Logged without a handle because it belongs to the whole pass: it comes once, after the
    // windows' swaps.
    void frame() override { log.push_back("frame"); }

    void platformCreateWindow(Viewport* vp) override { note("create", vp); }
    void platformDestroyWindow(Viewport* vp) override { note("destroy", vp); }
    void platformSetWindowSize(Viewport* vp, qk::Vec2T<int> size) override {
        note("size " + std::to_string(size.x) + "x" + std::to_string(size.y), vp);
    }
    void renderWindow(Viewport* vp, void* layer) override {
        // The layer handed to the renderer must be the native window the viewport was given, here
        // 0x4711.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(layer), vp->platformHandle);
        note("render", vp);
    }
    void swapBuffers(Viewport* vp, void*, bool) override { note("swap", vp); }
    bool presentsWaitForDisplay() const override { return presentsWait; }

    // An entry reads like "size 400x300 1". The handle comes last after a space, so a test can
    // pick out the entries of one viewport by their ending.
    void note(const std::string& what, Viewport* vp) { log.push_back(what + " " + std::to_string(vp->handle)); }
    std::vector<std::string> log;
    // Lets a test play a renderer whose presents can't wait for the display.
    bool presentsWait = true;
};

class PlatformHostTest : public zr::test::InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        // Painting needs draw lists over a renderer context.
        vgContext = vg::createContext(&allocator, nullptr);
        // The context is set in both places, as the current one of the process and as the one of
        // this ZR context. TearDown clears the current one before destroying it.
        ZRSystem::ms_currentVgContext = vgContext;
        context->vgContext = vgContext;
        context->drawLists.initialize(vgContext);
        // One object plays both renderer interfaces, so drawing and window calls end up in a
        // single log in their true order.
        host = std::make_unique<PlatformHost>(ProcessEnv::ms_processEnv, &renderer, &renderer);
        PlatformHostServices services;
        // Only the main viewport has a native window. For others the answer is 0, so a test that
        // needs a second window sets its handle by hand.
        services.nativeWindow = [this](Viewport* v) { return v == vp ? uintptr_t(0x4711) : uintptr_t(0); };
        services.setCursor = [this](Viewport* v, int kind) {
            cursors.push_back(std::to_string(v->handle) + ":" + std::to_string(kind));
        };
        services.setCustomCursor = [this](Viewport* v, void* custom) {
            // Compares addresses only; nothing reads what the pointer leads to. A "?" would show
            // that a wrong one arrived.
            cursors.push_back(std::to_string(v->handle) + ":" + (custom == &loadedPointer ? "loaded" : "?"));
        };
        services.getClipboardText = [this] { return clipboard; };
        services.setClipboardText = [this](std::string_view text) { clipboard = std::string(text); };
        // The services capture this fixture, so the host must not outlive it; TearDown resets the
        // host first.
        host->setServices(std::move(services));
        // Sized by the native layer, not by the fixture.
        vp->size = vp->framebufferSize = {kViewportUnset, kViewportUnset};
    }
    void TearDown() override {
        // The order undoes SetUp from the end: the host still uses the context, and the draw lists
        // were set up over the vg context, so both have to go before it is destroyed.
        host.reset();
        context->drawLists.freeAll();
        context->drawLists.finalize();
        ZRSystem::ms_currentVgContext = nullptr;
        vg::destroyContext(vgContext);
        InputFixture::TearDown();
    }
    // The host's frame, with the test's context current again after it.
    int hostFrame() {
        const int wait = host->frame();
        ZRSystem::setCurrentContext(context);
        return wait;
    }
    void clearLogs() {
        renderer.log.clear();
        cursors.clear();
    }

    vgu::DefaultAllocator allocator;
    vg::Context* vgContext = nullptr;
    // Declared before the host, which is given its address, so that it is destroyed later.
    RecordingRenderer renderer;
    std::unique_ptr<PlatformHost> host;
    std::vector<std::string> cursors;
    std::string clipboard;
    // Stands for a pointer the native layer loaded.
    int loadedPointer = 0;
};

// A widget with a pointer shape of its own.
class CursorWidget : public zr::test::RecWidget {
public:
    using RecWidget::RecWidget;
    // A kind other than 0, which is what the window is sent before the mouse is over a widget.
    MouseCursor onGetMouseCursor() override { return 5; }
};

TEST_F(PlatformHostTest, AWindowIsTakenAtItsFirstSizeAndDrawnOnlyWhenItPainted) {
    const std::string h = std::to_string(vp->handle);
    // The first size is in window units and the second in pixels, twice as large at a scale of 2.
    host->invokePlatformWindowResized(vp, {200, 150}, {400, 300}, 2.0f);
    EXPECT_EQ(vp->platformHandle, 0x4711u);
    EXPECT_EQ(vp->size, (qk::Vec2T<int>{200, 150}));
    EXPECT_EQ(vp->framebufferSize, (qk::Vec2T<int>{400, 300}));
    EXPECT_FLOAT_EQ(vp->dpiScale, 2.0f);
    // The renderer must have the window before it can be told its size, and that size is in
    // pixels.
    EXPECT_EQ(renderer.log, (std::vector<std::string>{"create " + h, "size 400x300 " + h}));

    renderer.log.clear();
    EXPECT_EQ(hostFrame(), 0) << "a changed window is painted again without waiting";
    // The widgets are laid out in pixels: the root takes 400 x 300 and not the window's 200 x 150.
    EXPECT_EQ(vp->root->getRect(), (qk::RectT<int>{0, 0, 400, 300}));
    EXPECT_EQ(renderer.log, (std::vector<std::string>{"render " + h, "swap " + h, "frame"}));

    // Once the repaint frames have run, an idle window is left alone.
    for (int i = 0; i < 4; ++i)
        hostFrame();
    renderer.log.clear();
    hostFrame();
    // Not even the closing "frame" is logged when no window was drawn.
    EXPECT_TRUE(renderer.log.empty());
    EXPECT_GT(ProcessFrameState::instance().waitTimeoutMs, 0) << "nothing moves: the process may sleep";

    // A resize to the same pixel size asks the renderer for nothing but a
    // drawing; an expose does the same.
    host->invokePlatformWindowResized(vp, {200, 150}, {400, 300}, 2.0f);
    hostFrame();
    EXPECT_EQ(renderer.log, (std::vector<std::string>{"render " + h, "swap " + h, "frame"}));
    // Lets the repaint frames of the resize run out, so the next drawing can only come from the
    // expose.
    for (int i = 0; i < 4; ++i)
        hostFrame();
    renderer.log.clear();
    host->invalidateViewport(vp);
    hostFrame();
    EXPECT_EQ(renderer.log, (std::vector<std::string>{"render " + h, "swap " + h, "frame"}));
}

// The native side paces the frames itself unless the windows' swaps wait
// for the display: with vsync asked for and a renderer whose presents could.
TEST_F(PlatformHostTest, SwapsWaitForTheDisplayOnlyWhereTheRendererCanWait) {
    // Swaps wait only when both other flags are true; each of the two false cases takes one of
    // them away.
    struct Case {
        bool vsync;
        bool presentsWait;
        bool swapsWait;
    };
    for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        ProcessEnv::ms_processEnv.io.verticalSync = c.vsync;
        renderer.presentsWait = c.presentsWait;
        EXPECT_EQ(host->verticalSync(), c.swapsWait) << "vsync " << c.vsync << ", presents wait " << c.presentsWait;
    }
    // The setting belongs to the process and outlives this fixture, so it is put back for the
    // tests that follow.
    ProcessEnv::ms_processEnv.io.verticalSync = true;
}

TEST_F(PlatformHostTest, AGoneWindowIsReleasedAndLateReportsForItAreIgnored) {
    host->invokePlatformWindowResized(vp, {400, 300}, {400, 300}, 1.0f);
    hostFrame();
    Viewport* popup = mgr->alloc();
    // Stands in for taking a window: the nativeWindow service answers 0 for this viewport, so its
    // handle and flag are set directly.
    popup->platformHandle = 0x99;
    popup->hasPlatformWindow = true;
    popup->size = popup->framebufferSize = {50, 40};
    const std::string p = std::to_string(popup->handle);
    renderer.log.clear();
    host->platformWindowDestroyed(popup);
    // The renderer lets go of its side first; the handle and flag are cleared so that nothing
    // draws to the window again.
    EXPECT_EQ(renderer.log, (std::vector<std::string>{"destroy " + p}));
    EXPECT_EQ(popup->platformHandle, 0u);
    EXPECT_FALSE(popup->hasPlatformWindow);

    // After the record is freed nothing reaches it any more.
    mgr->free(popup);
    // From here on an entry with this handle could only come from one of the late reports.
    renderer.log.clear();
    host->invokePlatformWindowResized(popup, {10, 10}, {10, 10}, 1.0f);
    host->invokePlatformWindowMoved(popup, {5, 5});
    host->invalidateViewport(popup);
    host->platformWindowDestroyed(popup);
    host->invokeMouseButton(popup, {1, 1}, 1, true, 0);
    hostFrame();
    // The main window may still be drawn in this frame, so the log is searched for the popup's
    // handle instead of being expected empty.
    EXPECT_TRUE(std::none_of(renderer.log.begin(), renderer.log.end(),
                             [&](const std::string& e) { return e.ends_with(" " + p); }));
    // The size reads as unset, so the late report of 10 x 10 was not written into the freed
    // record.
    EXPECT_EQ(popup->size, (qk::Vec2T<int>{kViewportUnset, kViewportUnset}));
}

TEST_F(PlatformHostTest, NativeCallbacksBecomeTheMatchingInputEvents) {
    struct Case {
        const char* name;
        std::function<void(PlatformHost&, Viewport*)> call;
        uint8_t kind;
    };
    // The number after the viewport selects the event: 0 to 3 for touches, 0 to 6 for touchpad
    // gestures. Positions, the finger's id and the zoom factor are only filled in; the loop below
    // checks the kind and the viewport.
    const Case cases[] = {
        {"touch down", [](PlatformHost& h, Viewport* v) { h.invokeTouch(v, 0, {1, 2}, 7, 0); }, InputEvent::TouchDown},
        {"touch up", [](PlatformHost& h, Viewport* v) { h.invokeTouch(v, 1, {1, 2}, 7, 0); }, InputEvent::TouchUp},
        {"touch move", [](PlatformHost& h, Viewport* v) { h.invokeTouch(v, 2, {1, 2}, 7, 0); },
         InputEvent::TouchMove},
        {"touch cancel", [](PlatformHost& h, Viewport* v) { h.invokeTouch(v, 3, {}, 7, 0); },
         InputEvent::TouchCancelOne},
        {"pan start", [](PlatformHost& h, Viewport* v) { h.invokeTouchpadGesture(v, 0, {3, 4}, 1, 0); },
         InputEvent::PanStart},
        {"pan move", [](PlatformHost& h, Viewport* v) { h.invokeTouchpadGesture(v, 1, {3, 4}, 1, 0); },
         InputEvent::PanMove},
        {"pan release", [](PlatformHost& h, Viewport* v) { h.invokeTouchpadGesture(v, 2, {}, 1, 0); },
         InputEvent::PanRelease},
        {"zoom start", [](PlatformHost& h, Viewport* v) { h.invokeTouchpadGesture(v, 3, {3, 4}, 1, 0); },
         InputEvent::ZoomStart},
        {"zoom by", [](PlatformHost& h, Viewport* v) { h.invokeTouchpadGesture(v, 4, {3, 4}, 1.5f, 0); },
         InputEvent::ZoomBy},
        {"zoom release", [](PlatformHost& h, Viewport* v) { h.invokeTouchpadGesture(v, 5, {}, 1, 0); },
         InputEvent::ZoomRelease},
        {"gesture stop", [](PlatformHost& h, Viewport* v) { h.invokeTouchpadGesture(v, 6, {3, 4}, 1, 0); },
         InputEvent::GestureStop},
        {"focus", [](PlatformHost& h, Viewport* v) { h.invokePlatformWindowFocusChanged(v, true); },
         InputEvent::WindowFocus},
        {"visibility", [](PlatformHost& h, Viewport* v) { h.invokePlatformWindowVisibilityChanged(v, false); },
         InputEvent::WindowVisibility},
        {"moved", [](PlatformHost& h, Viewport* v) { h.invokePlatformWindowMoved(v, {30, 40}); },
         InputEvent::WindowMoved},
        {"close", [](PlatformHost& h, Viewport* v) { h.invokePlatformWindowClose(v); }, InputEvent::WindowClose},
        {"leave", [](PlatformHost& h, Viewport* v) { h.invokeMouseLeave(v); }, InputEvent::MouseLeave},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the buffer, so the single event found afterwards is the one this case made.
        io().dropBufferedEventsForViewport(vp);
        c.call(*host, vp);
        // Has to stop the test on failure, as front() on an empty buffer is undefined.
        ASSERT_EQ(io().bufferedEvents().size(), 1u);
        EXPECT_EQ(io().bufferedEvents().front().kind, c.kind);
        EXPECT_EQ(io().bufferedEvents().front().viewport, vp);
    }
    io().dropBufferedEventsForViewport(vp);
    // The move was buffered and then thrown away without running, so the position must have been
    // written during the call itself.
    EXPECT_EQ(vp->pos, (qk::Vec2T<int>{30, 40})) << "the window's place is known before the event runs";
    // Unknown numbers from the native side are dropped.
    host->invokeTouch(vp, 9, {}, 1, 0);
    // Neither 9 nor 42 is a number the cases above use, and neither may leave an event behind.
    host->invokeTouchpadGesture(vp, 42, {}, 1, 0);
    EXPECT_TRUE(io().bufferedEvents().empty());
}

TEST_F(PlatformHostTest, PointerAndKeysReachTheWidgets) {
    RecWidget* a = add("A", {10, 10, 50, 50});
    a->setIsFocusable(true);
    // Moves are kept out of the log, so the exact comparison below doesn't depend on how many of
    // them arrive.
    a->quietMoves = true;
    // Without a size from the native side the root would have no area for the pointer to hit.
    host->invokePlatformWindowResized(vp, {400, 300}, {400, 300}, 1.0f);
    host->invokeMouseMove(vp, {20, 20}, 0);
    host->invokeMouseButton(vp, {20, 20}, 1, true, 0);
    host->invokeMouseButton(vp, {20, 20}, 1, false, 0);
    host->invokeMouseWheel(vp, {20, 20}, 0, {0, 1});
    hostFrame();
    // The point {20, 20} lies inside A, which covers 10 to 60 both ways. Hovering comes from the
    // move and so stands first, and the click follows the release.
    EXPECT_EQ(log, (Log{"A:Hover+", "A:MouseDown", "A:MouseUp", "A:Click", "A:Wheel"}));
    log.clear();
    ZRWidget::setFocusedWidget(a, 1);
    // The native side passes keys as plain integers, and the host turns them back into Key values.
    host->invokeKey(vp, int32_t(Key::A), false, 0, true, 'a', 'a', int32_t(Key::A), false);
    host->invokeChar(vp, 'a', false, 0);
    host->invokeKey(vp, int32_t(Key::A), false, 0, false, 'a', 'a', int32_t(Key::A), false);
    hostFrame();
    // Each event is looked up on its own, because a press and release also bring others, such as
    // KeyPressed.
    EXPECT_NE(std::find(log.begin(), log.end(), "A:KeyDown"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "A:KeyChar"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "A:KeyUp"), log.end());
}

TEST_F(PlatformHostTest, TheCursorIsHandedOnWhenItChanges) {
    auto* w = new CursorWidget("C", &log, {0, 0, 100, 100});
    panel->addChildRelative(w, WidgetZRel::Before, nullptr);
    host->invokePlatformWindowResized(vp, {400, 300}, {400, 300}, 1.0f);
    hostFrame();
    // The first frame sends a shape even though the mouse has not moved, as nothing was sent to
    // this window before.
    ASSERT_EQ(cursors.size(), 1u);
    EXPECT_EQ(cursors.front(), std::to_string(vp->handle) + ":0");
    host->invokeMouseMove(vp, {50, 50}, 0);
    // The first of these frames takes the move and hands the new shape on; the second finds it
    // unchanged.
    hostFrame();
    hostFrame();
    EXPECT_EQ(cursors.size(), 2u) << "the same shape again is not sent twice";
    EXPECT_EQ(cursors.back(), std::to_string(vp->handle) + ":5");
}

TEST_F(PlatformHostTest, ALoadedPointerGoesOverTheWindowOnceAndAKindTakesItsPlaceAgain) {
    class LoadedCursorWidget : public zr::test::RecWidget {
    public:
        using RecWidget::RecWidget;
        MouseCursor onGetMouseCursor() override { return cursor; }
        // Can be changed between frames, so one widget goes through a loaded pointer, a plain kind
        // and both together while the mouse rests on it.
        MouseCursor cursor;
    };
    auto* w = new LoadedCursorWidget("C", &log, {0, 0, 100, 100});
    w->cursor = MouseCursor(9, &loadedPointer);
    panel->addChildRelative(w, WidgetZRel::Before, nullptr);
    host->invokePlatformWindowResized(vp, {400, 300}, {400, 300}, 1.0f);
    // Sent before the first frame, so the default shape is never handed on and the list starts
    // with the loaded pointer.
    host->invokeMouseMove(vp, {50, 50}, 0);
    hostFrame();
    EXPECT_EQ(io().cursor, MouseCursor(9, &loadedPointer)) << "the request carries the loaded pointer";
    EXPECT_EQ(io().cursorViewport, vp);
    hostFrame();
    const std::string h = std::to_string(vp->handle);
    // Two frames with the same pointer give one entry, and the ":9" of its kind is not there.
    EXPECT_EQ(cursors, (std::vector<std::string>{h + ":loaded"})) << "shown once, never as its kind";

    w->cursor = MouseCursor(10);
    hostFrame();
    hostFrame();
    EXPECT_EQ(cursors, (std::vector<std::string>{h + ":loaded", h + ":10"}));
    // The kind stays 10 and only the pointer is new, so the comparison with what was last sent
    // must cover both.
    w->cursor = MouseCursor(10, &loadedPointer);
    hostFrame();
    EXPECT_EQ(cursors.back(), h + ":loaded") << "the same kind with a pointer is a change";
}

TEST_F(PlatformHostTest, ClosingEveryContextEndsTheFrames) {
    host->invokePlatformWindowResized(vp, {400, 300}, {400, 300}, 1.0f);
    EXPECT_GE(hostFrame(), 0);
    host->invokePlatformWindowClose(vp);
    // The close request is buffered like other input, so it takes effect in this frame, which then
    // has no open context left.
    EXPECT_EQ(hostFrame(), -1);
    EXPECT_TRUE(context->closeRequested);
}

TEST_F(PlatformHostTest, ClipboardAndDialogAnswersReachTheFramework) {
    // Called through io() with its user pointer, the way the framework reaches the clipboard. The
    // text holds letters of two bytes in UTF-8, so a loss on the way would show.
    io().setClipboardTextFn(io().clipboardUser, "grüße");
    EXPECT_EQ(clipboard, "grüße");
    clipboard = "back";
    EXPECT_EQ(std::string(io().getClipboardTextFn(io().clipboardUser).view()), "back");

    FileDialogResult got;
    int answers = 0;
    // The callback is used up by the first answer, so a second close finds nobody to tell.
    context->fileDialogCallbacks.onResult = [&](const FileDialogResult& r) {
        got = r;
        ++answers;
    };
    const qk::ImmutableString paths[] = {qk::ImmutableString("/tmp/a.wav"), qk::ImmutableString("/tmp/b.wav")};
    host->invokeFileDialogClosed(platform::FileDialogKind::OpenFiles, platform::DialogStatus::Accepted, paths);
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(got.accepted);
    EXPECT_TRUE(got.shown);
    ASSERT_EQ(got.paths.size(), 2u);
    EXPECT_EQ(std::string(got.paths[1].view()), "/tmp/b.wav");
    // The same call as before, sent again without a new callback: the count has to stay at 1.
    host->invokeFileDialogClosed(platform::FileDialogKind::OpenFiles, platform::DialogStatus::Accepted, paths);
    EXPECT_EQ(answers, 1) << "an answer is delivered once";
    // No chooser on the system: the answer says it was never shown.
    context->fileDialogCallbacks.onResult = [&](const FileDialogResult& r) { got = r; };
    // The result still holds the accepted files from before, so both flags have to be overwritten
    // to read false.
    host->invokeFileDialogClosed(platform::FileDialogKind::OpenFile, platform::DialogStatus::NotShown, {});
    EXPECT_FALSE(got.accepted);
    EXPECT_FALSE(got.shown);

    // Save and Don't Save arrive as themselves; a button the framework does
    // not know counts as no answer.
    std::vector<MessageBoxButton> buttons;
    // The cast to 7 makes a button that is none of the named ones. The three come out as Yes,
    // NoSave and None.
    for (auto native : {platform::MessageBoxButton::Yes, platform::MessageBoxButton::Discard,
                        platform::MessageBoxButton(7)}) {
        // Set again in every pass, because each answer uses the callback up.
        context->messageBoxCallback = [&](MessageBoxButton b) { buttons.push_back(b); };
        host->invokeMessageBoxClosed(native);
    }
    EXPECT_EQ(buttons, (std::vector<MessageBoxButton>{MessageBoxButton::Yes, MessageBoxButton::NoSave,
                                                      MessageBoxButton::None}));
    host->invokeMessageBoxClosed(platform::MessageBoxButton::Ok);
    EXPECT_EQ(buttons.size(), 3u) << "without an open box the answer is dropped";

    // Done before TearDown to look at io() without a host. The later reset finds an empty pointer
    // and does nothing.
    host.reset();
    EXPECT_EQ(io().setClipboardTextFn, nullptr) << "a host that is gone is not called";
}

TEST_F(PlatformHostTest, ANativeWindowForAContextShowsItsMainViewport) {
    int marker = 0;
    // Only the address counts: it ties this context to the native caller that asks with the same
    // one.
    context->instanceData = &marker;
    EXPECT_EQ(host->viewportForNativeWindow(3, &marker), vp);
    EXPECT_TRUE(vp->hasPlatformWindow);
    int other = 0;
    // No context carries this address, so there is no viewport to show and the answer is null.
    EXPECT_EQ(host->viewportForNativeWindow(4, &other), nullptr);
    // The marker is a local variable, so its address must not stay in the context after the test.
    context->instanceData = nullptr;
}

TEST_F(PlatformHostTest, ChangedScreensAreAskedForOnceTheyChange) {
    int asked = 0;
    PlatformHostServices services;
    services.monitors = [&asked] {
        ++asked;
        return std::vector<PlatformMonitor>{{{0, 0, 800, 600}, {0, 0, 800, 570}, 1.0f}};
    };
    // Takes the place of the whole set from SetUp, so in this test the host has no service but
    // this one.
    host->setServices(std::move(services));
    // Handing over the service must not call it; the list is filled only when a change is
    // reported.
    EXPECT_TRUE(io().monitors.empty());
    host->invokeMonitorsChanged();
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(io().monitors.size(), 1u);
    // The work area is 30 lower than the full screen, which shows that the two rectangles were not
    // mixed up.
    EXPECT_EQ(io().monitors.front().workRect, (qk::RectT<int>{0, 0, 800, 570}));
    // The native side finds a window's monitor in the framework's own list.
    ASSERT_EQ(host->knownMonitors().size(), 1u);
    // The same address, so the native side sees the list itself and not a copy that could fall
    // behind.
    EXPECT_EQ(host->knownMonitors().data(), io().monitors.data());
    io().monitors.clear();
}

TEST_F(PlatformHostTest, OnlyTheContextsActiveViewportCountsAsFocused) {
    ViewportMgr& viewports = context->viewportMgr();
    Viewport* other = viewports.alloc();
    ASSERT_NE(other, nullptr);
    viewports.setActiveViewport(vp, true);
    EXPECT_TRUE(host->isActiveViewport(vp));
    EXPECT_FALSE(host->isActiveViewport(other));
    // Null is a valid question, and it is answered with false even though a viewport is active.
    EXPECT_FALSE(host->isActiveViewport(nullptr));
    // Making the second one active takes the state away from the first, so both are asked again.
    viewports.setActiveViewport(other, true);
    EXPECT_TRUE(host->isActiveViewport(other));
    EXPECT_FALSE(host->isActiveViewport(vp));
    viewports.destroyViewport(other);
}

} // namespace

TEST_F(PlatformHostTest, PointerLockIsAskedForAndItsWarpHandedOutOnce) {
    EXPECT_EQ(host->takePointerLockRequest().lock, nullptr);
    io().setWantMouseLock(vp, true);
    EXPECT_EQ(host->takePointerLockRequest().lock, vp);
    io().setWantMouseLock(vp, false);
    io().requestPointerWarp(vp, {30, 40});
    // Kept in a variable, as taking the request uses up the warp and three checks need the same
    // answer.
    const PointerLockRequest released = host->takePointerLockRequest();
    // The lock was given back before the warp was asked for, yet the warp still comes through: the
    // two are independent.
    EXPECT_EQ(released.lock, nullptr);
    EXPECT_EQ(released.warpViewport, vp);
    EXPECT_EQ(released.warpRootPos, (qk::Vec2T<int>{30, 40}));
    // A second warp to the same place would pull the pointer back after the user has moved it.
    EXPECT_EQ(host->takePointerLockRequest().warpViewport, nullptr);
}

TEST_F(PlatformHostTest, AViewportThatGoesLeavesNoLockOrWarpPointingAtIt) {
    ViewportMgr& viewports = context->viewportMgr();
    Viewport* other = viewports.alloc();
    ASSERT_NE(other, nullptr);
    io().setWantMouseLock(other, true);
    io().requestPointerWarp(other, {5, 6});
    // The lock and the warp are both still waiting to be taken here, and destroying the viewport
    // has to withdraw them. Otherwise the next request would hand the native side a pointer to a
    // viewport that is gone.
    viewports.destroyViewport(other);
    const PointerLockRequest request = host->takePointerLockRequest();
    EXPECT_EQ(request.lock, nullptr);
    EXPECT_EQ(request.warpViewport, nullptr);
}
