/*
 * Looks for the server's extension first and, failing that, goes through its RandR monitors until
 * one name matches.
 */
#include "detached/linux/xwayland.h"

#include "detached/linux/xlib.h"
#include <X11/extensions/Xrandr.h>

#include <cstring>

namespace detached {

bool isXwaylandMonitorName(const char* name) {
    constexpr const char kPrefix[] = "XWAYLAND";
    constexpr size_t kPrefixLength = sizeof kPrefix - 1;
    // The bare prefix is refused here, since the digit loop would let an empty rest through:
    // XWAYLAND0 passes, XWAYLAND and XWAYLAND1a do not.
    if (!name || std::strncmp(name, kPrefix, kPrefixLength) != 0 || name[kPrefixLength] == '\0')
        return false;
    for (const char* c = name + kPrefixLength; *c; ++c)
        if (*c < '0' || *c > '9')
            return false;
    return true;
}

bool isXwayland(Display* display) {
    int opcode = 0, event = 0, error = 0;
    if (XQueryExtension(display, "XWAYLAND", &opcode, &event, &error))
        return true;
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
    bool named = false;
    for (int i = 0; i < count && !named; ++i) {
        // Xlib allocates the name, so it goes back through XFree; a null one counts as no match.
        char* name = XGetAtomName(display, monitors[i].name);
        named = isXwaylandMonitorName(name);
        if (name)
            XFree(name);
    }
    if (monitors)
        XRRFreeMonitors(monitors);
    return named;
}

} // namespace detached
