#include "detached/linux/mouse_lock.h"

#include <algorithm>
#include <cstdlib>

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
    centreX = attributes.width / 2;
    centreY = attributes.height / 2;
    lockedX = lastX = savedX;
    lockedY = lastY = savedY;
    paceX = paceY = 0;
    warpPending = judging = givesPositions = false;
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
    // The grab brings a pointer outside the window to its nearest edge:
    // that is no motion of the user's.
    if (ownsGrab) {
        lastX = std::clamp(lastX, 0, std::max(attributes.width - 1, 0));
        lastY = std::clamp(lastY, 0, std::max(attributes.height - 1, 0));
    }
    // Near the centre the pointer has room enough: a warp there would
    // only leave the first motion after it for the device to explain.
    if (farFromCentre())
        recentre();
}

bool MouseLock::farFromCentre() const {
    return std::abs(lastX - centreX) > centreX / 2 || std::abs(lastY - centreY) > centreY / 2;
}

void MouseLock::recentre() {
    // Motion already on its way was made before the warp: until an event
    // the server sent after it comes, the pointer is where motion took it.
    warpSerial = NextRequest(display);
    warpPending = true;
    XWarpPointer(display, 0, window, 0, 0, 0, 0, centreX, centreY);
    XFlush(display);
}

bool MouseLock::beforeLock(unsigned long serial) const {
    return serialBefore(serial, lockSerial);
}

void MouseLock::catchUpWithWarp(unsigned long serial) {
    if (!warpPending || serialBefore(serial, warpSerial))
        return;
    warpPending = false;
    judging = true;
    beforeWarpX = lastX;
    beforeWarpY = lastY;
    lastX = centreX;
    lastY = centreY;
}

void MouseLock::judgeDevice(int x, int y) {
    if (!judging || (x == centreX && y == centreY))
        return;
    judging = false;
    // A device that moves the pointer by steps goes on from the centre, one
    // that gives its position from where the hand is; at the pace of the
    // motion before the warp, whichever lies nearer tells them apart.
    const auto squaredDistance = [](long ax, long ay, long bx, long by) {
        return (ax - bx) * (ax - bx) + (ay - by) * (ay - by);
    };
    const long fromCentre = squaredDistance(x, y, centreX + paceX, centreY + paceY);
    const long fromHand = squaredDistance(x, y, beforeWarpX + paceX, beforeWarpY + paceY);
    if (fromHand >= fromCentre)
        return;
    // The pointer stays where the device puts it: no more warps this lock.
    givesPositions = true;
    lastX = beforeWarpX;
    lastY = beforeWarpY;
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

bool MouseLock::adjust(XEvent& event) {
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
    judgeDevice(event.xmotion.x, event.xmotion.y);
    int dx = event.xmotion.x - lastX;
    int dy = event.xmotion.y - lastY;
    lastX = event.xmotion.x;
    lastY = event.xmotion.y;
    if (dx == 0 && dy == 0)
        return false;
    paceX = dx;
    paceY = dy;
    lockedX += dx;
    lockedY += dy;
    event.xmotion.x = lockedX;
    event.xmotion.y = lockedY;
    // Far from the centre the next motion could hit the window's edge.
    if (!warpPending && !givesPositions && farFromCentre())
        recentre();
    return true;
}

} // namespace detached
