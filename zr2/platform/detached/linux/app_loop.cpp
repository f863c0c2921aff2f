/*
 * Runs the application's main loop and turns queued platform records into AppI callbacks.
 * processWindowEvents polls a batch belonging to one window, and dispatch brings the shared input
 * state and that window's slot in s_window up to date, mostly before calling the application, so
 * callbacks see current values. The slot is then copied out to the caller. Serials of the latest
 * press and drag are kept on the side for other code to query.
 */
#include "detached/linux/app_loop.h"

#include "detached/linux/context.h"
#include "detached/linux/input.h"

namespace detached {

WindowState s_window[kMaxWindows];
WindowHandle s_mainWindow = kNoWindow;

namespace {

std::string s_currentDir;
LoopCounters s_loopCounters;
DisplayLostHandler s_displayLost = nullptr;
void* s_displayLostData = nullptr;

// Handles at or above kMaxWindows share one scratch slot, so dispatch can write through the
// reference without a check. Its contents carry over between such records and describe no
// particular window.
WindowState& windowOf(WindowHandle handle) {
    static WindowState spare;
    return handle < kMaxWindows ? s_window[handle] : spare;
}

// Left button only. Press 7 going down sets both to 7; its release leaves s_takenPress at 7 and
// returns s_heldPress to 0.
uint32_t s_takenPress = 0;
uint32_t s_heldPress = 0;

void dispatchMouse(AppI* app, const MouseEvent& e, WindowState& w, bool mouseLocked) {
    if (e.move) {
        inputSetMousePos(e.x, e.y, e.wheelX, e.wheelY);
        app->onMouseMove(e.handle, e.x, e.y, e.wheelX, e.wheelY, e.modifiers);
    } else {
        // Both serials are stored before onMouseButton, so the callback can already ask for the
        // press it is handling.
        if (e.button == MouseButton::Left && e.down)
            s_takenPress = e.press;
        if (e.button == MouseButton::Left)
            s_heldPress = e.down ? e.press : 0;
        inputSetMouseButtonState(e.button, e.down ? 1 : 0);
        app->onMouseButton(e.handle, e.x, e.y, e.button, e.down, e.modifiers);
    }
    // While the mouse is locked, input state and callbacks still get the record, but the window's
    // slot keeps its last unlocked position, wheel and buttons.
    if (mouseLocked)
        return;
    if (e.move) {
        w.mouseX = e.x;
        w.mouseY = e.y;
        w.wheelX = e.wheelX;
        w.wheelY = e.wheelY;
    } else if (e.button != MouseButton::None && e.button < MouseButton::Count) {
        // None and values from Count upward have no entry in the array.
        w.buttons[static_cast<int>(e.button)] = e.down ? 1 : 0;
    }
}

void dispatchGesture(AppI* app, const TouchPadEvent& e) {
    WindowHandle h = e.handle;
    switch (e.gesture) {
    case Gesture::PanStart: app->onTouchpadGesturePanStart(h, e.x, e.y, e.modifiers); break;
    case Gesture::PanMove: app->onTouchpadGesturePanMove(h, e.dx, e.dy, e.modifiers); break;
    case Gesture::PanRelease: app->onTouchpadGesturePanRelease(h); break;
    case Gesture::ZoomStart: app->onTouchpadGestureZoomStart(h, e.x, e.y); break;
    case Gesture::ZoomBy: app->onTouchpadGestureZoomBy(h, e.scale, e.centreX, e.centreY); break;
    case Gesture::ZoomRelease: app->onTouchpadGestureZoomRelease(h); break;
    case Gesture::Stop: app->onTouchpadGestureStop(h, e.x, e.y); break;
    }
}

uint32_t s_takenDragSerial = 0;

void dispatchDrag(AppI* app, const DragDropEvent& e) {
    // A zero serial leaves the last known one in place. Stored ahead of the callback so that
    // takenDragSerial already answers for this record.
    if (e.serial != 0)
        s_takenDragSerial = e.serial;
    switch (e.phase) {
    case DragPhase::Enter: app->onDragEnter(e.handle, e.paths, e.x, e.y); break;
    case DragPhase::Over: app->onDragOver(e.handle, e.x, e.y); break;
    case DragPhase::Leave: app->onDragLeave(e.handle); break;
    case DragPhase::Drop: app->onDropFiles(e.handle, e.paths, e.x, e.y); break;
    case DragPhase::Refused: app->onDropRefused(e.handle, e.x, e.y, e.refusal); break;
    }
}

// Losing focus lets go of every held key first, so that nothing stays
// pressed in the framework while another window has the keyboard.
void releaseHeldKeys(AppI* app, WindowHandle h) {
    // Each key still down gets a key-up carrying the modifiers stored with it. The input state is
    // only read here, so it still shows these keys as held during the callbacks.
    for (int k = 0; k < kKeyCount; ++k) {
        Modifier stored = 0;
        if (inputGetKeyState(Key(k), &stored))
            app->onKey(h, Key(k), stored, false, false, 0, 0, Key::None);
    }
    // A neutral key-up and a single zero byte follow the real releases. The reset has to come
    // last, since the loop above finds the held keys in the state it clears.
    app->onKey(h, Key::None, 0, false, false, 0, 0, Key::None);
    const uint8_t zero = 0;
    app->onChar(h, 1, &zero, 0, false);
    inputResetKeyboard();
}

// The casts rely on kind matching the record's actual type; a new kind needs both its own record
// type and a case here.
void dispatch(AppI* app, const Event& event, bool mouseLocked) {
    WindowHandle h = event.handle;
    WindowState& w = windowOf(h);
    switch (event.kind) {
    case EventKind::GamepadAxis: {
        auto& e = static_cast<const GamepadAxisEvent&>(event);
        inputSetGamepadAxis(e.gamepad, e.axis, e.value);
        break;
    }
    case EventKind::Char: {
        auto& e = static_cast<const CharEvent&>(event);
        w.handle = h;
        inputChar(e.byteCount, e.bytes);
        app->onChar(h, e.byteCount, e.bytes, e.modifiers, e.repeat != 0);
        break;
    }
    case EventKind::Key: {
        auto& e = static_cast<const KeyEvent&>(event);
        w.handle = h;
        inputSetKeyState(e.key, e.modifiers, e.down != 0);
        app->onKey(h, e.key, e.modifiers, e.down != 0, e.repeat, e.character, e.unshiftedCharacter,
                   e.physicalKey);
        break;
    }
    case EventKind::Touch: {
        auto& e = static_cast<const TouchEvent&>(event);
        w.handle = h;
        app->onTouch(h, e.phase, e.x, e.y, e.touchId, e.modifiers);
        break;
    }
    case EventKind::TouchPad:
        w.handle = h;
        dispatchGesture(app, static_cast<const TouchPadEvent&>(event));
        break;
    case EventKind::Close: app->onClose(h); break;
    case EventKind::Repaint: app->onRepaint(h, static_cast<const RepaintEvent&>(event).boxes); break;
    case EventKind::Mouse:
        w.handle = h;
        dispatchMouse(app, static_cast<const MouseEvent&>(event), w, mouseLocked);
        break;
    case EventKind::MouseLeave: app->onMouseLeave(h); break;
    case EventKind::SizeMove: {
        auto& e = static_cast<const SizeMoveEvent&>(event);
        w.handle = h;
        // Only the fields the record carries are replaced; the user pointer, native handle and
        // mouse state of the slot survive. All are written before the callback, which receives the
        // slot itself.
        w.width = e.width;
        w.height = e.height;
        w.framebufferWidth = e.framebufferWidth;
        w.framebufferHeight = e.framebufferHeight;
        w.x = e.x;
        w.y = e.y;
        w.dpi = e.dpi;
        w.mode = e.mode;
        w.stateValid = e.stateValid;
        w.answeredSizeRequest = e.answeredSizeRequest;
        app->onSizeMove(h, w);
        break;
    }
    case EventKind::WindowCreate: {
        auto& e = static_cast<const WindowCreateEvent&>(event);
        // Replaces the whole slot, dropping whatever an earlier window with this handle left
        // there. The handle is set afterwards because the copy overwrites it.
        w = e.state;
        w.handle = h;
        app->onCreateWindow(h, w, e.edgeInset, e.borderStyle);
        break;
    }
    case EventKind::WindowDestroy: {
        auto& e = static_cast<const WindowDestroyEvent&>(event);
        w.handle = h;
        w.nativeWindowHandle = e.nativeWindowHandle;
        app->onDestroyWindow(h);
        // Needs the user pointer, which is still in the slot: processWindowEvents clears it only
        // after the batch, once the native handle is null.
        notifyDeleted(h, w.userPointer);
        break;
    }
    case EventKind::DragDrop: dispatchDrag(app, static_cast<const DragDropEvent&>(event)); break;
    case EventKind::FileDragEnded: app->onFileDragEnded(h, static_cast<const FileDragEndedEvent&>(event).drag); break;
    case EventKind::FocusChanged:
        if (static_cast<const FocusChangedEvent&>(event).focused) {
            app->onFocusChanged(h, true);
        } else {
            releaseHeldKeys(app, h);
            app->onFocusChanged(h, false);
        }
        break;
    case EventKind::MonitorsChanged: app->onMonitorChanged(); break;
    case EventKind::TextFocusCheck:
        if (Context* context = Context::current())
            context->textFocusCheckDue(h);
        break;
    case EventKind::TextInput: {
        auto& e = static_cast<const TextEvent&>(event);
        w.handle = h;
        app->onTextInput(h, e.text.data(), e.text.size());
        break;
    }
    case EventKind::MarkedText: {
        auto& e = static_cast<const TextEvent&>(event);
        w.handle = h;
        app->onMarkedText(h, e.text.data(), e.text.size());
        break;
    }
    case EventKind::FileDialog: {
        auto& e = static_cast<const FileDialogEvent&>(event);
        app->onFileDialog(h, e.dialogKind, e.status, e.paths);
        break;
    }
    case EventKind::MessageBoxClosed:
        app->onMessageBoxClosed(static_cast<const MessageBoxClosedEvent&>(event).button);
        break;
    case EventKind::ClipboardText: {
        auto& e = static_cast<const ClipboardTextEvent&>(event);
        app->onClipboardText(h, e.requestId, e.status, e.text);
        break;
    }
    case EventKind::MenuClosed: app->onMenuClosed(static_cast<const MenuClosedEvent&>(event).selection); break;
    case EventKind::Visibility:
        app->onVisibilityChanged(h, static_cast<const VisibilityEvent&>(event).visible != 0);
        break;
    // Exit and DisplayLost do not get this far, as processWindowEvents handles them itself.
    default: break;
    }
}

} // namespace

int runApp(AppI* app, int argc, char** argv, const AppInitArgs& args) {
    app->init(argc, argv, args);
    // Takes no records by itself: the application has to call processWindowEvents, typically from
    // update, or nothing is dispatched.
    while (app->update()) {
    }
    return app->shutdown();
}

bool processWindowEvents(AppI* app, WindowState& state, int timeoutMs) {
    // Read once per batch, so a callback that locks or unlocks the mouse affects slot updates from
    // the next call on.
    const bool mouseLocked = inputIsMouseLocked();
    WindowHandle filter = kNoWindow;
    int wait = timeoutMs;
    ++s_loopCounters.passes;
    // With timeoutMs 16 and a first record from window 2, the first poll accepts any window and
    // may wait 16; later polls ask for window 2 with a wait of 0, until none is returned.
    while (Event* event = poll(filter, wait)) {
        if (event->kind == EventKind::Exit || event->kind == EventKind::DisplayLost) {
            // Kept in a local because the record must not be read after release. This path returns
            // before the copy below, so state stays untouched even if earlier records of the batch
            // were dispatched.
            const bool lost = event->kind == EventKind::DisplayLost;
            release(event);
            if (lost && s_displayLost)
                s_displayLost(s_displayLostData);
            return true;
        }
        // One batch: the first record's window only, and no more waiting.
        filter = event->handle;
        wait = 0;
        dispatch(app, *event, mouseLocked);
        release(event);
    }
    // Counts passes that were allowed to wait and ended without a window to report.
    if (filter == kNoWindow && timeoutMs != 0)
        ++s_loopCounters.timeouts;
    // When no window was named, or its handle lies outside the table, the caller's state is left
    // as it was.
    if (filter != kNoWindow && filter < kMaxWindows) {
        WindowState& w = s_window[filter];
        // Done before the copy, so neither the slot nor the caller keeps a user pointer for a
        // window without a native handle.
        if (!w.nativeWindowHandle)
            w.userPointer = nullptr;
        state = w;
        // Only the main window sets the mouse resolution, in framebuffer pixels rather than window
        // units.
        if (filter == s_mainWindow)
            inputSetMouseResolution(uint16_t(w.framebufferWidth), uint16_t(w.framebufferHeight));
    }
    return false;
}

int main(int argc, char** argv, const AppInitArgs& args, AppMain appMain) {
    inputInit();
    // Input is set up before the application starts and shut down after it returns. A null appMain
    // gives result 0 but still goes through both.
    int result = appMain ? appMain(argc, argv, args) : 0;
    setCurrentDir(nullptr);
    inputShutdown();
    return result;
}

void setDisplayLostHandler(DisplayLostHandler handler, void* data) {
    // Handler and data belong together and are stored without a lock, so set them on the thread
    // that runs processWindowEvents. A null handler turns the notice off; the loop still ends.
    s_displayLost = handler;
    s_displayLostData = data;
}

uint32_t takenDragSerial() {
    return s_takenDragSerial;
}

uint32_t takenPress() {
    return s_takenPress;
}

uint32_t heldPress() {
    return s_heldPress;
}

LoopCounters loopCounters() {
    // Returned by value: a snapshot that later passes do not change.
    return s_loopCounters;
}

void setCurrentDir(const char* path) {
    // Only records the text and leaves the process's working directory alone. Null is stored as an
    // empty string, since assigning a null pointer to std::string is undefined.
    s_currentDir = path ? path : "";
}

const std::string& getCurrentDir() {
    // The reference follows later setCurrentDir calls; copy the string to keep the present value.
    return s_currentDir;
}

} // namespace detached
