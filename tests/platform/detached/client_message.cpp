/*
 * Interns the type name, creating the atom when the server lacks it, and hands everything on to
 * sendXdndMessage().
 */
#include "client_message.h"

#include <X11/Xlib.h>

#include "detached/linux/xdnd_message.h"

namespace detached::test {

void sendClientMessage(Display* display, unsigned long to, const char* type, unsigned long from, long l1, long l2,
                       long l3, long l4) {
    sendXdndMessage(display, to, XInternAtom(display, type, False), from, l1, l2, l3, l4);
}

} // namespace detached::test
