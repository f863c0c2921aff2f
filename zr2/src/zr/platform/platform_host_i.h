#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "qk/math/rect.h"
#include "qk/math/vec2.h"
#include "qk/string/immutable_string.h"
#include "zr/platform/file_dialog_params.h"
#include "zr/platform/message_box_params.h"
#include "zr/platform/native_menu_request.h"
#include "zr/platform/platform_monitor.h"
#include "zr/styling/css/color_scheme.h"
#include "zr/platform/clipboard_text.h"

namespace zr {

struct Viewport;

// What the framework asked of the pointer in its last frame: the viewport
// whose window holds (hides and keeps) it, null for none, and where it goes
// once a lock ends: a point in the root coordinates of warpViewport.
struct PointerLockRequest {
    Viewport* lock = nullptr;
    Viewport* warpViewport = nullptr;
    qk::Vec2T<int> warpRootPos;
};

// The framework side of the native backend: the input entry points it
// calls with each native event, and the frame it runs between events.
// Keys, buttons and modifiers are in the framework's numbering (the
// backend translates them); positions are in the viewport's pixels.
// Everything runs on the app thread.
class PlatformHostI {
public:
    virtual ~PlatformHostI() = default;

    virtual void invokeKey(Viewport* vp, int32_t key, bool repeat, uint32_t modifiers, bool down, int character,
                           int unshiftedCharacter, int32_t physicalKey, bool capsLock) = 0;
    virtual void invokeChar(Viewport* vp, int codePoint, bool repeat, uint32_t modifiers) = 0;
    virtual void invokeMarkedText(Viewport* vp, std::string_view text) = 0;
    virtual void invokeMouseMove(Viewport* vp, qk::Vec2T<int> pos, uint32_t modifiers) = 0;
    virtual void invokeMouseButton(Viewport* vp, qk::Vec2T<int> pos, int32_t button, bool down,
                                   uint32_t modifiers) = 0;
    virtual void invokeMouseWheel(Viewport* vp, qk::Vec2T<int> pos, uint32_t modifiers, qk::Vec2T<float> delta) = 0;
    virtual void invokeMouseLeave(Viewport* vp) = 0;
    // phase: 0 down, 1 up, 2 move, 3 cancel.
    virtual void invokeTouch(Viewport* vp, int phase, qk::Vec2T<int> pos, uint64_t touchId, uint32_t modifiers) = 0;
    virtual void invokeTouchpadGesture(Viewport* vp, int gesture, qk::Vec2T<float> value, float scale,
                                       uint32_t modifiers) = 0;
    virtual void invokeDragEnter(Viewport* vp, std::span<const qk::ImmutableString> paths, qk::Vec2T<int> pos) = 0;
    virtual void invokeDragOver(Viewport* vp, qk::Vec2T<int> pos) = 0;
    virtual void invokeDragLeave(Viewport* vp) = 0;
    virtual void invokeDropFiles(Viewport* vp, std::span<const qk::ImmutableString> paths, qk::Vec2T<int> pos) = 0;
    // A drop from another program whose files could not be had; `why` is
    // for the user.
    virtual void invokeDropRefused(Viewport* vp, qk::Vec2T<int> pos, std::string_view why) = 0;
    // The file drag out of the program that the framework started last has
    // ended (dropped, refused or called off); vp names its context.
    virtual void invokeFileDragEnded(Viewport* vp) { (void)vp; }
    virtual void invokePlatformWindowFocusChanged(Viewport* vp, bool focused) = 0;
    virtual void invokePlatformWindowVisibilityChanged(Viewport* vp, bool visible) = 0;
    virtual void invokePlatformWindowClose(Viewport* vp) = 0;
    virtual void invokePlatformWindowMoved(Viewport* vp, qk::Vec2T<int> pos) = 0;
    // mode: 0 normal, 1 minimised, 2 maximised, 3 full screen.
    virtual void invokePlatformWindowModeChanged(Viewport* vp, int mode) = 0;
    // The window's size, pixel size or scale changed; the viewport is drawn
    // again at the next frame.
    virtual void invokePlatformWindowResized(Viewport* vp, qk::Vec2T<int> size, qk::Vec2T<int> framebufferSize,
                                             float scale) = 0;
    virtual void invalidateViewport(Viewport* vp) = 0;
    // Boxes of the window (in its pixels, from the top left) whose pixels
    // the window system lost: they are shown again as last presented at
    // the next frame, without drawing the viewport again.
    virtual void invokePlatformWindowExposed(Viewport* vp, std::span<const qk::RectT<int>> boxes) {
        (void)vp, (void)boxes;
    }
    virtual void invokeFileDialogClosed(platform::FileDialogKind kind, platform::DialogStatus status,
                                        std::span<const qk::ImmutableString> paths) = 0;
    virtual void invokeMessageBoxClosed(platform::MessageBoxButton button) = 0;
    // The answer to the services' requestClipboardText of that id.
    virtual void invokeClipboardText(uint64_t id, const ClipboardTextResult& result) { (void)id, (void)result; }
    virtual void invokeMenuClosed(const platform::NativeMenuSelection& selection) = 0;
    virtual void invokeMonitorsChanged() = 0;
    // The desktop's light or dark preference, at the start and on each change.
    virtual void invokeColorSchemeChanged(css::ColorScheme scheme) = 0;

    // A window the native side opened by itself (a plug-in editor): the
    // framework gives it a viewport, or null to leave it alone.
    virtual Viewport* viewportForNativeWindow(uint16_t handle, void* userPointer) = 0;
    // The window of the viewport has gone.
    virtual void platformWindowDestroyed(Viewport* vp) = 0;

    // One frame of the framework: input, layout, drawing. Answers how long
    // the next wait for events may last in milliseconds, or -1 once the
    // framework wants to quit.
    virtual int frame() = 0;
    // Whether the last frame swapped any window's buffers. A swap that waits
    // for the display paces the frames; without one the backend paces them.
    virtual bool framePresented() const = 0;
    // Whether the windows' buffer swaps wait for the display.
    virtual bool verticalSync() const { return true; }

    // The monitors the framework knows (as last reported after a change).
    virtual std::span<const PlatformMonitor> knownMonitors() const { return {}; }
    // Whether the viewport is its context's active one.
    virtual bool isActiveViewport(const Viewport*) const { return false; }
    // Asked after each frame; a warp is handed out once.
    virtual PointerLockRequest takePointerLockRequest() { return {}; }
    // Asked after each frame: what the widget under an incoming file drag
    // (or the one it was dropped on) would do with it (bits: 1 copy, 2
    // move, 4 link; 0 refused).
    virtual uint32_t dropEffect() const { return 0; }
    // The native side's lookup of the character a key (a framework key
    // code, named by its US place) gives on the keyboard layout in use,
    // without modifiers (0: none).
    using KeyLayoutCharFn = int32_t (*)(int32_t keyCode);
    virtual void setKeyLayoutCharFunction(KeyLayoutCharFn fn) { (void)fn; }
};

} // namespace zr
