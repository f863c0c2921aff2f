#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct _XDisplay;

namespace detached::test {

// An Xvfb server of this test process, started on first use with
// -displayfd and stopped by its pid when the process ends. withWindowManager
// also starts openbox on it and waits until it has taken the screen. Its
// keys do not repeat (see KeyRepeat).
class XServer {
public:
    static XServer& shared();
    // A server of the caller's own, with one screen of `screen` (Xvfb's
    // WIDTHxHEIGHTxDEPTH), for a test that needs more room than the shared
    // one gives.
    explicit XServer(const char* screen);
    // The same started through `launcher` (a command that runs the rest, as
    // "unshare --ipc" does) with Xvfb's `options` added.
    XServer(const char* screen, std::vector<std::string> launcher, const std::vector<std::string>& options);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool isRunning() const { return !displayName.empty(); }
    const char* display() const { return displayName.c_str(); }
    pid_t pid() const { return serverPid; }
    // Ends the server at once (SIGKILL), as a crash or a dropped session
    // does: every client's connection breaks.
    void kill();
    bool startWindowManager();
    // Ends the manager again, so later tests of the process see none.
    void stopWindowManager();

private:
    std::string displayName;
    pid_t serverPid = -1;
    pid_t windowManagerPid = -1;
    _XDisplay* probeConnection = nullptr;
};

// A server's keyboard layout set with setxkbmap, as a user sets it ("us,ru",
// "fr" with the variant "bepo"); the US layout again when the object goes.
class KeyboardLayout {
public:
    explicit KeyboardLayout(const XServer& server) : display(server.display()) {}
    ~KeyboardLayout() { set("us"); }
    KeyboardLayout(const KeyboardLayout&) = delete;
    KeyboardLayout& operator=(const KeyboardLayout&) = delete;
    // False when setxkbmap did not take it.
    bool set(const char* layout, const char* variant = "");
    // The layout's keymap loaded whole with xkbcomp, as a keymap of one's
    // own is loaded: the rule names on the root window stay the old ones.
    bool load(const char* layout, const char* variant = "");
    // Single keys changed with xmodmap ("keycode 24 = a A").
    bool remap(const std::vector<std::string>& expressions);

private:
    std::string display;
};

// Held keys repeat on none of the servers tests start, unless a test asks
// for it: XTest's press and release of one key reach a loaded server far
// apart, and a repeat there would run the key's shortcut twice. Turns
// repeating off for every keyboard of `display`'s server.
bool stopKeyRepeat(_XDisplay* display);

// Held keys repeat on `display`'s server while the object lives, the first
// repeat after `delayMs` and the next every `intervalMs`; once it goes they
// repeat no more, and the server's rate is the one it had.
class KeyRepeat {
public:
    KeyRepeat(_XDisplay* display, unsigned delayMs, unsigned intervalMs);
    ~KeyRepeat();
    KeyRepeat(const KeyRepeat&) = delete;
    KeyRepeat& operator=(const KeyRepeat&) = delete;
    // False when the server did not take it.
    bool isOn() const { return on; }

private:
    _XDisplay* display;
    unsigned oldDelay = 660, oldInterval = 40;
    bool on = false;
};

// Asks a top-level window to close, as its title bar's close button does
// (WM_DELETE_WINDOW).
void requestWindowClose(_XDisplay* display, unsigned long window);

// How the server holds a top-level window: the name of its first
// _NET_WM_WINDOW_TYPE (empty for none, as xprop reads it), whether it is
// left to its program (override-redirect) and whether a window manager put
// a frame around it (it is no longer a child of the root).
struct WindowHolding {
    std::string type;
    bool overrideRedirect = false;
    bool framed = false;
};
WindowHolding windowHolding(_XDisplay* display, unsigned long window);

} // namespace detached::test
