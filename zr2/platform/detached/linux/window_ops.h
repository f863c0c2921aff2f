#pragma once

#include <cstdint>
#include <vector>

#include "detached/linux/window_state.h"

namespace detached {

// Window flags read at creation.
enum WindowFlags : uint32_t {
    kWindowNoTitleBar = 0x4,
    kWindowNoFocus = 0x8,
    kWindowFloating = 0x20,
    kWindowBorderless = 0x40,
    // A dialog that blocks its owner: transient for it and in the modal state.
    kWindowModal = 0x80,
    kWindowAuxiliary = 0x100,
    kWindowTransparent = 0x200,
    kWindowClickThrough = 0x400,
};

// What a window is to the desktop, as EWMH names the kinds; carried in the
// creation flags' top byte. The transient kinds (all but Normal and Dialog)
// are left to us: no window manager frames, places or focuses them.
enum class WindowType : uint32_t { Normal = 0, Dialog, Tooltip, PopupMenu, DropdownMenu, Combo, Popup };
inline constexpr uint32_t kWindowTypeShift = 24;
constexpr uint32_t windowTypeFlags(WindowType type) {
    return uint32_t(type) << kWindowTypeShift;
}
constexpr WindowType windowTypeOf(uint32_t flags) {
    return WindowType(flags >> kWindowTypeShift);
}
constexpr bool isTransient(WindowType type) {
    return type != WindowType::Normal && type != WindowType::Dialog;
}

enum class WindowShow : int32_t {
    Hide = 0, ShowActivate = 1, ShowNoActivate = 2, Minimise = 3, Minimise2 = 4, Maximise = 5, Restore = 6
};

// How a titled window shows its title bar. X draws nothing over a window's
// content, so Transparent keeps the window manager's title bar above it.
enum class TitleBar : int32_t { Native = 0, Hidden = 1, Transparent = 2 };

// One screen; positions from the top left of the whole X screen.
struct Monitor {
    uintptr_t nativeHandle = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t visibleX = 0, visibleY = 0, visibleWidth = 0, visibleHeight = 0;
    int32_t dpi = 96;
    bool primary = false;
};

// Window operations for the app thread. Commands are queued to the main
// thread and return at once; a command whose window is gone by the time it
// runs does nothing. Queries wait for the main thread and must not be made
// on it. What changes on the X side comes back as records.
// x or y of INT_MIN: centred in that direction.
WindowHandle createWindow(int x, int y, int width, int height, int dpi, WindowHandle parent, void* userPointer,
                          uint32_t flags, const char* title);
// close: also remove the X window (the window manager closed it otherwise).
void destroyWindow(WindowHandle handle, bool close = true);
void setWindowPos(WindowHandle handle, int x, int y);
bool getWindowPos(WindowHandle handle, int& x, int& y);
// Answers the request's number (0 when nothing is asked); the window's size
// records carry the last number answered (WindowState::answeredSizeRequest).
uint32_t setWindowSize(WindowHandle handle, int width, int height);
void setWindowTitle(WindowHandle handle, const char* title);
void showWindow(WindowHandle handle, WindowShow show);
// Clamped to 0..1.
void setOpacity(WindowHandle handle, float alpha);
void setTopMost(WindowHandle handle, bool on);
void focusWindow(WindowHandle handle);
void toggleFullscreen(WindowHandle handle);
// Sizes of 0 or less lift a maximum; minimums below 0 become 0. A live
// parent other than the window itself makes it the window's owner; kNoWindow
// releases it.
void setWindowProps(WindowHandle handle, int minWidth, int minHeight, int maxWidth, int maxHeight,
                    bool ignoreMouse, bool focusable, WindowHandle parent);
void setModalWindow(WindowHandle handle, bool modal);
// Only for windows made with a title bar (no kWindowNoTitleBar): Hidden
// leaves the resizing frame without its title bar.
void setWindowTitleBar(WindowHandle handle, TitleBar bar);
// The window manager's buttons over the window's content, in its pixels;
// false when there are none, which on X is always: managers draw their
// buttons in the frame around the content.
bool getWindowButtonsRect(WindowHandle handle, int& x, int& y, int& width, int& height);
// A function that may change every size the window gets from the window
// manager or another client (not the sizes asked for through setWindowSize);
// it runs on the main thread. A fixed aspect ratio it keeps is also passed
// to the window manager. Null removes it.
void setWindowSizeConstraint(WindowHandle handle, void* context, void (*constraint)(void*, int*, int*));
// Hands the window to the window manager for a move, or a resize from its
// bottom right corner, that follows the pointer while the left button stays
// down. The offset of the pointer in the window is not needed on X. Without
// a window manager nothing happens.
void startMouseWindowMove(WindowHandle handle, int x, int y);
void startMouseWindowResize(WindowHandle handle, int x, int y);
// The held pointer's events go to this window, relative to it, until every
// button is up (the window the press went to may move meanwhile).
void holdPointer(WindowHandle handle);
void setWindowFlags(WindowHandle handle, uint32_t flags, bool on);
// The X window id, or 0.
uintptr_t getNativeWindowHandle(WindowHandle handle);
std::vector<Monitor> getMonitors();
// The main window's DPI on the 90-per-scale rule; 90 without a Context.
int getDPI();
int dpiFromScale(double scale);

// The mouse hidden and held for relative motion (see MouseLock).
void setMouseLock(WindowHandle handle, bool lock);
// Where the next unlock of this window's lock returns the pointer, in the
// window's coordinates.
void setMouseUnlockPos(WindowHandle handle, int x, int y);
// The topmost of our windows at a point of the screen, or kNoWindow.
WindowHandle getWindowAtPoint(int x, int y);
// The pointer on the screen, top left origin.
void setMouseCursorPosition(int x, int y);
bool getMouseCursorPosition(int& x, int& y);
// The monitor that holds the window's centre (as Monitor::nativeHandle),
// or 0.
uintptr_t getMonitorNativeHandle(WindowHandle handle);
// Nothing to do on X11: visibility changes arrive as map records.
inline void setWindowVisibilityPolling(WindowHandle, bool) {}

// Whether text is being edited and where its caret is, in the window's
// pixels; any thread.
struct TextInputState {
    bool active = false;
    int32_t x = 0, y = 0, width = 0, height = 0;
};
void setTextInputState(bool active, int x, int y, int width, int height);
TextInputState getTextInputState();
// Whether a widget that takes text has the focus in the window, and that
// the framework ended the composition there itself (the focus left the
// field it was typed in); any thread. The input method has a window's keys
// only while it takes text.
void setWindowTakesText(WindowHandle handle, bool takesText);
void dropWindowComposition(WindowHandle handle);
// Whether the framework takes key input in the window; any thread.
void setWindowWantsKeyInput(WindowHandle handle, bool on);
bool windowWantsKeyInput(WindowHandle handle);

// What this native layer offers the framework, in native bits: file dialogs
// (0x80) and file drags out (0x40) yes; native message boxes (0x100) and
// popup menus (0x2000) no, so the framework draws its own.
inline constexpr uint32_t kCapabilityFileDrag = 0x40;
inline constexpr uint32_t kCapabilityMessageBox = 0x100;
inline constexpr uint32_t kCapabilityMenu = 0x2000;
uint32_t getPlatformCapabilities();

} // namespace detached
