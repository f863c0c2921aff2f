#pragma once

#include <string>

struct _XDisplay;

namespace detached::test {

// A window property as the X server holds it: 8-bit data as text, 32-bit
// data as its values in decimal joined by commas; empty when unset.
std::string readProperty(_XDisplay* display, unsigned long window, const char* name);

// The server's time now, from the notice of a change to a property of a
// window of its own; and the first time after `time` the server's clock
// shows, once it has moved on.
unsigned long serverTime(_XDisplay* display);
unsigned long serverTimeAfter(_XDisplay* display, unsigned long time);

} // namespace detached::test
