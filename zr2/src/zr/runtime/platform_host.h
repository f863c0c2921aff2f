#pragma once

#include "qk/container/function.h"
#include "zr/input/mouse_cursor.h"
#include "zr/platform/platform_host_i.h"
#include "zr/platform/platform_monitor.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zr {

class Context;
class PlatformIO;
class RendererI;
class RendererViewportI;
class ProcessEnv;

// What the native layer offers beyond its callbacks, looked up through
// functions so the framework needs none of its headers. Each may be empty.
struct PlatformHostServices {
    // The native window id a viewport shows (an X window), 0 for none.
    qk::Function<uintptr_t(Viewport*)> nativeWindow;
    // Shows a pointer shape (the framework's cursor numbering) over a window.
    qk::Function<void(Viewport*, int)> setCursor;
    // Shows a pointer the native layer loaded from a file over a window.
    qk::Function<void(Viewport*, void*)> setCustomCursor;
    qk::Function<std::string()> getClipboardText;
    qk::Function<void(std::string_view)> setClipboardText;
    // Asks for the text without waiting (at most that many bytes); the
    // answer comes through invokeClipboardText with the id.
    qk::Function<ClipboardTextAsk(uint64_t, size_t, std::string&)> requestClipboardText;
    // Optional beside the two above: files as text and as a URI list.
    qk::Function<void(std::string_view text, std::string_view uriList)> setClipboardFiles;
    // The screens as they are now; asked when they change.
    qk::Function<std::vector<PlatformMonitor>()> monitors;
    // Whether a widget that takes text has a viewport's keys, and that the
    // framework ended the composition typed there.
    qk::Function<void(Viewport*, bool, bool)> textFocus;
};

// The framework's side of the native backend: each native callback goes to
// the matching input entry point of the process's PlatformIO, window
// changes reach the viewport records, and every frame runs the process
// frame, draws the viewports that painted into their windows through the
// renderer and hands the cursor on. App thread only.
class PlatformHost : public PlatformHostI {
public:
    // The renderer draws and shows the windows; null runs frames without
    // drawing. windows is usually the same object as renderer.
    PlatformHost(ProcessEnv& env, RendererI* renderer, RendererViewportI* windows);
    ~PlatformHost() override;
    PlatformHost(const PlatformHost&) = delete;
    PlatformHost& operator=(const PlatformHost&) = delete;

    // Installs the native services; the clipboard goes to PlatformIO.
    void setServices(PlatformHostServices services);
    // Lets go of a viewport's window in the renderer before the native
    // window goes.
    void releaseWindow(Viewport* vp);
    // The same for every viewport of a context about to go: besides its
    // main window, a tooltip, menu or dialog may still be open.
    void releaseWindows(Context* ctx);
    // Windows drawn since construction.
    uint64_t getWindowsDrawn() const { return windowsDrawn; }

    void invokeKey(Viewport* vp, int32_t key, bool repeat, uint32_t modifiers, bool down, int character,
                   int unshiftedCharacter, int32_t physicalKey, bool capsLock) override;
    void invokeChar(Viewport* vp, int codePoint, bool repeat, uint32_t modifiers) override;
    void invokeMarkedText(Viewport* vp, std::string_view text) override;
    void invokeMouseMove(Viewport* vp, qk::Vec2T<int> pos, uint32_t modifiers) override;
    void invokeMouseButton(Viewport* vp, qk::Vec2T<int> pos, int32_t button, bool down,
                           uint32_t modifiers) override;
    void invokeMouseWheel(Viewport* vp, qk::Vec2T<int> pos, uint32_t modifiers,
                          qk::Vec2T<float> delta) override;
    void invokeMouseLeave(Viewport* vp) override;
    void invokeTouch(Viewport* vp, int phase, qk::Vec2T<int> pos, uint64_t touchId,
                     uint32_t modifiers) override;
    void invokeTouchpadGesture(Viewport* vp, int gesture, qk::Vec2T<float> value, float scale,
                               uint32_t modifiers) override;
    void invokeDragEnter(Viewport* vp, std::span<const qk::ImmutableString> paths,
                         qk::Vec2T<int> pos) override;
    void invokeDragOver(Viewport* vp, qk::Vec2T<int> pos) override;
    void invokeDragLeave(Viewport* vp) override;
    void invokeDropRefused(Viewport* vp, qk::Vec2T<int> pos, std::string_view why) override;
    void invokeFileDragEnded(Viewport* vp) override;
    void invokeDropFiles(Viewport* vp, std::span<const qk::ImmutableString> paths,
                         qk::Vec2T<int> pos) override;
    void invokePlatformWindowFocusChanged(Viewport* vp, bool focused) override;
    void invokePlatformWindowVisibilityChanged(Viewport* vp, bool visible) override;
    void invokePlatformWindowClose(Viewport* vp) override;
    void invokePlatformWindowMoved(Viewport* vp, qk::Vec2T<int> pos) override;
    void invokePlatformWindowModeChanged(Viewport* vp, int mode) override;
    void invokePlatformWindowResized(Viewport* vp, qk::Vec2T<int> size, qk::Vec2T<int> framebufferSize,
                                     float scale) override;
    void invalidateViewport(Viewport* vp) override;
    void invokePlatformWindowExposed(Viewport* vp, std::span<const qk::RectT<int>> boxes) override;
    void invokeFileDialogClosed(platform::FileDialogKind kind, platform::DialogStatus status,
                                std::span<const qk::ImmutableString> paths) override;
    void invokeMessageBoxClosed(platform::MessageBoxButton button) override;
    void invokeClipboardText(uint64_t id, const ClipboardTextResult& result) override;
    void invokeMenuClosed(const platform::NativeMenuSelection& selection) override;
    void invokeMonitorsChanged() override;
    void invokeColorSchemeChanged(css::ColorScheme scheme) override;
    // A window the native side opened for a context (a plug-in editor)
    // shows that context's main viewport; one for data no context carries
    // gets a context of its own, which goes with the window.
    Viewport* viewportForNativeWindow(uint16_t handle, void* userPointer) override;
    void platformWindowDestroyed(Viewport* vp) override;
    // Hands a context over to its window: it is finalised and destroyed when
    // the window goes, or by destroyWindowContexts.
    void adoptWindowContext(Context* ctx);
    void destroyWindowContexts();
    // The process frame, then drawing; the wait the framework allows in ms
    // (0 while anything moves), or -1 once every context wants to close.
    PointerLockRequest takePointerLockRequest() override;
    uint32_t dropEffect() const override;
    void setKeyLayoutCharFunction(KeyLayoutCharFn fn) override;
    int frame() override;
    bool framePresented() const override { return presented; }
    bool verticalSync() const override;
    std::span<const PlatformMonitor> knownMonitors() const override;
    bool isActiveViewport(const Viewport* vp) const override;

private:
    void drawWindows();
    void applyCursor();
    void destroyWindowContext(Context* ctx);

    ProcessEnv& env;
    PlatformIO& io;
    RendererI* renderer;
    RendererViewportI* windows;
    PlatformHostServices services;
    // The cursor last handed on and its viewport; -1 before the first.
    Viewport* cursorViewport = nullptr;
    MouseCursor cursor{-1};
    uint64_t windowsDrawn = 0;
    bool presented = false;
    std::vector<Context*> windowContexts;
    // Boxes of windows to show again at the next frame, by viewport.
    struct Exposure {
        Viewport* viewport;
        qk::RectT<int> box;
    };
    std::vector<Exposure> exposures;
    std::vector<qk::RectT<int>> exposedBoxes; // one viewport's, reused
};

} // namespace zr
