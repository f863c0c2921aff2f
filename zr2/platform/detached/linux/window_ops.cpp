/*
 * Turns window calls into X requests made on the main thread. A change to an existing window is
 * queued through command(), which runs it later with the context's mutex held, while a question to
 * the X server waits in mainQueue.sync until the main thread has the answer. New windows get their
 * handle on the calling thread, before the X window need exist. The caret state and the key wishes
 * at the end make no X requests: they sit in file statics behind a mutex and relaxed atomics, for
 * use from any thread.
 */
#include "detached/linux/window_ops.h"

#include "detached/linux/app_loop.h"
#include "detached/linux/context.h"
#include "detached/linux/monitor_dpi.h"
#include "detached/linux/window_command.h"
#include "detached/linux/x11_window_hints.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <string>

#include "detached/linux/xlib.h"
#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace detached {

// The result says only that a handle was free, not that the X window was made. Off the main thread
// the handle comes back while the creation still waits in the queue.
WindowHandle createWindow(int x, int y, int width, int height, int, WindowHandle parent, void* userPointer,
                          uint32_t flags, const char* title) {
    Context* context = Context::current();
    if (!context || !context->isValid())
        return kNoWindow;
    WindowHandle handle = context->allocHandle();
    if (handle == kNoWindow)
        return kNoWindow;
    // A size left unset (or negative) would reach the records as a huge one.
    width = std::max(width, 1);
    height = std::max(height, 1);
    // The caller's string may be gone when the queued lambda runs, so the lambda carries its own
    // copy. A null title becomes an empty one.
    std::string titleCopy = title ? title : "";
    auto create = [=] {
        context->createNativeWindow(handle, x, y, width, height, flags, parent, titleCopy.c_str(), userPointer);
    };
    // On the main thread the creation runs at once, so it is over before the handle is returned.
    if (context->mainQueue.isMainThread())
        create();
    else
        context->mainQueue.async(create);
    return handle;
}

// Does not go through command(): that skips a handle without an X window, whereas this passes each
// handle but kNoWindow on to destroyNativeWindow.
void destroyWindow(WindowHandle handle, bool close) {
    Context* context = Context::current();
    if (!context || handle == kNoWindow)
        return;
    auto destroy = [=] { context->destroyNativeWindow(handle, close); };
    if (context->mainQueue.isMainThread())
        destroy();
    else
        context->mainQueue.async(destroy);
}

void setWindowPos(WindowHandle handle, int x, int y) {
    command(handle, [x, y](WindowSlot& slot, Display* display, XWindowId window) {
        // Read before the move, because NextRequest gives the serial the XMoveWindow below will
        // carry. An event with a lower serial was sent before the server handled this move.
        slot.moveSerial = NextRequest(display);
        XMoveWindow(display, window, x, y);
        // Only transient windows have the asked position recorded here at once; for others the
        // slot's frame is left as it was.
        if (!isTransient(windowTypeOf(slot.flags))) return;
        slot.frame[0] = x;
        slot.frame[1] = y;
    });
}

// Gives the root coordinates of the window's own top left corner, inside any frame the window
// manager put around it. Use x and y only when the result is true.
bool getWindowPos(WindowHandle handle, int& x, int& y) {
    Context* context = Context::current();
    if (!context || handle == kNoWindow)
        return false;
    bool found = false;
    context->mainQueue.sync([&] {
        XWindowId window = context->getWindow(handle);
        Window child = 0;
        if (window)
            found = XTranslateCoordinates(context->getDisplay(), window, DefaultRootWindow(context->getDisplay()),
                                          0, 0, &x, &y, &child);
    });
    return found;
}

uint32_t setWindowSize(WindowHandle handle, int width, int height) {
    Context* context = Context::current();
    if (!context || handle == kNoWindow || width < 1 || height < 1)
        return 0;
    // Numbered on the calling thread so that the number can be returned before the resize runs. If
    // the window has gone by then, the number stands but no size is requested. 0 is the answer for
    // refused arguments.
    const uint32_t request = context->nextSizeRequest();
    command(handle, [handle, request, width, height](WindowSlot&, Display*, XWindowId) {
        Context::current()->requestSize(handle, request, width, height);
    });
    return request;
}

void setWindowTitle(WindowHandle handle, const char* title) {
    std::string copy = title ? title : "";
    command(handle, [copy](WindowSlot&, Display* display, XWindowId window) {
        x11::setWindowName(display, window, copy.c_str());
    });
}

void showWindow(WindowHandle handle, WindowShow show) {
    command(handle, [show](WindowSlot& slot, Display* display, XWindowId window) {
        // Notes what was asked for, not what the server has done yet, and counts a minimised
        // window as mapped. setTopMost, toggleFullscreen and setModalWindow hand this on to
        // changeState, so it has to be kept right here and in focusWindow.
        slot.mapRequested = show != WindowShow::Hide;
        switch (show) {
        case WindowShow::Hide: XUnmapWindow(display, window); break;
        case WindowShow::ShowActivate:
            XMapRaised(display, window);
            x11::activate(display, window);
            break;
        case WindowShow::ShowNoActivate: XMapRaised(display, window); break;
        case WindowShow::Minimise:
        case WindowShow::Minimise2: XIconifyWindow(display, window, DefaultScreen(display)); break;
        case WindowShow::Maximise:
            // The map request goes out first, which is why changeState gets true as its last
            // argument instead of slot.mapRequested.
            XMapWindow(display, window);
            x11::changeState(display, window, true, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ",
                             true);
            break;
        case WindowShow::Restore:
            // Mapping also brings back a minimised window; the state change after it then takes
            // away both maximised directions.
            XMapRaised(display, window);
            x11::changeState(display, window, false, "_NET_WM_STATE_MAXIMIZED_VERT",
                             "_NET_WM_STATE_MAXIMIZED_HORZ", true);
            x11::activate(display, window);
            break;
        }
    });
}

void setOpacity(WindowHandle handle, float alpha) {
    command(handle, [alpha](WindowSlot&, Display* display, XWindowId window) { x11::setOpacity(display, window, alpha); });
}

void setTopMost(WindowHandle handle, bool on) {
    command(handle, [on](WindowSlot& slot, Display* display, XWindowId window) {
        x11::changeState(display, window, on, "_NET_WM_STATE_ABOVE", nullptr, slot.mapRequested);
    });
}

void focusWindow(WindowHandle handle) {
    command(handle, [](WindowSlot& slot, Display* display, XWindowId window) {
        slot.mapRequested = true;
        XMapRaised(display, window);
        x11::activate(display, window);
    });
}

void toggleFullscreen(WindowHandle handle) {
    command(handle, [](WindowSlot& slot, Display* display, XWindowId window) {
        // The state is asked of the window at each toggle, not kept in the slot, so a change made
        // through the window manager is taken into account.
        bool on = x11::hasState(display, window, "_NET_WM_STATE_FULLSCREEN");
        x11::changeState(display, window, !on, "_NET_WM_STATE_FULLSCREEN", nullptr, slot.mapRequested);
    });
}

void setWindowProps(WindowHandle handle, int minWidth, int minHeight, int maxWidth, int maxHeight,
                    bool ignoreMouse, bool focusable, WindowHandle parent) {
    command(handle, [=](WindowSlot& slot, Display* display, XWindowId window) {
        x11::setSizeLimits(display, window, minWidth, minHeight, maxWidth, maxHeight);
        x11::setClickThrough(display, window, ignoreMouse);
        x11::setFocusable(display, window, focusable);
        // A window cannot be its own owner, so its own handle as parent means that the present
        // owner hint stays untouched.
        if (parent == handle)
            return;
        // A parent without an X window counts as no owner: the hint is then deleted, except on a
        // modal window.
        XWindowId owner = Context::current()->getWindow(parent);
        if (owner)
            XSetTransientForHint(display, window, owner);
        else if (!(slot.flags & kWindowModal))
            // A modal window keeps the owner it was made with.
            XDeleteProperty(display, window, XA_WM_TRANSIENT_FOR);
    });
}

void setModalWindow(WindowHandle handle, bool modal) {
    command(handle, [modal](WindowSlot& slot, Display* display, XWindowId window) {
        x11::changeState(display, window, modal, "_NET_WM_STATE_MODAL", nullptr, slot.mapRequested);
    });
}

void setWindowTitleBar(WindowHandle handle, TitleBar bar) {
    command(handle, [handle, bar](WindowSlot& slot, Display* display, XWindowId window) {
        // A window made without a title bar stays so: later requests for any bar are ignored.
        if (slot.flags & kWindowNoTitleBar)
            return;
        x11::setDecorations(display, window, bar != TitleBar::Hidden, true);
        Context::current()->postSizeMoved(handle);
    });
}

// Always answers that there is no such rectangle and leaves the four outputs unwritten, so callers
// must not read them.
bool getWindowButtonsRect(WindowHandle, int&, int&, int&, int&) {
    return false;
}

namespace {

// Whether a constraint keeps one aspect ratio: it gives the same ratio
// (within a pixel's rounding) for a wide and a tall proposal, answered in
// ratio.
bool keptAspectRatio(void* context, void (*constraint)(void*, int*, int*), int ratio[2]) {
    // A constraint that sets height to width * 9 / 16 turns these into 1600x900 and 1000x562,
    // ratios 1.778 and 1.779, and so keeps one. A constraint that changes nothing gives 1.6 and
    // 0.625 and does not.
    int wide[2] = {1600, 1000}, tall[2] = {1000, 1600};
    constraint(context, &wide[0], &wide[1]);
    constraint(context, &tall[0], &tall[1]);
    // Keeps the divisions below from a zero height and refuses negative sizes.
    if (wide[0] < 1 || wide[1] < 1 || tall[0] < 1 || tall[1] < 1)
        return false;
    const double wideRatio = double(wide[0]) / wide[1], tallRatio = double(tall[0]) / tall[1];
    // One percent of the wide ratio is allowed, since whole pixels make the two answers differ a
    // little: 0.0016 against a limit of 0.0178 in the 16:9 case.
    if (std::fabs(wideRatio - tallRatio) > wideRatio / 100)
        return false;
    ratio[0] = wide[0];
    ratio[1] = wide[1];
    return true;
}

} // namespace

// The constraint is called on the main thread with the context's mutex held, and stays in the slot
// afterwards, so `context` has to outlive its use there. Null takes the constraint away.
void setWindowSizeConstraint(WindowHandle handle, void* context, void (*constraint)(void*, int*, int*)) {
    command(handle, [context, constraint](WindowSlot& slot, Display* display, XWindowId window) {
        slot.sizeConstraintContext = context;
        slot.sizeConstraint = constraint;
        int ratio[2] = {0, 0};
        if (!constraint || !keptAspectRatio(context, constraint, ratio))
            ratio[0] = ratio[1] = 0;
        // 0 by 0 stands for no fixed ratio. A constraint without one is still stored in the slot;
        // it just gives no ratio to set on the window.
        x11::setAspectRatio(display, window, ratio[0], ratio[1]);
    });
}

namespace {

void startMoveResize(WindowHandle handle, x11::MoveResize kind) {
    command(handle, [handle, kind](WindowSlot&, Display* display, XWindowId window) {
        // The manager keeps the release for itself: for the app thread the
        // button goes up now.
        Context* context = Context::current();
        // The button is released for the app thread only if the move or resize was started;
        // otherwise the real release still comes as usual.
        if (x11::startMoveResize(display, window, kind))
            context->getTranslator().takeOverButton(handle, MouseButton::Left, context->eventQueue);
    });
}

} // namespace

void startMouseWindowMove(WindowHandle handle, int, int) {
    startMoveResize(handle, x11::MoveResize::Move);
}

// The resize is by the bottom right corner whatever position is passed in.
void startMouseWindowResize(WindowHandle handle, int, int) {
    startMoveResize(handle, x11::MoveResize::ResizeBottomRight);
}

void holdPointer(WindowHandle handle) {
    command(handle, [](WindowSlot&, Display*, XWindowId window) { Context::current()->holdPointer(window); });
}

// Changes nothing: slot.flags, which setWindowProps and setWindowTitleBar test, stays as it is.
void setWindowFlags(WindowHandle, uint32_t, bool) {}

uintptr_t getNativeWindowHandle(WindowHandle handle) {
    Context* context = Context::current();
    if (!context)
        return 0;
    // Takes the mutex instead of queuing, so the caller does not wait for the main thread to reach
    // a job.
    std::lock_guard lock(context->mutex);
    return uintptr_t(context->getWindow(handle));
}

std::vector<Monitor> getMonitors() {
    std::vector<Monitor> monitors;
    Context* context = Context::current();
    if (context && context->isValid())
        context->mainQueue.sync([&] { monitors = readMonitors(context->getDisplay()); });
    return monitors;
}

int getDPI() {
    Context* context = Context::current();
    if (!context)
        return 90;
    std::lock_guard lock(context->mutex);
    WindowHandle main = context->getMainWindow();
    double scale = main != kNoWindow ? context->slot(main).backingScale : 1.0;
    // Scale 1 is 90 here, and adding a half before the cut rounds to nearest: 1.25 gives 112.5,
    // then 113.
    return static_cast<int>(static_cast<float>(scale * 90.0) + 0.5f);
}

int dpiFromScale(double scale) {
    // Based on 96, unlike getDPI, so the two results must not be mixed: 1.25 gives 120 here. The
    // cut rounds to nearest only for scales that are not negative.
    return static_cast<int>(std::fma(static_cast<float>(scale), 96.0f, 0.5f));
}

uint32_t getPlatformCapabilities() {
    constexpr uint32_t kAll = 0xFDEF;
    return kAll & ~(kCapabilityMessageBox | kCapabilityMenu);
}

void setMouseLock(WindowHandle handle, bool lock) {
    // The press the app thread holds as it asks, which the lock serves.
    const uint32_t press = lock ? heldPress() : 0;
    // The press was read on the calling thread, because the buttons may have changed by the time
    // this runs.
    command(handle, [handle, lock, press](WindowSlot&, Display*, XWindowId window) {
        Context* context = Context::current();
        if (lock)
            context->lockMouse(handle, window, press);
        else
            context->unlockMouse(handle);
    });
}

void setMouseUnlockPos(WindowHandle handle, int x, int y) {
    command(handle, [handle, x, y](WindowSlot&, Display*, XWindowId) {
        Context::current()->mouseLock.setUnlockPosition(handle, x, y);
    });
}

namespace {

// The child of the root window that holds the window (its frame under a
// window manager), or 0.
XWindowId topLevelOf(Display* display, XWindowId window) {
    // Climbs one parent at a time, each step a round trip to the server. For a window inside a
    // manager's frame the first pass finds the frame as parent, the second finds the root, and the
    // frame is returned.
    Window root = DefaultRootWindow(display);
    while (window) {
        Window foundRoot = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, window, &foundRoot, &parent, &children, &count))
            return 0;
        // Xlib allocates the list of children even though only the parent is wanted here.
        if (children)
            XFree(children);
        if (parent == root)
            return window;
        window = parent;
    }
    return 0;
}

} // namespace

WindowHandle getWindowAtPoint(int x, int y) {
    Context* context = Context::current();
    WindowHandle found = kNoWindow;
    if (!context || !context->isValid())
        return found;
    context->mainQueue.sync([&] {
        Display* display = context->getDisplay();
        Window root = DefaultRootWindow(display), child = 0;
        int childX = 0, childY = 0;
        // Translating from the root to itself leaves the point as it is; the call is made for
        // `child`, the mapped child of the root that contains the point, or 0 over the bare root.
        XTranslateCoordinates(display, root, root, x, y, &childX, &childY, &child);
        if (!child)
            return;
        // Unlike command(), sync does not take the mutex for its job, so the handle table is
        // locked here.
        std::lock_guard lock(context->mutex);
        for (WindowHandle h = 0; h < kMaxWindows && found == kNoWindow; ++h) {
            XWindowId window = context->getWindow(h);
            // Both sides are children of the root, so a point on the manager's title bar finds the
            // window too. If several windows share a top level, the lowest handle wins.
            if (window && topLevelOf(display, window) == child)
                found = h;
        }
    });
    return found;
}

void setMouseCursorPosition(int x, int y) {
    Context* context = Context::current();
    if (!context || !context->isValid())
        return;
    context->mainQueue.async([context, x, y] {
        Display* display = context->getDisplay();
        // With no source window and the root as destination, x and y are absolute root
        // coordinates, not an offset.
        XWarpPointer(display, 0, DefaultRootWindow(display), 0, 0, 0, 0, x, y);
        XFlush(display);
    });
}

bool getMouseCursorPosition(int& x, int& y) {
    Context* context = Context::current();
    bool found = false;
    if (!context || !context->isValid())
        return false;
    context->mainQueue.sync([&] {
        Display* display = context->getDisplay();
        Window root = 0, child = 0;
        int windowX = 0, windowY = 0;
        unsigned mask = 0;
        // False when the pointer is on another screen of the display.
        found = XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &windowX, &windowY, &mask);
    });
    return found;
}

uintptr_t getMonitorNativeHandle(WindowHandle handle) {
    int x = 0, y = 0;
    Context* context = Context::current();
    if (!context || handle == kNoWindow || !getWindowPos(handle, x, y))
        return 0;
    int width = 0, height = 0;
    {
        // The lock ends with this block, before getMonitors waits for the main thread. A command
        // running there needs the same mutex, so holding it across that wait could block both
        // threads for good.
        std::lock_guard lock(context->mutex);
        // The window may have gone since its position was read, and its slot must not be read
        // then.
        if (!context->isLive(handle))
            return 0;
        width = context->slot(handle).frame[2];
        height = context->slot(handle).frame[3];
    }
    std::vector<Monitor> monitors = getMonitors();
    const Monitor* monitor = monitorOfRect(monitors, x, y, width, height);
    return monitor ? monitor->nativeHandle : 0;
}

namespace {

// Guards s_textInput, so that a reader gets the flag and the rectangle of one call and never a mix
// of two.
std::mutex s_textInputMutex;
TextInputState s_textInput;
// Each flag stands alone and orders no other data, so relaxed loads and stores are enough.
std::atomic<uint8_t> s_wantsKeyInput[kMaxWindows];

} // namespace

void setTextInputState(bool active, int x, int y, int width, int height) {
    std::lock_guard lock(s_textInputMutex);
    s_textInput = TextInputState{active, x, y, width, height};
}

TextInputState getTextInputState() {
    std::lock_guard lock(s_textInputMutex);
    return s_textInput;
}

void setWindowTakesText(WindowHandle handle, bool takesText) {
    if (Context* context = Context::current())
        context->setTakesText(handle, takesText);
}

void dropWindowComposition(WindowHandle handle) {
    if (Context* context = Context::current())
        context->dropComposition(handle);
}

void setWindowWantsKeyInput(WindowHandle handle, bool on) {
    // A handle beyond the table is ignored here and reads as false in windowWantsKeyInput.
    if (handle < kMaxWindows)
        s_wantsKeyInput[handle].store(on ? 1 : 0, std::memory_order_relaxed);
}

bool windowWantsKeyInput(WindowHandle handle) {
    return handle < kMaxWindows && s_wantsKeyInput[handle].load(std::memory_order_relaxed) != 0;
}

} // namespace detached
