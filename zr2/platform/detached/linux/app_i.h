#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "detached/linux/event.h"
#include "qk/math/edge_inset.h"

namespace detached {

// What the app thread's application learns about its first window.
struct AppInitArgs {
    int32_t width = 1280;
    int32_t height = 720;
    int32_t framebufferWidth = 1280;
    int32_t framebufferHeight = 720;
    int32_t dpi = 96;
    void* instanceData = nullptr;
    void* nativeWindowHandle = nullptr;
};

// The application the app thread runs. runApp calls init, update until it
// answers false, then shutdown; processWindowEvents turns each queued record
// into one callback. Everything here runs on the app thread.
class AppI {
public:
    AppI(const char* name, const char* description) : name(name), description(description) {}
    virtual ~AppI() = default;

    const char* getName() const { return name; }
    const char* getDescription() const { return description; }

    virtual void init(int argc, char** argv, const AppInitArgs& args) = 0;
    virtual int shutdown() = 0;
    virtual bool update() = 0;

    virtual void onKey(WindowHandle, Key, Modifier, bool /*down*/, bool /*repeat*/, int /*character*/,
                       int /*unshiftedCharacter*/, Key /*physicalKey*/) {}
    virtual void onChar(WindowHandle, uint8_t /*byteCount*/, const uint8_t* /*utf8*/, Modifier, bool /*repeat*/) {}
    virtual void onTextInput(WindowHandle, const char* /*text*/, size_t /*length*/) {}
    virtual void onMarkedText(WindowHandle, const char* /*text*/, size_t /*length*/) {}
    virtual void onMouseMove(WindowHandle, int /*x*/, int /*y*/, float /*wheelX*/, float /*wheelY*/, Modifier) {}
    virtual void onMouseButton(WindowHandle, int /*x*/, int /*y*/, MouseButton, bool /*down*/, Modifier) {}
    virtual void onMouseWheel(WindowHandle, int /*x*/, int /*y*/, float /*dx*/, float /*dy*/, Modifier) {}
    virtual void onMouseLeave(WindowHandle) {}
    virtual void onClose(WindowHandle) {}
    // Parts of the window to show again as last presented, without a new drawing.
    virtual void onRepaint(WindowHandle, const std::vector<ExposedBox>& /*boxes*/) {}
    virtual void onTouch(WindowHandle, TouchPhase, int /*x*/, int /*y*/, int /*touchId*/, Modifier) {}
    virtual void onFileDialog(WindowHandle, zr::platform::FileDialogKind, zr::platform::DialogStatus,
                              const std::vector<std::string>& /*paths*/) {}
    virtual void onMessageBoxClosed(zr::platform::MessageBoxButton) {}
    virtual void onMenuClosed(const zr::platform::NativeMenuSelection&) {}
    virtual void onFocusChanged(WindowHandle, bool /*focused*/) {}
    virtual void onVisibilityChanged(WindowHandle, bool /*visible*/) {}
    virtual void onDragEnter(WindowHandle, const std::vector<std::string>& /*paths*/, int /*x*/, int /*y*/) {}
    virtual void onDragOver(WindowHandle, int /*x*/, int /*y*/) {}
    virtual void onDragLeave(WindowHandle) {}
    virtual void onDropFiles(WindowHandle, const std::vector<std::string>& /*paths*/, int /*x*/, int /*y*/) {}
    // A drop whose files could not be had, and why, for the user.
    virtual void onDropRefused(WindowHandle, int /*x*/, int /*y*/, const std::string& /*refusal*/) {}
    // The file drag out that startFileDrag began with this id has ended;
    // the window is the one it began in when it did.
    virtual void onFileDragEnded(WindowHandle, uint32_t /*drag*/) {}
    virtual void onTouchpadGesturePanStart(WindowHandle, int /*x*/, int /*y*/, Modifier) {}
    virtual void onTouchpadGesturePanMove(WindowHandle, int /*dx*/, int /*dy*/, Modifier) {}
    virtual void onTouchpadGesturePanRelease(WindowHandle) {}
    virtual void onTouchpadGestureZoomStart(WindowHandle, int /*x*/, int /*y*/) {}
    virtual void onTouchpadGestureZoomBy(WindowHandle, float /*scale*/, float /*centreX*/, float /*centreY*/) {}
    virtual void onTouchpadGestureZoomRelease(WindowHandle) {}
    virtual void onTouchpadGestureStop(WindowHandle, int /*x*/, int /*y*/) {}
    virtual void onSizeMove(WindowHandle, const WindowState&) {}
    virtual void onCreateWindow(WindowHandle, const WindowState&, qk::EdgeInset, BorderStyle) {}
    virtual void onDestroyWindow(WindowHandle) {}
    virtual void onMonitorChanged() {}
    // The answer to clipboardRequestText with that id.
    virtual void onClipboardText(WindowHandle, uint64_t /*requestId*/, SelectionReadStatus,
                                 const std::string& /*text*/) {}

private:
    const char* name;
    const char* description;
};

// init, update while it answers true, then shutdown's result.
int runApp(AppI* app, int argc, char** argv, const AppInitArgs& args);

// Takes the next batch of records of one window and dispatches them to the
// application; waits up to timeoutMs for the first record only. `state`
// receives the state of the window the batch belonged to. True when an exit
// record was taken; the records behind it stay queued.
bool processWindowEvents(AppI* app, WindowState& state, int timeoutMs);

// The app thread's view of every window, and the main window's handle.
extern WindowState s_window[kMaxWindows];
extern WindowHandle s_mainWindow;

} // namespace detached
