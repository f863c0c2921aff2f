#pragma once

// What a plug-in host does with X windows in the editor tests of the shells:
// parent windows on the tests' Xvfb, their children (the editors), what the
// server shows of them, and this process's thread count, so a test can check
// that closed editors leave no window and no thread behind.

#include "thread_count.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
// Xlib's macros clash with names of the framework and of GoogleTest.
#undef None
#undef Bool

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace zra::test {

using detached::test::threadCount;
using detached::test::threadIds;
using detached::test::threadsStartedSince;

// Keeps Mesa's GL driver loaded for the leak checker (raw EGL: these tests do
// not link the framework that the bundle carries): the editors' last GL
// device of a connection would otherwise unload it, and with it the names of
// its own unfreed blocks.
void keepGlDriverLoaded();

// Calls `step` until `done`, for at most 20 s; false on time-out.
bool waitUntil(const std::function<bool()>& done, const std::function<void()>& step);

class HostWindows {
public:
    static constexpr unsigned long kBackground = 0x202020;

    // False when no Xvfb runs or the display does not open; sets DISPLAY
    // and software GL for the editors.
    bool open();
    // Saves every parent window as PNG first when the test failed, then
    // destroys them and closes the display; safe to call more than once.
    void close();
    ~HostWindows() { close(); }

    // A mapped top-level window at (x, y) of the screen.
    Window makeHostWindow(int width, int height, int x = 0, int y = 0);
    static void* asParent(Window w) { return reinterpret_cast<void*>(static_cast<uintptr_t>(w)); }
    std::vector<Window> children(Window w);
    XWindowAttributes attributes(Window w);
    // What the server shows of a top-level window: the part on the screen.
    XImage* capture(Window w);
    // Whether any pixel of the window differs from the host's background.
    bool drawnOver(Window w);
    // Whether a pixel within 4 px of (x, y) of the window is within
    // `tolerance` of `colour` (0xRRGGBB) in every channel.
    bool showsNear(Window w, int x, int y, uint32_t colour, int tolerance);
    void saveHostWindows();

    Display* display = nullptr;
    std::vector<Window> parents;
};

} // namespace zra::test
