#pragma once

#include "x_server.h"

#include <sys/types.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct _XDisplay;

namespace detached::test {

// A Wayland desktop for X programs, as GNOME's or KDE's runs them: weston
// with its X11 back end on an Xvfb of its own, whose pointer and keyboard
// are weston's seat, and the Xwayland weston starts for X clients. XTest on
// the outer Xvfb moves weston's pointer, and Xwayland hands that motion to
// its clients as it does on a real desktop. Weston's output lies at the
// outer server's top left, of `width` x `height`, and so does Xwayland's
// screen: a point has the same coordinates on both. Weston and everything
// it started end with the object (and with the test process).
class XwaylandDesktop {
public:
    XwaylandDesktop(int width, int height);
    ~XwaylandDesktop();
    XwaylandDesktop(const XwaylandDesktop&) = delete;
    XwaylandDesktop& operator=(const XwaylandDesktop&) = delete;

    bool isRunning() const { return failure.empty(); }
    // Why the desktop does not run, for a test to skip with.
    const std::string& whyNot() const { return failure; }
    // Xwayland's display, for the programs under test.
    const char* display() const { return xwaylandName.c_str(); }
    // The outer Xvfb, whose XTest moves weston's seat.
    const char* seatDisplay() const { return seat.display(); }
    // Weston's output so far.
    std::string log() const;

    // Puts weston's pointer at (x, y) on the output: the seat's pointer
    // leaves weston's window and comes back there, which weston takes as
    // where its pointer is (its X11 back end otherwise moves its pointer
    // by the seat's steps alone). False when Xwayland did not see the
    // pointer come there.
    bool placePointer(int x, int y);
    // Where Xwayland has its pointer.
    bool xwaylandPointer(int& x, int& y) const;

private:
    bool start(int width, int height);
    void drainOutput();

    XServer seat;
    std::string runtimeFolder;
    pid_t westonPid = -1;
    int outputFd = -1;
    int stopFd = -1, stopReadFd = -1;  // written to when the drain should stop
    std::thread drain;
    mutable std::mutex outputMutex;
    std::string output;
    std::string xwaylandName;
    std::string failure;
    int width = 0, height = 0;
    // Kept open so that Xwayland, started for the first client, stays.
    _XDisplay* xwayland = nullptr;
    _XDisplay* seatConnection = nullptr;
};

// A keyboard `display`'s server lists: a master or a device behind one, and
// whether it repeats held keys. Xwayland's for weston's seat is read so.
struct KeyboardRepeat {
    std::string name;
    bool slave = false;
    bool repeats = false;
};
std::vector<KeyboardRepeat> keyboardRepeats(_XDisplay* display);

} // namespace detached::test
