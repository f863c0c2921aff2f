/*
 * Runs an ibus daemon with the Anthy engine for one test, on its own session bus and home folder,
 * and tells programs under test how to reach it. The constructor lays out the settings and opens
 * an X connection; start() then launches the daemon, waits for its input method server to appear
 * on the display, and selects the engine. That same X connection later lets stop() see the server
 * vanish. Daemon and ibus commands share one environment, so the commands reach the daemon over
 * the same bus.
 */
#include "input_method_server.h"

#include "x_server.h"

#include <X11/Xlib.h>
#include <signal.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "support/bounded_wait.h"

namespace orvane::e2e {

namespace {

// A loaded machine starts Python engines slowly; a minute is never needed
// on an idle one.
constexpr std::chrono::seconds kStartLimit{60};

} // namespace

InputMethodServer::InputMethodServer(const std::string& folder, const char* displayArg)
    : home(folder + "/ibus-home"),
      displayName(displayArg != nullptr ? displayArg : detached::test::XServer::shared().display()),
      sockets("ibus"), bus(sockets.path()) {
    // An output stream creates no folders, so without this the settings file would silently not be
    // written.
    std::filesystem::create_directories(home + "/.config/glib-2.0/settings");
    // Anthy starts in Latin mode unless its settings say otherwise.
    std::ofstream(home + "/.config/glib-2.0/settings/keyfile")
        << "[org/freedesktop/ibus/engine/anthy/common]\ninput-mode=0\n";
    // This may yield null, which start() reports as a failure.
    display = XOpenDisplay(displayName.c_str());
}

InputMethodServer::~InputMethodServer() {
    daemon.reset();
    closeDisplay();
}

// Clearing the pointer makes a second call harmless. Afterwards isAnnounced() answers false
// whatever the daemon does.
void InputMethodServer::closeDisplay() {
    if (display != nullptr) XCloseDisplay(display);
    display = nullptr;
}

std::vector<std::string> InputMethodServer::ownEnvironment() const {
    return {"HOME=" + home,
            "XDG_CONFIG_HOME=" + home + "/.config",
            "XDG_CACHE_HOME=" + home + "/.cache",
            "XDG_DATA_HOME=" + home + "/.local/share",
            "XDG_RUNTIME_DIR=" + sockets.path(),
            "DISPLAY=" + displayName,
            "DBUS_SESSION_BUS_ADDRESS=" + bus.address(),
            // The engine is a Python program of Debian's Python.
            "PATH=/usr/bin:/bin",
            "GSETTINGS_BACKEND=keyfile",
            "LANG=C.UTF-8",
            "LC_ALL=C.UTF-8",
            "XMODIFIERS"};
}

// The bus address matches the daemon's. GTK programs also get a home folder below the daemon's,
// which keeps their settings apart from the Anthy keyfile.
std::vector<std::string> InputMethodServer::programEnvironment(bool gtk) const {
    std::vector<std::string> env{"XMODIFIERS=@im=ibus", "LANG=C.UTF-8", "LC_ALL=C.UTF-8",
                                 "DBUS_SESSION_BUS_ADDRESS=" + bus.address()};
    if (gtk) {
        env.insert(env.end(), {"GTK_IM_MODULE=xim", "HOME=" + home + "/gtk", "XDG_CONFIG_HOME=" + home + "/gtk",
                               "GDK_BACKEND=x11", "NO_AT_BRIDGE=1"});
    }
    return env;
}

// An XIM server owns the selection named after it, so an owner means that ibus is serving this
// display.
bool InputMethodServer::isAnnounced() {
    if (display == nullptr) return false;
    // False creates the atom if it does not exist yet, so asking before ibus has started is valid.
    const Atom server = XInternAtom(display, "@server=ibus", False);
    return XGetSelectionOwner(display, server) != 0;
}

// Runs an ibus command to its end; whether its output holds `expected`.
// Its exit status says nothing: setting the engine answers 1 when it worked.
bool InputMethodServer::run(const std::vector<std::string>& args, const std::string& expected) {
    AppProcess command(args, ownEnvironment(), home + "/command.log");
    if (command.waitExit(int(kStartLimit.count())) < 0) return false;
    return command.log().find(expected) != std::string::npos;
}

testing::AssertionResult InputMethodServer::start() {
    if (!bus.isRunning()) return testing::AssertionFailure() << "no session bus";
    if (display == nullptr) return testing::AssertionFailure() << "no X connection for the test";
    daemon = std::make_unique<AppProcess>(
        std::vector<std::string>{"ibus-daemon", "--xim", "--panel", "disable", "--emoji-extension", "disable",
                                 "--config", "disable", "--verbose"},
        ownEnvironment(), home + "/daemon.log");
    if (!daemon->isRunning()) return testing::AssertionFailure() << "ibus-daemon did not start";
    if (!zrtest::within(kStartLimit, [&] { return isAnnounced(); }))
        return testing::AssertionFailure() << "no XIM server of ibus on " << displayName << ": " << log();
    // Because the exit status of setting the engine tells nothing, a second command asks which
    // engine is active. The pair is repeated until the answer names anthy or the limit passes.
    const bool engine = zrtest::within(kStartLimit, [&] {
        return run({"ibus", "engine", "anthy"}, "") && run({"ibus", "engine"}, "anthy");
    });
    if (!engine) return testing::AssertionFailure() << "Anthy did not become the engine: " << log();
    return testing::AssertionSuccess();
}

// Only sends the signal and does not wait; the daemon object stays for stop(). The check on the id
// matters because kill() with 0 or -1 addresses whole groups of processes.
void InputMethodServer::terminate() {
    if (daemon && daemon->processId() > 0) ::kill(daemon->processId(), SIGTERM);
}

// Finds the daemon's direct children by reading each process's parent id; grandchildren are not
// included.
std::vector<pid_t> InputMethodServer::helpers() const {
    std::vector<pid_t> found;
    const pid_t parent = daemon ? daemon->processId() : -1;
    if (parent <= 0) return found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        // Entries of /proc that are not processes have no such file and are passed over here.
        if (!std::getline(stat, line)) continue;
        // The parent's id follows the state after the name's closing parenthesis.
        const size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int ppid = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == parent)
            found.push_back(pid_t(std::stol(entry.path().filename().string())));
    }
    return found;
}

// Succeeds at once if no daemon was ever started. Otherwise it waits until the selection has no
// owner, so a following start() cannot mistake the old server for its own.
testing::AssertionResult InputMethodServer::stop() {
    if (!daemon) return testing::AssertionSuccess();
    daemon->stop();
    if (!zrtest::within(kStartLimit, [&] { return !isAnnounced(); }))
        return testing::AssertionFailure() << "the XIM server of ibus stays after its daemon ended";
    return testing::AssertionSuccess();
}

} // namespace orvane::e2e
