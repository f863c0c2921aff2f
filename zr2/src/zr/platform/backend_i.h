#pragma once

#include "zr/platform/clipboard_image.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace qk {
class ImmutableString;
}

namespace zr {

struct FileDialogParams;
struct MessageBoxParams;
struct Viewport;
class BackendViewportI;

// What the runtime asks of the native layer's backend. The native layer
// implements it; the process environment holds it between initialize and
// finalize. appGetTime, appDebugOut and appWakeEventLoop may be called from
// any thread.
class BackendI {
public:
    virtual ~BackendI() = default;
    // Seconds on a monotonic clock.
    virtual double appGetTime() = 0;
    // A zero-terminated text for the process's debug output.
    virtual void appDebugOut(const char* text) = 0;
    // Wakes the native message loop so that a frame follows soon. It must
    // never block, lock or allocate: real-time threads call it too.
    virtual void appWakeEventLoop() = 0;
    // Renderer capability bits every platform viewport needs.
    virtual uint32_t appRequiredRendererViewportCap() { return 0; }
    // The interface that creates platform windows for viewports, or null.
    virtual BackendViewportI* appGetViewportsInterface() { return nullptr; }

    // Optional services of the UI context. Each answers false (or 0 for a
    // cursor handle) when the platform does not offer it or refuses.
    virtual void* appLoadCustomMouseCursorData(const void*, size_t) { return nullptr; }
    virtual void* appLoadCustomMouseCursor(std::string_view) { return nullptr; }
    // Frees a cursor handle one of the two above returned; null is ignored.
    virtual void appFreeCustomMouseCursor(void*) {}
    virtual bool appSetApplicationIcon(const void*, size_t) { return false; }
    // The answer comes later through the context's file-dialog result.
    virtual bool appOpenFileDialog(Viewport*, const FileDialogParams&) { return false; }
    // The answer comes later through Context::invokeMessageBoxCallback.
    virtual bool appShowMessageBox(Viewport*, const MessageBoxParams&) { return false; }
    virtual bool appStartFileDrag(std::span<const qk::ImmutableString>) { return false; }
    // Asks the platform to poll whether the viewport's window is visible
    // (reported through the visibility entry point), or to stop.
    virtual void appSetVisibilityPolling(Viewport*, bool) {}

    // The system clipboard's image. Callable from the UI thread only; the
    // answer may wait for the clipboard's owner.
    virtual bool appHasClipboardImage() { return false; }
    virtual ClipboardImage appGetClipboardImage() { return {}; }
};

} // namespace zr
