#pragma once

#include <vector>

#include "detached/linux/locked_motion.h"
#include "detached/linux/window_ops.h"
#include "detached/linux/window_state.h"
#include "detached/linux/xi_pointer.h"

struct _XDisplay;
union _XEvent;

namespace detached {

// Holds the pointer while the framework wants relative motion: the pointer
// is grabbed and hidden and moves freely on its monitor, brought back to
// the monitor's middle when it nears an edge (LockedMotion says when, and
// how far the hand moved), while the app thread sees a locked position that
// moves by every motion without limit. With the server's raw device events
// a warp of anyone's is told from a motion of the hand by the raw event a
// device's motion comes after; without them the lock's own warp is known by
// its request serial.
//
// On Xwayland the compositor owns the pointer, and Xwayland keeps a warp
// only inside the client's own window while the pointer is grabbed and the
// cursor hidden (it then locks the compositor's pointer and moves its own
// by the device's steps). There the pointer roams the part of the window
// on its monitor, brought back to that part's middle, the cursor hidden
// through XFixes, which is how Xwayland tells it is. Main thread.
class MouseLock {
public:
    // `xwayland`: the server is Xwayland (isXwayland()).
    void init(_XDisplay* display, bool xwayland) {
        this->display = display;
        onXwayland = xwayland;
    }

    // Locked, and its press (when it had one) not yet over.
    bool isLocked() const { return handle != kNoWindow && !letGo; }
    // The window whose lock the app thread has still to end.
    WindowHandle lockedHandle() const { return handle; }

    // Nothing when the window already holds the lock; false when nothing
    // was locked. `monitors` in the screen's coordinates; `rawReports` when
    // the server reports each device motion's raw values (rawMotion()).
    bool lock(WindowHandle handle, unsigned long window, unsigned long blankCursor,
              const std::vector<Monitor>& monitors, bool rawReports);
    // Returns the pointer to the unlock position when one was given, else to
    // where it was when locked. Nothing when nothing is locked. After
    // pressOver() the pointer goes to the unlock position only while the
    // hand has done nothing since.
    void unlock();
    // The press the lock served is over: the pointer is let go and no event
    // is rewritten any more. It waits hidden where unlock() would put it
    // until the app thread's unlock, or until the hand moves it or presses,
    // which shows it where it is.
    void pressOver();
    // Where the next unlock returns the pointer, in the window's coordinates.
    void setUnlockPosition(WindowHandle handle, int x, int y);
    // The locked window went away: let go without moving the pointer.
    void forget(WindowHandle handle);

    // A device's raw motion; the motion of the pointer it makes follows.
    void rawMotion(const RawMotion& raw);
    // Rewrites pointer events of the locked window to the locked position;
    // false for an event that carries no motion of the hand (a warp) and
    // for the hidden pointer's crossings of the window's edge.
    bool adjust(_XEvent& event, const MotionReport& report = {});

private:
    void recentre(int x, int y);
    // Where the pointer may roam: the monitor at (x, y), on Xwayland only
    // the part of the window on it.
    Bounds roamOf(const std::vector<Monitor>& monitors, int x, int y, int screenWidth, int screenHeight) const;
    // Shows the cursor XFixes hid, after the last warp of the lock.
    void showCursor();
    // A pointer event once the lock's press is over: a press, or the
    // pointer gone from where the lock left it, is the hand's.
    void watchHand(const _XEvent& event);
    void handActed();
    // Whether the hand left the pointer where the lock's press put it.
    bool handStayed();
    void warpToEnd();
    void clear();
    // Whether the server sent an event of this serial before it handled
    // the lock's first request: the pointer was not locked yet.
    bool beforeLock(unsigned long serial) const;
    // The motion of an event, with what the server said of it.
    PointerMotion motionOf(const _XEvent& event, const MotionReport& report);

    _XDisplay* display = nullptr;
    WindowHandle handle = kNoWindow;
    unsigned long window = 0;
    unsigned long root = 0;
    LockedMotion motion;
    int lockedX = 0, lockedY = 0;  // what the app thread sees
    int warpX = 0, warpY = 0;      // where the last warp took the pointer
    int savedX = 0, savedY = 0;    // pointer when locked
    int unlockX = 0, unlockY = 0;
    unsigned long lockSerial = 0;  // the lock's first request
    unsigned long warpSerial = 0;  // the last warp
    bool warpPending = false;      // no event since that warp yet
    RawMotion raw;                 // the last device motion's raw values
    bool rawPending = false;       // its motion of the pointer is still to come
    bool rawReports = false;
    bool hasUnlockPosition = false;
    bool onXwayland = false;
    bool cursorHidden = false;  // by XFixes, for this lock
    // False while the lock rides on the grab of the press that started it.
    bool ownsGrab = false;
    bool letGo = false;     // the press is over, the app thread's unlock to come
    bool handMoved = false; // since the press was over
    int leftX = 0, leftY = 0;  // where the pointer was left then, on the screen
    unsigned long leftSerial = 0;  // the warp that left it there
};

} // namespace detached
