/*
 * Reads window properties and the server's clock through Xlib. serverTime makes a short-lived
 * window for each reading, and serverTimeAfter repeats it until the clock has passed the given
 * time.
 */
#include "x_property.h"

#include <X11/Xlib.h>

#include <poll.h>

#include <cstdint>

namespace detached::test {

std::string readProperty(Display* display, Window window, const char* name) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False, AnyPropertyType, &type,
                       &format, &count, &after, &data);
    std::string text;
    if (data && format == 8)
        text.assign(reinterpret_cast<char*>(data), count);
    // Xlib hands over 32-bit items as an array of longs, whatever a long's size, so the index
    // steps by long and the cast keeps the low 32 bits.
    if (data && format == 32)
        for (unsigned long i = 0; i < count; ++i)
            text.append(i ? "," : "").append(std::to_string(uint32_t(reinterpret_cast<unsigned long*>(data)[i])));
    if (data)
        XFree(data);
    return text;
}

unsigned long serverTime(Display* display) {
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, window, PropertyChangeMask);
    // Appending nothing still brings a PropertyNotify, which carries the server's time.
    XChangeProperty(display, window, XInternAtom(display, "ZR_TEST_CLOCK", False), XInternAtom(display, "INTEGER", False),
                    32, PropModeAppend, nullptr, 0);
    XEvent event;
    XWindowEvent(display, window, PropertyChangeMask, &event);
    XDestroyWindow(display, window);
    return event.xproperty.time;
}

unsigned long serverTimeAfter(Display* display, unsigned long time) {
    unsigned long now = serverTime(display);
    // Server time wraps at 32 bits, so the signed difference decides: from 0xFFFFFFFF to 1 it is
    // 2, which counts as later.
    while (int32_t(uint32_t(now) - uint32_t(time)) <= 0) {
        ::poll(nullptr, 0, 1);
        now = serverTime(display);
    }
    return now;
}

} // namespace detached::test
