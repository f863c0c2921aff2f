#include "detached/linux/mouse_lock.h"

#include "detached/linux/xlib.h"
#include <X11/extensions/Xfixes.h>

#include <algorithm>

namespace detached {

namespace {

// Serial numbers wrap: compared by their difference.
bool serialBefore(unsigned long serial, unsigned long request) {
    return long(serial - request) < 0;
}

// Where the pointer is on the root window, and its buttons; false while it
// is on another screen.
bool pointerOnRoot(Display* display, unsigned long root, int& x, int& y, unsigned& buttons) {
    Window rootWindow = 0, child = 0;
    int windowX = 0, windowY = 0;
    return XQueryPointer(display, root, &rootWindow, &child, &x, &y, &windowX, &windowY, &buttons);
}

// The monitor that holds the point, else the whole screen.
Bounds boundsAt(const std::vector<Monitor>& monitors, int x, int y, int screenWidth, int screenHeight) {
    for (const Monitor& m : monitors)
        if (x >= m.x && y >= m.y && x < m.x + m.width && y < m.y + m.height)
            return {m.x, m.y, m.width, m.height};
    return {0, 0, screenWidth, screenHeight};
}

// The part of `a` within `b`; `b` when they do not meet.
Bounds within(Bounds a, Bounds b) {
    const int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const int right = std::min(a.x + a.width, b.x + b.width), bottom = std::min(a.y + a.height, b.y + b.height);
    if (right <= left || bottom <= top)
        return b;
    return {left, top, right - left, bottom - top};
}

} // namespace

Bounds MouseLock::roamOf(const std::vector<Monitor>& monitors, int x, int y, int screenWidth,
                         int screenHeight) const {
    const Bounds monitor = boundsAt(monitors, x, y, screenWidth, screenHeight);
    if (!onXwayland)
        return monitor;
    XWindowAttributes attributes{};
    int windowX = 0, windowY = 0;
    Window child = 0;
    if (!XGetWindowAttributes(display, window, &attributes) ||
        !XTranslateCoordinates(display, window, root, 0, 0, &windowX, &windowY, &child))
        return monitor;
    return within({windowX, windowY, attributes.width, attributes.height}, monitor);
}

void MouseLock::showCursor() {
    if (cursorHidden)
        XFixesShowCursor(display, root);
    cursorHidden = false;
}

bool MouseLock::lock(WindowHandle lockHandle, unsigned long lockWindow, unsigned long blankCursor,
                     const std::vector<Monitor>& monitors, bool withRawReports) {
    if (!display || (isLocked() && handle == lockHandle))
        return false;
    unlock();
    Window rootWindow = 0, child = 0;
    int rootX = 0, rootY = 0;
    unsigned mask = 0;
    // Motion reported before the query led the pointer to where it answers.
    const unsigned long querySerial = NextRequest(display);
    XQueryPointer(display, lockWindow, &rootWindow, &child, &rootX, &rootY, &savedX, &savedY, &mask);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, lockWindow, &attributes))
        return false;
    // The pointer roams the screen, hidden: no confinement to the window.
    const int grab = XGrabPointer(display, lockWindow, True, PointerMotionMask | ButtonPressMask | ButtonReleaseMask,
                                  GrabModeAsync, GrabModeAsync, 0, blankCursor, CurrentTime);
    // A lock asked for while a button is held meets the press's own grab,
    // which already keeps the pointer's events on this window: it serves.
    if (grab != GrabSuccess && grab != AlreadyGrabbed)
        return false;
    handle = lockHandle;
    window = lockWindow;
    root = rootWindow;
    lockSerial = querySerial;
    lockedX = savedX;
    lockedY = savedY;
    warpPending = rawPending = false;
    rawReports = withRawReports;
    ownsGrab = grab == GrabSuccess;
    const Screen* screen = attributes.screen;
    motion.start(rootX, rootY, roamOf(monitors, rootX, rootY, screen->width, screen->height), screen->width,
                 screen->height);
    // The grab's blank cursor is not hidden to Xwayland. By the root: the
    // window may go before the lock does.
    if (onXwayland) {
        XFixesHideCursor(display, root);
        cursorHidden = true;
        // A warp where the pointer stands has Xwayland lock the compositor's
        // pointer now, which it does in the compositor's own time: by the
        // hand's first motion and the lock's first warp it holds.
        recentre(rootX, rootY);
    }
    return true;
}

void MouseLock::recentre(int x, int y) {
    // Motion already on its way was made before the warp: it is read from
    // where the pointer was until the warp's own motion comes.
    warpSerial = NextRequest(display);
    warpPending = true;
    warpX = x;
    warpY = y;
    XWarpPointer(display, 0, root, 0, 0, 0, 0, x, y);
    XFlush(display);
}

bool MouseLock::beforeLock(unsigned long serial) const {
    return serialBefore(serial, lockSerial);
}

void MouseLock::unlock() {
    if (handle == kNoWindow)
        return;
    if (letGo) {
        // The hand's own place wins over the app thread's, which comes late
        // when the app thread is behind.
        if (hasUnlockPosition && handStayed())
            XWarpPointer(display, 0, window, 0, 0, 0, 0, unlockX, unlockY);
        showCursor();
        XFlush(display);
        clear();
        return;
    }
    if (ownsGrab)
        XUngrabPointer(display, CurrentTime);
    ownsGrab = false;
    warpToEnd();
    // Shown after the warp: Xwayland keeps the warp only while hidden.
    showCursor();
    XFlush(display);
    clear();
}

// Where the drag ends: the app's place for it, else where it began.
void MouseLock::warpToEnd() {
    XWarpPointer(display, 0, window, 0, 0, 0, 0, hasUnlockPosition ? unlockX : savedX,
                 hasUnlockPosition ? unlockY : savedY);
}

void MouseLock::clear() {
    hasUnlockPosition = false;
    letGo = handMoved = false;
    handle = kNoWindow;
    window = 0;
}

void MouseLock::pressOver() {
    if (!isLocked())
        return;
    // Kept hidden through XFixes: the grab's blank cursor goes with the
    // grab, and the app thread's unlock may yet move the pointer.
    if (!cursorHidden)
        XFixesHideCursor(display, root);
    cursorHidden = true;
    // Before the grab goes: Xwayland keeps a warp only while it holds.
    leftSerial = NextRequest(display);
    warpToEnd();
    if (ownsGrab)
        XUngrabPointer(display, CurrentTime);
    ownsGrab = false;
    letGo = true;
    handMoved = false;
    unsigned buttons = 0;
    if (!pointerOnRoot(display, root, leftX, leftY, buttons))
        handActed();  // on another screen
    XFlush(display);
}

void MouseLock::handActed() {
    handMoved = true;
    showCursor();
    XFlush(display);
}

bool MouseLock::handStayed() {
    if (handMoved)
        return false;
    int x = 0, y = 0;
    unsigned mask = 0;
    constexpr unsigned kButtons = Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask;
    return pointerOnRoot(display, root, x, y, mask) && x == leftX && y == leftY && (mask & kButtons) == 0;
}

void MouseLock::watchHand(const XEvent& event) {
    if (handMoved)
        return;
    // Motion and crossings sent before the pointer was put back tell of
    // the lock's own warps as much as of the hand; a device's motion since
    // the release comes as a raw one as well, where the server sends those.
    bool acted = event.type == ButtonPress;
    if (event.type == MotionNotify && !serialBefore(event.xmotion.serial, leftSerial))
        acted = event.xmotion.x_root != leftX || event.xmotion.y_root != leftY;
    if (acted)
        handActed();
}

void MouseLock::setUnlockPosition(WindowHandle forHandle, int x, int y) {
    if (forHandle != handle)
        return;
    unlockX = x;
    unlockY = y;
    hasUnlockPosition = true;
}

void MouseLock::forget(WindowHandle forgotten) {
    if (handle == kNoWindow || forgotten != handle)
        return;
    if (ownsGrab)
        XUngrabPointer(display, CurrentTime);
    ownsGrab = false;
    showCursor();
    XFlush(display);
    clear();
}

void MouseLock::rawMotion(const RawMotion& report) {
    // Only a device makes a raw motion.
    if (letGo && !handMoved)
        handActed();
    if (!isLocked())
        return;
    raw = report;
    rawPending = true;
}

PointerMotion MouseLock::motionOf(const XEvent& event, const MotionReport& report) {
    const XMotionEvent& m = event.xmotion;
    PointerMotion pointer{m.x_root, m.y_root, MotionSource::Unknown, report.device};
    // The first event the server sent after the warp: the warp's own
    // motion, when the pointer went where it was sent.
    const bool warped = warpPending && !serialBefore(m.serial, warpSerial);
    if (warped)
        warpPending = false;
    if (!rawReports) {
        if (warped && m.x_root == warpX && m.y_root == warpY)
            pointer.source = MotionSource::Warp;
        else if (report.absolute)
            pointer.source = MotionSource::AbsoluteAxes;
        return pointer;
    }
    // A device's motion comes right after its raw event, at the same time;
    // a motion without one moved no device.
    const bool device = rawPending && raw.time == m.time && (report.device == 0 || report.device == raw.device);
    rawPending = false;
    if (!device) {
        pointer.source = MotionSource::Warp;
        return pointer;
    }
    pointer.device = raw.device;
    pointer.source = report.absolute ? MotionSource::AbsoluteAxes : MotionSource::Device;
    pointer.hasRawX = raw.hasX;
    pointer.hasRawY = raw.hasY;
    pointer.rawX = raw.x;
    pointer.rawY = raw.y;
    return pointer;
}

bool MouseLock::adjust(XEvent& event, const MotionReport& report) {
    if (letGo)
        watchHand(event);
    if (!isLocked() || event.xany.window != window || beforeLock(event.xany.serial))
        return true;
    if (event.type == ButtonPress || event.type == ButtonRelease) {
        event.xbutton.x = lockedX;
        event.xbutton.y = lockedY;
        return true;
    }
    // The hidden pointer roams beyond the window: its crossings are no
    // leaving or coming back of the user's.
    if (event.type == EnterNotify || event.type == LeaveNotify)
        return false;
    if (event.type != MotionNotify)
        return true;
    int dx = 0, dy = 0;
    const bool moved = motion.moveTo(motionOf(event, report), dx, dy);
    int warpToX = 0, warpToY = 0;
    if (!warpPending && motion.wantsWarp(warpToX, warpToY))
        recentre(warpToX, warpToY);
    if (!moved)
        return false;
    lockedX += dx;
    lockedY += dy;
    event.xmotion.x = lockedX;
    event.xmotion.y = lockedY;
    return true;
}

} // namespace detached
