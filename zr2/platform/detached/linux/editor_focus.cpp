#include "detached/linux/editor_focus.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#undef None

namespace detached {

namespace {

constexpr unsigned long kNoXWindow = 0;

} // namespace

bool EditorFocus::noteTakesText(WindowHandle handle, bool wanted) {
    return handle < kMaxWindows && takesText[handle].exchange(wanted, std::memory_order_acq_rel) != wanted;
}

void EditorFocus::textFocusCheckDue(WindowHandle handle) {
    if (handle < kMaxWindows)
        checkDue[handle].store(true, std::memory_order_release);
}

bool EditorFocus::takeTextFocusCheck(WindowHandle handle) {
    return handle < kMaxWindows && checkDue[handle].exchange(false, std::memory_order_acq_rel);
}

bool EditorFocus::takesKeys(WindowHandle handle) const {
    return handle < kMaxWindows && holder() == handle && takesText[handle].load(std::memory_order_acquire);
}

bool EditorFocus::input(WindowHandle handle, unsigned long window, bool hosted, unsigned long time, bool press) {
    inputHandle = handle;
    if (time != 0)
        inputTime = time;
    if (press && time != 0)
        pressTime = time;
    if (!press || !hosted || handle >= kMaxWindows || holder() == handle)
        return false;
    take(handle, window, time);
    return true;
}

void EditorFocus::textFocusChanged(WindowHandle handle, unsigned long window, bool hosted) {
    if (!hosted || handle >= kMaxWindows)
        return;
    const bool wanted = takesText[handle].load(std::memory_order_acquire);
    // A field that takes text after keys of the user's in the editor (which
    // reach it while the pointer is over it) keeps them; one that takes text
    // by itself takes no focus from the host.
    if (wanted && holder() != handle && inputHandle == handle)
        take(handle, window, inputTime);
    else if (!wanted && holder() == handle)
        giveBack(inputTime, true);
}

void EditorFocus::pressedOutside(unsigned long time) {
    inputHandle = kNoWindow;
    inputTime = time;
    pressTime = time;
    giveBack(time, false);
}

bool EditorFocus::focusLost(WindowHandle handle, unsigned long window, bool hosted) {
    if (!hosted || handle >= kMaxWindows)
        return false;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    // The pointer's notice as the focus comes to the window from the host's.
    if (focus == window)
        return true;
    if (holder() == handle) {
        if (takeAgain())
            return true;
        // Taken by the host or the window manager: not ours to give back.
        selectKeys(heldWindow, false);
        holding.store(kNoWindow, std::memory_order_release);
        heldWindow = kNoXWindow;
        previous = kNoXWindow;
        return false;
    }
    return quiet[handle];
}

void EditorFocus::windowGone(WindowHandle handle) {
    if (handle >= kMaxWindows)
        return;
    if (holder() == handle)
        giveBack(inputTime, false);
    takesText[handle].store(false, std::memory_order_release);
    checkDue[handle].store(false, std::memory_order_release);
    quiet[handle] = false;
    if (inputHandle == handle)
        inputHandle = kNoWindow;
}

void EditorFocus::take(WindowHandle handle, unsigned long window, unsigned long time) {
    // Moving between two editors of ours keeps the window to go back to.
    if (holder() == kNoWindow) {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        previous = focus > PointerRoot && focus != window ? focus : kNoXWindow;
    } else if (heldWindow != window) {
        selectKeys(heldWindow, false);
    }
    // Before the focus: a key typed at once comes to the window, not past it.
    selectKeys(window, true);
    XSetInputFocus(display, window, RevertToParent, time != 0 ? time : CurrentTime);
    XFlush(display);
    quiet[handle] = false;
    takenAt = time;
    retakes = 0;
    heldWindow = window;
    holding.store(handle, std::memory_order_release);
}

bool EditorFocus::takeAgain() {
    // A window manager that focuses the clicked top level may do so after
    // us for the same click (its time, no later than ours), however late
    // its client gets to it: ours stands. A later change the server refuses
    // to undo. Bounded, against a manager that answers each time.
    constexpr int kMostRetakes = 4;
    if (retakes >= kMostRetakes || pressTime > takenAt || takenAt == 0)
        return false;
    ++retakes;
    XSetInputFocus(display, heldWindow, RevertToParent, takenAt);
    XSync(display, False);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus == heldWindow;
}

void EditorFocus::giveBack(unsigned long time, bool quietly) {
    const WindowHandle handle = holder();
    if (handle == kNoWindow)
        return;
    quiet[handle] = quietly;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    // Where the focus went meanwhile without us, it stays.
    if (focus == heldWindow) {
        if (const unsigned long target = returnWindow())
            XSetInputFocus(display, target, RevertToParent, time != 0 ? time : CurrentTime);
    }
    selectKeys(heldWindow, false);
    XFlush(display);
    holding.store(kNoWindow, std::memory_order_release);
    heldWindow = kNoXWindow;
    previous = kNoXWindow;
}

unsigned long EditorFocus::returnWindow() const {
    if (previous != kNoXWindow && isViewable(previous))
        return previous;
    // The top level: the highest window above ours that a window manager
    // manages (WM_STATE), or else the one just below the root.
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    unsigned long topLevel = kNoXWindow, managed = kNoXWindow;
    for (Window at = heldWindow; at != kNoXWindow;) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, at, &root, &parent, &children, &count))
            break;
        if (children)
            XFree(children);
        if (at != heldWindow) {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, left = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display, at, wmState, 0, 0, False, AnyPropertyType, &type, &format, &items, &left,
                                   &data) == Success &&
                type != 0)
                managed = at;
            if (data)
                XFree(data);
            topLevel = at;
        }
        if (parent == root)
            break;
        at = parent;
    }
    return managed != kNoXWindow ? managed : topLevel;
}

void EditorFocus::selectKeys(unsigned long window, bool on) {
    constexpr long kKeys = KeyPressMask | KeyReleaseMask;
    XWindowAttributes attributes{};
    if (window == kNoXWindow || !XGetWindowAttributes(display, window, &attributes))
        return;
    const long mask = on ? attributes.your_event_mask | kKeys : attributes.your_event_mask & ~kKeys;
    if (mask != attributes.your_event_mask)
        XSelectInput(display, window, mask);
}

bool EditorFocus::isViewable(unsigned long window) const {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

} // namespace detached
