// The Context's side of plug-in editors: child windows inside the host's
// windows, made and closed for the host's thread by the event loop's thread.

#include "detached/linux/context.h"

#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <cmath>

#include "detached/linux/window_ops.h"

#undef None

namespace detached {

namespace {

// No keys: a key pressed over the editor goes on to the host's windows
// above it, as if the editor were not there, unless the editor's window
// holds the focus for a field (EditorFocus selects them then).
constexpr long kEditorEventMask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                                  LeaveWindowMask | StructureNotifyMask | FocusChangeMask | ExposureMask;

// Confirmations kept for waiters; older ones nobody waited for are dropped.
constexpr size_t kKeptConfirmations = 64;
// How long a wait on the host's thread sleeps at most: events Xlib has
// already read make no descriptor ready.
constexpr int kHostWaitSliceMs = 10;

void* asPointer(XWindowId window) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(window));
}

XWindowId asWindow(void* pointer) {
    return static_cast<XWindowId>(reinterpret_cast<uintptr_t>(pointer));
}

} // namespace

XWindowId Context::makeChildWindow(WindowHandle handle, XWindowId parent, int& width, int& height, double hostScale,
                                   void* userPointer) {
    Window root = 0;
    int x = 0, y = 0;
    unsigned parentWidth = 0, parentHeight = 0, border = 0, depth = 0;
    // A vanished or made-up id fails here (the error itself is ignored).
    bool hosted = parent && XGetGeometry(display, parent, &root, &x, &y, &parentWidth, &parentHeight, &border, &depth);
    if (hosted && parentWidth >= 1 && parentHeight >= 1) {
        width = int(parentWidth);
        height = int(parentHeight);
    }
    width = std::max(width, 1);
    height = std::max(height, 1);
    XSetWindowAttributes attributes{};
    attributes.event_mask = kEditorEventMask;
    attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
    // The host's menus over the editor cost it no redraw where the server
    // keeps what they cover.
    attributes.backing_store = WhenMapped;
    Window window = XCreateWindow(display, hosted ? parent : DefaultRootWindow(display), 0, 0, unsigned(width),
                                  unsigned(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                  CWEventMask | CWBackPixel | CWBackingStore, &attributes);
    xiPointer.select(window);
    if (hosted)
        XMapWindow(display, window);
    XFlush(display);
    if (handle == kNoWindow) {
        orphanWindows.push_back(window);
        return window;
    }
    std::lock_guard lock(mutex);
    WindowSlot& s = slots[handle];
    s.window = window;
    s.ownsWindow = true;
    s.hosted = hosted;
    s.mapRequested = hosted;
    s.visible = hosted;
    s.userPointer = userPointer;
    s.hostScale = hostScale > 0 ? hostScale : 0.0;
    s.frame[2] = width;
    s.frame[3] = height;
    textInput.attach(handle, window);
    return window;
}

void* Context::parentedCreateWindow(void* parent, int& width, int& height, double hostScale, void* userPointer) {
    if (!display)
        return nullptr;
    WindowHandle handle = allocHandle();
    XWindowId window = 0;
    mainQueue.sync([&] {
        window = makeChildWindow(handle, asWindow(parent), width, height, hostScale, userPointer);
        if (handle == kNoWindow)
            return;
        updateBackingScale(handle);
        // The first editor starts the app thread before its records are posted.
        if (!appThreadStarted)
            startAppThread(0, nullptr, handle, userPointer);
        std::lock_guard lock(mutex);
        if (mainWindow == kNoWindow)
            mainWindow = handle;
        postCreated(handle, userPointer);
        if (!slots[handle].visible) {
            auto* visibility = new VisibilityEvent(handle);
            visibility->visible = 0;
            eventQueue.post(visibility);
        }
    });
    return asPointer(window);
}

int Context::internalDestroyWindow(void* windowPointer) {
    XWindowId window = asWindow(windowPointer);
    WindowHandle handle = kNoWindow;
    void* userPointer = nullptr;
    std::vector<WindowHandle> companions;
    {
        std::lock_guard lock(mutex);
        handle = window ? handleOfWindow(window) : kNoWindow;
        if (handle != kNoWindow) {
            userPointer = slots[handle].userPointer;
            for (uint16_t i = 0; i < handleCount; ++i) {
                WindowHandle other = dense[i];
                if (other != handle && userPointer && slots[other].userPointer == userPointer)
                    companions.push_back(other);
            }
        }
    }
    mainQueue.sync([&] {
        if (handle == kNoWindow) {
            auto orphan = std::find(orphanWindows.begin(), orphanWindows.end(), window);
            if (window && orphan != orphanWindows.end()) {
                XDestroyWindow(display, *orphan);
                orphanWindows.erase(orphan);
                XFlush(display);
            }
            applyConfirmations();
            return;
        }
        // The windows the editor opened go first, then its own.
        for (WindowHandle companion : companions)
            destroyNativeWindow(companion, true);
        destroyNativeWindow(handle, true);
    });
    if (handle != kNoWindow && appThreadStarted)
        waitConfirmed(handle, userPointer);
    return 0;
}

int Context::windowsetSize(void* windowPointer, int width, int height) {
    XWindowId window = asWindow(windowPointer);
    mainQueue.sync([&] {
        std::lock_guard lock(mutex);
        WindowHandle handle = window ? handleOfWindow(window) : kNoWindow;
        if (handle == kNoWindow || width < 1 || height < 1)
            return;
        WindowSlot& s = slots[handle];
        XResizeWindow(display, window, unsigned(width), unsigned(height));
        XFlush(display);
        s.frame[2] = width;
        s.frame[3] = height;
        auto* event = new SizeMoveEvent(handle);
        event->width = uint32_t(width);
        event->height = uint32_t(height);
        event->framebufferWidth = uint32_t(width);
        event->framebufferHeight = uint32_t(height);
        event->dpi = static_cast<uint32_t>(dpiFromScale(s.backingScale));
        event->x = s.frame[0];
        event->y = s.frame[1];
        event->answeredSizeRequest = s.answeredSizeRequest;
        eventQueue.post(event);
    });
    return 0;
}

void Context::setEditorScale(void* windowPointer, double hostScale) {
    XWindowId window = asWindow(windowPointer);
    mainQueue.sync([&] {
        std::lock_guard lock(mutex);
        WindowHandle handle = window ? handleOfWindow(window) : kNoWindow;
        if (handle == kNoWindow)
            return;
        slots[handle].hostScale = hostScale > 0 ? hostScale : 0.0;
        if (updateBackingScale(handle))
            postSizeMoved(handle);
    });
}

bool Context::editorDesktop(void* windowPointer, double& scale, int32_t rect[4]) {
    XWindowId window = asWindow(windowPointer);
    {
        std::lock_guard lock(mutex);
        WindowHandle handle = window ? handleOfWindow(window) : kNoWindow;
        if (handle != kNoWindow && slots[handle].monitorRect[2] > 0) {
            const WindowSlot& s = slots[handle];
            scale = s.desktopScale;
            std::copy(s.monitorRect, s.monitorRect + 4, rect);
            return true;
        }
    }
    // Where a host is about to open an editor: the primary monitor, which
    // comes first.
    bool known = false;
    mainQueue.sync([&] {
        if (monitors.empty())
            return;
        const Monitor& m = monitors.front();
        scale = m.dpi / 96.0;
        rect[0] = m.x;
        rect[1] = m.y;
        rect[2] = m.width;
        rect[3] = m.height;
        known = true;
    });
    return known;
}

void Context::setTakesText(WindowHandle handle, bool takesText) {
    textInput.setTakesText(handle, takesText);
    // Called every frame: only a change, or the answer to a click that took
    // the focus, is the main thread's business.
    const bool changed = editorFocus.noteTakesText(handle, takesText);
    if (editorFocus.takeTextFocusCheck(handle) || changed)
        mainQueue.async([this, handle] { applyEditorTextFocus(handle); });
}

bool Context::editorTakesKeys(void* windowPointer) {
    XWindowId window = asWindow(windowPointer);
    std::lock_guard lock(mutex);
    WindowHandle handle = window ? handleOfWindow(window) : kNoWindow;
    return handle != kNoWindow && editorFocus.takesKeys(handle);
}

bool Context::editorInput(const XEvent& event, WindowHandle handle) {
    const WindowSlot& s = slots[handle];
    bool took = false;
    if (event.type == KeyPress)
        editorFocus.input(handle, s.window, s.hosted, event.xkey.time, false);
    else if (event.type == ButtonPress)
        took = editorFocus.input(handle, s.window, s.hosted, event.xbutton.time, true);
    followEditorFocus();
    if (took && !s.hasFocus) {
        slots[handle].hasFocus = true;
        postFocus(handle, true);
    }
    return took;
}

void Context::postFocus(WindowHandle handle, bool focused) {
    auto* focus = new FocusChangedEvent(handle);
    focus->focused = focused ? 1 : 0;
    textInput.setFocus(handle, focused);
    eventQueue.post(focus);
}

void Context::applyEditorTextFocus(WindowHandle handle) {
    std::lock_guard lock(mutex);
    if (!isLive(handle))
        return;
    editorFocus.textFocusChanged(handle, slots[handle].window, slots[handle].hosted);
    followEditorFocus();
}

bool Context::rawPress(int evtype, const void* data) {
    unsigned button = 0;
    unsigned long time = 0;
    if (!XiPointer::rawPressOf(evtype, data, button, time))
        return false;
    // The wheel moves no focus.
    if (button < Button1 || button > Button3)
        return true;
    std::lock_guard lock(mutex);
    const WindowHandle holder = editorFocus.holder();
    if (holder == kNoWindow || !isLive(holder))
        return true;
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = -1, y = -1;
    unsigned mask = 0;
    const WindowSlot& s = slots[holder];
    const bool inside = XQueryPointer(display, s.window, &root, &child, &rootX, &rootY, &x, &y, &mask) && x >= 0 &&
                        y >= 0 && x < s.frame[2] && y < s.frame[3];
    // A press inside comes again as the window's own.
    if (!inside) {
        editorFocus.pressedOutside(time);
        followEditorFocus();
    }
    return true;
}

void Context::followEditorFocus() {
    const bool watch = editorFocus.holder() != kNoWindow;
    if (watch == rawPressesWatched)
        return;
    rawPressesWatched = watch;
    xiPointer.watchRawPresses(watch);
}

void Context::noteConfirmed(WindowHandle handle, void* userPointer) {
    std::lock_guard lock(confirmedMutex);
    if (confirmed.size() >= kKeptConfirmations)
        confirmed.erase(confirmed.begin());
    confirmed.emplace_back(handle, userPointer);
    confirmedChanged.notify_all();
}

void Context::waitConfirmed(WindowHandle handle, void* userPointer) {
    std::pair<WindowHandle, void*> wanted{handle, userPointer};
    if (mainQueue.isMainThread()) {
        // The host's loop runs ours and waits for us now: the confirmation
        // and the work the app thread waits for meanwhile are ours to handle.
        auto confirmedYet = [&] {
            std::lock_guard lock(confirmedMutex);
            auto it = std::find(confirmed.begin(), confirmed.end(), wanted);
            if (it == confirmed.end())
                return false;
            confirmed.erase(it);
            return true;
        };
        pollfd ready[2] = {{wakeFd, POLLIN, 0}, {ConnectionNumber(display), POLLIN, 0}};
        while (!confirmedYet() && !isTerminated()) {
            ::poll(ready, 2, kHostWaitSliceMs);
            runOnce();
        }
        return;
    }
    std::unique_lock lock(confirmedMutex);
    confirmedChanged.wait(lock, [&] {
        return isTerminated() || std::find(confirmed.begin(), confirmed.end(), wanted) != confirmed.end();
    });
    auto it = std::find(confirmed.begin(), confirmed.end(), wanted);
    if (it != confirmed.end())
        confirmed.erase(it);
}

} // namespace detached
