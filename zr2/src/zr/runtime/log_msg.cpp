/*
 * Maps log levels to ANSI colour sequences and wraps text in them.
 */
#include "zr/runtime/log_msg.h"

#include "qk/string/mutable_string.h"

namespace zr {

std::string_view ansiLevelPrefix(LogLevel level) {
    switch (level) {
    case LogLevel::Trace:
        return "\x1b[90m";
    case LogLevel::Debug:
        return "\x1b[37m";
    case LogLevel::Warning:
        return "\x1b[33m";
    case LogLevel::Error:
        return "\x1b[31;1m";
    default:
        return {};
    }
}

qk::ImmutableString wrapWithAnsiLevelColor(std::string_view text, LogLevel level) {
    const std::string_view prefix = ansiLevelPrefix(level);
    // Returning here keeps the reset sequence off text that never got a colour.
    if (prefix.empty()) return qk::ImmutableString(text);
    qk::MutableString out;
    // Room for all three parts up front, so the appends need not grow the buffer.
    out.reserve(text.size() + prefix.size() + kAnsiReset.size());
    out.append(prefix);
    out.append(text);
    out.append(kAnsiReset);
    return out.freeze();
}

} // namespace zr
