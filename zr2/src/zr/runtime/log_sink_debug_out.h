#pragma once

#include "zr/runtime/log_sink.h"

namespace zr {

// Writes each complete message to the process's debug output as plain text:
// ANSI colour sequences removed, a newline guaranteed.
class LogSinkDebugOut : public LogSink {
public:
    explicit LogSinkDebugOut(LogLevel level) : LogSink(level) {}
    void log(const LogMsg& message) override;
};

} // namespace zr
