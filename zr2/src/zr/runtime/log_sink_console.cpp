/*
 * Prints each message as a line on standard error.
 */
#include "zr/runtime/log_sink_console.h"

#include <cstdio>
#include <unistd.h>

namespace zr {

// Descriptor 2 is standard error; it is asked once, so a later redirection does not change the
// colouring.
LogSinkConsole::LogSinkConsole(LogLevel level) : LogSink(level), isTerminal(isatty(2) != 0) {}

void LogSinkConsole::log(const LogMsg& message) {
    const std::string_view prefix = ansiLevelPrefix(message.level);
    if (isTerminal && !prefix.empty()) {
        // The prefix is a view, so its length is passed explicitly.
        std::fprintf(stderr, "%.*s%s\x1b[0m\n", static_cast<int>(prefix.size()), prefix.data(),
                     message.text.data());
    } else {
        std::fprintf(stderr, "%s\n", message.text.data());
    }
}

} // namespace zr
