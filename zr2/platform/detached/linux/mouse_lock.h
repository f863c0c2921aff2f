#pragma once

#include "detached/linux/window_state.h"

struct _XDisplay;
union _XEvent;

namespace detached {

// Holds the pointer inside one window while the framework wants relative
// motion: the pointer is grabbed with a blank cursor and brought back to the
// window's centre whenever it strays far, while the app thread sees a
// locked position that moves by every motion without limit. Motion the
// server reported before a warp took effect is still measured from where
// the pointer was, however late it is read: requests and events are told
// apart by their serial numbers. A device that gives the pointer's position
// (a tablet, a remote desktop) puts it back where the hand is after a warp;
// the first motion after one shows which kind moves the pointer, and for a
// device of positions the lock measures from the last position and warps no
// more until it is let go. Main thread.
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
    // false for an event that carries no motion (the return to the centre).
    bool adjust(_XEvent& event);

private:
    void recentre();
    bool farFromCentre() const;
    // Whether the server sent an event of this serial before it handled
    // the lock's first request: the pointer was not locked yet.
    bool beforeLock(unsigned long serial) const;
    // The pointer's position before a motion of this serial.
    void catchUpWithWarp(unsigned long serial);
    // The first motion after a warp to (x, y): whether the device gave a
    // position, measured then from where the pointer was before the warp.
    void judgeDevice(int x, int y);

    _XDisplay* display = nullptr;
    WindowHandle handle = kNoWindow;
    unsigned long window = 0;
    int centreX = 0, centreY = 0;
    int lastX = 0, lastY = 0;      // pointer in the window as of the last motion
    int lockedX = 0, lockedY = 0;  // what the app thread sees
    int paceX = 0, paceY = 0;      // the last motion
    int beforeWarpX = 0, beforeWarpY = 0;
    int savedX = 0, savedY = 0;    // pointer when locked
    int unlockX = 0, unlockY = 0;
    unsigned long lockSerial = 0;  // the lock's first request
    unsigned long warpSerial = 0;  // the last warp to the centre
    bool warpPending = false;      // no motion seen since that warp yet
    bool judging = false;          // the warp's first motion is still to come
    bool givesPositions = false;   // the device gives the pointer's position
    bool hasUnlockPosition = false;
    // False while the lock rides on the grab of the press that started it.
    bool ownsGrab = false;
};

} // namespace detached
