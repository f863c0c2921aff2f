/*
 * Runs the real Linux backend for the tests, with a sink object standing where the framework would
 * be. Calls from a test go down through NativeWindow to the backend, and the backend's callbacks
 * come back through SinkHost, which names the viewport to the sink before passing on an event that
 * belongs to one. One window handle is shared by the methods, and a special handle value marks it
 * as closed. Ordinary updates settle the main loop thread before pumping the backend, while the
 * loop is ended by posting an exit event that makes the backend's update return false.
 */
#include "native_window.h"

#include "detached/linux/app_loop.h"
#include "detached/linux/backend_detached.h"
#include "detached/linux/context.h"
#include "detached/linux/input.h"
#include "detached/linux/window_ops.h"
#include "main_loop_thread.h"
#include "zr/platform/platform_host_i.h"
#include "zr/runtime/viewport.h"
#include "x_server.h"
#include "zr/platform/platform_host_i.h"

#include <thread>

namespace e2e {
namespace {

// The framework's entry points of the backend, handed on to the sink.
class SinkHost : public zr::PlatformHostI {
public:
    // The sink is held by reference and not owned, so it must outlive the host and the
    // NativeWindow around it.
    explicit SinkHost(WindowSink& sink) : sink(sink) {}

    // The viewport is announced first, so the sink can tell a popup's event from the main
    // window's. The other forwarding methods that pass on a viewport keep the same order. The last
    // three arguments are dropped.
    void invokeKey(zr::Viewport* vp, int32_t key, bool repeat, uint32_t mods, bool down, int character, int, int32_t,
                   bool) override {
        sink.eventFrom(vp);
        sink.key(key, down, repeat, mods, character);
    }
    void invokeChar(zr::Viewport* vp, int codePoint, bool repeat, uint32_t mods) override {
        sink.eventFrom(vp);
        sink.character(codePoint, repeat, mods);
    }
    // Callbacks with an empty body are accepted and ignored, so a test gets no notice of them
    // through the sink.
    void invokeMarkedText(zr::Viewport*, std::string_view) override {}
    void invokeMouseMove(zr::Viewport* vp, qk::Vec2T<int> pos, uint32_t mods) override {
        sink.eventFrom(vp);
        sink.mouseMove(pos.x, pos.y, mods);
    }
    void invokeMouseButton(zr::Viewport* vp, qk::Vec2T<int> pos, int32_t button, bool down, uint32_t mods) override {
        sink.eventFrom(vp);
        sink.mouseButton(pos.x, pos.y, button, down, mods);
    }
    void invokeMouseWheel(zr::Viewport* vp, qk::Vec2T<int> pos, uint32_t mods, qk::Vec2T<float> delta) override {
        sink.eventFrom(vp);
        sink.mouseWheel(pos.x, pos.y, delta.x, delta.y, mods);
    }
    void invokeMouseLeave(zr::Viewport* vp) override {
        sink.eventFrom(vp);
        sink.mouseLeave();
    }
    void invokeTouch(zr::Viewport*, int, qk::Vec2T<int>, uint64_t, uint32_t) override {}
    void invokeTouchpadGesture(zr::Viewport*, int, qk::Vec2T<float>, float, uint32_t) override {}
    void invokeDragEnter(zr::Viewport* vp, std::span<const qk::ImmutableString> paths, qk::Vec2T<int> pos) override {
        sink.eventFrom(vp);
        sink.dragEnter(paths, pos.x, pos.y);
    }
    void invokeDragOver(zr::Viewport* vp, qk::Vec2T<int> pos) override {
        sink.eventFrom(vp);
        sink.dragOver(pos.x, pos.y);
    }
    void invokeDragLeave(zr::Viewport* vp) override {
        sink.eventFrom(vp);
        sink.dragLeave();
    }
    void invokeDropFiles(zr::Viewport* vp, std::span<const qk::ImmutableString> paths, qk::Vec2T<int> pos) override {
        sink.eventFrom(vp);
        sink.dropFiles(paths, pos.x, pos.y);
    }
    void invokeDropRefused(zr::Viewport* vp, qk::Vec2T<int> pos, std::string_view why) override {
        sink.eventFrom(vp);
        sink.dropRefused(pos.x, pos.y, why);
    }
    void invokeFileDragEnded(zr::Viewport* vp) override {
        sink.eventFrom(vp);
        sink.fileDragEnded();
    }
    void invokePlatformWindowFocusChanged(zr::Viewport* vp, bool focused) override {
        sink.eventFrom(vp);
        sink.focusChanged(focused);
    }
    void invokePlatformWindowVisibilityChanged(zr::Viewport*, bool) override {}
    void invokePlatformWindowClose(zr::Viewport* vp) override {
        sink.eventFrom(vp);
        sink.closeRequested();
    }
    void invokePlatformWindowMoved(zr::Viewport* vp, qk::Vec2T<int> pos) override {
        sink.eventFrom(vp);
        sink.moved(pos.x, pos.y);
    }
    void invokePlatformWindowModeChanged(zr::Viewport*, int) override {}
    void invokePlatformWindowResized(zr::Viewport* vp, qk::Vec2T<int> size, qk::Vec2T<int> framebuffer,
                                     float scale) override {
        sink.eventFrom(vp);
        sink.resized(size.x, size.y, framebuffer.x, framebuffer.y, scale);
    }
    void invalidateViewport(zr::Viewport*) override {}
    void invokePlatformWindowExposed(zr::Viewport* vp, std::span<const qk::RectT<int>> boxes) override {
        sink.eventFrom(vp);
        sink.exposed(boxes);
    }
    // No viewport comes with this callback, so none is announced. The enums are passed on as plain
    // integers.
    void invokeFileDialogClosed(zr::platform::FileDialogKind kind, zr::platform::DialogStatus status,
                                std::span<const qk::ImmutableString> paths) override {
        sink.fileDialogClosed(int(kind), int(status), paths);
    }
    void invokeClipboardText(uint64_t id, const zr::ClipboardTextResult& result) override {
        sink.clipboardText(id, result);
    }
    void invokeMessageBoxClosed(zr::platform::MessageBoxButton) override {}
    void invokeMenuClosed(const zr::platform::NativeMenuSelection&) override {}
    void invokeMonitorsChanged() override {}
    void invokeColorSchemeChanged(zr::css::ColorScheme) override {}
    zr::Viewport* viewportForNativeWindow(uint16_t, void*) override { return nullptr; }
    void platformWindowDestroyed(zr::Viewport* vp) override {
        sink.eventFrom(vp);
        // The sink decides whether this was the window that counts: closing a popup can be
        // answered with false, which leaves the flag alone.
        if (sink.windowDestroyed()) gone = true;
    }
    // The backend calls back here for its frame, and the sink's result is returned to it
    // unchanged.
    int frame() override { return sink.frame(); }
    bool framePresented() const override { return sink.presented(); }
    bool verticalSync() const override { return sink.verticalSync(); }
    uint32_t dropEffect() const override { return sink.dropEffect(); }
    // The backend applies this after each of its frames; the harness has
    // already applied the framework's request, so it only keeps it.
    zr::PointerLockRequest takePointerLockRequest() override { return {heldLock, nullptr, {}}; }

    WindowSink& sink;
    // Written by applyPointerLock and handed back whenever the backend asks. Null means that no
    // lock is held.
    zr::Viewport* heldLock = nullptr;
    // Once set it stays set, since nothing here clears it.
    bool gone = false;
};

} // namespace

// Member order matters. The backend receives the host's address, so the host is built before it,
// and because destruction runs in reverse the backend goes first, while the host and the main loop
// thread still exist.
struct NativeWindow::Impl {
    explicit Impl(WindowSink& sink) : host(sink) {}

    detached::test::MainLoopThread mainLoop;
    SinkHost host;
    zr::BackendDetached backend{"e2e", "", &host};
    detached::WindowHandle window = detached::kNoWindow;
};

NativeWindow::NativeWindow(WindowSink& sink) : impl(std::make_unique<Impl>(sink)) { detached::inputInit(); }

// The window is destroyed before input shuts down. The backend itself is released after this body,
// when the impl pointer is destroyed.
NativeWindow::~NativeWindow() {
    destroy();
    detached::inputShutdown();
}

bool NativeWindow::serverRunning() { return detached::test::XServer::shared().isRunning(); }
const char* NativeWindow::display() { return detached::test::XServer::shared().display(); }

// Returns false if no window could be created. The viewport is attached before the window is
// shown, so events caused by showing it already have a viewport to be reported for.
bool NativeWindow::open(int width, int height, zr::Viewport* viewport) {
    impl->window = detached::createWindow(40, 40, width, height, screenDpi(), detached::kNoWindow, nullptr, 0, "e2e");
    if (impl->window == detached::kNoWindow) return false;
    impl->backend.attachViewport(impl->window, viewport);
    detached::showWindow(impl->window, detached::WindowShow::ShowActivate);
    return true;
}

// The main loop thread is settled first, so the backend's pass comes after that thread's pending
// work. The result of the pass is dropped here; finish and runLoopFor are the ones that use it.
void NativeWindow::update() {
    impl->mainLoop.settle();
    impl->backend.update();
}

zr::BackendI& NativeWindow::backendInterface() { return impl->backend; }

zr::BackendViewportI* NativeWindow::viewportsInterface() { return &impl->backend; }

// The X server is shared by the whole process, so the window manager started here serves it and
// not just this window.
bool NativeWindow::startWindowManager() { return detached::test::XServer::shared().startWindowManager(); }
void NativeWindow::stopWindowManager() { detached::test::XServer::shared().stopWindowManager(); }

// Gives 0 for a viewport without a window, so callers can test the result before using it as an X
// window.
uintptr_t NativeWindow::xWindowOf(const zr::Viewport* viewport) const {
    const detached::WindowHandle handle = impl->backend.getWindowHandle(viewport);
    return handle == detached::kNoWindow ? 0 : detached::getNativeWindowHandle(handle);
}

void NativeWindow::showCursor(zr::Viewport* viewport, int kind, void* custom) {
    impl->backend.setMouseCursor(viewport, kind, custom);
}

void NativeWindow::applyPointerLock(const zr::PointerLockRequest& request) {
    // The warp position is relative to the root, and the insets turn it into a window position: x
    // 100 with a left inset of 8 becomes 108. It is stored before the lock changes below, so a
    // release finds it already in place.
    if (request.warpViewport != nullptr && impl->window != detached::kNoWindow)
        detached::setMouseUnlockPos(impl->window, request.warpRootPos.x + request.warpViewport->insets[0],
                                    request.warpRootPos.y + request.warpViewport->insets[1]);
    // Updated before the backend is told, so if the backend asks the host for the lock it gets the
    // new one and does not undo the change.
    impl->host.heldLock = request.lock;
    impl->backend.setMouseLock(request.lock);
}

uintptr_t NativeWindow::xWindow() const {
    return impl->window == detached::kNoWindow ? 0 : detached::getNativeWindowHandle(impl->window);
}

void NativeWindow::resize(int width, int height) {
    if (impl->window != detached::kNoWindow) detached::setWindowSize(impl->window, width, height);
}

void NativeWindow::destroy() {
    // Makes a second call harmless, which the destructor relies on when a test has already
    // destroyed the window.
    if (impl->window == detached::kNoWindow) return;
    detached::destroyWindow(impl->window);
    // The handle is cleared before events are processed, so a sink that asks for the X window
    // during them gets 0. Settling and processing then deliver the destruction before this
    // returns, so windowGone can be checked right after.
    impl->window = detached::kNoWindow;
    impl->mainLoop.settle();
    impl->backend.processWindowEvents();
}

// Uses the first monitor in the list and falls back to 96 when there is none. Settling first lets
// the main loop thread finish its pending work before the list is read.
int NativeWindow::screenDpi() {
    impl->mainLoop.settle();
    const std::vector<detached::Monitor> monitors = detached::getMonitors();
    return monitors.empty() ? 96 : monitors.front().dpi;
}

bool NativeWindow::windowGone() const { return impl->host.gone; }
int NativeWindow::waitMs() const { return impl->backend.getWait(); }
bool NativeWindow::quitting() const { return impl->backend.isQuitting(); }

namespace {

// Called from the test's own thread and from the helper thread in runLoopFor, so the queue is
// touched only under the context's mutex. A current context must exist.
void postExit() {
    detached::Context* context = detached::Context::current();
    std::lock_guard lock(context->mutex);
    context->eventQueue.postExitEvent();
}

} // namespace

// Makes a single pass after posting the exit event and returns true if that pass reported the end
// of the loop.
bool NativeWindow::finish() {
    postExit();
    return !impl->backend.update();
}

// Runs the backend's loop for about the given span and reports what it did. The loop blocks the
// calling thread, so a helper thread sleeps and then posts the exit event that ends it.
NativeWindow::LoopRun NativeWindow::runLoopFor(std::chrono::milliseconds span) {
    impl->mainLoop.settle();
    const detached::LoopCounters before = detached::loopCounters();
    const auto start = std::chrono::steady_clock::now();
    std::thread mainSide([span] {
        std::this_thread::sleep_for(span);
        postExit();
    });
    while (impl->backend.update()) {
    }
    // A thread must be joined before its object is destroyed. Joining also means that at least the
    // full span has passed when the time is taken below.
    mainSide.join();
    const detached::LoopCounters after = detached::loopCounters();
    LoopRun run;
    // The counters keep running between calls, so only the difference belongs to this run: 120
    // passes before and 150 after give 30.
    run.passes = after.passes - before.passes;
    run.timeouts = after.timeouts - before.timeouts;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return run;
}

} // namespace e2e
