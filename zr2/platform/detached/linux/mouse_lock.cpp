#include "detached/linux/mouse_lock.h"

#include <algorithm>

// After the key names, which X.h's None would clash with.
#include <X11/Xlib.h>
#undef None

namespace detached {

namespace {

// Serial numbers wrap: compared by their difference.
bool serialBefore(unsigned long serial, unsigned long request) {
    return long(serial - request) < 0;
}

} // namespace

void MouseLock::lock(WindowHandle lockHandle, unsigned long lockWindow, unsigned long blankCursor) {
    if (!display || (isLocked() && handle == lockHandle))
        return;
    unlock();
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0;
    unsigned mask = 0;
    // Motion reported before the query led the pointer to where it answers.
    const unsigned long querySerial = NextRequest(display);
    XQueryPointer(display, lockWindow, &root, &child, &rootX, &rootY, &savedX, &savedY, &mask);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, lockWindow, &attributes))
        return;
    handle = lockHandle;
    window = lockWindow;
    lockSerial = querySerial;
    lockedX = savedX;
    lockedY = savedY;
    warpPending = false;
    // A window that is not on screen yet cannot hold the pointer.
    const int grab = XGrabPointer(display, window, True, PointerMotionMask | ButtonPressMask | ButtonReleaseMask,
                                  GrabModeAsync, GrabModeAsync, window, blankCursor, CurrentTime);
    // A lock asked for while a button is held meets the press's own grab,
    // which already keeps the pointer's events on this window: it serves.
    if (grab != GrabSuccess && grab != AlreadyGrabbed) {
        handle = kNoWindow;
        window = 0;
        return;
    }
    ownsGrab = grab == GrabSuccess;
    int x = savedX, y = savedY;
    // The grab brings a pointer outside the window to its nearest edge:
    // that is no motion of the user's.
    if (ownsGrab) {
        x = std::clamp(x, 0, std::max(attributes.width - 1, 0));
        y = std::clamp(y, 0, std::max(attributes.height - 1, 0));
    }
    motion.start(x, y, attributes.width, attributes.height, ownsGrab);
    int warpToX = 0, warpToY = 0;
    if (motion.wantsWarp(warpToX, warpToY))
        recentre(warpToX, warpToY);
}

void MouseLock::recentre(int x, int y) {
    // Motion already on its way was made before the warp: until an event
    // the server sent after it comes, the pointer is where motion took it.
    warpSerial = NextRequest(display);
    warpPending = true;
    warpX = x;
    warpY = y;
    XWarpPointer(display, 0, window, 0, 0, 0, 0, x, y);
    XFlush(display);
}

bool MouseLock::beforeLock(unsigned long serial) const {
    return serialBefore(serial, lockSerial);
}

void MouseLock::catchUpWithWarp(unsigned long serial) {
    if (!warpPending || serialBefore(serial, warpSerial))
        return;
    warpPending = false;
    motion.warpedTo(warpX, warpY);
}

void MouseLock::unlock() {
    if (!isLocked())
        return;
    if (ownsGrab)
        XUngrabPointer(display, CurrentTime);
    ownsGrab = false;
    int x = hasUnlockPosition ? unlockX : savedX;
    int y = hasUnlockPosition ? unlockY : savedY;
    hasUnlockPosition = false;
    XWarpPointer(display, 0, window, 0, 0, 0, 0, x, y);
    XFlush(display);
    handle = kNoWindow;
    window = 0;
}

void MouseLock::setUnlockPosition(WindowHandle forHandle, int x, int y) {
    if (forHandle != handle)
        return;
    unlockX = x;
    unlockY = y;
    hasUnlockPosition = true;
}

void MouseLock::forget(WindowHandle forgotten) {
    if (!isLocked() || forgotten != handle)
        return;
    if (ownsGrab)
        XUngrabPointer(display, CurrentTime);
    ownsGrab = false;
    XFlush(display);
    hasUnlockPosition = false;
    handle = kNoWindow;
    window = 0;
}

bool MouseLock::adjust(XEvent& event, PointerSource source) {
    if (!isLocked() || event.xany.window != window || beforeLock(event.xany.serial))
        return true;
    if (event.type == ButtonPress || event.type == ButtonRelease) {
        event.xbutton.x = lockedX;
        event.xbutton.y = lockedY;
        return true;
    }
    if (event.type != MotionNotify)
        return true;
    catchUpWithWarp(event.xmotion.serial);
    int dx = 0, dy = 0;
    if (!motion.moveTo(event.xmotion.x, event.xmotion.y, source, dx, dy))
        return false;
    lockedX += dx;
    lockedY += dy;
    event.xmotion.x = lockedX;
    event.xmotion.y = lockedY;
    int warpToX = 0, warpToY = 0;
    if (!warpPending && motion.wantsWarp(warpToX, warpToY))
        recentre(warpToX, warpToY);
    return true;
}

} // namespace detached
