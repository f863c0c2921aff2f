/*
 * Runs the UI library in a real X11 window within the test process, with input sent through XTest
 * and pixels read back from the X server. Input goes out to the server and comes back through the
 * native window, whose callbacks here hand it to the host together with the viewport it belongs
 * to. Time is the fixture's clock, which step() moves on, so animations run without real waiting.
 * SetUp comes first, then open(), then input and frames; TearDown takes things apart in an order
 * that the pointers between them dictate.
 */
#include "window_app.h"

#include "app/x11_window_image_sink.h"

#include "zr/graphics/image/bitmap_data.h"

#include "detached/linux/backend_detached.h"
#include "detached/linux/clipboard.h"
#include "zr/graphics/image/image_writer.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/platform/gl_device.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/parser/resource_id.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/input/input_types.h"
#include "zr/runtime/context.h"
#include "zr/runtime/platform_io.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/process_frame_state.h"
#include "zr/runtime/zr_system.h"
#include "zr/styling/css/css_parser.h"
#include "zr/styling/css/style_sheet.h"
#include "zr/widget/widget_context_state.h"
#include "zr/widget/zr_widget.h"

#include <chrono>
#include <cstdlib>

// Xlib last: its macros (None, Bool) clash with names above.
#include <poll.h>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include "support/gl_driver_keeper.h"
#undef None

namespace e2e {

// Spreads each packed pixel over four bytes and makes it opaque: 0x203060 becomes 0x20, 0x30,
// 0x60, 255. The result says whether the file was written.
bool Screenshot::writePng(const std::string& path) const {
    std::vector<unsigned char> rgba(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < rgb.size(); ++i) {
        rgba[i * 4 + 0] = uint8_t(rgb[i] >> 16);
        rgba[i * 4 + 1] = uint8_t(rgb[i] >> 8);
        rgba[i * 4 + 2] = uint8_t(rgb[i]);
        rgba[i * 4 + 3] = 255;
    }
    return zr::writePngFile(path.c_str(), rgba.data(), width, height, zr::PngSpeed::Fast);
}

// Compares channel by channel and ignores the top byte. With a tolerance of 8, 0xF0F0F0 matches
// 0xE8F0F0 but not 0xE7F0F0, however well the other channels agree.
bool nearColour(uint32_t a, uint32_t b, int tolerance) {
    for (int shift : {0, 8, 16}) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance) return false;
    }
    return true;
}

void WindowApp::SetUp() {
    // The last argument keeps a value that the environment already has. It is set before open()
    // brings up GL, which reads it.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    // The skip returns with no context made. TearDown still runs after it, which is one reason for
    // its null checks.
    if (!NativeWindow::serverRunning()) GTEST_SKIP() << "no Xvfb";
    native = std::make_unique<NativeWindow>(*this);
    // The library now takes its time from the fixture's clock. TearDown clears the pointer again,
    // since the clock goes away with the fixture.
    zr::ProcessEnv::ms_processEnv.backend = &clock;
    context = zr::ZRSystem::createContext(nullptr);
    ASSERT_NE(context, nullptr);
    zr::ZRSystem::setCurrentContext(context);
    zr::registerDefaultWidgets();
}

// Call it after SetUp, which makes both the context and the native window used here.
void WindowApp::allowPopupWindows() {
    context->options.enableViewports = true;
    zr::ProcessEnv::ms_processEnv.viewportsInterface = native->viewportsInterface();
}

void WindowApp::moved(int x, int y) {
    // Like the callbacks further down, this one checks host because the native window exists
    // before open() makes a host and for a while after TearDown has dropped it.
    if (host) host->invokePlatformWindowMoved(eventTarget(), {x, y});
}

bool WindowApp::windowDestroyed() {
    zr::Viewport* from = eventTarget();
    // True answers for the main window, false for a popup's, after the host has been told to let
    // go of it.
    if (from == viewport) return true;
    // A popup's window: the renderer lets go of it as in a program.
    if (host) host->platformWindowDestroyed(from);
    return false;
}

void WindowApp::focusChanged(bool focused) {
    // Only focus changes of popup windows are passed on; those of the main window, or with no
    // event viewport, are dropped.
    if (host && eventViewport != nullptr && eventViewport != viewport)
        host->invokePlatformWindowFocusChanged(eventViewport, focused);
}

// Builds the renderer, the vector context, the host, the window and then the widgets, each from
// the ones before. A failed ASSERT returns early, so callers check HasFatalFailure() before they
// use viewport or root.
void WindowApp::open(int width, int height, const char* resource, const char* sheet) {
    // One connection for the whole run: Mesa keeps its EGL display for a
    // connection's address, so a closed and reopened connection could meet
    // the stale one.
    static Display* const shared = XOpenDisplay(NativeWindow::display());
    Display* x = shared;
    ASSERT_NE(x, nullptr);
    xDisplay = x;
    std::string error;
    zr::test::keepGlDriverLoaded(DisplayString(x));
    std::unique_ptr<zr::GLDevice> device = zr::GLDevice::openOnX11(x, &error);
    ASSERT_NE(device, nullptr) << error;
    renderer = std::make_unique<zr::RendererGL>(std::move(device), true);
    // As a program shows its windows: the changed boxes put through
    // pictures on the renderer's connection.
    static zr::X11WindowImageSink images(x);
    windowImages = &images;
    renderer->setWindowImageSink(&images);
    vgContext = vg::createContext(&allocator, nullptr);
    // The renderer has to know the vector context before its backend table is set and the first
    // frame begins.
    renderer->attach(vgContext);
    const vg::Backend table = renderer->vgBackend();
    vg::setBackend(vgContext, &table);
    vg::frame(vgContext);
    zr::ZRSystem::ms_currentVgContext = vgContext;
    context->vgContext = vgContext;
    context->drawLists.initialize(vgContext);
    host = std::make_unique<zr::PlatformHost>(zr::ProcessEnv::ms_processEnv, renderer.get(), renderer.get());
    zr::PlatformHostServices services;
    services.nativeWindow = [this](zr::Viewport* v) {
        // No viewport, like the main one, means the main window. During this setup viewport itself
        // is still null.
        return v == viewport || v == nullptr ? native->xWindow() : native->xWindowOf(v);
    };
    services.setCursor = [this](zr::Viewport* v, int kind) { native->showCursor(v, kind, nullptr); };
    services.setCustomCursor = [this](zr::Viewport* v, void* custom) { native->showCursor(v, 0, custom); };
    services.monitors = [] { return zr::BackendDetached::platformMonitors(); };
    // The X clipboard of the native layer, as a program's glue hands it on.
    services.getClipboardText = [] { return detached::clipboardGetText(); };
    services.requestClipboardText = [](uint64_t id, size_t maxBytes, std::string& known) {
        // Text that this process owns is handed over at once. Otherwise the request goes out under
        // its id, and the answer comes back later through clipboardText().
        if (detached::clipboardOwnText(known)) return zr::ClipboardTextAsk::KnownNow;
        return detached::clipboardRequestText(id, maxBytes) ? zr::ClipboardTextAsk::Asked
                                                            : zr::ClipboardTextAsk::Unavailable;
    };
    // A string_view need not end in a zero byte, so a std::string is made of it before its c_str()
    // is passed on.
    services.setClipboardText = [](std::string_view text) { detached::clipboardSetText(std::string(text).c_str()); };
    services.setClipboardFiles = [](std::string_view text, std::string_view uriList) {
        detached::clipboardSetFiles(std::string(text), std::string(uriList));
    };
    host->setServices(std::move(services));
    host->setKeyLayoutCharFunction(&zr::BackendDetached::keyLayoutChar);
    // The screens as the backend reports them when it starts (this glue
    // attaches a window to it instead of starting it).
    host->invokeMonitorsChanged();

    zr::ViewportMgr* viewports = zr::ViewportMgr::instance(context);
    ASSERT_NE(viewports, nullptr);
    viewport = viewports->getMainViewport();
    ASSERT_NE(viewport, nullptr);
    viewport->clearColor = qk::Color(0xFF000000u);
    // Set by hand, because the window comes from the native layer in the next step.
    viewport->hasPlatformWindow = true;
    ASSERT_TRUE(native->open(width, height, viewport));

    auto* box = new zr::ZRBoxLayout(zr::LayoutAxis::Y);
    box->setID(zr::resourceId("root"));
    // Stored at once, so that TearDown deletes the box even if an ASSERT below returns before it
    // joins the tree.
    root = box;
    auto* parsed = new zr::css::StyleSheet();
    // An EXPECT, so a sheet that does not parse fails the test but still lets the scene open.
    EXPECT_TRUE(zr::css::CSSParser::parse(sheet, *parsed, &styles, nullptr, nullptr, false, nullptr));
    styles.addProvider(parsed, zr::css::kPriorityApp, true);
    // The box has its styles before the scene is loaded into it, so the widgets are created under
    // a styled parent.
    root->setOwnStyleContext(&styles);
    zr::WidgetsReader reader;
    ASSERT_TRUE(reader.loadStringData(root, resource));
    // The box fills the viewport's content panel and follows its size.
    zr::ZRWidget* content = viewport->root->getContentRoot();
    root->setGravity(zr::Gravity::All);
    root->setRect(content->getRect());
    content->addChildRelative(root, zr::WidgetZRel::Before, nullptr);
}

// Takes things down from the widgets outwards: the tree while its context is current, the host's
// hold on the window before the window itself, the vector context before its renderer, and the UI
// context after both. The null checks let it run after a skip or a SetUp or open() that stopped
// halfway.
void WindowApp::TearDown() {
    // Saves the last frame that capture() took, which may be older than what the window shows now.
    // A test that captured nothing leaves no file.
    if (HasFailure() && !lastFrame.rgb.empty()) saveLastFrame("failed");
    if (context != nullptr && root != nullptr) {
        // Takes the style context off first, so that the widgets do not refer to it while they are
        // deleted.
        root->setOwnStyleContext(nullptr);
        delete root;
        root = nullptr;
        // Widgets put aside for later deletion go now as well, while the context they belong to
        // still exists.
        if (auto* state = zr::WidgetContextState::current()) state->deletePendingWidgets();
    }
    if (host != nullptr && viewport != nullptr) host->releaseWindow(viewport);
    host.reset();
    if (native) native->destroy();
    if (context != nullptr && vgContext != nullptr) {
        context->drawLists.freeAll();
        context->drawLists.finalize();
    }
    if (renderer != nullptr) renderer->attach(nullptr);
    // A test may have handed this atlas to the process: it goes with the
    // vector context, before the UI context's end looks at it.
    if (vgContext != nullptr && zr::ProcessEnv::ms_processEnv.textureAtlas == vgContext->atlas)
        zr::ProcessEnv::ms_processEnv.textureAtlas = nullptr;
    if (vgContext != nullptr) vg::destroyContext(vgContext);
    vgContext = nullptr;
    renderer.reset();
    zr::ZRSystem::ms_currentVgContext = nullptr;
    if (context != nullptr) {
        // The widget state is looked up by context, so it is dropped before that context is
        // destroyed.
        zr::WidgetContextState::forget(context);
        zr::ZRSystem::destroyContext(context);
        zr::ZRSystem::setCurrentContext(nullptr);
    }
    // A fixture may open a window again in the same case.
    context = nullptr;
    viewport = nullptr;
    eventViewport = nullptr;
    zr::ProcessEnv::ms_processEnv.backend = nullptr;
    zr::ProcessEnv::ms_processEnv.viewportsInterface = nullptr;
    clock.fileDialogs = nullptr;
    // Restored only if allowFileDialogs() saved the features; without that call savedFeatures
    // holds nothing to go back to.
    if (fileDialogsAllowed) zr::ProcessEnv::ms_processEnv.io.platformFeatures = savedFeatures;
    // Goes last, after the process and the clock have let go of the interfaces that belong to it.
    native.reset();
}

// The clock moves before the update, so the frame sees the new time. Forty steps of 1/60 s play
// two thirds of a second of animation at whatever speed the machine draws.
void WindowApp::step(double seconds) {
    clock.time += seconds;
    native->update();
}

void WindowApp::settle(int frames) {
    for (int i = 0; i < frames; ++i)
        step();
}

// Returns an empty screenshot if the window cannot be read, and then leaves lastFrame as it was.
// The XSync makes the server finish the requests sent on this connection before the pixels are
// fetched.
Screenshot WindowApp::capture() {
    Display* x = static_cast<Display*>(xDisplay);
    XSync(x, False);
    Screenshot shot;
    const Window w = Window(viewport->platformHandle);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(x, w, &attributes) == 0) return shot;
    XImage* image =
        XGetImage(x, w, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) return shot;
    shot.width = attributes.width;
    shot.height = attributes.height;
    shot.rgb.resize(size_t(shot.width) * size_t(shot.height));
    for (int py = 0; py < shot.height; ++py)
        for (int px = 0; px < shot.width; ++px)
            shot.rgb[size_t(py) * size_t(shot.width) + size_t(px)] = uint32_t(XGetPixel(image, px, py) & 0xFFFFFFu);
    XDestroyImage(image);
    lastFrame = shot;
    return shot;
}

// Draws one frame and returns how long the native loop may wait: -1 if the host answers with a
// negative number, else 0, or the library's own timeout when passWaits is set. Without passWaits,
// frames follow one another with no pause. lastWait and framesDrawn keep the figures for the
// tests.
int WindowApp::frame() {
    if (host == nullptr) return 0;
    const int wait = host->frame();
    native->applyPointerLock(host->takePointerLockRequest());
    // Makes the fixture's context current again, whatever the frame left behind.
    zr::ZRSystem::setCurrentContext(context);
    lastWait = zr::ProcessFrameState::instance().waitTimeoutMs;
    framesDrawn = int(host->getWindowsDrawn());
    if (wait < 0) return -1;
    return passWaits ? lastWait : 0;
}

bool WindowApp::presented() const {
    if (!passWaits) return true;
    // With no host nothing has been presented, whereas verticalSync() below answers true in that
    // case.
    return host != nullptr && host->framePresented();
}

bool WindowApp::verticalSync() const {
    if (!passWaits) return true;
    return host == nullptr || host->verticalSync();
}

void WindowApp::resized(int width, int height, int framebufferWidth, int framebufferHeight, float scale) {
    if (host == nullptr) return;
    // X windows have no backing scale: the density the user set for the
    // screen is the viewport's scale.
    if (scale == 1.0f) {
        // Worked out once and kept: 144 dpi gives 144 / 96 = 1.5. A scale other than 1 from the
        // caller is used as it is.
        if (screenScale == 0) screenScale = float(native->screenDpi()) / 96.0f;
        scale = screenScale;
    }
    host->invokePlatformWindowResized(eventTarget(), {width, height}, {framebufferWidth, framebufferHeight}, scale);
}

void WindowApp::exposed(std::span<const qk::RectT<int>> boxes) {
    if (host) host->invokePlatformWindowExposed(eventTarget(), boxes);
}

void WindowApp::mouseMove(int x, int y, uint32_t modifiers) {
    if (host) host->invokeMouseMove(eventTarget(), {x, y}, modifiers);
}
void WindowApp::mouseButton(int x, int y, int button, bool down, uint32_t modifiers) {
    if (host) host->invokeMouseButton(eventTarget(), {x, y}, button, down, modifiers);
}
void WindowApp::mouseWheel(int x, int y, float dx, float dy, uint32_t modifiers) {
    if (host) host->invokeMouseWheel(eventTarget(), {x, y}, modifiers, {dx, dy});
}
void WindowApp::closeRequested() {
    zr::Viewport* from = eventTarget();
    // Stays set once the main window has been asked to close; a popup's request leaves it alone
    // but still reaches the host.
    closeAsked |= from == viewport;
    if (host) host->invokePlatformWindowClose(from);
}
void WindowApp::mouseLeave() {
    if (host) host->invokeMouseLeave(eventTarget());
}
void WindowApp::key(int32_t key, bool down, bool repeat, uint32_t modifiers, int character) {
    if (host) host->invokeKey(eventTarget(), key, repeat, modifiers, down, character, character, key, false);
}

void WindowApp::dragEnter(std::span<const qk::ImmutableString> paths, int x, int y) {
    if (host) host->invokeDragEnter(eventTarget(), paths, {x, y});
}
void WindowApp::dragOver(int x, int y) {
    if (host) host->invokeDragOver(eventTarget(), {x, y});
}
void WindowApp::dragLeave() {
    if (host) host->invokeDragLeave(eventTarget());
}
uint32_t WindowApp::dropEffect() const {
    return host != nullptr ? host->dropEffect() : 0;
}
void WindowApp::dropFiles(std::span<const qk::ImmutableString> paths, int x, int y) {
    if (host) host->invokeDropFiles(eventTarget(), paths, {x, y});
}

void WindowApp::dropRefused(int x, int y, std::string_view why) {
    if (host) host->invokeDropRefused(eventTarget(), {x, y}, why);
}

void WindowApp::fileDragEnded() {
    if (host) host->invokeFileDragEnded(eventTarget());
}

void WindowApp::fileDialogClosed(int kind, int status, std::span<const qk::ImmutableString> paths) {
    // The native layer's numbers are cast straight to the library's enums, so both must count
    // kinds and states alike.
    if (host) host->invokeFileDialogClosed(zr::platform::FileDialogKind(kind), zr::platform::DialogStatus(status), paths);
}

void WindowApp::clipboardText(uint64_t id, const zr::ClipboardTextResult& result) {
    // Completes a request made through the requestClipboardText service; the id ties the two
    // together.
    if (host) host->invokeClipboardText(id, result);
}

void WindowApp::allowFileDialogs() {
    // Needs the native window and the context from SetUp. TearDown clears this pointer before the
    // native window goes.
    clock.fileDialogs = &native->backendInterface();
    // The harness skips the context's second stage, which would take the
    // backend from the process; the dialogs need it.
    context->backend = &clock;
    zr::PlatformIO& io = zr::ProcessEnv::ms_processEnv.io;
    // Saved on the first call only. A second call would otherwise save the features with the
    // dialog bit already in them, and TearDown would leave it on for later tests.
    if (!fileDialogsAllowed) savedFeatures = io.platformFeatures;
    fileDialogsAllowed = true;
    io.platformFeatures |= 1u << 7; // file dialogs
}

void WindowApp::character(int codePoint, bool repeat, uint32_t modifiers) {
    if (host) host->invokeChar(eventTarget(), codePoint, repeat, modifiers);
}

// Tells whether the window exists and is mapped along with its ancestors. The height is filled in
// for a known window even if it is not viewable, and left alone for an unknown one.
bool WindowApp::viewable(uintptr_t window, int* height) {
    auto* display = static_cast<Display*>(xDisplay);
    // Errors of earlier requests arrive here, under the old handler. The second XSync brings in
    // those of the query while the quiet handler is still in place.
    XSync(display, False);
    // A window already gone answers with an error, which must not end the
    // process.
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XWindowAttributes attributes;
    const bool known = window != 0 && XGetWindowAttributes(display, Window(window), &attributes) != 0;
    XSync(display, False);
    XSetErrorHandler(previous);
    if (!known) return false;
    if (height != nullptr) *height = attributes.height;
    return attributes.map_state == IsViewable;
}

// The window must still exist: unlike viewable(), this installs no error handler, and Xlib's
// default one ends the process. The size leaves out the border.
qk::Vec2T<int> WindowApp::xWindowSize(uintptr_t window) {
    Window rootWindow = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(static_cast<Display*>(xDisplay), Window(window), &rootWindow, &x, &y, &width, &height, &border,
                 &depth);
    return {int(width), int(height)};
}

std::vector<zr::Viewport*> WindowApp::popupViewports() {
    std::vector<zr::Viewport*> found;
    zr::ViewportMgr::instance(context)->forEachViewport([&](zr::Viewport& v) {
        if (&v != viewport) found.push_back(&v);
    });
    return found;
}

// For conditions that another process or the server brings about. The limit of five seconds is
// real time, not the fixture's clock. The condition is checked before the deadline, so one already
// met runs no frame and one met by the last step still counts.
bool WindowApp::stepUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        step();
        // The other process needs the processor too: leave it some between
        // checks.
        ::poll(nullptr, 0, 2);
    }
    return true;
}

void WindowApp::pointerTo(int x, int y) {
    Display* display = static_cast<Display*>(xDisplay);
    int rootX = 0, rootY = 0;
    Window child = 0;
    // XTest moves the pointer in screen coordinates, so the window's position is added by the
    // server first. The -1 below means the screen the pointer is on.
    XTranslateCoordinates(display, Window(viewport->platformHandle), DefaultRootWindow(display), x, y, &rootX,
                          &rootY, &child);
    XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
    XSync(display, False);
}

void WindowApp::pointerToCentreOf(const char* id) {
    const qk::RectT<int> r = windowRect(id);
    pointerTo(r.x + r.w / 2, r.y + r.h / 2);
}

// Numbers are those of X: 1 is the left button, 4 and 5 are the wheel.
void WindowApp::button(int number, bool down) {
    Display* display = static_cast<Display*>(xDisplay);
    XTestFakeButtonEvent(display, unsigned(number), down ? True : False, CurrentTime);
    XSync(display, False);
}

// Press and release are both sent before a frame runs. Two calls in a row therefore happen at the
// same clock time, which a test can use for a double click.
void WindowApp::click(int x, int y) {
    pointerTo(x, y);
    button(1, true);
    button(1, false);
}

// Gives the move, the press and the release frames of their own. The second added at the end sets
// this click apart in time from the next one.
void WindowApp::clickSettled(int x, int y) {
    pointerTo(x, y);
    settle(1);
    button(1, true);
    settle(1);
    button(1, false);
    settle(2);
    step(1.0);
}

void WindowApp::tapKey(unsigned long keysym) {
    holdKey(keysym, true);
    holdKey(keysym, false);
}

// Presses the physical key that carries the keysym and adds no modifier, so a shifted character
// needs Shift held by the caller. XTest keys go to the window with the input focus, so the main
// window is given it each time, even while a popup is open.
void WindowApp::holdKey(unsigned long keysym, bool down) {
    Display* display = static_cast<Display*>(xDisplay);
    const KeyCode code = XKeysymToKeycode(display, KeySym(keysym));
    XSetInputFocus(display, Window(viewport->platformHandle), RevertToParent, CurrentTime);
    XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
    XSync(display, False);
}

void WindowApp::setXftDpi(int dpi) {
    // Uses a connection of its own, so it also works before open() has set xDisplay.
    Display* display = XOpenDisplay(NativeWindow::display());
    if (display == nullptr) return;
    const Window rootWindow = DefaultRootWindow(display);
    if (dpi > 0) {
        // Replaces the whole resource property, for example with "Xft.dpi:", a tab and 144. It
        // belongs to the root window and outlasts this connection; a dpi of 0 or less deletes it.
        const std::string text = "Xft.dpi:\t" + std::to_string(dpi) + "\n";
        XChangeProperty(display, rootWindow, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.c_str()), int(text.size()));
    } else {
        XDeleteProperty(display, rootWindow, XA_RESOURCE_MANAGER);
    }
    XSync(display, False);
    XCloseDisplay(display);
}

// Sends the message with which a window manager asks a window to close. With an empty event mask
// the server delivers it to the client that created the window.
void WindowApp::sendCloseRequest() {
    Display* display = static_cast<Display*>(xDisplay);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window(viewport->platformHandle);
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, Window(viewport->platformHandle), False, NoEventMask, &event);
    XSync(display, False);
}

// A missing widget fails the test without ending it and returns null, so callers must check before
// they use the result.
zr::ZRWidget* WindowApp::widget(const char* id) {
    zr::ZRWidget* w = root != nullptr ? root->findWidget<zr::ZRWidget>(zr::resourceId(id)) : nullptr;
    EXPECT_NE(w, nullptr) << "no widget " << id;
    return w;
}

qk::RectT<int> WindowApp::windowRect(const char* id) {
    zr::ZRWidget* w = widget(id);
    return w != nullptr ? w->getRectInRoot() : qk::RectT<int>{};
}

std::string WindowApp::saveLastFrame(const std::string& name) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string path = name;
    // A name with a dot in it is taken as the path itself. Others are built from the running test,
    // so "bar" becomes Suite.Test.bar.png, and the slashes in parameterised test names turn into
    // underscores to stay within one directory.
    if (path.empty() || path.find('.') == std::string::npos) {
        std::string test = info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "frame";
        for (char& c : test)
            if (c == '/') c = '_';
        path = test + (name.empty() ? "" : "." + name) + ".png";
    }
    // An empty string means that nothing was written.
    return lastFrame.writePng(path) ? path : std::string();
}

// Adds up what the frames after a change repaint; 10 steps cover half a second of clock time. It
// needs the host and the vector context from open().
WindowApp::Redraw WindowApp::redrawAfter(const std::function<void()>& change, int steps) {
    change();
    Redraw redraw;
    for (int i = 0; i < steps; ++i) {
        const uint64_t before = host->getWindowsDrawn();
        step(0.05);
        // A step that drew no window leaves the statistics of an earlier frame, which would be
        // counted twice.
        if (host->getWindowsDrawn() == before) continue;
        const vg::Stats* stats = vg::getStats(vgContext);
        redraw.pixels += stats->pixelsDrawn;
        // The sum grows over the frames, whereas this keeps the figure of the last one drawn.
        redraw.shown = stats->pixelsShown;
        ++redraw.frames;
    }
    return redraw;
}

// Counts the pixels in which the window differs from a picture read from the renderer. 0 means
// they are the same, and -1 that there was nothing of the same size to compare with, which also
// fails the test.
int WindowApp::pixelsUnlikeAFullRepaint(const std::string& name, bool saveWhenUnlike) {
    const Screenshot shown = capture();
    zr::BitmapData whole;
    if (!renderer->readPixels(viewport, whole) || whole.width != shown.width ||
        whole.height != shown.height) {
        ADD_FAILURE() << "no full repaint to compare with";
        return -1;
    }
    Screenshot full;
    full.width = shown.width;
    full.height = shown.height;
    full.rgb.resize(shown.rgb.size());
    int differing = 0;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x) {
            const uint8_t* p = whole.pixels + (size_t(y) * size_t(whole.width) + size_t(x)) * 4;
            const uint32_t rgb = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            full.rgb[size_t(y) * size_t(full.width) + size_t(x)] = rgb;
            if (rgb != shown.at(x, y)) ++differing;
        }
    if (differing != 0 && saveWhenUnlike) {
        saveLastFrame(name + "-shown");
        // saveLastFrame() writes lastFrame, so the full picture is swapped in for the second file
        // and swapped out again, leaving the window's own frame for TearDown.
        std::swap(lastFrame, full);
        saveLastFrame(name + "-full");
        std::swap(lastFrame, full);
    }
    return differing;
}

int WindowApp::stepUntilAFullRepaintShows(const std::string& name) {
    // A picture that cannot be compared ends the wait too, and fails below.
    int differing = -1;
    // Saves no pictures while waiting, since early frames may well differ. If the wait ends
    // without a match, the comparison is made once more and leaves both pictures for a look.
    stepUntil([&] { return (differing = pixelsUnlikeAFullRepaint(name, false)) <= 0; });
    if (differing == 0) return 0;
    return pixelsUnlikeAFullRepaint(name);
}

} // namespace e2e
