#pragma once

#include <poll.h>

#include <chrono>

// After the test framework and the key names, which X.h's None would clash with.
#include <X11/Xlib.h>
#undef None

namespace detached::test {

// Hands each event the server has for this connection to `handle`, as a
// main loop does, until `done` holds; false if it never does (a bound only
// a fault reaches). `done` runs after each batch.
template <typename Handle, typename Condition> bool pumpEventsUntil(Display* display, Handle handle, Condition done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    for (;;) {
        XSync(display, False);
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            handle(event);
        }
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        ::poll(&connection, 1, 10);
    }
}

} // namespace detached::test
