#pragma once

namespace zr {

// The switch of the "[menu-trace]" lines on standard error: on when the
// environment has ZR2_MENU_TRACE, whatever its value; read once.
bool menuTraceEnabled();
// Prints "[menu-trace] " and the formatted text, then a line break, when on.
void menuTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace zr
