#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "detached/linux/app_loop.h"
#include "detached/linux/context.h"
#include "detached/linux/cursors.h"
#include "detached/linux/input.h"
#include "detached/linux/monitor_dpi.h"
#include "detached/linux/window_ops.h"
#include "hand_profiles.h"
#include "recording_app.h"
#include "x_property.h"
#include "x_server.h"

// After the test framework and the key names, which X.h's None would clash with.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>
#undef None

namespace detached {
namespace {

using Lines = std::vector<std::string>;

// How many of the records are about buttons.
long buttonRecordCount(const Lines& lines) {
    return std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("button", 0) == 0; });
}

// A main thread running the X loop of a Context, the test thread in the
// place of the app thread, and a reader connection that checks what the X
// server holds.
class WindowOpsConcurrent : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::XServer::shared().isRunning());
        // No cursor themes: shapes come from the X cursor font on every machine.
        setenv("XCURSOR_PATH", "/nonexistent", 1);
        if (withWindowManager()) {
            ASSERT_TRUE(test::XServer::shared().startWindowManager());
        }
        beforeMainLoop();
        mainThread = std::thread([this] {
            Context context(test::XServer::shared().display(), nullptr);
            {
                std::lock_guard lock(readyMutex);
                ready = true;
            }
            readyChanged.notify_all();
            context.eventLoop();
        });
        std::unique_lock lock(readyMutex);
        readyChanged.wait(lock, [this] { return ready; });
        reader = XOpenDisplay(test::XServer::shared().display());
        ASSERT_NE(reader, nullptr);
        // Earlier tests may have left the pointer where windows of this one go.
        XTestFakeMotionEvent(reader, 0, 1279, 1023, CurrentTime);
        XSync(reader, False);
        inputInit();
    }
    void TearDown() override {
        inputShutdown();
        Context::current()->terminate();
        mainThread.join();
        if (reader)
            XCloseDisplay(reader);
    }
    virtual bool withWindowManager() const { return false; }
    // Set-up of the X server that the Context reads when it starts.
    virtual void beforeMainLoop() {}

    // Waits until the main thread has run every queued command and the
    // server has handled what they sent.
    void settle() {
        Context* context = Context::current();
        context->mainQueue.sync([context] { context->syncAndPumpXEvents(); });
    }

    Lines drain() {
        settle();
        app.lines.clear();
        WindowState state;
        for (int batch = 0; batch < 1000; ++batch) {
            const size_t before = app.heard();
            processWindowEvents(&app, state, 0);
            if (app.heard() == before)
                break;
        }
        return app.lines;
    }

    // Settles (or drains) while the condition holds, for up to 20 s: the
    // window manager answers in its own time.
    template <typename Condition, typename Step> void stepWhile(Condition stillWaiting, Step step) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (stillWaiting() && std::chrono::steady_clock::now() < deadline)
            step();
    }

    Window xwindow(WindowHandle handle) { return Window(getNativeWindowHandle(handle)); }

    std::string property(Window window, const char* name) { return test::readProperty(reader, window, name); }

    bool hasState(Window window, const char* state) {
        std::string states = std::string(",").append(property(window, "_NET_WM_STATE")).append(",");
        const std::string atom = std::string(",").append(std::to_string(XInternAtom(reader, state, False))).append(",");
        return states.find(atom) != std::string::npos;
    }

    Window coverPartOf(WindowHandle handle);
    void uncover(Window cover);

    std::thread mainThread;
    std::mutex readyMutex;
    std::condition_variable readyChanged;
    bool ready = false;
    Display* reader = nullptr;
    test::RecordingApp app;
};

TEST_F(WindowOpsConcurrent, NewWindowReportsSizeThenCreationAndCarriesItsTitle) {
    WindowHandle handle = createWindow(100, 50, 320, 200, 96, kNoWindow, nullptr, 0, "Wörk");
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(drain(), (Lines{"sizemove 0 320x200 fb 320x200 at 100,50 dpi 96", "create 0 320x200 border 3"}));
    EXPECT_EQ(property(xwindow(handle), "_NET_WM_NAME"), "Wörk");
    int x = 0, y = 0;
    ASSERT_TRUE(getWindowPos(handle, x, y));
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
}

// A resize may have swallowed the release of a press held in the window,
// so the buttons are reported up; a move swallows none, and a window moved
// under a held pointer keeps it.
TEST_F(WindowOpsConcurrent, AMoveReportsNoButtonReleasesAndAResizeDoes) {
    WindowHandle handle = createWindow(10, 10, 100, 100, 96, kNoWindow, nullptr, 0, "a");
    drain();
    XTestFakeMotionEvent(reader, 0, 50, 50, CurrentTime);
    XTestFakeButtonEvent(reader, 1, True, CurrentTime);
    XSync(reader, False);
    const Lines down = drain();
    ASSERT_NE(std::find(down.begin(), down.end(), "button 0 40,40 b=1 down m=0"), down.end());
    setWindowPos(handle, 60, 70);
    const Lines moved = drain();
    EXPECT_NE(std::find(moved.begin(), moved.end(), "sizemove 0 100x100 fb 100x100 at 60,70 dpi 96"), moved.end());
    EXPECT_EQ(buttonRecordCount(moved), 0);
    setWindowSize(handle, 200, 120);
    EXPECT_EQ(buttonRecordCount(drain()), 3);
    XTestFakeButtonEvent(reader, 1, False, CurrentTime);
    XSync(reader, False);
    drain();
}

// With no press held in it a resize has no release to lose: buttons the
// program holds from input of its own (a driver's press in a window that
// no X press reached, its readout popup resizing as the value changes)
// stay held.
TEST_F(WindowOpsConcurrent, AResizeReportsNoReleasesWhileNoPressIsHeld) {
    WindowHandle main = createWindow(10, 10, 200, 200, 96, kNoWindow, nullptr, 0, "main");
    WindowHandle popup = createWindow(300, 10, 60, 20, 96, main, nullptr, kWindowNoFocus | kWindowClickThrough, "");
    drain();
    setWindowSize(popup, 90, 20);
    EXPECT_EQ(buttonRecordCount(drain()), 0) << "the popup";
    setWindowSize(main, 220, 200);
    EXPECT_EQ(buttonRecordCount(drain()), 0) << "the main window";
}

// A press held in one window keeps its release there: a popup the program
// resizes meanwhile (a drag's readout whose text changes width) reports no
// releases, which would end the drag; the press's own window still does.
TEST_F(WindowOpsConcurrent, AResizeReportsNoReleasesWhileThePressIsHeldInAnotherWindow) {
    WindowHandle pressed = createWindow(10, 10, 200, 200, 96, kNoWindow, nullptr, 0, "pressed");
    WindowHandle popup =
        createWindow(300, 10, 60, 20, 96, pressed, nullptr, kWindowNoFocus | kWindowClickThrough, "");
    drain();
    XTestFakeMotionEvent(reader, 0, 60, 60, CurrentTime);
    XTestFakeButtonEvent(reader, 1, True, CurrentTime);
    XSync(reader, False);
    const Lines down = drain();
    ASSERT_NE(std::find(down.begin(), down.end(), "button 0 50,50 b=1 down m=0"), down.end());
    setWindowSize(popup, 90, 20);
    EXPECT_EQ(buttonRecordCount(drain()), 0) << "the popup";
    setWindowSize(pressed, 220, 200);
    EXPECT_EQ(buttonRecordCount(drain()), 3) << "the press's own window";
    XTestFakeButtonEvent(reader, 1, False, CurrentTime);
    XSync(reader, False);
    drain();
}

// Our window, with a window over its middle and out past its right edge.
Window WindowOpsConcurrent::coverPartOf(WindowHandle handle) {
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(reader, xwindow(handle), DefaultRootWindow(reader), 0, 0, &x, &y, &child);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    const Window cover = XCreateWindow(reader, DefaultRootWindow(reader), x + 50, y + 40, 300, 60, 0,
                                       CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
    XMapRaised(reader, cover);
    XSync(reader, False);
    drain();
    return cover;
}

void WindowOpsConcurrent::uncover(Window cover) {
    XUnmapWindow(reader, cover);
    XDestroyWindow(reader, cover);
    XSync(reader, False);
}

// A window that covered part of ours and went, on a server that kept nothing
// of it: the app thread hears of the lost part once, as the boxes of our
// window that the server exposed.
TEST_F(WindowOpsConcurrent, AnUncoveredPartComesAsOneRecordOfItsBoxes) {
    WindowHandle handle = createWindow(10, 10, 200, 200, 96, kNoWindow, nullptr, 0, "covered");
    drain();
    XSetWindowAttributes keepNothing{};
    keepNothing.backing_store = NotUseful;
    XChangeWindowAttributes(reader, xwindow(handle), CWBackingStore, &keepNothing);
    const Window cover = coverPartOf(handle);
    app.repaints = 0;
    app.exposed.clear();
    uncover(cover);
    stepWhile([&] { return app.repaints == 0; }, [&] { drain(); });
    EXPECT_EQ(app.repaints, 1u);
    // The boxes lie inside the part the cover had and fill it.
    long area = 0;
    for (const ExposedBox& box : app.exposed) {
        EXPECT_GE(box.x, 50);
        EXPECT_GE(box.y, 40);
        EXPECT_LE(box.x + box.width, 200);
        EXPECT_LE(box.y + box.height, 100);
        area += long(box.width) * box.height;
    }
    EXPECT_EQ(area, 150L * 60L);
}

// Where the server keeps what is covered, a window passing over ours costs
// the app thread nothing: no exposed boxes, no repaint.
TEST_F(WindowOpsConcurrent, WhatTheServerKeptUnderACoverNeedsNoRepaint) {
    if (DoesBackingStore(DefaultScreenOfDisplay(reader)) == NotUseful)
        GTEST_SKIP() << "this X server keeps nothing under other windows";
    WindowHandle handle = createWindow(10, 10, 200, 200, 96, kNoWindow, nullptr, 0, "kept");
    drain();
    XWindowAttributes attributes{};
    XGetWindowAttributes(reader, xwindow(handle), &attributes);
    EXPECT_EQ(attributes.backing_store, WhenMapped);
    const Window cover = coverPartOf(handle);
    app.repaints = 0;
    app.exposed.clear();
    uncover(cover);
    // Long enough for an expose to come through if one were sent.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < until)
        drain();
    EXPECT_EQ(app.repaints, 0u);
    EXPECT_TRUE(app.exposed.empty());
}

TEST_F(WindowOpsConcurrent, CommandsReachTheServerAndComeBackAsRecords) {
    WindowHandle handle = createWindow(10, 10, 100, 100, 96, kNoWindow, nullptr, 0, "a");
    drain();
    setWindowPos(handle, 40, 30);
    setWindowSize(handle, 250, 150);
    setWindowTitle(handle, "renamed");
    Lines lines = drain();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "sizemove 0 250x150 fb 250x150 at 40,30 dpi 96");
    EXPECT_EQ(buttonRecordCount(lines), 0) << "no press held, no release lost";

    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(reader, xwindow(handle), &root, &x, &y, &width, &height, &border, &depth);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(40, 30));
    EXPECT_EQ(std::make_pair(width, height), std::make_pair(250u, 150u));
    EXPECT_EQ(property(xwindow(handle), "_NET_WM_NAME"), "renamed");

    showWindow(handle, WindowShow::Hide);
    EXPECT_EQ(drain(), Lines{});  // visibility records go to callbacks the recorder leaves alone
    XWindowAttributes attributes{};
    XGetWindowAttributes(reader, xwindow(handle), &attributes);
    EXPECT_EQ(attributes.map_state, IsUnmapped);
}

// A tooltip that follows the pointer is moved again before the server's
// word of the last move is read: each report names the place it was last
// put at, never the one before, and the server has it there.
TEST_F(WindowOpsConcurrent, ATooltipMovedBeforeItsLastMoveIsToldReportsOnlyWhereItWasLastPut) {
    WindowHandle main = createWindow(10, 10, 200, 200, 96, kNoWindow, nullptr, 0, "main");
    WindowHandle tip = createWindow(300, 20, 120, 30, 96, main, nullptr,
                                    kWindowNoFocus | windowTypeFlags(WindowType::Tooltip), "");
    drain();
    // The main thread held while the moves are queued: the first move's
    // configure event is read (not yet handled) before the second is sent.
    Context* context = Context::current();
    std::mutex hold;
    std::unique_lock held(hold);
    context->mainQueue.async([&] { std::lock_guard wait(hold); });
    setWindowPos(tip, 340, 60);
    context->mainQueue.async([context] { XSync(context->getDisplay(), False); });
    setWindowPos(tip, 420, 90);
    held.unlock();
    const std::string prefix = "sizemove " + std::to_string(tip) + " ";
    Lines reports;
    for (const std::string& line : drain())
        if (line.rfind(prefix, 0) == 0) reports.push_back(line);
    ASSERT_FALSE(reports.empty());
    for (const std::string& line : reports)
        EXPECT_EQ(line, prefix + "120x30 fb 120x30 at 420,90 dpi 96");
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(reader, xwindow(tip), &root, &x, &y, &width, &height, &border, &depth);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(420, 90));
}

TEST_F(WindowOpsConcurrent, OpacityIsClampedAndPropertiesSetLimitsAndOwner) {
    WindowHandle owner = createWindow(0, 0, 100, 100, 96, kNoWindow, nullptr, 0, "owner");
    WindowHandle child = createWindow(0, 0, 100, 100, 96, kNoWindow, nullptr, 0, "child");
    struct Case {
        float alpha;
        const char* stored;
    };
    for (const Case& c : {Case{-1.0f, "0"}, Case{2.5f, "4294967295"}}) {
        setOpacity(child, c.alpha);
        settle();
        EXPECT_EQ(property(xwindow(child), "_NET_WM_WINDOW_OPACITY"), c.stored) << c.alpha;
    }

    setWindowProps(child, -5, 20, 0, 0, false, true, owner);
    settle();
    XSizeHints hints{};
    long supplied = 0;
    XGetWMNormalHints(reader, xwindow(child), &hints, &supplied);
    EXPECT_TRUE(hints.flags & PMinSize);
    EXPECT_EQ(hints.min_width, 0);
    EXPECT_EQ(hints.min_height, 20);
    EXPECT_FALSE(hints.flags & PMaxSize);
    Window transientFor = 0;
    ASSERT_TRUE(XGetTransientForHint(reader, xwindow(child), &transientFor));
    EXPECT_EQ(transientFor, xwindow(owner));

    setWindowProps(child, 0, 0, 300, 0, false, true, kNoWindow);
    settle();
    XGetWMNormalHints(reader, xwindow(child), &hints, &supplied);
    EXPECT_TRUE(hints.flags & PMaxSize);
    EXPECT_EQ(hints.max_width, 300);
    EXPECT_EQ(hints.max_height, INT_MAX);
    EXPECT_FALSE(XGetTransientForHint(reader, xwindow(child), &transientFor));
}

TEST_F(WindowOpsConcurrent, CreationFlagsBecomeWindowManagerHints) {
    WindowHandle handle = createWindow(0, 0, 50, 50, 96, kNoWindow, nullptr,
                                       kWindowNoTitleBar | kWindowBorderless | kWindowNoFocus | kWindowFloating, "f");
    settle();
    Window window = xwindow(handle);
    EXPECT_EQ(property(window, "_MOTIF_WM_HINTS"), "2,0,0,0,0");
    XWMHints* hints = XGetWMHints(reader, window);
    ASSERT_NE(hints, nullptr);
    EXPECT_TRUE(hints->flags & InputHint);
    EXPECT_FALSE(hints->input);
    XFree(hints);
    EXPECT_TRUE(hasState(window, "_NET_WM_STATE_ABOVE"));
}

TEST_F(WindowOpsConcurrent, ThirtyThirdWindowIsRefused) {
    for (int i = 0; i < kMaxWindows; ++i)
        ASSERT_NE(createWindow(0, 0, 10, 10, 96, kNoWindow, nullptr, 0, "w"), kNoWindow);
    EXPECT_EQ(createWindow(0, 0, 10, 10, 96, kNoWindow, nullptr, 0, "w"), kNoWindow);
}

TEST_F(WindowOpsConcurrent, DestroyedWindowGoesOnceTheAppThreadLetsGoAndLaterCommandsDoNothing) {
    int owner = 0;
    WindowHandle handle = createWindow(0, 0, 60, 60, 96, kNoWindow, &owner, 0, "gone");
    drain();
    Window window = xwindow(handle);
    destroyWindow(handle);
    setWindowTitle(handle, "too late");  // queued behind the destruction
    settle();
    // The X window stays until the app thread has taken the record.
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    EXPECT_TRUE(XGetGeometry(reader, window, &root, &x, &y, &width, &height, &border, &depth));
    EXPECT_EQ(drain(), Lines{"destroy 0"});
    settle();
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    EXPECT_FALSE(XGetGeometry(reader, window, &root, &x, &y, &width, &height, &border, &depth));
    EXPECT_EQ(getNativeWindowHandle(handle), 0u);
}

TEST_F(WindowOpsConcurrent, MonitorsAndDpi) {
    std::vector<Monitor> monitors = getMonitors();
    ASSERT_EQ(monitors.size(), 1u);
    EXPECT_TRUE(monitors[0].primary);
    EXPECT_EQ(monitors[0].width, 1280);
    EXPECT_EQ(monitors[0].height, 1024);
    EXPECT_EQ(monitors[0].dpi, 96);  // Xvfb's monitor is about 96 pixels an inch
    EXPECT_EQ(getDPI(), 90);

    // The user's Xft.dpi setting wins over the monitor's own density.
    const char resources[] = "Xcursor.size:\t24\nXft.dpi:\t144\n";
    XChangeProperty(reader, DefaultRootWindow(reader), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources), int(sizeof(resources) - 1));
    XSync(reader, False);
    EXPECT_EQ(getMonitors().at(0).dpi, 144);
    EXPECT_EQ(drain(), Lines{"monitors"});
    XDeleteProperty(reader, DefaultRootWindow(reader), XA_RESOURCE_MANAGER);
    XSync(reader, False);
    EXPECT_EQ(getMonitors().at(0).dpi, 96);
    EXPECT_EQ(drain(), Lines{"monitors"});
    EXPECT_EQ(dpiFromScale(2.0), 192);
    EXPECT_EQ(dpiFromScale(1.0), 96);
}

TEST_F(WindowOpsConcurrent, CursorKindsShowTheirShapeOrARelatedOne) {
    WindowHandle handle = createWindow(0, 0, 100, 100, 96, kNoWindow, nullptr, 0, "cursor");
    settle();
    XTestFakeMotionEvent(reader, 0, 50, 50, CurrentTime);
    XSync(reader, False);
    struct Case {
        MouseCursor kind;
        const char* shown;
    };
    const Case cases[] = {
        {MouseCursor::Default, "default"},    {MouseCursor::Auto, "default"},
        {MouseCursor::Pointer, "pointer"},    {MouseCursor::Text, "text"},
        {MouseCursor::None, "none"},          {MouseCursor::Cell, "crosshair"},
        {MouseCursor::Grabbing, "pointer"},   {MouseCursor::NoDrop, "not-allowed"},
        {MouseCursor::NeswResize, "ew-resize"}, {MouseCursor::ZoomIn, "default"},
        {MouseCursor::Progress, "wait"},      {MouseCursor::AllScroll, "all-scroll"},
    };
    for (const Case& c : cases) {
        setMouseCursor(handle, c.kind, false);
        settle();
        XFixesCursorImage* image = XFixesGetCursorImage(reader);
        ASSERT_NE(image, nullptr);
        EXPECT_STREQ(image->name, c.shown) << int(c.kind);
        if (c.kind == MouseCursor::None) {
            EXPECT_EQ(image->width * image->height, 1u);
        }
        XFree(image);
    }
    EXPECT_EQ(Context::current()->currentCursorKind, MouseCursor::AllScroll);
}

TEST_F(WindowOpsConcurrent, ModalWindowsAreTransientForAnOwnerAndKeepIt) {
    WindowHandle main = createWindow(0, 0, 100, 100, 96, kNoWindow, nullptr, 0, "main");
    WindowHandle owner = createWindow(0, 0, 100, 100, 96, kNoWindow, nullptr, 0, "owner");
    WindowHandle owned = createWindow(0, 0, 80, 60, 96, owner, nullptr, kWindowModal | kWindowNoTitleBar, "owned");
    WindowHandle orphan = createWindow(0, 0, 80, 60, 96, kNoWindow, nullptr, kWindowModal, "orphan");
    WindowHandle plain = createWindow(0, 0, 80, 60, 96, kNoWindow, nullptr, 0, "plain");
    settle();
    struct Case {
        WindowHandle window;
        Window transientFor; // 0: none
        bool modal;
    } cases[] = {
        {owned, xwindow(owner), true},
        {orphan, xwindow(main), true}, // the main window stands in for a missing owner
        {plain, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        Window transientFor = 0;
        const bool has = XGetTransientForHint(reader, xwindow(c.window), &transientFor);
        EXPECT_EQ(has ? transientFor : 0, c.transientFor);
        EXPECT_EQ(hasState(xwindow(c.window), "_NET_WM_STATE_MODAL"), c.modal);
    }
    // Properties without an owner leave a modal window's owner alone.
    setWindowProps(owned, 0, 0, 0, 0, false, true, kNoWindow);
    settle();
    Window transientFor = 0;
    ASSERT_TRUE(XGetTransientForHint(reader, xwindow(owned), &transientFor));
    EXPECT_EQ(transientFor, xwindow(owner));
    setModalWindow(owned, false);
    settle();
    EXPECT_FALSE(hasState(xwindow(owned), "_NET_WM_STATE_MODAL"));
}

// The same operations under openbox, for what only a window manager does.
class WindowManagerConcurrent : public WindowOpsConcurrent {
protected:
    bool withWindowManager() const override { return true; }

    // A window shows once the manager has framed and mapped it; as a user,
    // the test acts on shown windows only.
    WindowHandle createManagedWindow() {
        WindowHandle handle = createWindow(100, 100, 200, 100, 96, kNoWindow, nullptr, 0, "wm");
        settle();
        stepWhile([&] { return property(xwindow(handle), "_NET_FRAME_EXTENTS").empty(); },
                  [&] { drain(); });
        stepWhile([&] { return std::find(app.lines.begin(), app.lines.end(), "focus 0 1") == app.lines.end(); },
                  [&] { drain(); });
        return handle;
    }
};

TEST_F(WindowManagerConcurrent, MaximiseAndFullScreenAreReportedAsWindowModes) {
    WindowHandle handle = createManagedWindow();
    showWindow(handle, WindowShow::Maximise);
    // The manager answers in its own time: wait for its state, not for a clock.
    auto maximised = [&] {
        return hasState(xwindow(handle), "_NET_WM_STATE_MAXIMIZED_HORZ") &&
               hasState(xwindow(handle), "_NET_WM_STATE_MAXIMIZED_VERT");
    };
    stepWhile([&] { return !maximised(); }, [&] { settle(); });
    EXPECT_TRUE(maximised());
    stepWhile([&] { return s_window[handle].mode != WindowMode::Maximised; }, [&] { drain(); });
    EXPECT_EQ(s_window[handle].mode, WindowMode::Maximised);
    toggleFullscreen(handle);
    stepWhile([&] { return !hasState(xwindow(handle), "_NET_WM_STATE_FULLSCREEN"); },
              [&] { settle(); });
    EXPECT_TRUE(hasState(xwindow(handle), "_NET_WM_STATE_FULLSCREEN"));
    stepWhile([&] { return s_window[handle].height != 1024u; }, [&] { drain(); });
    EXPECT_EQ(s_window[handle].mode, WindowMode::FullScreen);
    EXPECT_EQ(s_window[handle].width, 1280u);
    EXPECT_EQ(s_window[handle].height, 1024u);
    toggleFullscreen(handle);
    stepWhile([&] { return hasState(xwindow(handle), "_NET_WM_STATE_FULLSCREEN"); },
              [&] { settle(); });
    EXPECT_FALSE(hasState(xwindow(handle), "_NET_WM_STATE_FULLSCREEN"));
}

TEST_F(WindowManagerConcurrent, FocusMovesBetweenWindowsAndIsReported) {
    WindowHandle first = createManagedWindow();
    WindowHandle second = createWindow(300, 300, 100, 100, 96, kNoWindow, nullptr, 0, "second");
    Lines lines;
    auto seen = [&](const char* line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    for (int i = 0; i < 2000 && !(seen("focus 0 0") && seen("focus 1 1")); ++i)
        for (auto& line : drain())
            lines.push_back(line);
    EXPECT_TRUE(seen("focus 0 0")) << testing::PrintToString(lines);
    EXPECT_TRUE(seen("focus 1 1")) << testing::PrintToString(lines);
    lines.clear();
    focusWindow(first);
    for (int i = 0; i < 2000 && !(seen("focus 1 0") && seen("focus 0 1")); ++i)
        for (auto& line : drain())
            lines.push_back(line);
    EXPECT_TRUE(seen("focus 1 0")) << testing::PrintToString(lines);
    EXPECT_TRUE(seen("focus 0 1")) << testing::PrintToString(lines);
    (void)second;
}

// The last "move" line of a batch of records.
std::string lastMove(const Lines& lines) {
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (it->rfind("move ", 0) == 0)
            return *it;
    return "";
}

// How a pointing device tells the server of a motion: a mouse by a step
// from wherever the pointer is, a tablet or a remote desktop by the
// position of the hand.
enum class Device { Steps, Positions };

const char* nameOf(Device device) {
    return device == Device::Steps ? "a device of steps" : "a device of positions";
}

class MouseLockConcurrent : public WindowOpsConcurrent {
protected:
    void moveBy(int dx, int dy) { moveHand(Device::Steps, dx, dy); }
    // The pointer and the hand to (x, y) on the screen.
    void placeHand(int x, int y) {
        handX = x;
        handY = y;
        XTestFakeMotionEvent(reader, 0, x, y, CurrentTime);
        XSync(reader, False);
    }
    // The hand moves by (dx, dy), and the device says so its way.
    void moveHand(Device device, int dx, int dy) {
        handX += dx;
        handY += dy;
        if (device == Device::Steps)
            XTestFakeRelativeMotionEvent(reader, dx, dy, CurrentTime);
        else
            XTestFakeMotionEvent(reader, 0, handX, handY, CurrentTime);
        XSync(reader, False);
    }
    // A window manager left running by earlier tests maps the window in its
    // own time; false after 20 s.
    bool waitUntilViewable(WindowHandle handle) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            settle();
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(reader, xwindow(handle), &attributes) && attributes.map_state == IsViewable)
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
        }
    }
    std::pair<int, int> pointer() {
        Window root = 0, child = 0;
        int x = 0, y = 0, windowX = 0, windowY = 0;
        unsigned mask = 0;
        XQueryPointer(reader, DefaultRootWindow(reader), &root, &child, &x, &y, &windowX, &windowY, &mask);
        return {x, y};
    }
    // Every "move" record of a batch.
    static Lines movesOf(Lines lines) {
        std::erase_if(lines, [](const std::string& line) { return line.rfind("move ", 0) != 0; });
        return lines;
    }
    static std::string moveLine(WindowHandle handle, int x, int y) {
        return "move " + std::to_string(handle) + " " + std::to_string(x) + "," + std::to_string(y) +
               " wheel 0.0,0.0 m=0";
    }

    // A drag from (x, y) in the window at (ox, oy), a button held and the
    // pointer locked: empty when the app thread hears the locked position
    // where the hand went after every motion, within a pixel, else where
    // it first did not.
    std::string drag(WindowHandle handle, int ox, int oy, int x, int y, Device device,
                     const test::HandProfile& profile) {
        placeHand(ox + x, oy + y);
        drain();
        pressButton(true);
        setMouseLock(handle, true);
        settle();
        std::string stray;
        for (size_t i = 0; i < profile.steps.size() && stray.empty(); ++i) {
            moveHand(device, profile.steps[i].dx, profile.steps[i].dy);
            const test::HandStep went = test::travelled(profile, i + 1);
            int heardX = 0, heardY = 0;
            if (!lastMoveAt(drain(), heardX, heardY) || std::abs(heardX - (x + went.dx)) > 1 ||
                std::abs(heardY - (y + went.dy)) > 1)
                stray = "motion " + std::to_string(i + 1) + " heard at " + std::to_string(heardX) + "," +
                        std::to_string(heardY) + " for " + std::to_string(x + went.dx) + "," +
                        std::to_string(y + went.dy);
        }
        setMouseLock(handle, false);
        pressButton(false);
        return stray;
    }
    // Presses or releases the left button and waits until the app thread
    // hears it: a window manager left by earlier tests takes a press on a
    // window it has not focused first and hands it on in its own time.
    void pressButton(bool down) {
        XTestFakeButtonEvent(reader, 1, down ? True : False, CurrentTime);
        XSync(reader, False);
        const std::string heard = down ? "b=1 down" : "b=1 up";
        bool seen = false;
        stepWhile([&] { return !seen; },
                  [&] {
                      for (const std::string& line : drain())
                          seen = seen || line.find(heard) != std::string::npos;
                  });
    }
    // A window of 200 x 200 at (100, 100), or where a window manager left
    // by earlier tests put it: its handle, (ox, oy) its place.
    WindowHandle lockWindow(int& ox, int& oy) {
        WindowHandle handle = createWindow(100, 100, 200, 200, 96, kNoWindow, nullptr, 0, "lock");
        EXPECT_TRUE(waitUntilViewable(handle));
        EXPECT_TRUE(getWindowPos(handle, ox, oy));
        return handle;
    }
    // Lets the pointer go and the button up.
    void endDrag(WindowHandle handle) {
        setMouseLock(handle, false);
        pressButton(false);
        drain();
    }
    // The locked position a batch of records ends at; false without a move.
    static bool lastMoveAt(const Lines& lines, int& x, int& y) {
        const std::string move = lastMove(lines);
        int handle = 0;
        return !move.empty() && std::sscanf(move.c_str(), "move %d %d,%d", &handle, &x, &y) == 3;
    }

    // See ALockEndsWithItsPressBeforeTheAppThreadUnlocks.
    void lockEndsWithItsPress() {
        const struct {
            const char* what;
            bool handMovesOn;
            Device device;
            std::pair<int, int> after;  // the pointer after the unlock, in the window
        } cases[] = {
            {"a mouse moves on and presses elsewhere", true, Device::Steps, {20, 30}},
            {"a tablet moves on and presses elsewhere", true, Device::Positions, {40, 60}},
            {"the hand stays", false, Device::Steps, {130, 150}},
        };
        int ox = 0, oy = 0;
        const WindowHandle handle = lockWindow(ox, oy);
        const std::string prefix = "button " + std::to_string(handle) + " ";
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            placeHand(ox + 100, oy + 150);
            drain();
            pressButton(true);
            setMouseLock(handle, true);
            settle();
            moveBy(30, 0);
            EXPECT_EQ(lastMove(drain()), moveLine(handle, 130, 150));
            XTestFakeButtonEvent(reader, 1, False, CurrentTime);
            XSync(reader, False);
            settle();  // the main thread reads the release
            settle();  // and the server has done what that asked
            EXPECT_EQ(pointer(), std::make_pair(ox + 100, oy + 150)) << "back where the drag began";
            EXPECT_EQ(XGrabPointer(reader, DefaultRootWindow(reader), False, 0, GrabModeAsync, GrabModeAsync,
                                   0, 0, CurrentTime),
                      GrabSuccess)
                << "the pointer is held by no one";
            XUngrabPointer(reader, CurrentTime);
            XSync(reader, False);
            Lines heard;
            const auto hasLine = [&](const std::string& start) {
                return std::any_of(heard.begin(), heard.end(),
                                   [&](const std::string& l) { return l.rfind(start, 0) == 0; });
            };
            if (c.handMovesOn) {
                // From where the pointer shows.
                handX = ox + 100;
                handY = oy + 150;
                moveHand(c.device, c.after.first - 100, c.after.second - 150);
                XTestFakeButtonEvent(reader, 1, True, CurrentTime);
                XSync(reader, False);
                const auto pressHeard = [&] {
                    return std::any_of(heard.begin(), heard.end(), [&](const std::string& l) {
                        return l.rfind(prefix, 0) == 0 && l.find("b=1 down") != std::string::npos;
                    });
                };
                stepWhile([&] { return !pressHeard(); },
                          [&] {
                              const Lines lines = drain();
                              heard.insert(heard.end(), lines.begin(), lines.end());
                          });
                EXPECT_TRUE(hasLine(prefix + std::to_string(c.after.first) + "," +
                                    std::to_string(c.after.second) + " b=1 down"))
                    << testing::PrintToString(heard);
            } else {
                heard = drain();
            }
            EXPECT_TRUE(hasLine(prefix + "130,150 b=1 up"))
                << "the drag's release " << testing::PrintToString(heard);
            setMouseUnlockPos(handle, 130, 150);
            setMouseLock(handle, false);
            settle();
            EXPECT_EQ(pointer(), std::make_pair(ox + c.after.first, oy + c.after.second));
            if (c.handMovesOn)
                pressButton(false);
            drain();
        }
        destroyWindow(handle);
        drain();
    }

    int handX = 0, handY = 0;
};

TEST_F(MouseLockConcurrent, LockedPositionMovesFreelyAndThePointerComesBack) {
    WindowHandle handle = createWindow(100, 100, 200, 200, 96, kNoWindow, nullptr, 0, "lock");
    ASSERT_TRUE(waitUntilViewable(handle));
    drain();
    // A window manager left by earlier tests may have placed it elsewhere.
    int ox = 0, oy = 0;
    ASSERT_TRUE(getWindowPos(handle, ox, oy));
    placeHand(ox + 20, oy + 30);
    drain();

    setMouseLock(handle, true);
    settle();
    EXPECT_EQ(pointer(), std::make_pair(ox + 20, oy + 30)) << "the lock leaves the pointer where it is";
    moveBy(7, -3);
    EXPECT_EQ(lastMove(drain()), "move 0 27,27 wheel 0.0,0.0 m=0");
    // Near the screen's edge: brought to the middle of the screen, which
    // moves the locked position not at all.
    const int middleX = DisplayWidth(reader, DefaultScreen(reader)) / 2;
    const int middleY = DisplayHeight(reader, DefaultScreen(reader)) / 2;
    EXPECT_EQ(pointer(), std::make_pair(middleX, middleY));
    moveBy(60, 0);  // free to move there
    EXPECT_EQ(lastMove(drain()), "move 0 87,27 wheel 0.0,0.0 m=0");
    EXPECT_EQ(pointer(), std::make_pair(middleX + 60, middleY));
    setMouseLock(handle, true);  // already locked: nothing changes
    moveBy(1, 1);
    EXPECT_EQ(lastMove(drain()), "move 0 88,28 wheel 0.0,0.0 m=0");

    setMouseUnlockPos(handle, 10, 20);
    setMouseLock(handle, false);
    settle();
    EXPECT_EQ(pointer(), std::make_pair(ox + 10, oy + 20));

    // Without an unlock position the pointer returns to where it was locked.
    XTestFakeMotionEvent(reader, 0, ox + 30, oy + 40, CurrentTime);
    XSync(reader, False);
    setMouseLock(handle, true);
    settle();
    moveBy(5, 5);
    setMouseLock(handle, false);
    settle();
    EXPECT_EQ(pointer(), std::make_pair(ox + 30, oy + 40));
}

// Motion the main thread reads late, as on a loaded machine: the server
// made every move before the lock's first request, or before the warp back
// to the centre that the first far move asks for, and sent them on while
// the main thread was busy. Each is still measured from where the pointer
// was, so the locked position moves by all of them and by nothing else,
// and goes on from there, whichever kind of device made them: moves made
// before the warp never show what the device is.
TEST_F(MouseLockConcurrent, MotionReadAfterALockOrAWarpBackKeepsEveryMove) {
    const struct {
        const char* what;
        bool lockedBefore;
        std::pair<int, int> start;
        std::vector<std::pair<int, int>> unread;
        // Where the app thread hears the pointer, then after one more
        // move by (1, 1).
        Lines at;
        const char* next;
    } cases[] = {
        {"moved before the lock", false, {50, 50}, {{10, 0}, {10, 0}}, {"60,50", "70,50"}, "71,51"},
        {"moved on past the warp back",
         true,
         {100, 100},
         {{30, 0}, {30, 0}, {10, 0}, {10, 0}},
         {"130,100", "160,100", "170,100", "180,100"},
         "181,101"},
    };
    for (const Device device : {Device::Steps, Device::Positions})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", " + nameOf(device));
            WindowHandle handle = createWindow(100, 100, 200, 200, 96, kNoWindow, nullptr, 0, "lock");
            ASSERT_TRUE(waitUntilViewable(handle));
            int ox = 0, oy = 0;
            ASSERT_TRUE(getWindowPos(handle, ox, oy));
            placeHand(ox + c.start.first, oy + c.start.second);
            drain();
            if (c.lockedBefore) {
                setMouseLock(handle, true);
                drain();
            }
            // On the main thread, which reads none of it until the task ends;
            // the lock queued there runs before it reads.
            Context::current()->mainQueue.sync([&] {
                for (auto [dx, dy] : c.unread)
                    moveHand(device, dx, dy);
                if (!c.lockedBefore)
                    setMouseLock(handle, true);
            });
            const auto move = [&](const std::string& at) {
                return "move " + std::to_string(handle) + " " + at + " wheel 0.0,0.0 m=0";
            };
            Lines expected;
            for (const std::string& at : c.at)
                expected.push_back(move(at));
            EXPECT_EQ(movesOf(drain()), expected);
            moveHand(device, 1, 1);
            EXPECT_EQ(lastMove(drain()), move(c.next));
            setMouseLock(handle, false);
            destroyWindow(handle);
            drain();
        }
}

// The same path of the hand, told by steps or by positions, moves the
// locked position alike: the lock leaves the pointer where it is, a step
// near the screen's edge brings it to the screen's middle; a device of
// positions keeps the pointer where the hand is, never warped.
TEST_F(MouseLockConcurrent, ADeviceOfPositionsMovesTheLockAsADeviceOfStepsDoes) {
    const struct {
        const char* what;
        std::pair<int, int> start;
        std::vector<std::pair<int, int>> path;
    } cases[] = {
        {"up from near the centre", {60, 70}, {{0, -10}, {0, -10}, {0, -10}, {0, -10}, {0, -10}, {7, 3}}},
        {"from near a corner", {20, 30}, {{4, 4}, {4, 4}, {3, -2}, {-5, 1}}},
        {"far, then back", {100, 100}, {{20, 0}, {20, 0}, {20, 0}, {-6, 0}, {-6, 0}, {-6, 0}}},
        {"far at a pace", {100, 100}, {{0, 12}, {0, 12}, {0, 12}, {0, 12}, {0, 12}, {0, 12}, {0, 12}, {0, 12}}},
    };
    for (const Device device : {Device::Steps, Device::Positions})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", " + nameOf(device));
            WindowHandle handle = createWindow(100, 100, 200, 200, 96, kNoWindow, nullptr, 0, "lock");
            ASSERT_TRUE(waitUntilViewable(handle));
            int ox = 0, oy = 0;
            ASSERT_TRUE(getWindowPos(handle, ox, oy));
            placeHand(ox + c.start.first, oy + c.start.second);
            drain();
            setMouseLock(handle, true);
            settle();
            EXPECT_EQ(pointer(), std::make_pair(handX, handY));
            Lines heard, expected;
            int x = c.start.first, y = c.start.second;
            for (auto [dx, dy] : c.path) {
                moveHand(device, dx, dy);
                const Lines moves = movesOf(drain());
                heard.insert(heard.end(), moves.begin(), moves.end());
                expected.push_back(moveLine(handle, x += dx, y += dy));
            }
            EXPECT_EQ(heard, expected);
            if (device == Device::Positions) {
                EXPECT_EQ(pointer(), std::make_pair(handX, handY)) << "where the hand put it";
            }
            setMouseLock(handle, false);
            destroyWindow(handle);
            drain();
        }
}

// A mouse's drag goes on past the edge of the screen: the window in the
// screen's corner, and moves up and to the left by far more than lies
// between the pointer and the screen's edges.
TEST_F(MouseLockConcurrent, MotionByStepsGoesOnPastTheScreensEdge) {
    WindowHandle handle = createWindow(0, 0, 200, 200, 96, kNoWindow, nullptr, 0, "lock");
    ASSERT_TRUE(waitUntilViewable(handle));
    int ox = 0, oy = 0;
    ASSERT_TRUE(getWindowPos(handle, ox, oy));
    placeHand(ox + 100, oy + 100);
    drain();
    setMouseLock(handle, true);
    settle();
    const int steps = 40 + (ox + oy) / 10;
    Lines heard;
    for (int i = 0; i < steps; ++i) {
        moveBy(-10, -10);
        const Lines moves = movesOf(drain());
        heard.insert(heard.end(), moves.begin(), moves.end());
    }
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), moveLine(handle, 100 - 10 * steps, 100 - 10 * steps));
    EXPECT_LT(ox + 100 - 10 * steps, -200) << "well past the screen's left edge";
    EXPECT_EQ(heard.size(), size_t(steps)) << "every move heard";
    setMouseLock(handle, false);
    settle();
    EXPECT_EQ(pointer(), std::make_pair(ox + 100, oy + 100));
}

// Locked drags as a knob makes them, a button held, at every speed of the
// hand: steady, speeding up, slowing down, a flick wherever it falls between
// warps, a shaking hand; by a mouse and by a device of positions the server
// does not tell (XTest's own), in a window of the editor's size and a small
// one. After each motion the app thread hears the locked position where the
// hand went, within a pixel.
TEST_F(MouseLockConcurrent, ADragFollowsTheHandAtEverySpeedByEitherKindOfDevice) {
    struct Size {
        const char* name;
        int x, y, width, height;  // room above for the hand to go up
    };
    const Size sizes[] = {{"the editor", 0, 400, 1400, 449}, {"a small window", 500, 700, 200, 200}};
    const std::vector<test::HandProfile> profiles =
        test::speedProfiles(0, -1, {30, 50, 100, 300}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    for (const Size& size : sizes) {
        WindowHandle handle =
            createWindow(size.x, size.y, size.width, size.height, 96, kNoWindow, nullptr, 0, "drag");
        ASSERT_TRUE(waitUntilViewable(handle));
        int ox = 0, oy = 0;
        ASSERT_TRUE(getWindowPos(handle, ox, oy));
        // From the centre and from near a lower corner, as knobs sit.
        const std::pair<int, int> starts[] = {{size.width / 2, size.height / 2},
                                              {size.width / 8, size.height * 7 / 8}};
        for (const auto& [x, y] : starts)
            for (const Device device : {Device::Steps, Device::Positions})
                for (const test::HandProfile& profile : profiles)
                    EXPECT_EQ(drag(handle, ox, oy, x, y, device, profile), "")
                        << profile.name << ", " << size.name << ", from " << x << "," << y << ", "
                        << nameOf(device);
        destroyWindow(handle);
        drain();
    }
}

// A drag's lock begins by telling the app thread where the drag stands, a
// move that carries no motion: the widgets that take the first move of a
// locked drag for the lock's own hear every motion of the hand after it,
// the first one too.
TEST_F(MouseLockConcurrent, ADragsLockFirstReportsWhereTheDragStands) {
    int ox = 0, oy = 0;
    const WindowHandle handle = lockWindow(ox, oy);
    for (const Device device : {Device::Steps, Device::Positions}) {
        SCOPED_TRACE(nameOf(device));
        placeHand(ox + 100, oy + 150);
        drain();
        pressButton(true);
        setMouseLock(handle, true);
        EXPECT_EQ(movesOf(drain()), Lines{moveLine(handle, 100, 150)});
        moveHand(device, 0, -100);
        EXPECT_EQ(movesOf(drain()), Lines{moveLine(handle, 100, 50)});
        endDrag(handle);
    }
    // Without a button held there is no drag to start.
    placeHand(ox + 100, oy + 150);
    drain();
    setMouseLock(handle, true);
    EXPECT_EQ(movesOf(drain()), Lines{});
    setMouseLock(handle, false);
    destroyWindow(handle);
    drain();
}

// A tap (a press and its release at once) on a slider, the app thread
// behind as on a loaded machine: it took the press alone and asks for the
// drag's lock only once the main thread has read the release too. The
// press is over, so nothing is locked: no one holds the pointer, the
// unlock leaves it where the hand took it since, and the hand's next press
// comes there.
TEST_F(MouseLockConcurrent, ALockAskedForAPressAlreadyReleasedHoldsNothing) {
    int ox = 0, oy = 0;
    const WindowHandle handle = lockWindow(ox, oy);
    placeHand(ox + 100, oy + 150);
    drain();
    pressButton(true);
    XTestFakeButtonEvent(reader, 1, False, CurrentTime);
    XSync(reader, False);
    settle();
    setMouseLock(handle, true);
    settle();
    EXPECT_EQ(XGrabPointer(reader, DefaultRootWindow(reader), False, 0, GrabModeAsync, GrabModeAsync, 0, 0,
                           CurrentTime),
              GrabSuccess)
        << "the pointer is held by no one";
    XUngrabPointer(reader, CurrentTime);
    XSync(reader, False);
    const Lines released = drain();
    EXPECT_TRUE(std::any_of(released.begin(), released.end(),
                            [](const std::string& l) { return l.find("b=1 up") != std::string::npos; }))
        << testing::PrintToString(released);
    placeHand(ox + 20, oy + 30);
    setMouseUnlockPos(handle, 100, 150);
    setMouseLock(handle, false);
    settle();
    EXPECT_EQ(pointer(), std::make_pair(ox + 20, oy + 30)) << "where the hand took it";
    XTestFakeButtonEvent(reader, 1, True, CurrentTime);
    XSync(reader, False);
    Lines next;
    const auto pressHeard = [&] {
        return std::any_of(next.begin(), next.end(),
                           [](const std::string& l) { return l.find("b=1 down") != std::string::npos; });
    };
    stepWhile([&] { return !pressHeard(); },
              [&] {
                  const Lines lines = drain();
                  next.insert(next.end(), lines.begin(), lines.end());
              });
    EXPECT_TRUE(std::find(next.begin(), next.end(), "button " + std::to_string(handle) + " 20,30 b=1 down m=0") !=
                next.end())
        << testing::PrintToString(next);
    pressButton(false);
    destroyWindow(handle);
    drain();
}

// Another client warps the pointer during a drag (XWarpPointer by 60
// pixels, and to a place on the screen): no motion of the hand, whichever
// kind of device moves it.
TEST_F(MouseLockConcurrent, AnotherClientsWarpDuringADragIsNoMotionOfTheHand) {
    int ox = 0, oy = 0;
    const WindowHandle handle = lockWindow(ox, oy);
    for (const Device device : {Device::Steps, Device::Positions})
        for (const bool relative : {true, false}) {
            SCOPED_TRACE(std::string(nameOf(device)) + (relative ? ", warped by 60 pixels" : ", warped to 600,300"));
            placeHand(ox + 100, oy + 150);
            drain();
            pressButton(true);
            setMouseLock(handle, true);
            drain();
            Lines heard;
            for (int i = 0; i < 8; ++i) {
                if (i == 4) {
                    if (relative)
                        XWarpPointer(reader, 0, 0, 0, 0, 0, 0, 0, -60);
                    else
                        XWarpPointer(reader, 0, DefaultRootWindow(reader), 0, 0, 0, 0, 600, 300);
                    XSync(reader, False);
                }
                moveHand(device, 0, -10);
                const Lines moves = movesOf(drain());
                heard.insert(heard.end(), moves.begin(), moves.end());
            }
            ASSERT_FALSE(heard.empty());
            EXPECT_EQ(heard.back(), moveLine(handle, 100, 70));
            EXPECT_EQ(heard.size(), 8u) << "one move for each motion of the hand";
            endDrag(handle);
        }
    destroyWindow(handle);
    drain();
}

// A drag's release read by the main thread while the app thread is behind,
// as on a loaded machine: the lock ends with its press there, the pointer
// waiting where the drag began. The hand may move on and press elsewhere
// before the app thread asks to unlock: no one holds the pointer, that
// press comes where the hand took the pointer, and the late unlock leaves
// the pointer there. A hand that did nothing meanwhile gets the pointer
// where the app thread puts it, as at the end of any drag.
TEST_F(MouseLockConcurrent, ALockEndsWithItsPressBeforeTheAppThreadUnlocks) {
    lockEndsWithItsPress();
}

// A server without XInput 2 tells nothing of the devices: the lock knows
// its own warps by their request serials, and a mouse's drag follows the
// hand at every speed as with the server's raw events, but for a flick
// that the screen's edge cuts short before the first warp (there is no
// telling how far the device went), which these drags leave out.
class CoreMouseLockConcurrent : public MouseLockConcurrent {
protected:
    void beforeMainLoop() override { XiPointer::setAllowed(false); }
    void TearDown() override {
        MouseLockConcurrent::TearDown();
        XiPointer::setAllowed(true);
    }
};

TEST_F(CoreMouseLockConcurrent, AMouseDragFollowsTheHandAtEverySpeed) {
    int ox = 0, oy = 0;
    const WindowHandle handle = lockWindow(ox, oy);
    for (const test::HandProfile& profile :
         test::speedProfiles(0, -1, {30, 100, 300}, {1, 3, 6, 9}))
        EXPECT_EQ(drag(handle, ox, oy, 100, 150, Device::Steps, profile), "") << profile.name;
    destroyWindow(handle);
    drain();
}

// The lock holds the pointer with a grab of its own there, which goes with
// the press.
TEST_F(CoreMouseLockConcurrent, ALockEndsWithItsPressBeforeTheAppThreadUnlocks) {
    lockEndsWithItsPress();
}

TEST_F(MouseLockConcurrent, DestroyingTheLockedWindowLetsThePointerGo) {
    WindowHandle handle = createWindow(100, 100, 200, 200, 96, kNoWindow, nullptr, 0, "lock");
    ASSERT_TRUE(waitUntilViewable(handle));
    setMouseLock(handle, true);
    settle();
    EXPECT_EQ(XGrabPointer(reader, DefaultRootWindow(reader), False, 0, GrabModeAsync, GrabModeAsync, 0, 0,
                           CurrentTime),
              AlreadyGrabbed);
    destroyWindow(handle);
    settle();
    EXPECT_EQ(XGrabPointer(reader, DefaultRootWindow(reader), False, 0, GrabModeAsync, GrabModeAsync, 0, 0,
                           CurrentTime),
              GrabSuccess);
    XUngrabPointer(reader, CurrentTime);
    XSync(reader, False);
}

TEST_F(WindowOpsConcurrent, WindowAtPointPointerPositionAndMonitorOfAWindow) {
    WindowHandle below = createWindow(0, 0, 300, 300, 96, kNoWindow, nullptr, 0, "below");
    WindowHandle above = createWindow(100, 100, 300, 300, 96, kNoWindow, nullptr, 0, "above");
    settle();
    EXPECT_EQ(getWindowAtPoint(50, 50), below);
    EXPECT_EQ(getWindowAtPoint(200, 200), above);
    EXPECT_EQ(getWindowAtPoint(900, 900), kNoWindow);

    setMouseCursorPosition(321, 123);
    int x = 0, y = 0;
    ASSERT_TRUE(getMouseCursorPosition(x, y));
    EXPECT_EQ(x, 321);
    EXPECT_EQ(y, 123);

    EXPECT_EQ(getMonitorNativeHandle(above), getMonitors().at(0).nativeHandle);
    EXPECT_NE(getMonitorNativeHandle(above), 0u);
    EXPECT_EQ(getMonitorNativeHandle(kNoWindow), 0u);

    setWindowWantsKeyInput(above, true);
    EXPECT_TRUE(windowWantsKeyInput(above));
    EXPECT_FALSE(windowWantsKeyInput(below));
    EXPECT_FALSE(windowWantsKeyInput(kNoWindow));
    setTextInputState(true, 1, 2, 3, 4);
    EXPECT_EQ(getTextInputState().height, 4);
}

std::pair<unsigned, unsigned> sizeOf(Display* display, Window window) {
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth);
    return {width, height};
}

// The last "sizemove" line of a batch of records.
std::string lastSizeMove(const Lines& lines) {
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (it->rfind("sizemove ", 0) == 0)
            return *it;
    return "";
}

// Keeps 16:9 by taking the height from the width.
void sixteenByNine(void*, int* width, int* height) {
    *height = *width * 9 / 16;
}

// Limits the width only: no fixed ratio.
void atMost500Wide(void*, int* width, int*) {
    *width = std::min(*width, 500);
}

TEST_F(WindowOpsConcurrent, SizeConstraintShapesSizesGivenFromOutsideAndPassesItsRatioOn) {
    WindowHandle handle = createWindow(0, 0, 320, 180, 96, kNoWindow, nullptr, 0, "ratio");
    setWindowSizeConstraint(handle, nullptr, &sixteenByNine);
    settle();
    Window window = xwindow(handle);
    XSizeHints hints{};
    long supplied = 0;
    XGetWMNormalHints(reader, window, &hints, &supplied);
    ASSERT_TRUE(hints.flags & PAspect);
    EXPECT_EQ(hints.min_aspect.x * 9, hints.min_aspect.y * 16);
    EXPECT_EQ(std::make_pair(hints.max_aspect.x, hints.max_aspect.y),
              std::make_pair(hints.min_aspect.x, hints.min_aspect.y));

    struct Case {
        void (*constraint)(void*, int*, int*);
        unsigned width, height;                // given by another client, as a window manager would
        unsigned keptWidth, keptHeight;        // what the window ends with
    };
    const Case cases[] = {
        {&sixteenByNine, 400, 400, 400, 225},
        {&atMost500Wide, 800, 300, 500, 300},
        {nullptr, 800, 300, 800, 300},
    };
    for (const Case& c : cases) {
        setWindowSizeConstraint(handle, nullptr, c.constraint);
        settle();
        XResizeWindow(reader, window, c.width, c.height);
        XSync(reader, False);
        const std::pair<unsigned, unsigned> kept{c.keptWidth, c.keptHeight};
        stepWhile([&] { return sizeOf(reader, window) != kept; }, [&] { settle(); });
        EXPECT_EQ(sizeOf(reader, window), kept) << c.width << "x" << c.height;
        EXPECT_EQ(lastSizeMove(drain()).rfind("sizemove 0 " + std::to_string(c.keptWidth) + "x" +
                                                  std::to_string(c.keptHeight) + " ",
                                              0),
                  0u);
    }
    // Only the sixteen by nine constraint keeps a ratio the manager can use.
    XGetWMNormalHints(reader, window, &hints, &supplied);
    EXPECT_FALSE(hints.flags & PAspect);

    // The app thread's own sizes are left as asked, and so is the size
    // through a move; the next outside size is constrained again.
    setWindowSizeConstraint(handle, nullptr, &sixteenByNine);
    setWindowSize(handle, 300, 300);
    drain();
    setWindowPos(handle, 20, 30);
    drain();
    drain();
    EXPECT_EQ(sizeOf(reader, window), std::make_pair(300u, 300u));
    XResizeWindow(reader, window, 400, 400);
    XSync(reader, False);
    stepWhile([&] { return sizeOf(reader, window) != std::make_pair(400u, 225u); }, [&] { settle(); });
    EXPECT_EQ(sizeOf(reader, window), std::make_pair(400u, 225u));
}

// Keeps the main thread on one task from construction until released (10 s
// at most), so that what the test sends meanwhile waits for it.
class MainThreadHold {
public:
    MainThreadHold() : state(std::make_shared<State>()) {
        Context::current()->mainQueue.async([state = state] {
            std::unique_lock lock(state->mutex);
            state->running = true;
            state->changed.notify_all();
            state->changed.wait_for(lock, std::chrono::seconds(10), [&] { return state->released; });
        });
        std::unique_lock lock(state->mutex);
        state->changed.wait_for(lock, std::chrono::seconds(10), [&] { return state->running; });
    }
    ~MainThreadHold() { release(); }
    void release() {
        {
            std::lock_guard lock(state->mutex);
            state->released = true;
        }
        state->changed.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool running = false;
        bool released = false;
    };
    std::shared_ptr<State> state;
};

// What the app thread heard of a request: no size record answers it before
// the main thread has sent it, and every record that answers it shows the
// size asked for.
void expectAnsweredWithItsSize(const test::RecordingApp& app, size_t sentFrom, uint32_t request, unsigned width,
                               unsigned height) {
    bool answered = false;
    for (size_t i = 0; i < app.answers.size(); ++i) {
        const test::RecordingApp::SizeAnswer& a = app.answers[i];
        if (a.request < request)
            continue;
        EXPECT_GE(i, sentFrom) << "answered before it was sent";
        EXPECT_EQ(std::make_pair(a.width, a.height), std::make_pair(width, height)) << "record " << i;
        answered = true;
    }
    EXPECT_TRUE(answered);
}

TEST_F(WindowOpsConcurrent, ASizeRequestIsAnsweredOnlyOnceTheWindowHasTheSizeAskedFor) {
    WindowHandle handle = createWindow(0, 0, 320, 180, 96, kNoWindow, nullptr, 0, "answers");
    drain();
    Window window = xwindow(handle);
    struct Case {
        const char* what;
        unsigned width, height;
        bool resizedFromOutsideFirst;  // another client's size waits in the connection, older than ours
    };
    const Case cases[] = {
        {"a new size", 640, 360, false},
        {"the size the window has: no event comes for it", 640, 360, false},
        {"a new size after an older one from outside", 500, 300, true},
        {"the size the window had before the one from outside", 500, 300, true},
    };
    uint32_t previous = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app.answers.clear();
        MainThreadHold hold;
        if (c.resizedFromOutsideFirst) {
            XResizeWindow(reader, window, 700, 400);
            XSync(reader, False);
        }
        const uint32_t request = setWindowSize(handle, int(c.width), int(c.height));
        ASSERT_GT(request, previous) << "requests are numbered in order";
        previous = request;
        WindowState state;
        app.takeQueued(state);
        const size_t sentFrom = app.answers.size();
        hold.release();
        drain();
        expectAnsweredWithItsSize(app, sentFrom, request, c.width, c.height);
        EXPECT_EQ(app.answers.back().request, request);
        EXPECT_EQ(sizeOf(reader, window), std::make_pair(c.width, c.height));
    }
}

// The manager carries the resize out in its own time: until then the window
// keeps its old size, which answers nothing.
TEST_F(WindowManagerConcurrent, ASizeRequestIsAnsweredOnlyOnceTheManagerHasResizedTheWindow) {
    WindowHandle handle = createManagedWindow();
    app.answers.clear();
    const uint32_t request = setWindowSize(handle, 400, 250);
    stepWhile([&] { return app.answers.empty() || app.answers.back().request < request; }, [&] { drain(); });
    expectAnsweredWithItsSize(app, 0, request, 400, 250);
    EXPECT_EQ(sizeOf(reader, xwindow(handle)), std::make_pair(400u, 250u));
}

TEST_F(WindowManagerConcurrent, TitleBarModesChangeTheFrameAndButtonsNeverCoverTheContent) {
    WindowHandle handle = createManagedWindow();
    Window window = xwindow(handle);
    auto topExtent = [&] {
        std::string extents = property(window, "_NET_FRAME_EXTENTS");  // left, right, top, bottom
        size_t second = extents.find(',', extents.find(',') + 1);
        return second == std::string::npos ? -1 : std::stoi(extents.substr(second + 1));
    };
    const int titled = topExtent();
    ASSERT_GT(titled, 0);
    const auto contentSize = sizeOf(reader, window);

    struct Case {
        TitleBar bar;
        const char* motifHints;
        bool titleBarShown;
    };
    const Case cases[] = {
        {TitleBar::Hidden, "2,0,2,0,0", false},
        {TitleBar::Transparent, "2,0,1,0,0", true},  // X draws nothing over the content
        {TitleBar::Hidden, "2,0,2,0,0", false},
        {TitleBar::Native, "2,0,1,0,0", true},
    };
    for (const Case& c : cases) {
        setWindowTitleBar(handle, c.bar);
        stepWhile([&] { return (topExtent() == titled) != c.titleBarShown; }, [&] { settle(); });
        EXPECT_EQ(property(window, "_MOTIF_WM_HINTS"), c.motifHints) << int(c.bar);
        EXPECT_EQ(topExtent() == titled, c.titleBarShown) << int(c.bar);
        EXPECT_GE(topExtent(), 0);
        EXPECT_EQ(sizeOf(reader, window), contentSize) << int(c.bar);
        int x = 0, y = 0, width = 0, height = 0;
        EXPECT_FALSE(getWindowButtonsRect(handle, x, y, width, height));
    }

    // A window made without a title bar keeps it off.
    WindowHandle bare = createWindow(0, 0, 50, 50, 96, kNoWindow, nullptr, kWindowNoTitleBar, "bare");
    setWindowTitleBar(bare, TitleBar::Native);
    settle();
    EXPECT_EQ(property(xwindow(bare), "_MOTIF_WM_HINTS"), "2,0,2,0,0");
}

TEST_F(WindowManagerConcurrent, MouseMoveAndResizeAreCarriedOutByTheManager) {
    WindowHandle handle = createManagedWindow();
    Window window = xwindow(handle);
    auto position = [&] {
        std::pair<int, int> p;
        getWindowPos(handle, p.first, p.second);
        return p;
    };
    // The left button goes down in the window, the drag starts, and the
    // pointer moves until the manager follows it.
    auto drag = [&](void (*start)(WindowHandle, int, int), auto reached) {
        const auto [x, y] = position();
        XTestFakeMotionEvent(reader, 0, x + 100, y + 50, CurrentTime);
        XTestFakeButtonEvent(reader, 1, True, CurrentTime);
        XSync(reader, False);
        // As in the program, the drag starts once the press has come in.
        bool pressed = false;
        stepWhile([&] { return !pressed; },
                  [&] {
                      for (const std::string& line : drain())
                          pressed |= line.find(" b=1 down") != std::string::npos;
                  });
        start(handle, 100, 50);
        // The manager takes the release: the button is up for the app now.
        bool released = false;
        for (const std::string& line : drain())
            released |= line.find(" b=1 up") != std::string::npos;
        EXPECT_TRUE(released);
        int nudge = 0;
        // The manager takes the pointer in its own time; motion before that
        // moves nothing, so the pointer goes back and forth to the target.
        stepWhile([&] { return !reached(x, y); },
                  [&] {
                      XTestFakeMotionEvent(reader, 0, x + 160 + (nudge++ % 2), y + 90, CurrentTime);
                      XTestFakeMotionEvent(reader, 0, x + 160, y + 90, CurrentTime);
                      XSync(reader, False);
                      settle();
                  });
        XTestFakeButtonEvent(reader, 1, False, CurrentTime);
        XSync(reader, False);
        drain();
    };

    std::pair<int, int> moved;
    drag(&startMouseWindowMove, [&](int x, int y) {
        moved = {x + 60, y + 40};
        return position() == moved;
    });
    EXPECT_EQ(position(), moved);
    EXPECT_EQ(sizeOf(reader, window), std::make_pair(200u, 100u));

    drag(&startMouseWindowResize, [&](int, int) { return sizeOf(reader, window) == std::make_pair(260u, 140u); });
    EXPECT_EQ(sizeOf(reader, window), std::make_pair(260u, 140u));
    EXPECT_EQ(position(), moved);
    stepWhile([&] { return s_window[handle].width != 260u; }, [&] { drain(); });
    EXPECT_EQ(s_window[handle].height, 140u);

    // The button is up: the pointer no longer takes the window along.
    XTestFakeMotionEvent(reader, 0, 5, 5, CurrentTime);
    XSync(reader, False);
    settle();
    EXPECT_EQ(position(), moved);
}

// Xvfb split into two monitors of its own: the left half at 96 pixels an
// inch, the right half at twice that.
class TwoMonitorsConcurrent : public WindowOpsConcurrent {
protected:
    void beforeMainLoop() override {
        Display* display = XOpenDisplay(test::XServer::shared().display());
        ASSERT_NE(display, nullptr);
        int major = 0, minor = 0;
        XRRQueryVersion(display, &major, &minor);
        if (major * 100 + minor < 105) {
            XCloseDisplay(display);
            GTEST_SKIP() << "no monitors of our own below RandR 1.5";
        }
        struct Half {
            const char* name;
            int x, widthMillimetres;
        };
        for (const Half& half : {Half{"LEFT", 0, 169}, Half{"RIGHT", 640, 85}}) {
            XRRMonitorInfo* monitor = XRRAllocateMonitor(display, 0);
            monitor->name = XInternAtom(display, half.name, False);
            monitor->x = half.x;
            monitor->width = 640;
            monitor->height = 1024;
            monitor->mwidth = half.widthMillimetres;
            monitor->mheight = 338;
            XRRSetMonitor(display, DefaultRootWindow(display), monitor);
            XRRFreeMonitors(monitor);
        }
        XSync(display, False);
        XCloseDisplay(display);
        split = true;
    }
    void TearDown() override {
        if (split && reader) {
            for (const char* name : {"LEFT", "RIGHT"})
                XRRDeleteMonitor(reader, DefaultRootWindow(reader), XInternAtom(reader, name, False));
            XDeleteProperty(reader, DefaultRootWindow(reader), XA_RESOURCE_MANAGER);
            XSync(reader, False);
        }
        WindowOpsConcurrent::TearDown();
    }
    void setXftDpi(const char* resources) {
        XChangeProperty(reader, DefaultRootWindow(reader), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(resources), int(std::strlen(resources)));
        XSync(reader, False);
        monitorsChanged = false;
    }
    // The size, pixel size and DPI of the last size record, once it is the
    // awaited one (or of what came at once when none is awaited). A window
    // manager left by earlier tests may place the window: its place is left
    // out.
    std::string reportedSize(const std::string& awaited = "") {
        std::string reported;
        auto step = [&] {
            Lines lines = drain();
            monitorsChanged |= std::find(lines.begin(), lines.end(), "monitors") != lines.end();
            std::string line = lastSizeMove(lines);
            if (!line.empty())
                reported = line.substr(std::strlen("sizemove 0 "), line.find(" at ") - std::strlen("sizemove 0 ")) +
                           line.substr(line.find(" dpi "));
        };
        step();
        if (!awaited.empty())
            stepWhile([&] { return reported != awaited; }, step);
        return reported;
    }
    bool split = false;
    bool monitorsChanged = false;
};

TEST_F(TwoMonitorsConcurrent, BackingScaleFollowsTheMonitorAndTheUsersSetting) {
    WindowHandle handle = createWindow(100, 100, 200, 100, 96, kNoWindow, nullptr, 0, "scale");
    EXPECT_EQ(reportedSize(), "200x100 fb 200x100 dpi 96");
    EXPECT_EQ(getDPI(), 90);

    // Its centre on the right half: twice the density, the same pixels.
    setWindowPos(handle, 600, 100);
    EXPECT_EQ(reportedSize("200x100 fb 200x100 dpi 192"), "200x100 fb 200x100 dpi 192");
    EXPECT_EQ(getDPI(), 180);
    EXPECT_EQ(getMonitorNativeHandle(handle), uintptr_t(XInternAtom(reader, "RIGHT", False)));

    // The user's setting holds on every monitor; without it the monitor's
    // density counts again.
    setXftDpi("Xft.dpi:\t120\n");
    EXPECT_EQ(reportedSize("200x100 fb 200x100 dpi 120"), "200x100 fb 200x100 dpi 120");
    EXPECT_TRUE(monitorsChanged);
    setXftDpi("Xft.antialias:\t1\n");
    EXPECT_EQ(reportedSize("200x100 fb 200x100 dpi 192"), "200x100 fb 200x100 dpi 192");
    // A change that leaves the scale alone reports no size.
    setXftDpi("Xft.hinting:\t1\n");
    EXPECT_EQ(reportedSize(), "");
}

TEST(MonitorDpi, MonitorOfARectangleIsTheSmallestHoldingItsCentre) {
    std::vector<Monitor> monitors(3);
    monitors[0] = Monitor{1, 0, 0, 1280, 1024, 0, 0, 1280, 1024, 96, true};
    monitors[1] = Monitor{2, 640, 0, 640, 1024, 640, 0, 640, 1024, 192, false};
    monitors[2] = Monitor{3, -800, 0, 800, 600, -800, 0, 800, 600, 96, false};
    struct Case {
        int x, y, width, height;
        uintptr_t monitor;
    };
    const Case cases[] = {
        {100, 100, 200, 100, 1},   // the left half: only the whole screen holds it
        {600, 100, 200, 100, 2},   // centre at 700: the right half is smaller
        {500, 100, 200, 100, 1},   // centre at 600
        {-500, 10, 100, 100, 3},   // left of the primary
        {5000, 5000, 10, 10, 1},   // off every monitor: the primary
    };
    for (const Case& c : cases) {
        const Monitor* found = monitorOfRect(monitors, c.x, c.y, c.width, c.height);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->nativeHandle, c.monitor) << c.x << "," << c.y;
    }
    EXPECT_EQ(monitorOfRect({}, 0, 0, 10, 10), nullptr);
}

TEST(MonitorDpi, SettingFirstThenDensityInWholeScales) {
    struct Case {
        int xftDpi, widthPixels, widthMillimetres, dpi;
    };
    const Case cases[] = {
        {0, 1280, 339, 96},    // Xvfb's default
        {0, 1920, 527, 96},    // 24 inch full HD
        {0, 3840, 597, 192},   // 27 inch 4K: 163 per inch
        {0, 3840, 344, 288},   // 15 inch 4K laptop: 283 per inch
        {0, 1920, 0, 96},      // no physical size
        {0, 1920, 5, 96},      // a made-up size
        {120, 3840, 597, 120}, // the user's setting
    };
    for (const Case& c : cases)
        EXPECT_EQ(monitorDpi(c.xftDpi, c.widthPixels, c.widthMillimetres), c.dpi)
            << c.widthPixels << " px over " << c.widthMillimetres << " mm";
}

// A first window's size in the framework's units, in the pixels of the
// monitor it opens on.
TEST(MonitorDpi, ASizeInUnitsTakesTheMonitorsScaleUpToItsSize) {
    struct Case {
        const char* what;
        int dpi, width, height, expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        {"scale 1 keeps it", 96, 360, 170, 360, 170},
        {"scale 2 doubles it", 192, 360, 170, 720, 340},
        {"a fractional scale rounds", 144, 301, 171, 452, 257},
        {"no larger than the monitor", 192, 1280, 720, 1920, 1200},
        {"yet never below the size given", 192, 2400, 1400, 2400, 1400},
    };
    for (const Case& c : cases) {
        Monitor monitor;
        monitor.width = 1920;
        monitor.height = 1200;
        monitor.dpi = c.dpi;
        int width = c.width, height = c.height;
        scaleToMonitor(&monitor, width, height);
        EXPECT_EQ(width, c.expectedWidth) << c.what;
        EXPECT_EQ(height, c.expectedHeight) << c.what;
    }
    int width = 360, height = 170;
    scaleToMonitor(nullptr, width, height);
    EXPECT_EQ(width, 360) << "no monitor, no scale";
    EXPECT_EQ(height, 170);
}

TEST(MonitorDpi, XftDpiFromResourceText) {
    EXPECT_EQ(xftDpiFromResources("Xft.dpi:\t144\n"), 144);
    EXPECT_EQ(xftDpiFromResources("Xft.antialias:\t1\nXft.dpi: 120.4\nXft.hinting:\t1\n"), 120);
    EXPECT_EQ(xftDpiFromResources("Xcursor.size:\t24\n"), 0);
    EXPECT_EQ(xftDpiFromResources("Xft.dpi:\tlarge\n"), 0);
    EXPECT_EQ(xftDpiFromResources("Xft.dpi:\t100000\n"), 0);
    EXPECT_EQ(xftDpiFromResources(""), 0);
}

} // namespace
} // namespace detached
