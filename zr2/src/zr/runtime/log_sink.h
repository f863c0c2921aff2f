#pragma once

#include "zr/runtime/log_msg.h"

namespace zr {

class Logger;

// Output end of a Logger. Callbacks run on whichever thread logged, while
// the logger's mutex is locked: calling back into that logger (logging,
// attaching, detaching, deleting it) from a callback would deadlock. The
// destructor unhooks the sink from its logger if the logger still exists.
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
