#include "detached/linux/context.h"

#include "detached/linux/xlib.h"
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <errno.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "detached/linux/app_loop.h"
#include "detached/linux/display_loss.h"
#include "detached/linux/monitor_dpi.h"
#include "detached/linux/x11_window_hints.h"
#include "detached/linux/window_ops.h"
#include "detached/linux/xwayland.h"

namespace detached {

namespace {

std::atomic<Context*> s_context{nullptr};
std::atomic<int> s_initialWidth{0};
std::atomic<int> s_initialHeight{0};

constexpr long kWindowEventMask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                                  PointerMotionMask | EnterWindowMask | LeaveWindowMask | StructureNotifyMask |
                                  FocusChangeMask | ExposureMask | PropertyChangeMask;

char s_oneSpace[] = " ";

// Requests on windows that vanished in the meantime fail harmlessly; the
// default handler would end the process.
int ignoreXError(Display*, XErrorEvent*) {
    return 0;
}

} // namespace

Context::Context(const char* displayName, AppMain appMain)
    : wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), mainQueue(wakeFd), appMain(appMain) {
    argumentZero[0] = s_oneSpace;
    for (int i = 0; i < kMaxWindows; ++i) {
        dense[i] = static_cast<uint16_t>(i);
        sparse[i] = kNoWindow;
    }
    display = openWatchedDisplay(displayName, &Context::onDisplayLost, this);
    if (display) {
        this->displayName = DisplayString(display);
        XSetErrorHandler(&ignoreXError);
        wmProtocols = XInternAtom(display, "WM_PROTOCOLS", False);
        wmDeleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
        // Held keys then repeat as presses alone, without releases in between.
        XkbSetDetectableAutoRepeat(display, True, nullptr);
        keyboard.init(display);
        reloadKeymap();
        xiPointer.init(display);
        watchMonitors();
        textInput.open(display, &eventQueue);
        dropTarget.init(display);
        dragSource.init(display, xiPointer.isActive(), [this](uint32_t drag, XWindowId from) { fileDragEnded(drag, from); });
        cursors.init(display);
        clipboard.init(display);
        editorFocus.init(display);
        mouseLock.init(display, isXwayland(display));
    }
    s_context.store(this, std::memory_order_release);
}

Context::~Context() {
    dialogWorkers.cancelAll();
    // Before the windows go: from here on nothing waits for the input
    // method's server, which may be ending with us.
    textInput.close();
    shutdownAppThread();
    mainQueue.close();
    s_context.store(nullptr, std::memory_order_release);
    if (display) {
        cursors.release();
        clipboardThread.reset();
        clipboard.release();
        dragSource.release();
        for (auto& s : slots)
            if (s.window && s.ownsWindow)
                XDestroyWindow(display, s.window);
        for (const PendingDestroy& pending : pendingDestroys)
            XDestroyWindow(display, pending.window);
        for (XWindowId window : orphanWindows)
            XDestroyWindow(display, window);
        closeWatchedDisplay(display);
    }
    std::lock_guard lock(wakeMutex);
    if (wakeFd >= 0)
        close(wakeFd);
    wakeFd = -1;
}

Context* Context::current() {
    return s_context.load(std::memory_order_acquire);
}

WindowHandle Context::allocHandle() {
    std::lock_guard lock(mutex);
    if (handleCount >= kMaxWindows)
        return kNoWindow;
    uint16_t handle = dense[handleCount];
    sparse[handle] = handleCount++;
    slots[handle] = WindowSlot{};
    return handle;
}

void Context::freeHandle(WindowHandle handle) {
    std::lock_guard lock(mutex);
    if (handle >= kMaxWindows || sparse[handle] == kNoWindow)
        return;
    uint16_t position = sparse[handle];
    uint16_t lastHandle = dense[--handleCount];
    dense[position] = lastHandle;
    sparse[lastHandle] = position;
    dense[handleCount] = handle;
    sparse[handle] = kNoWindow;
    slots[handle] = WindowSlot{};
}

bool Context::isLive(WindowHandle handle) const {
    return handle < kMaxWindows && sparse[handle] != kNoWindow && !slots[handle].retired;
}

int Context::retiredCount() const {
    int retired = 0;
    for (uint16_t i = 0; i < handleCount; ++i)
        retired += slots[dense[i]].retired ? 1 : 0;
    return retired;
}

XWindowId Context::getWindow(WindowHandle handle) const {
    return isLive(handle) ? slots[handle].window : 0;
}

WindowHandle Context::handleOfWindow(XWindowId window) const {
    for (uint16_t i = 0; i < handleCount; ++i)
        if (slots[dense[i]].window == window && !slots[dense[i]].retired)
            return dense[i];
    return kNoWindow;
}

XAtomId Context::atom(const char* name) {
    return XInternAtom(display, name, False);
}

bool Context::createNativeWindow(WindowHandle handle, int x, int y, int width, int height, uint32_t flags,
                                 WindowHandle parent, const char* title, void* userPointer) {
    if (!isLive(handle))
        return false;
    int screen = DefaultScreen(display);
    // INT_MIN leaves the component to us: the window is centred in it.
    if (x == INT_MIN)
        x = (DisplayWidth(display, screen) - width) / 2;
    if (y == INT_MIN)
        y = (DisplayHeight(display, screen) - height) / 2;
    XSetWindowAttributes attributes{};
    attributes.event_mask = kWindowEventMask;
    attributes.background_pixel = BlackPixel(display, screen);
    // Tooltips, menus and popups come and go with the pointer, where we put
    // them, and leave the focus with their owner: as the toolkits do, no
    // window manager sees them to frame, place or focus them.
    attributes.override_redirect = isTransient(windowTypeOf(flags)) ? True : False;
    // Where the server can, it keeps what a passing tooltip or menu covers,
    // so the window under it gets no expose and draws nothing again.
    attributes.backing_store = WhenMapped;
    Window window = XCreateWindow(display, RootWindow(display, screen), x, y, unsigned(std::max(width, 1)),
                                  unsigned(std::max(height, 1)), 0, CopyFromParent, InputOutput, CopyFromParent,
                                  CWEventMask | CWBackPixel | CWOverrideRedirect | CWBackingStore, &attributes);
    xiPointer.select(window);
    x11::applyCreationFlags(display, window, flags);
    x11::setWindowType(display, window, flags);
    x11::setWindowName(display, window, title ? title : program_invocation_short_name);
    XSetWMProtocols(display, window, &wmDeleteWindow, 1);
    // Ask the window manager for this position rather than a placement of its own.
    XSizeHints hints{};
    hints.flags = PPosition | USPosition;
    hints.x = x;
    hints.y = y;
    XSetWMNormalHints(display, window, &hints);
    Window transientFor = isLive(parent) ? slots[parent].window : 0;
    if (flags & kWindowModal) {
        // A modal window belongs to something: its owner, else the main
        // window, else (ICCCM's group convention) the root.
        if (!transientFor && isLive(mainWindow))
            transientFor = slots[mainWindow].window;
        if (!transientFor)
            transientFor = RootWindow(display, screen);
        x11::changeState(display, window, true, "_NET_WM_STATE_MODAL", nullptr, false);
    }
    if (transientFor)
        XSetTransientForHint(display, window, transientFor);
    XMapRaised(display, window);
    XFlush(display);

    std::lock_guard lock(mutex);
    WindowSlot& s = slots[handle];
    s.window = window;
    s.ownsWindow = true;
    s.mapRequested = true;
    s.flags = flags;
    s.userPointer = userPointer;
    s.frame[0] = x;
    s.frame[1] = y;
    s.frame[2] = width;
    s.frame[3] = height;
    s.configuredSize[0] = width;
    s.configuredSize[1] = height;
    updateBackingScale(handle);
    if (mainWindow == kNoWindow)
        mainWindow = handle;
    textInput.attach(handle, window);
    dropTarget.makeAware(window);
    postCreated(handle, userPointer);
    return true;
}

void Context::destroyNativeWindow(WindowHandle handle, bool close) {
    std::lock_guard lock(mutex);
    if (!isLive(handle))
        return;
    WindowSlot s = slots[handle];
    if (mouseLock.lockedHandle() == handle) {
        mouseLock.forget(handle);
        lockPress = 0;
        xiPointer.watchRawMotion(false);
    }
    editorFocus.windowGone(handle);
    followEditorFocus();
    textInput.detach(handle);
    dropTarget.forget(handle);
    if (handle == mainWindow)
        mainWindow = kNoWindow;
    if (!s.window) {
        freeHandle(handle);
        return;
    }
    slots[handle] = WindowSlot{};
    slots[handle].retired = true;
    auto* destroyed = new WindowDestroyEvent(handle);
    eventQueue.post(destroyed);
    // The renderer may still draw into the window until the app thread lets
    // go; until then it is only hidden.
    if (close)
        XUnmapWindow(display, s.window);
    pendingDestroys.push_back({handle, s.window, s.userPointer});
    XFlush(display);
}

void Context::applyConfirmations() {
    while (DeleteConfirmationEvent* confirmation = deletionQueue.poll(0)) {
        auto handle = static_cast<WindowHandle>(confirmation->handle);
        onConfirmDeleted(handle, confirmation->userPointer);
        for (size_t i = 0; i < pendingDestroys.size(); ++i) {
            if (pendingDestroys[i].handle != handle || pendingDestroys[i].userPointer != confirmation->userPointer)
                continue;
            XDestroyWindow(display, pendingDestroys[i].window);
            // Gone on the server before anyone waiting hears of it.
            XSync(display, False);
            pendingDestroys.erase(pendingDestroys.begin() + long(i));
            break;
        }
        noteConfirmed(handle, confirmation->userPointer);
        release(confirmation);
    }
}

WindowMode Context::readWindowMode(XWindowId window) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, window, atom("_NET_WM_STATE"), 0, 64, False, XA_ATOM, &type, &format, &count,
                       &after, &data);
    bool hidden = false, fullScreen = false, maxHorizontal = false, maxVertical = false;
    const Atom* states = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; data && i < count; ++i) {
        hidden |= states[i] == atom("_NET_WM_STATE_HIDDEN");
        fullScreen |= states[i] == atom("_NET_WM_STATE_FULLSCREEN");
        maxHorizontal |= states[i] == atom("_NET_WM_STATE_MAXIMIZED_HORZ");
        maxVertical |= states[i] == atom("_NET_WM_STATE_MAXIMIZED_VERT");
    }
    if (data)
        XFree(data);
    if (hidden)
        return WindowMode::Minimised;
    if (fullScreen)
        return WindowMode::FullScreen;
    return maxHorizontal && maxVertical ? WindowMode::Maximised : WindowMode::Normal;
}

void Context::postSizeMoved(WindowHandle handle) {
    if (!isLive(handle) || !slots[handle].window)
        return;
    WindowSlot& s = slots[handle];
    // No manager places, sizes or states a transient window: it has what
    // was last asked or told, with no round trip to the server.
    const bool placedByUs = isTransient(windowTypeOf(s.flags));
    int x = s.frame[0], y = s.frame[1];
    unsigned width = unsigned(s.frame[2]), height = unsigned(s.frame[3]);
    if (!placedByUs) {
        Window root = 0, child = 0;
        unsigned border = 0, depth = 0;
        if (!XGetGeometry(display, s.window, &root, &x, &y, &width, &height, &border, &depth))
            return;
        XTranslateCoordinates(display, s.window, root, 0, 0, &x, &y, &child);
        s.frame[0] = x;
        s.frame[1] = y;
        s.frame[2] = int(width);
        s.frame[3] = int(height);
    }
    setBackingScaleAt(handle, x, y);
    auto* event = new SizeMoveEvent(handle);
    event->width = width;
    event->height = height;
    // X has one coordinate space: a window's points are its pixels.
    event->framebufferWidth = width;
    event->framebufferHeight = height;
    event->dpi = static_cast<uint32_t>(dpiFromScale(s.backingScale));
    event->x = x;
    event->y = y;
    event->mode = placedByUs ? WindowMode::Normal : readWindowMode(s.window);
    event->answeredSizeRequest = s.answeredSizeRequest;
    std::lock_guard lock(mutex);
    eventQueue.post(event);
}

void Context::postCreated(WindowHandle handle, void* instanceData) {
    const WindowSlot& s = slots[handle];
    auto dpi = static_cast<uint32_t>(dpiFromScale(s.backingScale));
    auto framebufferWidth = uint32_t(s.frame[2]);
    auto framebufferHeight = uint32_t(s.frame[3]);

    auto* sizeMove = new SizeMoveEvent(handle);
    sizeMove->width = uint32_t(s.frame[2]);
    sizeMove->height = uint32_t(s.frame[3]);
    sizeMove->framebufferWidth = framebufferWidth;
    sizeMove->framebufferHeight = framebufferHeight;
    sizeMove->dpi = dpi;
    sizeMove->x = s.frame[0];
    sizeMove->y = s.frame[1];

    auto* create = new WindowCreateEvent(handle);
    WindowState& state = create->state;
    state.handle = handle;
    state.width = sizeMove->width;
    state.height = sizeMove->height;
    state.framebufferWidth = framebufferWidth;
    state.framebufferHeight = framebufferHeight;
    state.x = s.frame[0];
    state.y = s.frame[1];
    state.dpi = dpi;
    state.stateValid = 1;
    state.nativeWindowHandle = reinterpret_cast<void*>(static_cast<uintptr_t>(s.window));
    state.userPointer = instanceData;

    std::lock_guard lock(mutex);
    eventQueue.post(sizeMove);
    eventQueue.post(create);
}

WindowHandle Context::openWindow(int width, int height, void* userPointer) {
    if (!display || width < 1 || height < 1)
        return kNoWindow;
    WindowHandle handle = allocHandle();
    if (handle == kNoWindow)
        return kNoWindow;
    int screen = DefaultScreen(display);
    const int screenWidth = DisplayWidth(display, screen), screenHeight = DisplayHeight(display, screen);
    scaleToMonitor(monitorOfRect(monitors, (screenWidth - width) / 2, (screenHeight - height) / 2, width, height),
                   width, height);
    createNativeWindow(handle, (screenWidth - width) / 2, (screenHeight - height) / 2, width, height, 0, kNoWindow,
                       nullptr, userPointer);
    return handle;
}

bool Context::initCreateWindow(int argc, char** argv, int width, int height, void* instanceData) {
    WindowHandle handle = openWindow(width, height, instanceData);
    if (handle == kNoWindow)
        return false;
    return appThreadStarted || startAppThread(argc, argv, handle, instanceData);
}

bool Context::startAppThread(int argc, char** argv, WindowHandle handle, void* instanceData) {
    const WindowSlot& s = slots[handle];
    bool noArguments = argc == 0 || !argv;
    appArgc = noArguments ? 1 : argc;
    appArgv = noArguments ? argumentZero : argv;
    appArgs.width = s.frame[2];
    appArgs.height = s.frame[3];
    appArgs.framebufferWidth = s.frame[2];
    appArgs.framebufferHeight = s.frame[3];
    appArgs.dpi = static_cast<int32_t>(s.backingScale * 96 + 0.5);
    appArgs.instanceData = instanceData;
    appArgs.nativeWindowHandle = reinterpret_cast<void*>(static_cast<uintptr_t>(s.window));
    appThreadStarted = appThread.init(&Context::appThreadEntry, this, 0, kAppThreadName);
    return appThreadStarted;
}

int32_t Context::appThreadEntry(qk::Thread*, void* self) {
    auto* context = static_cast<Context*>(self);
    int result = main(context->appArgc, context->appArgv, context->appArgs, context->appMain);
    // Inside a host nobody else would tell: the editors stop answering, the
    // host goes on.
    if (context->reportsOwnEnd && !context->exitAsked.load(std::memory_order_acquire) && !context->isDisplayLost())
        std::fprintf(stderr, "the plug-in editors' UI thread ended by itself (exit code %d); an editor opened "
                             "again starts it afresh\n", result);
    // An application that ends by itself ends the program too.
    context->terminate();
    return result;
}

void Context::terminate() {
    // Under the lock, so that the main thread cannot see the flag, leave its
    // loop and destroy the Context before the wake has been written.
    std::lock_guard lock(wakeMutex);
    terminated.store(true, std::memory_order_release);
    {
        // Nobody waits for a confirmation from a program that ends.
        std::lock_guard confirmedLock(confirmedMutex);
        confirmedChanged.notify_all();
    }
    writeWake();
}

void Context::wakeMain() {
    std::lock_guard lock(wakeMutex);
    writeWake();
}

void Context::writeWake() {
    uint64_t one = 1;
    if (wakeFd >= 0) {
        ssize_t written = write(wakeFd, &one, sizeof(one));
        (void)written;  // a full counter already wakes the loop
    }
}

void Context::drainWakeFd() {
    uint64_t count = 0;
    while (read(wakeFd, &count, sizeof(count)) > 0) {
    }
}

void Context::reloadKeymap() {
    uint32_t group = 0;
    if (keyboard.load(translator.keys(), group))
        translator.setLayoutGroup(group);
    else if (!translator.keys().isValid())
        translator.keys().compile(nullptr, nullptr, nullptr, nullptr, nullptr);
}

void Context::pumpXEvents() {
    if (!display)
        return;
    // XPending flushes and reads; a call to Xlib after its last zero could
    // read new events into Xlib's queue, where a poll on the connection no
    // longer sees them (XFlush does). So it is the last call before a sleep.
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        dispatchXEvent(event);
        endLockOfPressOver();
    }
}

void Context::endLockOfPressOver() {
    if (lockPress == 0 || translator.holdsPress(lockPress))
        return;
    lockPress = 0;
    mouseLock.pressOver();
}

void Context::syncAndPumpXEvents() {
    if (!display)
        return;
    XSync(display, False);
    pumpXEvents();
}

void Context::watchMonitors() {
    int errorBase = 0;
    if (XRRQueryExtension(display, &randrEventBase, &errorBase))
        XRRSelectInput(display, DefaultRootWindow(display), RRScreenChangeNotifyMask);
    else
        randrEventBase = -1;
    // The resources hold the user's Xft.dpi; a monitor set or removed
    // without a change of the screen's size comes only as the root's
    // ConfigureNotify.
    XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask | StructureNotifyMask);
    monitors = readMonitors(display);
}

bool Context::monitorsChanged(const XEvent& event) {
    if (randrEventBase >= 0 && event.type == randrEventBase + RRScreenChangeNotify) {
        XRRUpdateConfiguration(const_cast<XEvent*>(&event));
        return true;
    }
    const Window root = DefaultRootWindow(display);
    if (event.type == ConfigureNotify) return event.xconfigure.window == root;
    return event.type == PropertyNotify && event.xproperty.window == root && event.xproperty.atom == XA_RESOURCE_MANAGER;
}

void Context::dispatchXiEvent(XEvent& event) {
    XGenericEventCookie& cookie = event.xcookie;
    if (!XGetEventData(display, &cookie))
        return;
    RawMotion raw;
    if (XiPointer::rawMotionOf(cookie.evtype, cookie.data, raw)) {
        XFreeEventData(display, &cookie);
        mouseLock.rawMotion(raw);
        return;
    }
    if (rawPress(cookie.evtype, cookie.data)) {
        XFreeEventData(display, &cookie);
        return;
    }
    XEvent core{};
    bool asCore = false;
    MotionReport report;
    {
        std::lock_guard lock(mutex);
        XWindowId window = XiPointer::windowOf(cookie.evtype, cookie.data);
        WindowHandle handle = window ? handleOfWindow(window) : kNoWindow;
        asCore = xiPointer.handle(cookie.evtype, cookie.data, handle, translator, eventQueue, core);
        report = xiPointer.reportOf(cookie.evtype, cookie.data);
    }
    XFreeEventData(display, &cookie);
    // Buttons, motion and crossings then go the way of the core events.
    if (asCore)
        dispatchXEvent(core, report);
}

void Context::lockMouse(WindowHandle handle, XWindowId window, uint32_t press) {
    // The app thread behind, the release already read: a lock taken now
    // would hold a pointer the hand has let go of, send its next press to
    // the drag's place and warp it back there at the unlock.
    if (press != 0 && !translator.holdsPress(press))
        return;
    // Raw motion is asked for before the lock's first request, so that every
    // motion of a device after it comes with its raw event.
    xiPointer.watchRawMotion(true);
    const bool locked =
        mouseLock.lock(handle, window, cursors.cursorFor(MouseCursor::None), monitors, xiPointer.isActive());
    if (!mouseLock.isLocked())
        xiPointer.watchRawMotion(false);
    if (!locked)
        return;
    lockPress = press;
    // The lock's own first motion, where the drag stands: widgets take the
    // first motion of a locked drag for the jump to the locked position,
    // and this one carries none, so no motion of the hand is lost to it.
    std::lock_guard lock(mutex);
    translator.repeatMotion(handle, eventQueue);
}

void Context::unlockMouse(WindowHandle handle) {
    if (mouseLock.lockedHandle() != handle)
        return;
    mouseLock.unlock();
    lockPress = 0;
    xiPointer.watchRawMotion(false);
}

void Context::dispatchXEvent(XEvent& event, MotionReport report) {
    if (xiPointer.owns(event)) {
        dispatchXiEvent(event);
        return;
    }
    uint32_t group = 0;
    switch (keyboard.changeOf(event, group)) {
    case KeyboardWatch::Change::Keymap: reloadKeymap(); return;
    case KeyboardWatch::Change::Group: translator.setLayoutGroup(group); return;
    case KeyboardWatch::Change::None: break;
    }
    if (monitorsChanged(event)) {
        {
            // The record belongs to no window in particular.
            std::lock_guard lock(mutex);
            eventQueue.post(new Event(EventKind::MonitorsChanged, 0));
        }
        rescaleWindows();
        return;
    }
    if (event.type == MappingNotify) {
        // Xlib's own table, which the text lookup reads; the keymap of the
        // key names follows the XKB notification of the same change.
        XRefreshKeyboardMapping(&event.xmapping);
        return;
    }
    // A paste asks for the clipboard as of the key or click that made it.
    if (event.type == KeyPress)
        noteUserTime(event.xkey.time);
    else if (event.type == ButtonPress || event.type == ButtonRelease)
        noteUserTime(event.xbutton.time);
    if (textInput.filter(event))
        return;
    if (clipboard.handleEvent(event))
        return;
    dragSource.noticeOtherDrag(event);
    if (dropTargetEvent(event))
        return;
    if (dragSource.handleEvent(event))
        return;
    if (!mouseLock.adjust(event, report))
        return;
    if (event.type >= KeyPress && event.type <= LeaveNotify) {
        std::lock_guard lock(mutex);
        WindowHandle handle = handleOfWindow(event.xany.window);
        if (handle == kNoWindow)
            return;
        if (event.type == EnterNotify || event.type == LeaveNotify)
            xiPointer.pointerEntered(eventQueue);
        // A click that takes the focus activates the window before it lands.
        const bool tookFocus = editorInput(event, handle);
        translator.translate(event, handle, slots[handle].mouseInside, eventQueue);
        if (tookFocus)
            eventQueue.post(new Event(EventKind::TextFocusCheck, handle));
        fileDragPointer(event, handle);
        releaseHeldPointer(event);
        if (event.type == KeyPress)
            textInput.keyPressed(event, handle, eventQueue);
        return;
    }
    if (event.type >= FocusIn && event.type <= PropertyNotify) {
        std::lock_guard lock(mutex);
        WindowHandle handle = handleOfWindow(event.xany.window);
        if (handle != kNoWindow)
            handleWindowEvent(event, handle);
        return;
    }
    if (event.type == ClientMessage) {
        std::lock_guard lock(mutex);
        WindowHandle handle = handleOfWindow(event.xclient.window);
        if (handle != kNoWindow && dropTarget.clientMessage(event, handle, eventQueue))
            return;
    }
    if (event.type == ClientMessage && event.xclient.message_type == wmProtocols &&
        Atom(event.xclient.data.l[0]) == wmDeleteWindow) {
        std::lock_guard lock(mutex);
        WindowHandle handle = handleOfWindow(event.xclient.window);
        if (handle != kNoWindow)
            eventQueue.post(new Event(EventKind::Close, handle));
    }
}

bool Context::dropTargetEvent(const XEvent& event) {
    std::lock_guard lock(mutex);
    return dropTarget.handleEvent(event, eventQueue);
}

void Context::fileDragEnded(uint32_t drag, XWindowId from) {
    std::lock_guard lock(mutex);
    // To the window the drag began in, else to the first: the record only
    // needs a live window to travel with.
    WindowHandle handle = from ? handleOfWindow(from) : kNoWindow;
    eventQueue.post(new FileDragEndedEvent(handle == kNoWindow ? 0 : handle, drag));
}

void Context::fileDragPointer(const XEvent& event, WindowHandle handle) {
    if (event.type == ButtonPress)
        dragSource.abandonDrop();
    if (event.type == ButtonRelease && event.xbutton.button == Button1)
        dragSource.cancelPending();
    // A pending drag begins as the pointer moves with the left button held;
    // the drag then holds the button.
    if (event.type == MotionNotify && (event.xmotion.state & Button1Mask) && dragSource.isPending() &&
        dragSource.begin(event.xmotion.window, event.xmotion.time))
        translator.takeOverButton(handle, MouseButton::Left, eventQueue);
}

void Context::holdPointer(XWindowId window) {
    if (!translator.anyButtonHeld())
        return;
    // The press's grab gives way to ours, so ending it is ours to do too.
    constexpr unsigned kMask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    if (xiPointer.isActive())
        pointerHeld = xiPointer.grab(window);
    else
        pointerHeld = XGrabPointer(display, window, False, kMask, GrabModeAsync, GrabModeAsync, 0, 0, CurrentTime) ==
                      GrabSuccess;
}

void Context::releaseHeldPointer(const XEvent& event) {
    if (!pointerHeld || event.type != ButtonRelease || translator.anyButtonHeld())
        return;
    pointerHeld = false;
    if (xiPointer.isActive())
        xiPointer.ungrab();
    else
        XUngrabPointer(display, CurrentTime);
}

void Context::handleWindowEvent(XEvent& event, WindowHandle handle) {
    WindowSlot& s = slots[handle];
    switch (event.type) {
    case ConfigureNotify: {
        noteConfigure(handle, event.xconfigure.serial);
        const bool resized =
            event.xconfigure.width != s.configuredSize[0] || event.xconfigure.height != s.configuredSize[1];
        s.configuredSize[0] = event.xconfigure.width;
        s.configuredSize[1] = event.xconfigure.height;
        constrainResize(handle, event.xconfigure.width, event.xconfigure.height);
        if (isTransient(windowTypeOf(s.flags))) {
            // A child of the root: its place is in root coordinates, unless
            // a later move of ours is still on its way.
            if (static_cast<long>(event.xconfigure.serial - s.moveSerial) >= 0) {
                s.frame[0] = event.xconfigure.x;
                s.frame[1] = event.xconfigure.y;
            }
            s.frame[2] = event.xconfigure.width;
            s.frame[3] = event.xconfigure.height;
        }
        postSizeMoved(handle);
        // A resize by the window manager may swallow button releases. A
        // move swallows none (the manager's own moves take the button over
        // as they start), and a window the program moves under a held
        // pointer must keep its drag going. Nor does a resize of a window
        // no held button was pressed in: a popup that follows a drag in
        // another window, whose releases still come to that one, or any
        // window while the buttons the program holds come from elsewhere
        // (a driver's input): there is no release of ours to lose.
        if (!resized || !translator.buttonsHeldIn(handle)) break;
        for (MouseButton button : {MouseButton::Left, MouseButton::Middle, MouseButton::Right})
            eventQueue.postMouseEvent(handle, 0, 0, 0, 0, button, false, 0);
        break;
    }
    case PropertyNotify:
        if (event.xproperty.atom == atom("_NET_WM_STATE"))
            postSizeMoved(handle);
        break;
    case FocusIn:
    case FocusOut: {
        // Focus moving between our window and its own children is no change.
        if (event.xfocus.detail == NotifyInferior || event.xfocus.mode == NotifyGrab ||
            event.xfocus.mode == NotifyUngrab)
            break;
        const bool gained = event.type == FocusIn;
        const bool quiet = !gained && editorFocus.focusLost(handle, s.window, s.hosted);
        followEditorFocus();
        // Said once: the framework takes a second gain of a window that has
        // the focus for a new activation, which drops the focused widget.
        // An editor that gave the focus back itself stays active for it.
        if (quiet || gained == s.hasFocus) {
            textInput.setFocus(handle, gained);
            break;
        }
        s.hasFocus = gained;
        if (!gained)
            translator.releaseAll();
        postFocus(handle, gained);
        break;
    }
    case Expose:
        noteExposed(handle, event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height,
                    event.xexpose.count);
        break;
    case GraphicsExpose:
        noteExposed(handle, event.xgraphicsexpose.x, event.xgraphicsexpose.y, event.xgraphicsexpose.width,
                    event.xgraphicsexpose.height, event.xgraphicsexpose.count);
        break;
    case MapNotify:
    case UnmapNotify: {
        bool visible = event.type == MapNotify;
        if (visible == s.visible)
            break;
        s.visible = visible;
        auto* visibility = new VisibilityEvent(handle);
        visibility->visible = visible ? 1 : 0;
        eventQueue.post(visibility);
        break;
    }
    default: break;
    }
}

// The server sends an exposure as a run of boxes, the count of those still
// to follow in each: the app thread hears of the run once, at its end.
void Context::noteExposed(WindowHandle handle, int x, int y, int width, int height, int following) {
    constexpr size_t kMostBoxes = 32;
    std::vector<ExposedBox>& boxes = slots[handle].exposed;
    if (width > 0 && height > 0) {
        if (boxes.size() < kMostBoxes) {
            boxes.push_back({x, y, width, height});
        } else {
            // Too many to keep apart: the last one grows to hold them.
            ExposedBox& last = boxes.back();
            const int x1 = std::max(last.x + last.width, x + width), y1 = std::max(last.y + last.height, y + height);
            last.x = std::min(last.x, x);
            last.y = std::min(last.y, y);
            last.width = x1 - last.x;
            last.height = y1 - last.y;
        }
    }
    if (following > 0 || boxes.empty())
        return;
    auto* repaint = new RepaintEvent(handle);
    repaint->boxes.swap(boxes);
    eventQueue.post(repaint);
}

int Context::selectionWaitMs() const {
    const auto deadline =
        std::min({clipboard.readDeadline(), clipboard.transferDeadline(), dropTarget.readDeadline()});
    if (deadline == std::chrono::steady_clock::time_point::max())
        return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return int(std::clamp<long long>(left.count(), 0, INT_MAX));
}

void Context::setSelectionIdleTimeout(std::chrono::milliseconds timeout) {
    clipboard.setReadLimits(timeout, Clipboard::kReadLimitBytes);
    if (clipboardThread)
        clipboardThread->post([timeout](Clipboard& served) { served.setReadLimits(timeout, Clipboard::kReadLimitBytes); });
    dropTarget.setIdleTimeout(timeout);
}

void Context::noteUserTime(unsigned long time) {
    clipboard.noteUserTime(time);
    if (clipboardThread)
        clipboardThread->noteUserTime(time);
}

bool Context::serveClipboardOnOwnThread() {
    if (!display)
        return false;
    clipboardThread = std::make_unique<ClipboardThread>(displayName);
    return true;
}

bool Context::withClipboard(std::function<void(Clipboard&)> work, bool waitUntilRun) {
    if (clipboardThread)
        return clipboardThread->post(std::move(work));
    if (waitUntilRun)
        return mainQueue.sync([&] { work(clipboard); });
    mainQueue.async([this, work = std::move(work)] { work(clipboard); });
    return true;
}

Clipboard& Context::servedClipboard() {
    return clipboardThread ? clipboardThread->clipboard() : clipboard;
}

void Context::expireSelectionReads() {
    const auto now = std::chrono::steady_clock::now();
    clipboard.expireReads(now);
    clipboard.expireTransfers(now);
    std::lock_guard lock(mutex);
    dropTarget.expire(now, eventQueue);
}

void Context::runOnce() {
    if (!display || isDisplayLost())
        return;
    // What came before a read's deadline is taken before the deadline is.
    pumpXEvents();
    expireSelectionReads();
    drainWakeFd();
    applyConfirmations();
    mainQueue.runPending();
    applyConfirmations();
    // Work may have read events off the connection that no readiness reports.
    pumpXEvents();
}

int Context::eventLoop() {
    if (display) {
        pollfd fds[3] = {{ConnectionNumber(display), POLLIN, 0}, {wakeFd, POLLIN, 0}, {quitFd, POLLIN, 0}};
        while (!isTerminated() && !isDisplayLost()) {
            pumpXEvents();
            if (isTerminated() || isDisplayLost())
                break;
            // A selection read gives up once its owner has been silent too long.
            const int ready = ::poll(fds, quitFd >= 0 ? 3 : 2, selectionWaitMs());
            if (ready < 0 && errno != EINTR)
                break;
            // A read whose deadline has passed is judged on what came before
            // it, also what came while the loop was not running.
            if (selectionWaitMs() == 0)
                pumpXEvents();
            expireSelectionReads();
            if (quitFd >= 0 && (fds[2].revents & POLLIN))
                break;
            if (fds[1].revents & POLLIN) {
                drainWakeFd();
                // Confirmations first: work queued after one was sent then
                // finds its window gone.
                applyConfirmations();
                mainQueue.runPending();
                applyConfirmations();
            }
        }
        if (isDisplayLost())
            endForLostDisplay();
    }
    shutdownAppThread();
    return 0;
}

void Context::onDisplayLost(void* self) {
    static_cast<Context*>(self)->noteDisplayLost();
}

void Context::noteDisplayLost() {
    if (displayLost.exchange(true, std::memory_order_acq_rel))
        return;
    std::fprintf(stderr, "the X display %s went away\n", displayName.c_str());
    wakeMain();
}

void Context::endForLostDisplay() {
    if (!lossPosted) {
        lossPosted = true;
        std::lock_guard lock(mutex);
        eventQueue.post(new Event(EventKind::DisplayLost, kNoWindow));
    }
    terminate();
}

void Context::shutdownAppThread() {
    if (!appThreadStarted)
        return;
    exitAsked.store(true, std::memory_order_release);
    {
        std::lock_guard lock(mutex);
        eventQueue.postExitEvent();
    }
    // The app thread may still wait for main-thread work while it shuts
    // down, so that work keeps running until the thread has ended.
    pollfd wake{wakeFd, POLLIN, 0};
    while (appThread.isRunning()) {
        ::poll(&wake, 1, 10);
        // A clipboard read the thread waits for still has to end.
        if (display && !isDisplayLost()) {
            expireSelectionReads();
            pumpXEvents();
        }
        drainWakeFd();
        mainQueue.runPending();
        applyConfirmations();
    }
    appThread.shutdown();
    appThreadStarted = false;
}

void Context::onConfirmDeleted(WindowHandle handle, void* userPointer) {
    std::lock_guard lock(mutex);
    if (handle >= kMaxWindows)
        return;
    if (slots[handle].userPointer == userPointer)
        slots[handle].userPointer = nullptr;
    if (slots[handle].retired)
        freeHandle(handle);
}

Event* poll(WindowHandle handle, int timeoutMs) {
    Context* context = Context::current();
    return context ? context->eventQueue.poll(handle, timeoutMs) : nullptr;
}

void release(const Event* event) {
    delete event;
}

DeleteConfirmationEvent* pollDeleteNotification(int timeoutMs) {
    Context* context = Context::current();
    return context ? context->deletionQueue.poll(timeoutMs) : nullptr;
}

void release(const DeleteConfirmationEvent* confirmation) {
    delete confirmation;
}

void wakeEventLoop() {
    if (Context* context = Context::current())
        context->eventQueue.wake();
}

bool displayLost() {
    Context* context = Context::current();
    return context && context->isDisplayLost();
}

bool startFileDrag(const std::vector<std::string>& paths, uint32_t drag) {
    Context* context = Context::current();
    if (!context)
        return false;
    // The drag belongs to the press the app thread saw start it. Asked for
    // once that press is over, it would wait for the next press of anything
    // else, and meanwhile drops from other programs would pass for ours.
    const uint32_t press = takenPress();
    context->mainQueue.async([paths, drag, press] {
        Context* current = Context::current();
        if (!current)
            return;
        if (current->getTranslator().holdsPress(press))
            current->dragSource.request(paths, drag);
        else
            current->dragSource.decline(drag);
    });
    return true;
}

void answerDragAfterFrame(DropEffect effect) {
    setAllowedDropEffect(effect);
    // App thread only, as the serials it compares.
    static uint32_t answered = 0;
    const uint32_t taken = takenDragSerial();
    Context* context = Context::current();
    if (!context || taken == answered)
        return;
    answered = taken;
    context->mainQueue.async([taken, effect] {
        if (Context* current = Context::current())
            current->answerDrag(taken, effect);
    });
}

void Context::answerDrag(uint32_t serial, DropEffect effect) {
    std::lock_guard lock(mutex);
    dropTarget.answer(serial, effect);
}

void notifyDeleted(WindowHandle handle, void* userPointer) {
    if (Context* context = Context::current()) {
        context->deletionQueue.post(handle, userPointer);
        context->wakeMain();
    }
}

void waitDeleteConfirmation(WindowHandle handle, void* userPointer) {
    Context* context = Context::current();
    if (!context)
        return;
    int timeoutMs = handle != kNoWindow && userPointer ? -1 : 0;
    while (DeleteConfirmationEvent* confirmation = context->deletionQueue.poll(timeoutMs)) {
        auto confirmedHandle = static_cast<WindowHandle>(confirmation->handle);
        context->onConfirmDeleted(confirmedHandle, confirmation->userPointer);
        if (timeoutMs < 0 && confirmedHandle == handle && confirmation->userPointer == userPointer)
            timeoutMs = 0;
        release(confirmation);
    }
}

uint32_t keyLayoutChar(Key physicalKey) {
    Context* context = Context::current();
    return context ? context->getTranslator().keyLayoutChar(physicalKey) : 0;
}

void setInitialWindowSize(int width, int height) {
    s_initialWidth.store(width < 0 ? 0 : width);
    s_initialHeight.store(height < 0 ? 0 : height);
}

void getInitialWindowSize(int& width, int& height) {
    int storedWidth = s_initialWidth.load();
    int storedHeight = s_initialHeight.load();
    if (storedWidth > 0 && storedHeight > 0) {
        width = storedWidth;
        height = storedHeight;
    }
}

} // namespace detached
