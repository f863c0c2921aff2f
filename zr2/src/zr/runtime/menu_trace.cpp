#include "zr/runtime/menu_trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace zr {

bool menuTraceEnabled() {
    static const bool on = std::getenv("ZR2_MENU_TRACE") != nullptr;
    return on;
}

void menuTrace(const char* format, ...) {
    if (!menuTraceEnabled()) return;
    std::va_list args;
    va_start(args, format);
    std::fputs("[menu-trace] ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
}

} // namespace zr
