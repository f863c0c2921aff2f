#pragma once

#include <cstdint>

struct _XDisplay;

// Window manager hints (ICCCM and EWMH) of our top-level windows. Main
// thread only; every function takes the X window id.
namespace detached::x11 {

// Decorations, focus, stacking and input region that the creation flags ask for.
void applyCreationFlags(_XDisplay* display, unsigned long window, uint32_t flags);
// _NET_WM_WINDOW_TYPE of the creation flags' window type.
void setWindowType(_XDisplay* display, unsigned long window, uint32_t flags);
// WM_NAME and the UTF-8 _NET_WM_NAME.
void setWindowName(_XDisplay* display, unsigned long window, const char* utf8);
// Adds or removes up to two _NET_WM_STATE atoms: through the window manager
// when one runs and the window has been asked to show, else by writing the
// property directly.
void changeState(_XDisplay* display, unsigned long window, bool add, const char* state1, const char* state2,
                 bool mapRequested);
bool hasState(_XDisplay* display, unsigned long window, const char* state);
// _NET_WM_WINDOW_OPACITY, 0..1.
void setOpacity(_XDisplay* display, unsigned long window, float alpha);
// Lets pointer input pass through the window (an empty input shape), or not.
void setClickThrough(_XDisplay* display, unsigned long window, bool on);
// WM_HINTS input: whether the window manager may give the window the keyboard.
void setFocusable(_XDisplay* display, unsigned long window, bool focusable);
// Minimum and maximum content size; 0 for a side without a maximum.
void setSizeLimits(_XDisplay* display, unsigned long window, int minWidth, int minHeight, int maxWidth,
                   int maxHeight);
bool windowManagerRunning(_XDisplay* display);
// _MOTIF_WM_HINTS decorations: whether the window manager draws a title bar
// and whether a frame around the window (the title bar implies it).
void setDecorations(_XDisplay* display, unsigned long window, bool titleBar, bool frame);
// A fixed aspect ratio for resizes by the window manager, or none (0, 0).
void setAspectRatio(_XDisplay* display, unsigned long window, int width, int height);
// _NET_WM_MOVERESIZE from the pointer's current position, driven by the
// left button; false without a window manager.
enum class MoveResize : long { ResizeBottomRight = 4, Move = 8 };
bool startMoveResize(_XDisplay* display, unsigned long window, MoveResize kind);
// _NET_ACTIVE_WINDOW request, or a plain focus change without a manager.
void activate(_XDisplay* display, unsigned long window);

} // namespace detached::x11
