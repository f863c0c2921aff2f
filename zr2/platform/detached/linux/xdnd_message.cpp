/*
 * Packs one XDND message into a client message of five 32-bit-format values, the sender's window
 * first, and sends it with an empty event mask, so it goes to the client that created the window.
 */
#include "detached/linux/xdnd_message.h"

#include <X11/Xlib.h>

namespace detached {

void sendXdndMessage(Display* display, unsigned long to, unsigned long type, unsigned long from, long l1, long l2,
                     long l3, long l4) {
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = to;
    message.xclient.message_type = type;
    message.xclient.format = 32;
    message.xclient.data.l[0] = long(from);
    message.xclient.data.l[1] = l1;
    message.xclient.data.l[2] = l2;
    message.xclient.data.l[3] = l3;
    message.xclient.data.l[4] = l4;
    XSendEvent(display, to, False, NoEventMask, &message);
}

} // namespace detached
