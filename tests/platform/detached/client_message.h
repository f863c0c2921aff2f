#pragma once

struct _XDisplay;

namespace detached::test {

// Sends a 32-bit client message named `type` to the window `to`, as the
// peers of drag and drop tests talk to our windows: `from` in the first
// value, l1 to l4 after it. Written apart from the native layer's own sender
// so that the tests check its message layout.
void sendClientMessage(_XDisplay* display, unsigned long to, const char* type, unsigned long from, long l1, long l2,
                       long l3, long l4);

} // namespace detached::test
