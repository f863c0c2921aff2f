/*
 * Prints formatted trace lines to standard error behind an environment switch.
 */
#include "zr/runtime/menu_trace.h"

#include "qk/string/format.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace zr {

bool menuTraceEnabled() {
    // The initializer of a local static runs once even when threads race here, so later changes to
    // the environment have no effect.
    static const bool on = std::getenv("ZR2_MENU_TRACE") != nullptr;
    return on;
}

void menuTrace(const char* format, ...) {
    if (!menuTraceEnabled()) return;
    std::va_list args;
    va_start(args, format);
    char line[1024];
    qk::vsnPrintf(line, sizeof line, format, args);
    va_end(args);
    std::fprintf(stderr, "[menu-trace] %s\n", line);
}

} // namespace zr
