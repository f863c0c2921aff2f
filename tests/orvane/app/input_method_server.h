#pragma once

#include "app_process.h"
#include "session_bus.h"

#include <gtest/gtest.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

struct _XDisplay;

namespace orvane::e2e {

// ibus as a desktop starts it for X programs: ibus-daemon with its XIM
// server on the test's X server, the Japanese engine (Anthy) typing
// hiragana, its settings, caches and bus address in a home of its own,
// a private session bus beside it. The programs that type through it take
// programEnvironment(). Stopped by its pid.
class InputMethodServer {
public:
    explicit InputMethodServer(const std::string& folder, const char* display = nullptr);
    ~InputMethodServer();
    InputMethodServer(const InputMethodServer&) = delete;
    InputMethodServer& operator=(const InputMethodServer&) = delete;

    // Starts the daemon and waits (bounded) until its XIM server took the
    // display and the engine is the global one.
    testing::AssertionResult start();
    // SIGTERM to the daemon; waits (bounded) until its XIM server has left
    // the display, as its clients then see it go.
    testing::AssertionResult stop();
    // SIGTERM to the daemon and nothing more, as a session's end sends it;
    // waits (bounded) for its end then. The daemon's exit status, or -1.
    void terminate();
    int waitExit(int seconds) { return daemon ? daemon->waitExit(seconds) : -1; }
    // Lets go of the X server before it is ended.
    void closeDisplay();
    // The programs the daemon started (its XIM server, its engine).
    std::vector<pid_t> helpers() const;
    pid_t daemonId() const { return daemon ? daemon->processId() : -1; }
    // Whether an XIM server of ibus holds the display.
    bool isAnnounced();
    // XMODIFIERS, the locale and the session bus for a program typing here;
    // a GTK program types through GTK's XIM module.
    std::vector<std::string> programEnvironment(bool gtk = false) const;
    std::string log() const { return daemon ? daemon->log() : std::string(); }

private:
    std::vector<std::string> ownEnvironment() const;
    bool run(const std::vector<std::string>& args, const std::string& expected);

    std::string home;
    std::string displayName;
    // Sockets want a short path: not below a test's long-named folder.
    ScratchFolder sockets;
    detached::test::SessionBus bus;
    _XDisplay* display = nullptr;
    std::unique_ptr<AppProcess> daemon;
};

} // namespace orvane::e2e
