#pragma once

#include "zr/runtime/log_sink.h"
#include "zr/runtime/logger.h"

#include <string>
#include <vector>

namespace zr::test {

// A logger that keeps every message it receives, for tests that check what
// was reported and where.
class CaptureLog {
public:
    CaptureLog() : logger(qk::ImmutableString("capture"), LogLevel::Trace) { logger.addSink(&sink, false); }
    ~CaptureLog() { logger.removeSink(&sink); }

    const std::vector<LogMsg>& messages() const { return sink.messages; }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const LogMsg& message : sink.messages)
            out.push_back(message.text.toString());
        return out;
    }
    void clear() { sink.messages.clear(); }

    Logger logger;

private:
    struct Sink : LogSink {
        Sink() : LogSink(LogLevel::Trace) {}
        void log(const LogMsg& message) override { messages.push_back(message); }
        std::vector<LogMsg> messages;
    };
    Sink sink;
};

} // namespace zr::test
