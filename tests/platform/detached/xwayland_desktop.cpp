#include "xwayland_desktop.h"

#include "support/bounded_wait.h"
#include "support/tied_child.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace detached::test {

namespace {

// Room around weston's window on the outer server, where the seat's
// pointer goes to leave it.
constexpr int kMargin = 200;

std::string outerScreen(int width, int height) {
    return std::to_string(width + kMargin) + "x" + std::to_string(height + kMargin) + "x24";
}

// No panel over the output and no lock screen: the whole output is the
// work area, as a desktop's monitor without a dock is. Held keys do not
// repeat (see stopKeyRepeat): weston tells its clients so, Xwayland's seat
// among them.
constexpr const char* kConfig = "[shell]\npanel-position=none\nlocking=false\n[keyboard]\nrepeat-rate=0\n";

// Weston names the display its Xwayland serves once it listens for X clients.
constexpr const char* kListening = "xserver listening on display :";
// ... and starts its window manager once Xwayland is up: from then on X
// windows are framed and shown.
constexpr const char* kWindowManager = "created wm";

} // namespace

XwaylandDesktop::XwaylandDesktop(int outputWidth, int outputHeight)
    : seat(outerScreen(outputWidth, outputHeight).c_str()), width(outputWidth), height(outputHeight) {
    if (!start(outputWidth, outputHeight) && failure.empty())
        failure = "weston did not start";
}

bool XwaylandDesktop::start(int outputWidth, int outputHeight) {
    if (!seat.isRunning()) {
        failure = "the seat's Xvfb did not start";
        return false;
    }
    std::string folder = "/tmp/zr-weston-XXXXXX";
    // mkdtemp makes it 0700, as weston wants its runtime folder.
    if (!mkdtemp(folder.data())) {
        failure = "no runtime folder for weston";
        return false;
    }
    runtimeFolder = folder;
    const std::string config = runtimeFolder + "/weston.ini";
    std::ofstream(config) << kConfig;
    int fds[2];
    int stop[2];
    if (pipe2(fds, O_CLOEXEC) != 0 || pipe2(stop, O_CLOEXEC) != 0) {
        failure = "no pipe for weston's output";
        return false;
    }
    outputFd = fds[0];
    stopReadFd = stop[0];
    stopFd = stop[1];
    zr::test::ChildSpec spec;
    spec.args = {"weston",
                 "--backend=x11-backend.so",
                 "--xwayland",
                 "--use-pixman",
                 "--width=" + std::to_string(outputWidth),
                 "--height=" + std::to_string(outputHeight),
                 "--idle-time=0",
                 "--socket=zr-weston",
                 "--config=" + config};
    spec.env = zr::test::environmentWith({std::string("DISPLAY=") + seat.display(),
                                          "XDG_RUNTIME_DIR=" + runtimeFolder, "WAYLAND_DISPLAY", "WAYLAND_SOCKET"});
    spec.out.fd = spec.err.fd = fds[1];
    spec.deathSignal = SIGTERM;
    westonPid = zr::test::spawnTiedChild(spec);
    close(fds[1]);
    if (westonPid <= 0) {
        failure = "weston could not be started";
        return false;
    }
    // Weston's report of the display, awaited in its output, not guessed;
    // a minute at most.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string seen;
    bool ended = false;
    const auto listening = [&] {
        const size_t at = seen.find(kListening);
        return at != std::string::npos && seen.find('\n', at) != std::string::npos;
    };
    while (!listening() && !ended) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{outputFd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0)
            break;
        char buffer[4096];
        const ssize_t got = read(outputFd, buffer, sizeof buffer);
        ended = got <= 0;
        if (got > 0)
            seen.append(buffer, size_t(got));
    }
    {
        const std::lock_guard lock(outputMutex);
        output = seen;
    }
    drain = std::thread([this] { drainOutput(); });
    if (!listening()) {
        int status = 0;
        if (ended && waitpid(westonPid, &status, 0) == westonPid) {
            westonPid = -1;
            failure = WIFEXITED(status) && WEXITSTATUS(status) == 127 ? "weston is not installed"
                                                                      : "weston ended as it started: " + seen;
        } else {
            failure = "weston reported no display for Xwayland: " + seen;
        }
        return false;
    }
    const size_t at = seen.find(kListening) + std::char_traits<char>::length(kListening);
    xwaylandName = ":" + std::to_string(std::atoi(seen.c_str() + at));
    // Weston starts Xwayland for the first client, which waits for it.
    xwayland = XOpenDisplay(xwaylandName.c_str());
    seatConnection = XOpenDisplay(seat.display());
    if (!xwayland || !seatConnection) {
        failure = "Xwayland (" + xwaylandName + ") did not answer: " + log();
        return false;
    }
    if (!zrtest::within(std::chrono::seconds(60), [&] { return log().find(kWindowManager) != std::string::npos; })) {
        failure = "weston's window manager for Xwayland did not start: " + log();
        return false;
    }
    // Xwayland makes the seat's keyboard with the server's default controls
    // and takes weston's rate for it later, perhaps after it took clients:
    // awaited, so that no later word of weston's undoes a test's own. The
    // XTest keyboard is none of weston's seat and is stopped here.
    const auto seatTold = [&] {
        for (const KeyboardRepeat& keyboard : keyboardRepeats(xwayland))
            if (keyboard.slave && !keyboard.repeats)
                return true;
        return false;
    };
    if (!zrtest::within(std::chrono::seconds(60), seatTold)) {
        failure = "Xwayland's keyboard for weston's seat never took weston's rate: " + log();
        return false;
    }
    if (!stopKeyRepeat(xwayland)) {
        failure = "Xwayland kept its keys repeating";
        return false;
    }
    return true;
}

void XwaylandDesktop::drainOutput() {
    // Until weston and everything it started closes its end, or the
    // object ends: Xwayland and the shell's clients share weston's output.
    for (;;) {
        pollfd p[2] = {{outputFd, POLLIN, 0}, {stopReadFd, POLLIN, 0}};
        if (::poll(p, 2, -1) < 0 || (p[1].revents & (POLLIN | POLLHUP)))
            return;
        char buffer[4096];
        const ssize_t got = read(outputFd, buffer, sizeof buffer);
        if (got <= 0)
            return;
        const std::lock_guard lock(outputMutex);
        output.append(buffer, size_t(got));
    }
}

XwaylandDesktop::~XwaylandDesktop() {
    // Before weston ends Xwayland: Xlib would end the test process over a
    // connection that broke.
    if (xwayland)
        XCloseDisplay(xwayland);
    if (seatConnection)
        XCloseDisplay(seatConnection);
    if (westonPid > 0) {
        kill(westonPid, SIGTERM);
        waitpid(westonPid, nullptr, 0);
    }
    if (drain.joinable()) {
        const char stop = 0;
        (void)!write(stopFd, &stop, 1);
        drain.join();
    }
    for (const int fd : {outputFd, stopFd, stopReadFd})
        if (fd >= 0)
            close(fd);
    if (!runtimeFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(runtimeFolder, ignored);
    }
}

std::vector<KeyboardRepeat> keyboardRepeats(Display* display) {
    std::vector<KeyboardRepeat> found;
    int major = 2, minor = 0;
    if (XIQueryVersion(display, &major, &minor) != Success)
        return found;
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
    for (int i = 0; i < count; ++i) {
        const XIDeviceInfo& device = devices[i];
        if (device.use != XIMasterKeyboard && device.use != XISlaveKeyboard)
            continue;
        XkbDescPtr keyboard = XkbAllocKeyboard();
        keyboard->device_spec = device.deviceid;
        // Unread is taken as repeating: nothing says it does not.
        const bool repeats = XkbGetControls(display, XkbAllControlsMask, keyboard) != Success ||
                             (keyboard->ctrls->enabled_ctrls & XkbRepeatKeysMask) != 0;
        found.push_back({device.name, device.use == XISlaveKeyboard, repeats});
        XkbFreeKeyboard(keyboard, 0, True);
    }
    XIFreeDeviceInfo(devices);
    return found;
}

std::string XwaylandDesktop::log() const {
    const std::lock_guard lock(outputMutex);
    return output;
}

bool XwaylandDesktop::xwaylandPointer(int& x, int& y) const {
    if (!xwayland)
        return false;
    Window root = 0, child = 0;
    int windowX = 0, windowY = 0;
    unsigned mask = 0;
    return XQueryPointer(xwayland, DefaultRootWindow(xwayland), &root, &child, &x, &y, &windowX, &windowY, &mask);
}

bool XwaylandDesktop::placePointer(int x, int y) {
    if (!isRunning())
        return false;
    XTestFakeMotionEvent(seatConnection, 0, width + kMargin - 1, height + kMargin - 1, CurrentTime);
    XTestFakeMotionEvent(seatConnection, 0, x, y, CurrentTime);
    XSync(seatConnection, False);
    return zrtest::within(std::chrono::seconds(20), [&] {
        int atX = 0, atY = 0;
        return xwaylandPointer(atX, atY) && atX == x && atY == y;
    });
}

} // namespace detached::test
