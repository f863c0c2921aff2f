#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "detached/linux/keys.h"
#include "detached/linux/selection_reader.h"
#include "detached/linux/window_state.h"
#include "qk/math/edge_inset.h"
#include "zr/platform/file_dialog_params.h"
#include "zr/platform/message_box_params.h"
#include "zr/platform/native_menu_request.h"

namespace detached {

// Record kinds. The numbers are fixed; 3 and 15 have no record.
enum class EventKind : int32_t {
    GamepadAxis = 0,
    Char = 1,
    Exit = 2,
    Key = 4,
    Touch = 5,
    TouchPad = 6,
    Close = 7,
    Repaint = 8,
    Update = 9,
    Mouse = 10,
    MouseLeave = 11,
    SizeMove = 12,
    WindowCreate = 13,
    WindowDestroy = 14,
    FileDialog = 16,
    DragDrop = 17,
    FocusChanged = 18,
    MonitorsChanged = 19,
    TextInput = 20,
    MarkedText = 21,
    MessageBoxClosed = 22,
    MenuClosed = 23,
    Visibility = 24,
    // The X server went away; the exit record follows.
    DisplayLost = 25,
    ClipboardText = 26,
    FileDragEnded = 27,
    // After a click that gave an editor's window the focus: the app thread's
    // next word on the window's text input says whether a field took it.
    TextFocusCheck = 28,
};

// One record from the main thread to the app thread. The poster allocates
// it, the consumer deletes it with release().
struct Event {
    Event(EventKind kind, WindowHandle handle) : kind(kind), handle(handle) {}
    virtual ~Event() = default;
    EventKind kind;
    WindowHandle handle;
};

struct GamepadAxisEvent : Event {
    GamepadAxisEvent() : Event(EventKind::GamepadAxis, kNoWindow) {}
    int32_t axis = 0;
    int32_t value = 0;
    uint16_t gamepad = 0;
};

struct CharEvent : Event {
    explicit CharEvent(WindowHandle h) : Event(EventKind::Char, h) {}
    uint8_t byteCount = 0;
    uint8_t bytes[4] = {};
    Modifier modifiers = 0;
    uint8_t repeat = 0;
};

struct KeyEvent : Event {
    explicit KeyEvent(WindowHandle h) : Event(EventKind::Key, h) {}
    Key key = Key::None;
    Modifier modifiers = 0;
    uint8_t down = 0;
    bool repeat = false;
    int32_t character = 0;
    int32_t unshiftedCharacter = 0;
    Key physicalKey = Key::None;
};

enum class TouchPhase : int32_t { Down = 0, Up = 1, Move = 2, Cancel = 3 };

struct TouchEvent : Event {
    explicit TouchEvent(WindowHandle h) : Event(EventKind::Touch, h) {}
    TouchPhase phase = TouchPhase::Down;
    int32_t x = 0;
    int32_t y = 0;
    int32_t touchId = 0;
    Modifier modifiers = 0;
};

enum class Gesture : int32_t {
    PanStart = 0, PanMove = 1, PanRelease = 2, ZoomStart = 3, ZoomBy = 4, ZoomRelease = 5, Stop = 6
};

struct TouchPadEvent : Event {
    explicit TouchPadEvent(WindowHandle h) : Event(EventKind::TouchPad, h) {}
    Gesture gesture = Gesture::PanStart;
    int32_t x = 0;
    int32_t y = 0;
    int32_t dx = 0;
    int32_t dy = 0;
    float scale = 1;
    float centreX = 0;
    float centreY = 0;
    Modifier modifiers = 0;
};

struct MouseEvent : Event {
    explicit MouseEvent(WindowHandle h) : Event(EventKind::Mouse, h) {}
    int32_t x = 0;
    int32_t y = 0;
    float wheelX = 0;
    float wheelY = 0;
    MouseButton button = MouseButton::None;
    bool down = false;
    bool move = false;
    Modifier modifiers = 0;
    // A press of the left button: its number, by which a file drag it
    // starts names it.
    uint32_t press = 0;
};

struct SizeMoveEvent : Event {
    explicit SizeMoveEvent(WindowHandle h) : Event(EventKind::SizeMove, h) {}
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t framebufferWidth = 0;
    uint32_t framebufferHeight = 0;
    uint32_t dpi = 96;
    int32_t x = 0;
    int32_t y = 0;
    WindowMode mode = WindowMode::Normal;
    uint8_t stateValid = 1;
    uint32_t answeredSizeRequest = 0;
};

struct WindowCreateEvent : Event {
    explicit WindowCreateEvent(WindowHandle h) : Event(EventKind::WindowCreate, h) {}
    WindowState state;
    qk::EdgeInset edgeInset;
    BorderStyle borderStyle = BorderStyle::Standard;
};

struct WindowDestroyEvent : Event {
    explicit WindowDestroyEvent(WindowHandle h) : Event(EventKind::WindowDestroy, h) {}
    void* nativeWindowHandle = nullptr;
    void* reserved = nullptr;
};

// Refused: a drop whose files could not be had; refusal says why.
enum class DragPhase : int32_t { Enter = 0, Over = 1, Leave = 2, Drop = 3, Refused = 4 };

struct DragDropEvent : Event {
    explicit DragDropEvent(WindowHandle h) : Event(EventKind::DragDrop, h) {}
    DragPhase phase = DragPhase::Enter;
    int32_t x = 0;
    int32_t y = 0;
    std::vector<std::string> paths;
    // Names the record whose answer the drag's source waits for; 0 for none.
    uint32_t serial = 0;
    std::string refusal;
};

// A file drag out of our windows ended, however it did; drag is the id
// its start was given.
struct FileDragEndedEvent : Event {
    FileDragEndedEvent(WindowHandle h, uint32_t drag) : Event(EventKind::FileDragEnded, h), drag(drag) {}
    uint32_t drag;
};

struct FocusChangedEvent : Event {
    explicit FocusChangedEvent(WindowHandle h) : Event(EventKind::FocusChanged, h) {}
    uint8_t focused = 0;
};

// Committed text (TextInput) or the composition in progress (MarkedText).
struct TextEvent : Event {
    TextEvent(EventKind kind, WindowHandle h) : Event(kind, h) {}
    std::string text;
};

// A part of the window whose pixels the server lost (another window
// covered it and went), in window pixels from the top left.
struct ExposedBox {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The parts to show again from the picture the window last presented.
struct RepaintEvent : Event {
    explicit RepaintEvent(WindowHandle h) : Event(EventKind::Repaint, h) {}
    std::vector<ExposedBox> boxes;
};

struct VisibilityEvent : Event {
    explicit VisibilityEvent(WindowHandle h) : Event(EventKind::Visibility, h) {}
    uint8_t visible = 1;
};

// The answer of a file dialog: its kind, how it ended and the chosen paths
// (UTF-8; the single-path kinds always carry one, empty when cancelled).
struct FileDialogEvent : Event {
    explicit FileDialogEvent(WindowHandle h) : Event(EventKind::FileDialog, h) {}
    zr::platform::FileDialogKind dialogKind = zr::platform::FileDialogKind::OpenFile;
    zr::platform::DialogStatus status = zr::platform::DialogStatus::NotShown;
    std::vector<std::string> paths;
};

struct MessageBoxClosedEvent : Event {
    explicit MessageBoxClosedEvent(WindowHandle h) : Event(EventKind::MessageBoxClosed, h) {}
    zr::platform::MessageBoxButton button = zr::platform::MessageBoxButton::None;
};

struct MenuClosedEvent : Event {
    explicit MenuClosedEvent(WindowHandle h) : Event(EventKind::MenuClosed, h) {}
    zr::platform::NativeMenuSelection selection;
};

// The answer to a request for the clipboard's text made without waiting.
struct ClipboardTextEvent : Event {
    explicit ClipboardTextEvent(WindowHandle h) : Event(EventKind::ClipboardText, h) {}
    uint64_t requestId = 0;
    SelectionReadStatus status = SelectionReadStatus::Refused;
    std::string text;  // UTF-8: whole, or the first part of a text too large
};

// From the app thread back to the main thread: the app thread has let go
// of a destroyed window.
struct DeleteConfirmationEvent {
    uint32_t handle = kNoWindow;
    void* userPointer = nullptr;
};

} // namespace detached
