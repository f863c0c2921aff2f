#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "qk/math/rect.h"
#include "qk/string/immutable_string.h"

namespace zr {
struct ClipboardTextResult;
struct PointerLockRequest;
class BackendI;
class BackendViewportI;
struct Viewport;
} // namespace zr

namespace e2e {

// What the framework side hears of its window. The native backend's
// headers and the UI context's headers each declare their own dialog
// records under the same names, so the two sides meet only here.
class WindowSink {
public:
    virtual ~WindowSink() = default;
    // One UI frame drawn into the window; the longest wait in ms.
    virtual int frame() = 0;
    // Whether that frame swapped the window's buffers.
    virtual bool presented() const = 0;
    // Whether the frames' swaps wait for the display (else the backend
    // paces them itself).
    virtual bool verticalSync() const { return true; }
    virtual void resized(int width, int height, int framebufferWidth, int framebufferHeight, float scale) = 0;
    // Boxes of the window, in its pixels, that the X server lost.
    virtual void exposed(std::span<const qk::RectT<int>> boxes) { (void)boxes; }
    virtual void mouseMove(int x, int y, uint32_t modifiers) = 0;
    virtual void mouseButton(int x, int y, int button, bool down, uint32_t modifiers) = 0;
    virtual void mouseWheel(int x, int y, float dx, float dy, uint32_t modifiers) = 0;
    virtual void mouseLeave() = 0;
    virtual void key(int32_t key, bool down, bool repeat, uint32_t modifiers, int character) = 0;
    // The text a key typed.
    virtual void character(int codePoint, bool repeat, uint32_t modifiers) {
        (void)codePoint, (void)repeat, (void)modifiers;
    }
    virtual void focusChanged(bool focused) = 0;
    virtual void closeRequested() = 0;
    // The viewport of the window the next call is about: popups may have
    // X windows of their own.
    virtual void eventFrom(zr::Viewport* viewport) { (void)viewport; }
    // The window is gone; true when it was the main one.
    virtual bool windowDestroyed() { return true; }
    // Where the window now sits on the screen.
    virtual void moved(int x, int y) { (void)x, (void)y; }
    // Files dragged in from another client, in window pixels.
    virtual void dragEnter(std::span<const qk::ImmutableString> paths, int x, int y) { (void)paths, (void)x, (void)y; }
    virtual void dragOver(int x, int y) { (void)x, (void)y; }
    virtual void dragLeave() {}
    virtual void dropFiles(std::span<const qk::ImmutableString> paths, int x, int y) { (void)paths, (void)x, (void)y; }
    virtual void dropRefused(int x, int y, std::string_view why) { (void)x, (void)y, (void)why; }
    // A file drag out of the window ended.
    virtual void fileDragEnded() {}
    // What the last frame would do with that drag (0 refused, 1 copy, ...).
    virtual uint32_t dropEffect() const { return 0; }
    // The answer of a native file dialog; kind and status are the native
    // layer's dialog kind and status as numbers.
    virtual void fileDialogClosed(int kind, int status, std::span<const qk::ImmutableString> paths) {
        (void)kind, (void)status, (void)paths;
    }
    // The answer to a request for the clipboard's text.
    virtual void clipboardText(uint64_t id, const zr::ClipboardTextResult& result) { (void)id, (void)result; }
};

// A window of the native layer on the tests' own Xvfb, with the layer's
// main loop on a thread of its own and the framework's backend run by the
// test thread, which plays the app thread.
class NativeWindow {
public:
    explicit NativeWindow(WindowSink& sink);
    ~NativeWindow();
    NativeWindow(const NativeWindow&) = delete;
    NativeWindow& operator=(const NativeWindow&) = delete;

    static bool serverRunning();
    static const char* display();

    // Opens the window for the viewport; false when the layer refuses.
    bool open(int width, int height, zr::Viewport* viewport);
    // Lets the main thread finish what it was asked, then one backend update.
    void update();
    uintptr_t xWindow() const;
    // The X window of a viewport the backend opened, 0 when none.
    uintptr_t xWindowOf(const zr::Viewport* viewport) const;
    // What lets the UI context open windows of its own (popups).
    zr::BackendViewportI* viewportsInterface();
    // Starts openbox on the tests' server; false when it did not take it.
    static bool startWindowManager();
    static void stopWindowManager();
    // The backend as the UI context sees it (custom pointers load here).
    zr::BackendI& backendInterface();
    // Shows a pointer over the viewport's window as the framework asks:
    // the loaded one when custom is set, else the kind.
    void showCursor(zr::Viewport* viewport, int kind, void* custom);
    // Holds the pointer in the window or lets it go, as the framework's
    // last frame asked, and puts it where the framework wants it once the
    // lock ends.
    void applyPointerLock(const zr::PointerLockRequest& request);
    void resize(int width, int height);
    void destroy();
    bool windowGone() const;
    // The primary monitor's density: the user's Xft.dpi when set.
    int screenDpi();
    // The backend's wait before its next update, in ms, and whether it
    // has stopped running frames for good.
    int waitMs() const;
    bool quitting() const;
    // Posts the exit record the main thread sends when it shuts the app
    // thread down; true when the backend's next update ends the loop.
    bool finish();

    // What the app thread's own loop did while it ran on its own.
    struct LoopRun {
        uint64_t passes = 0;
        uint64_t timeouts = 0;
        double seconds = 0;
    };
    // Runs the backend's loop as the app thread does, each update waiting as
    // long as the last frame allowed, until the main thread posts the exit
    // record `span` later; the loop's counts over that time. The backend
    // runs no frames afterwards.
    LoopRun runLoopFor(std::chrono::milliseconds span);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace e2e
