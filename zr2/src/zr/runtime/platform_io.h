#pragma once

#include "qk/math/vec2.h"
#include "qk/string/immutable_string.h"
#include "zr/input/input_types.h"
#include "zr/input/mouse_cursor.h"
#include "zr/platform/platform_monitor.h"
#include "zr/runtime/clipboard_text_reads.h"
#include "zr/runtime/frame_cost.h"
#include "zr/runtime/input_event.h"
#include "zr/widget/widget_listener.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zr {

namespace css {
enum class ColorScheme : uint8_t;
}
enum class MessageBoxButton : int;
class Context;
class ProcessEnv;
class RendererI;
class ZRWidget;
struct InputState;
struct Viewport;

// What PlatformIO needs of the in-app drag and drop to turn files dragged in
// from other applications into drags. The drag library installs it when it
// is part of the program; without it such drags are only pointer moves.
struct FileDragHooks {
    // Starts a drag of the paths from source; the drag's handler holds the
    // pointer capture afterwards.
    void (*start)(ZRWidget* source, std::span<const qk::ImmutableString> paths) = nullptr;
    bool (*isHandler)(const ZRWidget* widget) = nullptr;
    void (*move)(ZRWidget* handler, qk::Vec2T<int> rootPosition) = nullptr;
    void (*drop)(ZRWidget* handler, qk::Vec2T<int> rootPosition) = nullptr;
    // Ends the drag with a drop that carries no files, only why none came.
    void (*refuse)(ZRWidget* handler, qk::Vec2T<int> rootPosition, std::string_view why) = nullptr;
    void (*cancel)(ZRWidget* handler) = nullptr;
    uint32_t (*dropEffect)(ZRWidget* handler) = nullptr;
};

// The surface between the native layer and the framework. The native layer
// reports input and window events through the invoke entry points; while
// buffering is on they are stored (bursts of moves and wheel steps merged)
// and run at the start of the next process frame, each with its viewport's
// context current.
class PlatformIO {
public:
    explicit PlatformIO(ProcessEnv& env) : env(env) {}
    ~PlatformIO();
    PlatformIO(const PlatformIO&) = delete;
    PlatformIO& operator=(const PlatformIO&) = delete;

    // Platform windows stay allowed only when the renderer has every
    // capability bit that platform viewports require.
    void applyRendererCaps(const RendererI* renderer, uint32_t requiredViewportCaps);
    void reset();

    // ---- Entry points ----------------------------------------------------------------
    void invokeMouseButton(Viewport* vp, qk::Vec2T<int> pos, MouseButton button, bool down, ModifierKeys mods);
    void invokeMouseWheel(Viewport* vp, qk::Vec2T<int> pos, qk::Vec2T<float> delta, ModifierKeys mods);
    void invokeMouseMove(Viewport* vp, qk::Vec2T<int> pos, ModifierKeys mods);
    void invokeMouseLeave(Viewport* vp);
    void invokeMouseCancel(Viewport* vp);
    void invokeKey(Viewport* vp, Key key, bool repeat, ModifierKeys mods, bool down, int nativeCode, int character,
                   Key layoutKey);
    void invokeChar(Viewport* vp, int character, bool flag, ModifierKeys mods);
    void invokeAllKeysUp(Viewport* vp);
    void invokeTouchDown(Viewport* vp, qk::Vec2T<int> pos, uint64_t touchId, ModifierKeys mods);
    void invokeTouchUp(Viewport* vp, qk::Vec2T<int> pos, uint64_t touchId, ModifierKeys mods);
    void invokeTouchMove(Viewport* vp, qk::Vec2T<int> pos, uint64_t touchId, ModifierKeys mods);
    void invokeTouchCancel(Viewport* vp);
    void invokeTouchCancel(Viewport* vp, uint64_t touchId);
    void invokeTouchpadGesturePanStart(Viewport* vp, qk::Vec2T<int> pos, ModifierKeys mods);
    void invokeTouchpadGesturePanMove(Viewport* vp, qk::Vec2T<int> delta, ModifierKeys mods);
    void invokeTouchpadGesturePanRelease(Viewport* vp);
    void invokeTouchpadGestureZoomStart(Viewport* vp, qk::Vec2T<int> pos);
    void invokeTouchpadGestureZoomBy(Viewport* vp, float factor, qk::Vec2T<float> centre);
    void invokeTouchpadGestureZoomRelease(Viewport* vp);
    void invokeTouchpadGestureStop(Viewport* vp, qk::Vec2T<int> pos);
    void invokePlatformWindowFocusChanged(Viewport* vp, bool focused);
    void invokePlatformWindowVisibilityChanged(Viewport* vp, bool visible);
    // mode: 0 normal, 1 minimised, 2 maximised, 3 full screen.
    void invokePlatformWindowModeChanged(Viewport* vp, int mode);
    void invokePlatformWindowMoved(Viewport* vp);
    void invokePlatformWindowRaised(Viewport* vp);
    void invokePlatformWindowClose(Viewport* vp);
    void invokeStopWindowMove(Viewport* vp);
    // Not buffered: every context hears these at once, once the process
    // environment is up.
    void invokeMonitorsChanged();
    void invokeColorSchemeChanged(css::ColorScheme scheme);
    // Answers of native dialogs go to the current context. Not buffered.
    // shown is false when the platform had no dialog to offer.
    void invokeFileDialogClosed(bool accepted, std::span<const qk::ImmutableString> paths, bool shown = true);
    void invokeMessageBoxClosed(MessageBoxButton button);
    // The outgoing file drag the viewport's context started has ended.
    void invokeFileDragEnded(Viewport* vp);
    // Files dragged over a window from another application become an
    // in-app drag. Not buffered: what was buffered before runs first.
    void invokeDragEnter(Viewport* vp, std::span<const qk::ImmutableString> paths, qk::Vec2T<int> pos,
                         ModifierKeys mods);
    void invokeDragOver(Viewport* vp, qk::Vec2T<int> pos, ModifierKeys mods);
    void invokeDragLeave(Viewport* vp);
    // Without a drag running, the drop starts one first.
    void invokeDropFiles(Viewport* vp, std::span<const qk::ImmutableString> paths, qk::Vec2T<int> pos);
    // A drop from another program whose files could not be had: the widget
    // beneath gets a drop of no files that says why.
    void invokeDropRefused(Viewport* vp, qk::Vec2T<int> pos, std::string_view why);
    static void setFileDragHooks(const FileDragHooks& hooks);
    // Asks the native layer to poll the window's visibility, or to stop;
    // only a change reaches it.
    void setWantVisibilityPolling(Viewport* vp, bool want);

    // Never buffered.
    bool invokeShortcut(Viewport* vp, Key key, ModifierKeys mods, bool down, int character);
    void invokeMarkedText(Viewport* vp, std::string_view text);
    void invokeKeyAtPosition(Viewport* vp, Key key, bool repeat, ModifierKeys mods, bool down);

    // ---- Buffer ----------------------------------------------------------------------
    void setInputBufferingEnabled(bool enabled);
    bool isInputBufferingEnabled() const { return bufferingEnabled; }
    void flushInputBuffer();
    void executeInputEvent(const InputEvent& event);
    static bool isViewportLive(const Viewport* vp);
    void dropBufferedEventsForViewport(const Viewport* vp);
    // A viewport going away: its buffered events go, and no pointer lock,
    // warp or cursor request keeps pointing at it.
    void forgetViewport(const Viewport* vp);
    const std::vector<InputEvent>& bufferedEvents() const { return events; }

    // The process frame: runs the buffered events, every context's
    // preframe and frame, and leaves for the native layer the wait
    // time-out, the cursor, the closing contexts and the text-input state.
    void frame();
    // Zeroes the frame-cost record; the next frame starts it afresh.
    void resetFrameCost();
    void setMouseTarget(Viewport* vp);
    void setWantMouseLock(Viewport* vp, bool want);
    void requestPointerWarp(Viewport* vp, qk::Vec2T<int> rootPos);

    // ---- Keyboard questions ----------------------------------------------------------
    ModifierKeys sanitizeModifierKeys(Context* ctx, ModifierKeys mods, Key key, bool down);
    int keyLayoutChar(Key key) const;
    Key keyLayoutPosition(int character) const;
    bool wantsKeyInput(Viewport* vp);
    ZRWidget* getTextInputSink(Viewport* vp);
    // The focus of a context moved (or a frame ended): a composition whose
    // field no longer has the keys is over, and the native layer hears
    // which of the context's windows have a widget that takes text.
    void followTextFocus(Context* ctx);
    // Sends the due gamepad repeats of the current context as key presses.
    void updateGamepadRepeat(Viewport* mainViewport);
    int getNextGamepadRepeatTimeoutMs() const;

    // True when both Shift and Super are held.
    static bool shouldMouseEmulateTouch(ModifierKeys mods);

    ProcessEnv& env;
    uint32_t platformFeatures = 0x1;
    // Buffer swaps of the windows wait for the display's refresh.
    bool verticalSync = true;
    // CPU time of the automation driver's file work this frame, which the
    // frame's own cost leaves out.
    int64_t excludedFrameCostNs = 0;
    FrameCost frameCost;
    uint32_t rendererCaps = 0;
    bool platformWindowsAllowed = true;
    int immediateFrames = 0;
    int32_t (*keyLayoutCharFn)(Key key) = nullptr;
    Viewport* mouseLockViewport = nullptr;
    bool mouseLockActive = false;
    // Where the platform puts the pointer once the lock ends: a point in
    // the root coordinates of pointerWarpViewport.
    Viewport* pointerWarpViewport = nullptr;
    qk::Vec2T<int> pointerWarpRootPos;
    bool pointerWarpRequested = false;
    bool textInputActive = false;
    int32_t textInputCaret[4] = {0, 0, 0, 0};
    uint16_t mouseTargetContext = 0xFFFF;
    // The cursor to show after the frame and the viewport whose window
    // shows it: what the context that last had pointer input asked for.
    MouseCursor cursor;
    Viewport* cursorViewport = nullptr;
    // How many contexts want their main window gone after the last frame;
    // the native layer closes those windows and resets the count.
    uint32_t closingContexts = 0;
    bool allContextsClosing = false;
    // The handler of the file drag coming in from another application, and
    // the effect the native layer shows for it.
    WidgetSafePtrT<ZRWidget> dragHandler;
    uint32_t dropEffect = 0;
    // The platform's monitors, filled by the native layer.
    std::vector<PlatformMonitor> monitors;
    qk::Vec2T<int> lastPointerPos;
    ModifierKeys lastModifiers = 0;

    // Installed by the native layer; null means the process-local clipboard.
    void (*setClipboardTextFn)(void* user, std::string_view text) = nullptr;
    qk::ImmutableString (*getClipboardTextFn)(void* user) = nullptr;
    // Asks for the text without waiting; the answer comes through
    // invokeClipboardText with the same id, unless the platform knew the
    // text at once and gave it in `known`.
    ClipboardTextAsk (*requestClipboardTextFn)(void* user, uint64_t id, size_t maxBytes,
                                               std::string& known) = nullptr;
    // Files: their text for people and their text/uri-list for programs.
    void (*setClipboardFilesFn)(void* user, std::string_view text, std::string_view uriList) = nullptr;
    void* clipboardUser = nullptr;
    // Installed by the native layer: whether a widget that takes text has
    // the keys in a viewport's window, and that the composition typed there
    // was ended by the framework.
    void (*textFocusFn)(void* user, Viewport* vp, bool takesText, bool compositionEnded) = nullptr;
    void* textFocusUser = nullptr;
    ClipboardTextReads clipboardReads;
    // The platform's answer to requestClipboardTextFn; not buffered.
    void invokeClipboardText(uint64_t id, const ClipboardTextResult& result);

private:
    // True when the event was stored; false means run it now.
    bool buffer(const InputEvent& event);
    void dispatch(const InputEvent& event);
    void runBuffered();
    qk::Vec2T<int> toRoot(const Viewport* vp, qk::Vec2T<int> pos) const;
    void pointerEntry(Viewport* vp);
    // The root a pointer event goes to: the captured widget's, when that
    // lies in another viewport than the one the event came from, with pos
    // moved into it.
    ZRWidget* pointerRoot(Viewport* vp, qk::Vec2T<int>& pos) const;

    void _invokeMouseButton(const InputEvent& e);
    void _invokeMouseMove(const InputEvent& e);
    void _invokeMouseWheel(const InputEvent& e);
    void _invokeMouseLeave(Viewport* vp);
    void _invokeKey(Viewport* vp, Key key, bool repeat, ModifierKeys mods, bool down, int nativeCode,
                    int character, Key layoutKey);
    bool _invokeChar(Viewport* vp, int character, bool flag, ModifierKeys mods);
    void _invokeAllKeysUp(Viewport* vp);
    void _invokeTouch(const InputEvent& e);
    void _invokeTouchpad(const InputEvent& e);
    void gestureStop(InputState& input, ZRWidget* root, qk::Vec2T<int> pos);
    void _invokePlatformWindowFocusChanged(Viewport* vp, bool focused);
    void _invokePlatformWindowVisibilityChanged(Viewport* vp, bool visible);
    ZRWidget* liveDragHandler();
    void cancelDragHandler();
    void dragPointerMove(Viewport* vp, qk::Vec2T<int> pos, ModifierKeys mods);

    std::vector<InputEvent> events;
    bool bufferingEnabled = true;
    // The last button went down and no move came since: the next move
    // keeps a record of its own, since a drag may treat its first move
    // apart from the rest.
    bool pressAwaitsMove = false;
};

} // namespace zr
