#pragma once

#include <string>

struct _XDisplay;

namespace detached::test {

// A window property as the X server holds it: 8-bit data as text, 32-bit
// data as its values in decimal joined by commas; empty when unset.
std::string readProperty(_XDisplay* display, unsigned long window, const char* name);

} // namespace detached::test
