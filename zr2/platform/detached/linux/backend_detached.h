#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "detached/linux/app_i.h"
#include "detached/linux/desktop_color_scheme.h"
#include "detached/linux/frame_pacer.h"
#include "qk/math/rect.h"
#include "zr/platform/backend_i.h"
#include "zr/platform/backend_viewport_i.h"
#include "zr/platform/platform_host_i.h"
#include "zr/runtime/viewport.h"

namespace zr {

// What the framework asks of a viewport's window: the viewport's position
// (-5555 in a component: no preference), size, scale, flags and type.
struct PlatformWindowRequest {
    qk::Vec2T<int> position;
    qk::Vec2T<int> size;
    float scale = 1;
    uint32_t flags = 0;
    void* instanceData = nullptr;
    PlatformWindowType type = PlatformWindowType::Normal;
};

// Viewport flags the window operations read.
inline constexpr uint32_t kViewportNoFocusOnAppearing = 0x2;
inline constexpr uint32_t kViewportClickThrough = 0x4;
inline constexpr uint32_t kViewportModal = 0x80;

// The framework's backend on the native layer: the application the app
// thread runs. It maps every native record onto the framework's entry
// points (PlatformHostI) for the viewport shown in that window, keeps each
// window's state, and runs the frames: waiting for events as long as the
// framework allows, at once after a window changed, and no faster than the
// display unless the last frame's swap waited for it (input and changes
// that come sooner wait for the next interval). App thread, except
// appWakeEventLoop.
class BackendDetached : public detached::AppI, public BackendI, public BackendViewportI {
public:
    BackendDetached(const char* name, const char* description, PlatformHostI* host);
    ~BackendDetached() override;

    void init(int argc, char** argv, const detached::AppInitArgs& args) override;
    int shutdown() override;
    bool update() override;
    // Takes the next batch of records; true when the program ends.
    bool processWindowEvents();

    double appGetTime() override;
    void appDebugOut(const char* text) override;
    void appWakeEventLoop() override;
    uint32_t appRequiredRendererViewportCap() override { return 2; }
    BackendViewportI* appGetViewportsInterface() override { return this; }
    // The CLIPBOARD selection's PNG image; both wait for its owner.
    bool appHasClipboardImage() override;
    ClipboardImage appGetClipboardImage() override;
    // The files are dragged out from the pointer's next movement with the
    // left button held.
    bool appStartFileDrag(std::span<const qk::ImmutableString> paths) override;
    void appSetVisibilityPolling(Viewport* vp, bool on) override;
    // Windows cursor files (.cur) made into X cursors; null when unreadable.
    void* appLoadCustomMouseCursorData(const void* data, size_t size) override;
    void* appLoadCustomMouseCursor(std::string_view path) override;
    void appFreeCustomMouseCursor(void* cursor) override;

    // The UI context's dialogs, shown as the native ones below.
    bool appOpenFileDialog(Viewport* vp, const FileDialogParams& params) override;
    bool appShowMessageBox(Viewport* vp, const MessageBoxParams& params) override;
    // The native records for the UI context's: filter extensions split at
    // ";", the offered buttons as the nearest button set.
    static platform::FileDialogParams nativeFileDialogParams(const FileDialogParams& params);
    static platform::MessageBoxParams nativeMessageBoxParams(const MessageBoxParams& params);
    // Dialogs answer later through the host; a menu is never shown here (0)
    // because the framework draws its own.
    bool openNativeFileDialog(Viewport* vp, const platform::FileDialogParams& params);
    bool showNativeMessageBox(Viewport* vp, const platform::MessageBoxParams& params);
    int showNativeMenu(Viewport* vp, const platform::NativeMenuRequest& request,
                       platform::NativeMenuSelection& selection);

    // Which viewport a window shows.
    void attachViewport(detached::WindowHandle handle, Viewport* vp);
    Viewport* getViewport(detached::WindowHandle handle) const;
    detached::WindowHandle getWindowHandle(const Viewport* vp) const;
    const detached::WindowState& getWindowState(detached::WindowHandle handle) const;
    // Whether buffer swaps wait for the display.
    void setVsync(bool on);
    int getWait() const { return wait; }
    bool hasStateChanged() const { return stateChanged; }
    bool isQuitting() const { return quitting; }

    // Windows for viewports. Each operation does nothing (or answers 0,
    // null or kNoWindow) for a viewport without a window of its own.
    detached::WindowHandle createPlatformWindow(Viewport* vp, Viewport* owner, const PlatformWindowRequest& request);
    // The window as the viewport's own position, size, scale and flags ask.
    void createPlatformWindow(Viewport* vp, Viewport* owner) override;
    void destroyPlatformWindow(Viewport* vp) override;
    void showHidePlatformWindow(Viewport* vp, bool show) override;
    // As last reported by the window.
    qk::Vec2T<int> getPlatformWindowPos(Viewport* vp) override;
    qk::Vec2T<int> getPlatformWindowSize(Viewport* vp) override;
    bool isPlatformWindowSizePending(Viewport* vp) override;
    void setPlatformWindowPos(Viewport* vp, qk::Vec2T<int> position) override;
    void setPlatformWindowSize(Viewport* vp, qk::Vec2T<int> size) override;
    void setPlatformWindowRect(Viewport* vp, qk::Vec2T<int> position, qk::Vec2T<int> size) override;
    void setPlatformWindowFocus(Viewport* vp) override;
    // Whether the framework counts the viewport as its context's active one.
    bool getPlatformWindowFocus(Viewport* vp) override;
    // The host's monitor that holds the window, null when none matches.
    const PlatformMonitor* getPlatformMonitor(Viewport* vp) override;
    void setPlatformWindowTitle(Viewport* vp, const char* title) override;
    void setPlatformWindowOpacity(Viewport* vp, float alpha) override;
    void setPlatformWindowTopMost(Viewport* vp, bool on) override;
    void setPlatformWindowProps(Viewport* vp, const PlatformWindowProps& props) override;
    // 0 the window manager's title bar, 1 none over a resizing frame, 2 the
    // content under a see-through one (on X: as 0).
    void setPlatformWindowTitleBar(Viewport* vp, uint8_t bar) override;
    // Where the window manager's buttons cover the content; empty on X.
    qk::RectT<int> getPlatformWindowButtonsRect(Viewport* vp) override;
    void setPlatformWindowSizeConstraint(Viewport* vp, void* context,
                                         void (*constraint)(void*, int*, int*)) override;
    // A move or resize by the mouse while the left button is down; the
    // window manager ends it when the button goes up.
    void startMouseViewportMove(Viewport* vp, qk::Vec2T<int> offset) override;
    void startMouseViewportResize(Viewport* vp, qk::Vec2T<int> offset, qk::Vec2T<int> size) override;
    void stopMouseViewportMove(Viewport*) override {}
    void stopMouseViewportResize(Viewport*) override {}
    void holdPointerInViewport(Viewport* vp) override;
    // 0 normal, 1 minimised, 2 maximised, 3 full screen.
    int getPlatformWindowMode(Viewport* vp) override;
    void setPlatformWindowMode(Viewport* vp, int mode) override;
    // The first window in handle order whose rectangle holds the point and
    // whose viewport lets the mouse through to it, belongs to the context
    // and is not being moved or resized by the mouse; a null context stands
    // for every context.
    Viewport* findViewportAtPoint(Context* context, qk::Vec2T<int> point) override;
    // The viewport that holds the mouse lock, or null for none.
    void setMouseLock(Viewport* vp);
    // Carries out the lock the framework asked for in its frame, and the
    // pointer move it wants once a lock ends.
    void applyPointerLock();
    // Shows a pointer over the viewport's window: the loaded one when custom
    // is set (see appLoadCustomMouseCursor), else the kind in the
    // framework's numbering. Only a change of the three, or a new window,
    // reaches the native layer.
    void setMouseCursor(Viewport* vp, int32_t kind, void* custom);
    Viewport* getMouseLockViewport() const { return mouseLockViewport; }

    // The native layer's monitors as the framework describes them.
    static std::vector<PlatformMonitor> platformMonitors();
    static uint32_t translateWindowFlags(uint32_t viewportFlags);
    // The native creation flags of a request, its window type among them.
    static uint32_t nativeWindowFlags(const PlatformWindowRequest& request);
    // scale x 96 rounded, with the scale held to 2^-7..128 and the result to 1..12288.
    static int dpiFromViewportScale(float scale);
    static int32_t translateKey(detached::Key key);
    // What the X keymap in use prints on a framework key (named by its US
    // place), without modifiers; 0 for none. The framework names keys to the
    // user with it; the constructor hands it to its host.
    static int32_t keyLayoutChar(int32_t keyCode);
    static uint32_t translateModifierKeys(detached::Modifier modifiers);
    static int32_t translateMouseButton(detached::MouseButton button);

    void onKey(detached::WindowHandle h, detached::Key key, detached::Modifier mods, bool down, bool repeat,
               int character, int unshiftedCharacter, detached::Key physicalKey) override;
    void onChar(detached::WindowHandle h, uint8_t count, const uint8_t* utf8, detached::Modifier mods,
                bool repeat) override;
    void onTextInput(detached::WindowHandle h, const char* text, size_t length) override;
    void onMarkedText(detached::WindowHandle h, const char* text, size_t length) override;
    void onMouseMove(detached::WindowHandle h, int x, int y, float wheelX, float wheelY,
                     detached::Modifier mods) override;
    void onMouseButton(detached::WindowHandle h, int x, int y, detached::MouseButton button, bool down,
                       detached::Modifier mods) override;
    void onMouseWheel(detached::WindowHandle h, int x, int y, float dx, float dy, detached::Modifier mods) override;
    void onMouseLeave(detached::WindowHandle h) override;
    void onClose(detached::WindowHandle h) override;
    void onRepaint(detached::WindowHandle h, const std::vector<detached::ExposedBox>& boxes) override;
    void onTouch(detached::WindowHandle h, detached::TouchPhase phase, int x, int y, int touchId,
                 detached::Modifier mods) override;
    void onFileDialog(detached::WindowHandle h, platform::FileDialogKind kind, platform::DialogStatus status,
                      const std::vector<std::string>& paths) override;
    void onMessageBoxClosed(platform::MessageBoxButton button) override;
    void onClipboardText(detached::WindowHandle h, uint64_t requestId, detached::SelectionReadStatus status,
                         const std::string& text) override;
    void onMenuClosed(const platform::NativeMenuSelection& selection) override;
    void onFocusChanged(detached::WindowHandle h, bool focused) override;
    void onVisibilityChanged(detached::WindowHandle h, bool visible) override;
    void onDragEnter(detached::WindowHandle h, const std::vector<std::string>& paths, int x, int y) override;
    void onDragOver(detached::WindowHandle h, int x, int y) override;
    void onDragLeave(detached::WindowHandle h) override;
    void onDropFiles(detached::WindowHandle h, const std::vector<std::string>& paths, int x, int y) override;
    void onDropRefused(detached::WindowHandle h, int x, int y, const std::string& refusal) override;
    void onFileDragEnded(detached::WindowHandle h, uint32_t drag) override;
    void onTouchpadGesturePanStart(detached::WindowHandle h, int x, int y, detached::Modifier mods) override;
    void onTouchpadGesturePanMove(detached::WindowHandle h, int dx, int dy, detached::Modifier mods) override;
    void onTouchpadGesturePanRelease(detached::WindowHandle h) override;
    void onTouchpadGestureZoomStart(detached::WindowHandle h, int x, int y) override;
    void onTouchpadGestureZoomBy(detached::WindowHandle h, float scale, float centreX, float centreY) override;
    void onTouchpadGestureZoomRelease(detached::WindowHandle h) override;
    void onTouchpadGestureStop(detached::WindowHandle h, int x, int y) override;
    void onSizeMove(detached::WindowHandle h, const detached::WindowState& state) override;
    void onCreateWindow(detached::WindowHandle h, const detached::WindowState& state, qk::EdgeInset inset,
                        detached::BorderStyle style) override;
    void onDestroyWindow(detached::WindowHandle h) override;
    void onMonitorChanged() override { monitorsDirty = true; }

private:
    struct Entry {
        detached::WindowState state;
        Viewport* viewport = nullptr;
        uint32_t viewportFlags = 0;
        bool visible = true;
        // The framework let go of the window; the native reports still on
        // their way (its creation among them) belong to no viewport.
        bool released = false;
        // The last size request made for the window and the last it answered.
        uint32_t sizeRequest = 0;
        uint32_t answeredSizeRequest = 0;
    };
    detached::WindowHandle handleOf(const Viewport* vp) const { return getWindowHandle(vp); }

    Viewport* viewportOf(detached::WindowHandle h) const;
    void applyState(const detached::WindowState& state);
    bool swapsWaitForDisplay() const;
    detached::FramePresentation lastPresentation() const;
    void gesture(detached::WindowHandle h, int kind, qk::Vec2T<float> value, float scale, detached::Modifier mods);
    // Hands the desktop's colour scheme to the framework when it changed.
    void reportColorScheme();

    PlatformHostI* host;
    Entry entries[detached::kMaxWindows];
    // The id of the last file drag out; the end of an earlier one, come
    // late, leaves the drag after it be.
    uint32_t lastFileDrag = 0;
    detached::FramePacer pacer;
    std::chrono::steady_clock::time_point startTime;
    float lastWheelX = 0, lastWheelY = 0;
    Viewport* mouseLockViewport = nullptr;
    // The pointer last shown and the native window it went to.
    void* cursorWindow = nullptr;
    int32_t cursorKind = -1;
    void* cursorCustom = nullptr;
    int wait = 0;
    // The last pass took a window's records (input, a change of it).
    bool recordsTaken = false;
    // The next frame waits for the display: the wait is slept out.
    bool holding = false;
    bool quitting = false;
    bool stateChanged = false;
    bool vsync = true;
    bool monitorsDirty = false;
    // Followed from init to shutdown; the generation last reported.
    std::unique_ptr<detached::DesktopColorScheme> colorScheme;
    uint32_t reportedColorScheme = 0;
};

} // namespace zr
