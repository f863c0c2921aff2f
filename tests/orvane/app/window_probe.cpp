/*
 * Drives and inspects a program's window from outside, over an X connection separate from the
 * program's own. Methods given a title prefix look the window up afresh through findWindow, which
 * walks the root window's children, steps inside window manager frames and skips the ids in
 * passedOver. Input is faked through XTest in screen coordinates, so it reaches whatever the
 * server has there, not a window chosen by title. Requests are followed by XSync so that the
 * server has handled them before the test goes on; the program's own reaction still has to be
 * waited for. Two pairs depend on order: unmap stores the id mapAgain needs, and press or
 * pressAndMove leaves the button down until release.
 */
#include "window_probe.h"

#include "x_server.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <png.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace orvane::e2e {

namespace {

std::string utf8Title(Display* display, Window window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    // The length 1024 counts 32-bit units, so up to 4096 bytes of title are read and a longer one
    // is cut there. Format 8 means a property made of bytes; another format leaves the title
    // empty.
    if (XGetWindowProperty(display, window, name, 0, 1024, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr && format == 8)
        title.assign(reinterpret_cast<char*>(data), count);
    // Xlib allocates a buffer even for a property of zero length, so freeing depends on the
    // pointer and not on the count.
    if (data != nullptr) XFree(data);
    return title;
}

// Xlib ignores the returned value. What matters is that the handler returns at all, since Xlib's
// default one ends the process.
int ignoreXError(Display*, XErrorEvent*) {
    return 0;
}

// The program's window may go (or be unmapped) between finding it and
// reading it: the server's refusal then means no picture, not the end of
// the test process.
struct IgnoredXErrors {
    explicit IgnoredXErrors(Display* display) : display(display) {
        // X errors arrive later than the requests that caused them. This round trip delivers the
        // errors of earlier requests to the handler that was in force when they were sent.
        XSync(display, False);
        previous = XSetErrorHandler(ignoreXError);
    }
    ~IgnoredXErrors() {
        // Waits for the errors of requests made within the scope while they are still ignored.
        // Without it a late error would reach the restored handler.
        XSync(display, False);
        XSetErrorHandler(previous);
    }
    Display* display;
    // The handler is global to the process, so scopes have to end in reverse order of their start.
    // Nesting works that way: capture holds one scope while findWindow opens and closes another
    // inside it.
    int (*previous)(Display*, XErrorEvent*) = nullptr;
};

// The window a window manager's frame holds: the one it marked with
// WM_STATE; 0 when there is none inside.
Window managedClient(Display* display, Window window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom state = XInternAtom(display, "WM_STATE", False);
    // A length of 0 fetches no data but still reports the property's type, which is None when the
    // window has no WM_STATE.
    XGetWindowProperty(display, window, state, 0, 0, False, AnyPropertyType, &type, &format, &count, &after, &data);
    if (data != nullptr) XFree(data);
    // The window itself is tested before its children, so a managed window that has no frame
    // around it is returned as it is.
    if (type != None) return window;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &n) == 0) return 0;
    Window found = 0;
    // Depth first, ending at the first marked window, because a frame may nest its client several
    // windows deep.
    for (unsigned int i = 0; i < n && found == 0; ++i) found = managedClient(display, children[i]);
    if (children != nullptr) XFree(children);
    return found;
}

} // namespace

WindowProbe::WindowProbe(const char* name) {
    // XOpenDisplay gives null when it can't connect. The constructor doesn't report that; callers
    // ask isOpen, and the other methods then do nothing or return empty values.
    display = XOpenDisplay(name != nullptr ? name : detached::test::XServer::shared().display());
}

WindowProbe::~WindowProbe() { close(); }

void WindowProbe::close() {
    if (display != nullptr) XCloseDisplay(display);
    // Cleared so that the destructor, or a second close, doesn't close the same connection twice.
    display = nullptr;
}

unsigned long WindowProbe::findWindow(const std::string& prefix, std::string* title, bool titled) {
    if (display == nullptr) return 0;
    const IgnoredXErrors ignored(display);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    // XQueryTree lists the children from the bottom of the stack to the top, so the first match is
    // the lowest one, not the one in front.
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) return 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        // Under a window manager a top-level window sits in a frame of its own.
        const Window client = managedClient(display, children[i]);
        // Without a window manager nothing carries WM_STATE, and the root's child is itself the
        // program's window.
        const Window window = client != 0 ? client : children[i];
        // Compares the client's id and not the frame's, which is also the kind of id shownWindows
        // returns.
        if (std::find(passedOver.begin(), passedOver.end(), window) != passedOver.end()) continue;
        XWindowAttributes attributes;
        // The order of the two tests matters: attributes is not filled in when the call fails.
        // IsViewable also demands mapped ancestors, so a mapped client inside a hidden frame is
        // skipped.
        if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable)
            continue;
        const std::string name = utf8Title(display, window);
        // rfind with position 0 is a test for "starts with". With titled false the test is turned
        // round, and a window with no title at all matches too. Windows less than 2 pixels wide or
        // high are passed by in both cases.
        if ((name.rfind(prefix, 0) == 0) != titled || attributes.width < 2 || attributes.height < 2) continue;
        found = window;
        // Written on a match alone, so the caller's string keeps its value when nothing is found;
        // titleStartingWith relies on this to return an empty title.
        if (title != nullptr) *title = name;
    }
    if (children != nullptr) XFree(children);
    return found;
}

unsigned long WindowProbe::window(const std::string& prefix) {
    if (display == nullptr) return 0;
    const IgnoredXErrors ignored(display);
    return findWindow(prefix, nullptr);
}

// Takes neither passedOver nor the size into account, unlike findWindow. Its result can be handed
// to passOver before a second copy of the program starts, so that later searches find the new
// copy.
std::vector<unsigned long> WindowProbe::shownWindows() {
    std::vector<unsigned long> shown;
    if (display == nullptr) return shown;
    const IgnoredXErrors ignored(display);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) return shown;
    for (unsigned int i = 0; i < count; ++i) {
        const Window client = managedClient(display, children[i]);
        const Window window = client != 0 ? client : children[i];
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable)
            shown.push_back(window);
    }
    if (children != nullptr) XFree(children);
    return shown;
}

void WindowProbe::passOver(const std::vector<unsigned long>& windows) {
    // Ids are added and not taken out again, so they stay skipped for the life of this probe.
    passedOver.insert(passedOver.end(), windows.begin(), windows.end());
}

std::string WindowProbe::describeWindows() {
    std::string out;
    if (display == nullptr) return out;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) return out;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes a;
        // Lists the root's direct children without looking inside frames, so under a window
        // manager the title and place are those of the frame.
        if (XGetWindowAttributes(display, children[i], &a) == 0) continue;
        // An entry reads like "Name" 800x600+10+20 shown; and a negative place keeps its sign
        // after the plus, as in +-5.
        out += "\"" + utf8Title(display, children[i]) + "\" " + std::to_string(a.width) + "x" +
               std::to_string(a.height) + "+" + std::to_string(a.x) + "+" + std::to_string(a.y) +
               (a.map_state == IsViewable ? " shown" : " hidden") + "; ";
    }
    if (children != nullptr) XFree(children);
    return out;
}

std::string WindowProbe::titleStartingWith(const std::string& prefix) {
    std::string title;
    findWindow(prefix, &title);
    return title;
}

WindowProbe::Shot WindowProbe::capture(const std::string& prefix) {
    if (display == nullptr) return {};
    const IgnoredXErrors ignored(display);
    // The outer scope covers captureWindow too, since the window may vanish after findWindow has
    // ended its own scope.
    return captureWindow(findWindow(prefix, nullptr));
}

WindowProbe::Shot WindowProbe::capturePopup(const std::string& prefix) {
    if (display == nullptr) return {};
    const IgnoredXErrors ignored(display);
    return captureWindow(findWindow(prefix, nullptr, false));
}

// Sets no error handling of its own: the caller must hold an IgnoredXErrors. A window of 0 gives
// an empty shot, so the result of findWindow can be passed straight in.
WindowProbe::Shot WindowProbe::captureWindow(unsigned long window) {
    Shot shot;
    XWindowAttributes a;
    if (window == 0 || XGetWindowAttributes(display, window, &a) == 0) return shot;
    Window child = 0;
    // The window's own x and y are relative to its parent, which may be a frame, so its corner is
    // translated to the root.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &shot.x, &shot.y, &child);
    // Only the part on the screen has pixels to read (a window at scale 2
    // may be larger than the screen).
    const int width = std::min(a.width, DisplayWidth(display, DefaultScreen(display)) - std::max(shot.x, 0));
    // On a screen 2000 high, a window 1900 high at y 300 gives min(1900, 2000 - 300) = 1700 rows.
    const int height = std::min(a.height, DisplayHeight(display, DefaultScreen(display)) - std::max(shot.y, 0));
    // A window that starts left of or above the screen gives no pixels either: width and height
    // stay 0, though x and y are already set.
    if (width <= 0 || height <= 0 || shot.x < 0 || shot.y < 0) return shot;
    // The server refuses an area that reaches past the screen, which is why the size was cut
    // first.
    XImage* image = XGetImage(display, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (image == nullptr) return shot;
    shot.width = width;
    shot.height = height;
    shot.windowWidth = a.width;
    shot.windowHeight = a.height;
    // Rows are packed without padding, width entries each, which Shot::at and writePng both count
    // on. The mask below drops the bits above the three colour bytes.
    shot.pixels.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            shot.pixels[size_t(y) * size_t(width) + size_t(x)] = uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF;
    XDestroyImage(image);
    return shot;
}

detached::test::WindowHolding WindowProbe::popupHolding(const std::string& prefix) {
    if (display == nullptr) return {};
    const IgnoredXErrors ignored(display);
    const Window popup = findWindow(prefix, nullptr, false);
    return popup != 0 ? detached::test::windowHolding(display, popup) : detached::test::WindowHolding{};
}

detached::test::WindowHolding WindowProbe::holding(const std::string& prefix) {
    if (display == nullptr) return {};
    const IgnoredXErrors ignored(display);
    const Window window = findWindow(prefix, nullptr);
    return window != 0 ? detached::test::windowHolding(display, window) : detached::test::WindowHolding{};
}

bool WindowProbe::hasFocus(const std::string& prefix) {
    if (display == nullptr) return false;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    // The server may report no focus as 0, and findWindow returns 0 for no window. The first test
    // keeps those two from counting as a match.
    return focus != 0 && focus == findWindow(prefix, nullptr);
}

void WindowProbe::setXftDpi(int dpi) {
    if (display == nullptr) return;
    const std::string text = "Xft.dpi:\t" + std::to_string(dpi) + "\n";
    // For dpi 192 the property holds "Xft.dpi:", a tab, "192" and a newline, with no terminating
    // null counted. A program reads it when it starts, so this must be called before that.
    XChangeProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.c_str()), int(text.size()));
    XSync(display, False);
}

void WindowProbe::resize(const std::string& prefix, int width, int height) {
    const Window window = findWindow(prefix, nullptr);
    if (window == 0) return;
    // Under a window manager this is a request it may alter or refuse, so read the outcome with
    // windowSize. Both sizes must be above 0, as X has no empty windows.
    XResizeWindow(display, window, unsigned(width), unsigned(height));
    XSync(display, False);
}

void WindowProbe::move(const std::string& prefix, int x, int y) {
    const Window window = findWindow(prefix, nullptr);
    if (window == 0) return;
    XMoveWindow(display, window, x, y);
    XSync(display, False);
}

void WindowProbe::windowSize(const std::string& prefix, int& width, int& height) {
    // Cleared first, so that a missing window leaves 0 by 0 and not the caller's old values.
    width = height = 0;
    const Window window = findWindow(prefix, nullptr);
    XWindowAttributes a;
    if (window == 0 || XGetWindowAttributes(display, window, &a) == 0) return;
    width = a.width;
    height = a.height;
}

WindowProbe::Geometry WindowProbe::geometry(const std::string& prefix, bool popup) {
    Geometry g;
    if (display == nullptr) return g;
    const IgnoredXErrors ignored(display);
    // findWindow's last argument asks for a titled window, hence the negation: popup true looks
    // for the first window whose title does not start with the prefix.
    const Window window = findWindow(prefix, nullptr, !popup);
    XWindowAttributes a;
    if (window == 0 || XGetWindowAttributes(display, window, &a) == 0) return g;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &g.x, &g.y, &child);
    g.width = a.width;
    g.height = a.height;
    return g;
}

WindowProbe::SizeLimits WindowProbe::sizeLimits(const std::string& prefix) {
    SizeLimits limits;
    const Window window = findWindow(prefix, nullptr);
    XSizeHints hints{};
    long supplied = 0;
    if (window == 0 || XGetWMNormalHints(display, window, &hints, &supplied) == 0) return limits;
    // Each pair counts only if its flag is set, so a program that sets just a minimum leaves the
    // maximum at 0, meaning no limit.
    if (hints.flags & PMinSize) {
        limits.minWidth = hints.min_width;
        limits.minHeight = hints.min_height;
    }
    if (hints.flags & PMaxSize) {
        limits.maxWidth = hints.max_width;
        limits.maxHeight = hints.max_height;
    }
    return limits;
}

void WindowProbe::requestClose(const std::string& prefix) {
    const Window window = findWindow(prefix, nullptr);
    if (window != 0) detached::test::requestWindowClose(display, window);
}

bool WindowProbe::unmap(const std::string& prefix) {
    // The id has to be kept, because findWindow passes over windows that are not viewable and
    // could not find this one again. A second unmap before mapAgain replaces it.
    unmapped = findWindow(prefix, nullptr);
    if (unmapped == 0) return false;
    XUnmapWindow(display, unmapped);
    XSync(display, False);
    return true;
}

bool WindowProbe::mapAgain() {
    if (unmapped == 0) return false;
    XMapWindow(display, unmapped);
    XSync(display, False);
    // Forgotten once mapped, so a second mapAgain without a new unmap returns false.
    unmapped = 0;
    return true;
}

void WindowProbe::click(int x, int y, unsigned button) {
    if (display == nullptr) return;
    auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); };
    // The screen number -1 means the one the pointer is on. The last argument of the XTest calls
    // is a delay in milliseconds, and CurrentTime is 0, so the event is sent at once.
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XSync(display, False);
    pause();
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XSync(display, False);
    pause();
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    XSync(display, False);
    pause();
}

void WindowProbe::tap(int x, int y) {
    if (display == nullptr) return;
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    // The press and release above share this one round trip and have no pause between them, which
    // is what sets a tap apart from click.
    XSync(display, False);
}

void WindowProbe::movePointer(int x, int y) {
    if (display == nullptr) return;
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XSync(display, False);
}

void WindowProbe::wheel(int x, int y, bool up, int clicks) {
    if (display == nullptr) return;
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XSync(display, False);
    for (int i = 0; i < clicks; ++i) {
        // The pause comes before each step and once more after the loop, so 4 steps take at least
        // 250 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // X reports the wheel as buttons: 4 is a step up and 5 a step down, each a press with its
        // release.
        XTestFakeButtonEvent(display, up ? 4 : 5, True, CurrentTime);
        XTestFakeButtonEvent(display, up ? 4 : 5, False, CurrentTime);
        XSync(display, False);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

void WindowProbe::ctrlWheel(int x, int y, bool up, int clicks) {
    if (display == nullptr) return;
    const KeyCode ctrl = XKeysymToKeycode(display, XStringToKeysym("Control_L"));
    XTestFakeKeyEvent(display, ctrl, True, CurrentTime);
    XSync(display, False);
    wheel(x, y, up, clicks);
    // Sent after wheel has synced its last step, so the server has taken all the steps with Ctrl
    // still down.
    XTestFakeKeyEvent(display, ctrl, False, CurrentTime);
    XSync(display, False);
}

void WindowProbe::pressKey(const char* keysym) {
    holdKey(keysym, true);
    holdKey(keysym, false);
}

void WindowProbe::holdKey(const char* keysym, bool down) {
    if (display == nullptr) return;
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysym));
    // A name X doesn't know, or a key the layout lacks, gives code 0 and nothing is sent. pressKey
    // then does nothing for either half.
    if (code == 0) return;
    XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
    XSync(display, False);
}

void WindowProbe::pressChord(std::initializer_list<const char*> keysyms) {
    if (display == nullptr) return;
    std::vector<KeyCode> codes;
    for (const char* keysym : keysyms) {
        const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysym));
        // All names are resolved before the first press, so one unknown key cancels the chord and
        // leaves no modifier held down.
        if (code == 0) return;
        codes.push_back(code);
    }
    for (KeyCode code : codes) XTestFakeKeyEvent(display, code, True, CurrentTime);
    // For Control_L and s this releases s first, then Control_L, so the letter is never down
    // without its modifier.
    for (auto it = codes.rbegin(); it != codes.rend(); ++it) XTestFakeKeyEvent(display, *it, False, CurrentTime);
    XSync(display, False);
}

void WindowProbe::keyByCode(unsigned keycode, bool down) {
    if (display == nullptr) return;
    XTestFakeKeyEvent(display, keycode, down ? True : False, CurrentTime);
    XSync(display, False);
}

void WindowProbe::lockGroup(unsigned group) {
    if (display == nullptr) return;
    // Groups are counted from 0, and the group stays locked until another is locked.
    XkbLockGroup(display, XkbUseCoreKbd, group);
    XSync(display, False);
}

bool WindowProbe::focusWindow(const std::string& prefix) {
    const Window window = findWindow(prefix, nullptr);
    if (window == 0) return false;
    const IgnoredXErrors ignored(display);
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    // True says the window was found and the request sent, not that the focus has moved; hasFocus
    // tells that. The request can fail if the window stops being viewable, and the scope above
    // absorbs that error.
    return true;
}

void WindowProbe::pressAndMove(int fromX, int fromY, int toX, int toY) {
    if (display == nullptr) return;
    auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); };
    XTestFakeMotionEvent(display, -1, fromX, fromY, CurrentTime);
    XSync(display, False);
    pause();
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XSync(display, False);
    pause();
    // The longer axis divided by 10, rounded up, and at least 1 so that a move of no distance
    // still sends a motion. From (100, 100) to (125, 90) it is (25 + 9) / 10 = 3 steps.
    const int steps = std::max((std::max(std::abs(toX - fromX), std::abs(toY - fromY)) + 9) / 10, 1);
    for (int k = 1; k <= steps; ++k) {
        // Multiplying before dividing makes the last step land exactly on the target. The example
        // above passes (108, 97) and (116, 94) and ends at (125, 90).
        XTestFakeMotionEvent(display, -1, fromX + (toX - fromX) * k / steps, fromY + (toY - fromY) * k / steps,
                             CurrentTime);
        XSync(display, False);
        pause();
    }
}

void WindowProbe::pressAndFollow(int x, int y, const std::vector<std::pair<int, int>>& path, Motion motion) {
    press(x, y);
    follow(x, y, path, motion);
}

void WindowProbe::press(int x, int y) {
    if (display == nullptr) return;
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

void WindowProbe::follow(int x, int y, const std::vector<std::pair<int, int>>& path, Motion motion) {
    if (display == nullptr) return;
    for (const auto& [dx, dy] : path) {
        // The running place matters for Positions: from (10, 10) the path (5, 0), (0, 5) sends
        // (15, 10) and (15, 15). Steps sends the bare offsets, so after warpPointerBy it goes on
        // from the warped place, while Positions jumps back to its own count. The x and y passed
        // in should therefore be where press put the pointer.
        x += dx;
        y += dy;
        if (motion == Motion::Steps)
            XTestFakeRelativeMotionEvent(display, dx, dy, CurrentTime);
        else
            XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        XSync(display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::pair<int, int> WindowProbe::pointer() {
    Window root = 0, child = 0;
    int x = 0, y = 0, windowX = 0, windowY = 0;
    unsigned mask = 0;
    if (display != nullptr)
        XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &windowX, &windowY, &mask);
    // Gives (0, 0) without a connection, which can't be told from a pointer in the top left
    // corner.
    return {x, y};
}

void WindowProbe::warpPointerBy(int dx, int dy) {
    if (display == nullptr) return;
    // With no destination window the offsets count from where the pointer is now.
    XWarpPointer(display, 0, 0, 0, 0, 0, 0, dx, dy);
    XSync(display, False);
}

void WindowProbe::release() {
    if (display == nullptr) return;
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

void WindowProbe::dragUp(int x, int y, int up) {
    // Screen y grows downwards, so up is subtracted: from y 300 with up 45 the drag ends at 255,
    // after 5 steps of 9 pixels.
    pressAndMove(x, y, x, y - up);
    release();
}

bool writePng(const std::string& path, const WindowProbe::Shot& shot) {
    // An empty shot, as capture returns when no window is found, writes no file.
    if (shot.width <= 0 || shot.height <= 0) return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(shot.width);
    image.height = png_uint_32(shot.height);
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb;
    rgb.reserve(shot.pixels.size() * 3);
    for (uint32_t p : shot.pixels) {
        // The bytes go out red, green, blue: 0x123456 becomes 0x12, 0x34, 0x56.
        rgb.push_back(uint8_t(p >> 16));
        rgb.push_back(uint8_t(p >> 8));
        rgb.push_back(uint8_t(p));
    }
    // The row stride of 0 tells libpng that rows are packed, which matches the buffer built above.
    return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

bool nearColour(uint32_t pixel, uint32_t colour, int tolerance) {
    for (int shift = 0; shift <= 16; shift += 8) {
        const int a = int((pixel >> shift) & 0xFF), b = int((colour >> shift) & 0xFF);
        // The limit is inclusive and applies to each channel by itself: with tolerance 8, 0x182030
        // is near 0x102030 but 0x192030 is not.
        if (std::abs(a - b) > tolerance) return false;
    }
    return true;
}

bool WindowProbe::waitForTitle(const std::string& prefix, const std::string& part, std::string* seen) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string title;
    while (std::chrono::steady_clock::now() < limit) {
        title = titleStartingWith(prefix);
        if (!title.empty() && containsIgnoringCase(title, part)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Filled in on failure too, with the last title read, so that a test can show what was there
    // instead.
    if (seen != nullptr) *seen = title;
    // Tested again because the loop may have ended by time. The check for an empty title keeps an
    // empty part from succeeding when there is no window.
    return !title.empty() && containsIgnoringCase(title, part);
}

bool containsIgnoringCase(const std::string& text, const std::string& part) {
    auto lower = [](std::string s) {
        // The bytes are taken as unsigned char because tolower is undefined for negative values,
        // which the bytes of non-ASCII UTF-8 text would be where char is signed.
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return s;
    };
    return lower(text).find(lower(part)) != std::string::npos;
}

} // namespace orvane::e2e
