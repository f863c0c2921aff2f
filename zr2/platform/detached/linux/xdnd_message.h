#pragma once

struct _XDisplay;

namespace detached {

// Sends one message of the XDND protocol: `from` is the sending side's
// window, l1 to l4 the message's own values.
void sendXdndMessage(_XDisplay* display, unsigned long to, unsigned long type, unsigned long from, long l1, long l2,
                     long l3, long l4);

} // namespace detached
