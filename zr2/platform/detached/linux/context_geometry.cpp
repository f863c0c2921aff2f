// The Context's side of window geometry: each window's backing scale from
// the monitor it lies on, size constraints on sizes given from outside, and
// which of the app thread's size requests a window has answered.

#include "detached/linux/context.h"

#include <X11/Xlib.h>

#include "detached/linux/monitor_dpi.h"

#undef None

namespace detached {

bool Context::updateBackingScale(WindowHandle handle) {
    std::lock_guard lock(mutex);
    XWindowId window = getWindow(handle);
    if (!window)
        return false;
    // Editors lie inside a host's window: their place on the screen is the
    // one that counts.
    Window child = 0;
    int x = slots[handle].frame[0], y = slots[handle].frame[1];
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return setBackingScaleAt(handle, x, y);
}

bool Context::setBackingScaleAt(WindowHandle handle, int screenX, int screenY) {
    std::lock_guard lock(mutex);
    WindowSlot& s = slots[handle];
    const Monitor* monitor = monitorOfRect(monitors, screenX, screenY, s.frame[2], s.frame[3]);
    s.desktopScale = (monitor ? monitor->dpi : 96) / 96.0;
    if (monitor) {
        s.monitorRect[0] = monitor->x;
        s.monitorRect[1] = monitor->y;
        s.monitorRect[2] = monitor->width;
        s.monitorRect[3] = monitor->height;
    }
    // A host that gives its own scale has the last word on an editor's.
    const double scale = s.hostScale > 0 ? s.hostScale : s.desktopScale;
    if (scale == s.backingScale)
        return false;
    s.backingScale = scale;
    return true;
}

void Context::rescaleWindows() {
    monitors = readMonitors(display);
    std::lock_guard lock(mutex);
    for (uint16_t i = 0; i < handleCount; ++i) {
        WindowHandle handle = dense[i];
        if (updateBackingScale(handle))
            postSizeMoved(handle);
    }
}

void Context::constrainResize(WindowHandle handle, int width, int height) {
    std::lock_guard lock(mutex);
    if (!getWindow(handle))
        return;
    WindowSlot& s = slots[handle];
    // Moves keep the size; a manager that holds on to a size it chose sends
    // it again: neither is a new size.
    const bool unchanged = width == s.frame[2] && height == s.frame[3];
    const bool asked = width == s.requestedSize[0] && height == s.requestedSize[1];
    if (!s.sizeConstraint || unchanged || asked)
        return;
    int constrainedWidth = width, constrainedHeight = height;
    s.sizeConstraint(s.sizeConstraintContext, &constrainedWidth, &constrainedHeight);
    if (constrainedWidth < 1 || constrainedHeight < 1 || (constrainedWidth == width && constrainedHeight == height))
        return;
    // Asked for by us from here on, so the answer is not constrained again.
    sendResize(s, constrainedWidth, constrainedHeight);
}

void Context::sendResize(WindowSlot& s, int width, int height) {
    // No event comes for a size the window has, or will have once the resize
    // in flight lands: then the event awaited, if any, stays the same.
    const bool same = s.resizeInFlight ? width == s.requestedSize[0] && height == s.requestedSize[1]
                                       : width == s.frame[2] && height == s.frame[3];
    s.requestedSize[0] = width;
    s.requestedSize[1] = height;
    if (!same) {
        s.resizeSerial = NextRequest(display);
        s.resizeInFlight = true;
    }
    XResizeWindow(display, s.window, unsigned(width), unsigned(height));
}

void Context::requestSize(WindowHandle handle, uint32_t request, int width, int height) {
    std::lock_guard lock(mutex);
    if (!getWindow(handle))
        return;
    WindowSlot& s = slots[handle];
    s.sizeRequest = request;
    sendResize(s, width, height);
    if (s.resizeInFlight)
        return;
    s.answeredSizeRequest = request;
    postSizeMoved(handle);
}

void Context::noteConfigure(WindowHandle handle, unsigned long serial) {
    std::lock_guard lock(mutex);
    WindowSlot& s = slots[handle];
    // Serials grow and wrap; the difference tells which came first. An
    // event from before the resize tells of a size it replaces.
    if (!s.resizeInFlight || static_cast<long>(serial - s.resizeSerial) < 0)
        return;
    s.resizeInFlight = false;
    s.answeredSizeRequest = s.sizeRequest;
}

} // namespace detached
