#pragma once

#include <atomic>

#include "detached/linux/window_state.h"

struct _XDisplay;

namespace detached {

// The X input focus of plug-in editors inside a host's windows. An editor's
// child window gets keys only while the pointer is over it, unless it holds
// the server's focus. So a click in the editor gives its window the focus
// with that click's time, as a window manager gives a clicked window the
// focus before the click, and once the app thread has seen the click the
// focus stays only if a field of the editor took the keys; it goes back to
// the window that had it (the host's) when no field takes text any more, or
// a click lands outside the editor. The host's shortcuts work whenever no
// field holds the keys. The window selects key events only while it holds
// the focus: otherwise a key pressed with the pointer over it goes on to the
// host's windows above it, as if the editor were not there (X hands a key
// to the first window up from the pointer's that selects keys).
//
// The app thread's word on its fields (noteTakesText, textFocusCheckDue,
// takeTextFocusCheck) and takesKeys are for any thread; everything else is
// the main thread's.
class EditorFocus {
public:
    void init(_XDisplay* display) { this->display = display; }

    // Whether a widget that takes text has the window's keys; true when that
    // changed.
    bool noteTakesText(WindowHandle handle, bool takesText);
    // The app thread has seen the click that took the focus: its next word
    // on the window's fields decides (takeTextFocusCheck answers once).
    void textFocusCheckDue(WindowHandle handle);
    bool takeTextFocusCheck(WindowHandle handle);
    // The editor's window holds the focus for a field of it.
    bool takesKeys(WindowHandle handle) const;

    // The user's key or press in one of our windows, at that server time.
    // True when a press took the focus for a hosted window.
    bool input(WindowHandle handle, unsigned long window, bool hosted, unsigned long time, bool press);
    // The app thread's word on the window's fields.
    void textFocusChanged(WindowHandle handle, unsigned long window, bool hosted);
    // A press of the pointer outside the window holding the focus.
    void pressedOutside(unsigned long time);
    // The window was told it lost the server's focus. True when that is no
    // loss for the app thread: the focus is still the window's, or we gave
    // it back for a field that had let go of the keys already (the window
    // stays active, and a drag that began with the click goes on).
    bool focusLost(WindowHandle handle, unsigned long window, bool hosted);
    // Before the window goes: the focus goes back while its window is there.
    void windowGone(WindowHandle handle);

    WindowHandle holder() const { return holding.load(std::memory_order_acquire); }

private:
    void take(WindowHandle handle, unsigned long window, unsigned long time);
    void giveBack(unsigned long time, bool quietly);
    // Takes the focus back from a change made for the same click.
    bool takeAgain();
    // The window the focus goes back to: the one that had it before, or the
    // top level the editor lies in.
    unsigned long returnWindow() const;
    bool isViewable(unsigned long window) const;
    // Key events for the window, on or off.
    void selectKeys(unsigned long window, bool on);

    _XDisplay* display = nullptr;
    std::atomic<bool> takesText[kMaxWindows] = {};
    std::atomic<bool> checkDue[kMaxWindows] = {};
    std::atomic<WindowHandle> holding{kNoWindow};
    unsigned long heldWindow = 0;
    unsigned long previous = 0;
    unsigned long takenAt = 0;
    int retakes = 0;
    // Given back quietly, until the window takes the focus again.
    bool quiet[kMaxWindows] = {};
    // The last key or press of the user in our windows and where it was.
    WindowHandle inputHandle = kNoWindow;
    unsigned long inputTime = 0;
    unsigned long pressTime = 0;
};

} // namespace detached
