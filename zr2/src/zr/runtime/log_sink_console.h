#pragma once

#include "zr/runtime/log_sink.h"

namespace zr {

// Writes each complete message to standard error, coloured by level when
// standard error is a terminal.
class LogSinkConsole : public LogSink {
public:
    explicit LogSinkConsole(LogLevel level);
    void log(const LogMsg& message) override;

    const bool isTerminal;
};

} // namespace zr
