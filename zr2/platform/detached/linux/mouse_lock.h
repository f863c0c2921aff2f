#pragma once

#include "detached/linux/locked_motion.h"
#include "detached/linux/window_state.h"

struct _XDisplay;
union _XEvent;

namespace detached {

// Holds the pointer inside one window while the framework wants relative
// motion: the pointer is grabbed with a blank cursor and brought back
// whenever it strays far (LockedMotion says when and where, and how far the
// hand moved), while the app thread sees a locked position that moves by
// every motion without limit. Motion the server reported before a warp took
// effect is still measured from where the pointer was, however late it is
// read: requests and events are told apart by their serial numbers. Main
// thread.
class MouseLock {
public:
    void init(_XDisplay* display) { this->display = display; }

    bool isLocked() const { return handle != kNoWindow; }
    WindowHandle lockedHandle() const { return handle; }

    // Nothing when the window already holds the lock.
    void lock(WindowHandle handle, unsigned long window, unsigned long blankCursor);
    // Returns the pointer to the unlock position when one was given, else to
    // where it was when locked. Nothing when nothing is locked.
    void unlock();
    // Where the next unlock returns the pointer, in the window's coordinates.
    void setUnlockPosition(WindowHandle handle, int x, int y);
    // The locked window went away: let go without moving the pointer.
    void forget(WindowHandle handle);

    // Rewrites pointer events of the locked window to the locked position;
    // false for an event that carries no motion (the return of a warp).
    // `source`: what the server says of the device behind a motion.
    bool adjust(_XEvent& event, PointerSource source = PointerSource::Unknown);

private:
    void recentre(int x, int y);
    // Whether the server sent an event of this serial before it handled
    // the lock's first request: the pointer was not locked yet.
    bool beforeLock(unsigned long serial) const;
    // Tells the motion that the warp took effect, at the first event the
    // server sent after it.
    void catchUpWithWarp(unsigned long serial);

    _XDisplay* display = nullptr;
    WindowHandle handle = kNoWindow;
    unsigned long window = 0;
    LockedMotion motion;
    int lockedX = 0, lockedY = 0;  // what the app thread sees
    int warpX = 0, warpY = 0;      // where the last warp took the pointer
    int savedX = 0, savedY = 0;    // pointer when locked
    int unlockX = 0, unlockY = 0;
    unsigned long lockSerial = 0;  // the lock's first request
    unsigned long warpSerial = 0;  // the last warp
    bool warpPending = false;      // no motion seen since that warp yet
    bool hasUnlockPosition = false;
    // False while the lock rides on the grab of the press that started it.
    bool ownsGrab = false;
};

} // namespace detached
