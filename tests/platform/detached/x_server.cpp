#include "x_server.h"

#include "support/tied_child.h"

#include <X11/Xatom.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <vector>


namespace detached::test {

namespace {

// `passFd`, when given, reaches the child as descriptor 3. A server
// orphaned by a crashed test would hold the runner's output pipe open, and
// any other pipe of the test's, such as a death test's report: it ends
// with the test process, and gets none of them.
pid_t spawn(std::vector<std::string> args, const char* display, int passFd = -1) {
    zr::test::ChildSpec spec;
    spec.args = std::move(args);
    spec.env = zr::test::environmentWith({display ? std::string("DISPLAY=") + display : std::string("DISPLAY")});
    spec.passFd = passFd;
    spec.deathSignal = SIGTERM;
    return zr::test::spawnTiedChild(spec);
}

// The servers and managers this process started and has not stopped. A
// test process that ends through quick_exit (the program under test does
// when a device round will not stop) stops them too; the list is never
// freed, so it outlives every exit handler.
struct Children {
    std::mutex mutex;
    std::set<pid_t> pids;
};
Children& liveChildren() {
    static Children* live = new Children;
    return *live;
}

void stopAllChildren() {
    Children& live = liveChildren();
    const std::lock_guard<std::mutex> lock(live.mutex);
    for (const pid_t pid : live.pids) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    live.pids.clear();
}

void keep(pid_t pid) {
    if (pid <= 0)
        return;
    static const bool registered = at_quick_exit(&stopAllChildren) == 0;
    (void)registered;
    Children& live = liveChildren();
    const std::lock_guard<std::mutex> lock(live.mutex);
    live.pids.insert(pid);
}

void forget(pid_t pid) {
    Children& live = liveChildren();
    const std::lock_guard<std::mutex> lock(live.mutex);
    live.pids.erase(pid);
}

void stop(pid_t& pid) {
    if (pid <= 0)
        return;
    forget(pid);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

// The server writes its display number and a newline once it accepts clients.
std::string readDisplayNumber(int fd) {
    std::string number;
    char c = 0;
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, 20000) > 0 && read(fd, &c, 1) == 1 && c != '\n')
        number += c;
    return number;
}

bool windowManagerRunning(Display* display) {
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                       &after, &data);
    bool found = data && count == 1;
    if (data)
        XFree(data);
    return found;
}

// Waits until the manager no longer lists the window among its clients.
void waitUntilUnmanaged(Display* display, Window window) {
    Atom list = XInternAtom(display, "_NET_CLIENT_LIST", False);
    for (int attempt = 0; attempt < 4000; ++attempt) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display, DefaultRootWindow(display), list, 0, 1024, False, XA_WINDOW, &type, &format,
                           &count, &after, &data);
        bool listed = false;
        for (unsigned long i = 0; data && format == 32 && i < count; ++i)
            listed |= reinterpret_cast<unsigned long*>(data)[i] == window;
        if (data)
            XFree(data);
        if (!listed)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace

XServer& XServer::shared() {
    static XServer server("1280x1024x24");
    return server;
}

XServer::XServer(const char* screen) : XServer(screen, {}, {}) {}

XServer::XServer(const char* screen, std::vector<std::string> launcher, const std::vector<std::string>& options) {
    // No cursor themes: shapes come from the X cursor font on every machine.
    // Set before any test loads a cursor, since the cursor library keeps the
    // first path it reads.
    setenv("XCURSOR_PATH", "/nonexistent", 1);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return;
    // The write end reaches the server as descriptor 3.
    std::vector<std::string> args = std::move(launcher);
    for (const char* arg : {"Xvfb", "-displayfd", "3", "-noreset", "-nolisten", "tcp", "-screen", "0", screen})
        args.emplace_back(arg);
    args.insert(args.end(), options.begin(), options.end());
    serverPid = spawn(std::move(args), nullptr, fds[1]);
    keep(serverPid);
    close(fds[1]);
    std::string number = serverPid > 0 ? readDisplayNumber(fds[0]) : std::string();
    close(fds[0]);
    if (number.empty())
        return;
    displayName = ":" + number;
    // Before any test's client; the setting outlives the connection, as the
    // server never resets. TestServers checks that it took.
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display)
        return;
    stopKeyRepeat(display);
    XCloseDisplay(display);
}

XServer::~XServer() {
    if (probeConnection)
        XCloseDisplay(probeConnection);
    stop(windowManagerPid);
    stop(serverPid);
}

void XServer::kill() {
    if (serverPid <= 0)
        return;
    // Ours would fail with it, and the default handler end the test process.
    if (probeConnection)
        XCloseDisplay(probeConnection);
    probeConnection = nullptr;
    forget(serverPid);
    ::kill(serverPid, SIGKILL);
    waitpid(serverPid, nullptr, 0);
    serverPid = -1;
}

bool XServer::startWindowManager() {
    if (windowManagerPid > 0)
        return true;
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display)
        return false;
    windowManagerPid = spawn({"openbox", "--sm-disable"}, displayName.c_str());
    keep(windowManagerPid);
    // Wait for the manager to announce itself, not for a fixed time.
    bool running = false;
    for (int attempt = 0; attempt < 2000 && windowManagerPid > 0 && !running; ++attempt) {
        running = windowManagerRunning(display);
        if (!running)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Announced is not yet at work: requests to map a window made while the
    // manager still starts up are lost. It is at work once one comes back
    // framed; the request is repeated until then.
    if (running) {
        Window probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
        running = false;
        for (int attempt = 0; attempt < 4000 && !running; ++attempt) {
            if (attempt % 20 == 0) {
                XMapWindow(display, probe);
                XSync(display, False);
            }
            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            running = XQueryTree(display, probe, &root, &parent, &children, &count) && parent != root;
            if (children)
                XFree(children);
            if (!running)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        XDestroyWindow(display, probe);
        XSync(display, False);
        if (running)
            waitUntilUnmanaged(display, probe);
    }
    // The connection stays open: a new client would otherwise get its
    // resource ids, and its first window the probe's id, which a manager
    // still unmanaging the probe mistakes for the probe. The one of an
    // earlier manager, which has gone, may close now.
    if (probeConnection)
        XCloseDisplay(probeConnection);
    probeConnection = display;
    return running;
}

void XServer::stopWindowManager() {
    stop(windowManagerPid);
    if (probeConnection)
        XSync(probeConnection, False);
}

namespace {

bool succeeds(std::vector<std::string> args) {
    const pid_t pid = spawn(std::move(args), nullptr);
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

bool KeyboardLayout::set(const char* layout, const char* variant) {
    return succeeds({"setxkbmap", "-display", display, "-layout", layout, "-variant", variant});
}

bool KeyboardLayout::load(const char* layout, const char* variant) {
    return succeeds({"bash", "-c",
                     "set -o pipefail; setxkbmap -display \"$1\" -layout \"$2\" -variant \"$3\" -print | "
                     "xkbcomp -w 0 - \"$1\"",
                     "bash", display, layout, variant});
}

bool KeyboardLayout::remap(const std::vector<std::string>& expressions) {
    std::vector<std::string> args{"xmodmap", "-display", display};
    for (const std::string& expression : expressions) {
        args.push_back("-e");
        args.push_back(expression);
    }
    return succeeds(std::move(args));
}

WindowHolding windowHolding(Display* display, unsigned long window) {
    WindowHolding held;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), 0, 8, False, XA_ATOM,
                       &type, &format, &count, &after, &data);
    if (data && format == 32 && count > 0) {
        char* name = XGetAtomName(display, reinterpret_cast<Atom*>(data)[0]);
        if (name) {
            held.type = name;
            XFree(name);
        }
    }
    if (data)
        XFree(data);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes))
        held.overrideRedirect = attributes.override_redirect != 0;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned n = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &n))
        held.framed = parent != root;
    if (children)
        XFree(children);
    return held;
}

namespace {

// The core keyboard's controls reach every keyboard attached to it, XTest's
// among them.
bool setKeyRepeat(Display* display, bool on) {
    const unsigned value = on ? XkbRepeatKeysMask : 0;
    const bool sent = XkbChangeEnabledControls(display, XkbUseCoreKbd, XkbRepeatKeysMask, value) != 0;
    XSync(display, False);
    return sent;
}

} // namespace

bool stopKeyRepeat(Display* display) {
    return display != nullptr && setKeyRepeat(display, false);
}

KeyRepeat::KeyRepeat(Display* server, unsigned delayMs, unsigned intervalMs) : display(server) {
    if (display == nullptr)
        return;
    XkbGetAutoRepeatRate(display, XkbUseCoreKbd, &oldDelay, &oldInterval);
    on = XkbSetAutoRepeatRate(display, XkbUseCoreKbd, delayMs, intervalMs) && setKeyRepeat(display, true);
}

KeyRepeat::~KeyRepeat() {
    if (display == nullptr)
        return;
    stopKeyRepeat(display);
    XkbSetAutoRepeatRate(display, XkbUseCoreKbd, oldDelay, oldInterval);
    XSync(display, False);
}

void requestWindowClose(Display* display, unsigned long window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window(window);
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    XSendEvent(display, Window(window), False, NoEventMask, &event);
    XFlush(display);
}

} // namespace detached::test
