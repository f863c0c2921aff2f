#pragma once

#include "zr/runtime/log_msg.h"

namespace zr {

class Logger;

// Receiver of log messages. Sinks run on the logging thread with their
// logger's mutex held, so a sink must not log to, attach to, detach from or
// destroy the logger that calls it. A sink destroyed before its logger
// detaches itself.
class LogSink {
public:
    explicit LogSink(LogLevel level) : level(level) {}
    virtual ~LogSink();
    LogSink(const LogSink&) = delete;
    LogSink& operator=(const LogSink&) = delete;

    // A complete message.
    virtual void log(const LogMsg& message) = 0;
    // A fragment of a line still being built; isNewLine marks its first one.
    virtual void logPending(const LogMsg& message, bool isNewLine);
    // The finished line that earlier fragments started.
    virtual void commitPending(const LogMsg& message);

    LogLevel level;
    Logger* logger = nullptr;
};

} // namespace zr
