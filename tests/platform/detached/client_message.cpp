#include "client_message.h"

#include <X11/Xlib.h>

namespace detached::test {

void sendClientMessage(Display* display, unsigned long to, const char* type, unsigned long from, long l1, long l2,
                       long l3, long l4) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = to;
    event.xclient.message_type = XInternAtom(display, type, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(from);
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(display, to, False, NoEventMask, &event);
}

} // namespace detached::test
