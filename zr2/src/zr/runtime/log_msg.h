#pragma once

#include "qk/string/immutable_string.h"

#include <cstdint>

namespace zr {

enum class LogLevel : uint32_t { Never = 0, Trace = 1, Debug = 2, Info = 3, Warning = 4, Error = 5 };

// A message of level m passes threshold t when t admits m: Never admits
// nothing and a message at level Never passes nowhere.
inline bool logLevelAdmits(LogLevel threshold, LogLevel level) {
    return static_cast<uint32_t>(threshold) - 1u < static_cast<uint32_t>(level);
}

// A position in a source text; -1 where absent.
struct LogTextPos {
    int32_t line = -1;
    int32_t column = -1;
    int32_t offset = -1;
};

// One message as sinks see it. Copies share the texts.
struct LogMsg {
    qk::ImmutableString loggerName;
    qk::ImmutableString text;
    LogTextPos pos;
    LogLevel level = LogLevel::Info;
};

// The text wrapped in the level's ANSI colour and the reset sequence; a plain
// copy for levels without a colour (Info, Never, unknown).
qk::ImmutableString wrapWithAnsiLevelColor(std::string_view text, LogLevel level);
// The colour prefix of a level, empty when it has none.
std::string_view ansiLevelPrefix(LogLevel level);
inline constexpr std::string_view kAnsiReset = "\x1b[0m";

} // namespace zr
