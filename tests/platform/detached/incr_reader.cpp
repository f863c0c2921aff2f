/*
 * Reads the clipboard over an X connection of its own, either in one go or chunk by chunk when the
 * owner answers by INCR. A request comes first and resets the state that the later calls share:
 * the window, the property and whether INCR has begun. Each value is then waited for and taken,
 * and deleting the property as it is taken is what lets an INCR owner send the next chunk.
 */
#include "incr_reader.h"

#include <poll.h>

#include <chrono>

#include "x_server.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace detached::test {

IncrReader::IncrReader(std::function<void()> pump)
    : display(XOpenDisplay(XServer::shared().display())), pump(std::move(pump)) {
    own = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSync(display, False);
}

IncrReader::~IncrReader() {
    // Closing the connection also destroys the window made on it.
    XCloseDisplay(display);
}

void IncrReader::ask(const char* target, Window window, const char* name) {
    requestor = window ? window : own;
    property = XInternAtom(display, name, False);
    started = false;
    announced = 0;
    // The answer's notices, on whichever window it comes.
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, requestor, &attributes);
    // XSelectInput replaces this client's whole mask for the window, so what it had selected
    // before is kept in.
    XSelectInput(display, requestor, attributes.your_event_mask | PropertyChangeMask);
    // Notices of an earlier answer are not this one's.
    XSync(display, False);
    XEvent stale;
    while (XCheckTypedWindowEvent(display, requestor, PropertyNotify, &stale)) {
    }
    XConvertSelection(display, XInternAtom(display, "CLIPBOARD", False), XInternAtom(display, target, False), property,
                      requestor, CurrentTime);
    XFlush(display);
}

bool IncrReader::waitForValue() {
    // Only a broken owner leaves a reader waiting this long.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    while (std::chrono::steady_clock::now() < giveUp) {
        // Lets an owner that runs on this same thread answer; the poll below is then short, 5 ms
        // instead of 100, so that its turn comes round often.
        if (pump)
            pump();
        XEvent event;
        while (XCheckTypedWindowEvent(display, requestor, PropertyNotify, &event))
            if (event.xproperty.atom == property && event.xproperty.state == PropertyNewValue)
                return true;
        ::poll(&connection, 1, pump ? 5 : 100);
    }
    return false;
}

std::string IncrReader::take(bool keep) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* value = nullptr;
    // The length counts 32-bit units, so this asks for up to 64 MiB. With `keep` the property
    // stays, which holds an INCR owner back from its next chunk.
    XGetWindowProperty(display, requestor, property, 0, 1 << 24, keep ? False : True, AnyPropertyType, &type,
                       &format, &count, &after, &value);
    std::string bytes;
    if (value != nullptr && type == XInternAtom(display, "INCR", False) && format == 32 && count == 1) {
        // Xlib hands out format 32 items as longs, even where a long has 64 bits.
        announced = size_t(*reinterpret_cast<unsigned long*>(value));
        started = true;
    } else if (value != nullptr && format == 8) {
        bytes.assign(reinterpret_cast<char*>(value), count);
    }
    if (value != nullptr)
        XFree(value);
    XFlush(display);
    return bytes;
}

std::optional<std::string> IncrReader::answer() {
    // A timeout gives an empty string, since nullopt is kept for an answer that goes on by INCR.
    if (!waitForValue())
        return std::string();
    std::string bytes = take();
    if (started)
        return std::nullopt;
    return bytes;
}

std::string IncrReader::chunk(bool keep) {
    return waitForValue() ? take(keep) : std::string();
}

std::string IncrReader::readRest() {
    // When INCR has already begun, the announcement is taken and only chunks are left to read.
    if (!started) {
        std::optional<std::string> whole = answer();
        if (whole)
            return *whole;
    }
    std::string data;
    // An empty chunk ends an INCR transfer; a timeout looks the same here and returns what came so
    // far.
    for (std::string piece = chunk(); !piece.empty(); piece = chunk())
        data += piece;
    return data;
}

std::string IncrReader::read(const char* target) {
    ask(target);
    return readRest();
}

long IncrReader::allEventMasks(Window window) const {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes))
        return 0;
    // This is what all clients together selected on the window, not just this connection.
    return attributes.all_event_masks;
}

} // namespace detached::test
