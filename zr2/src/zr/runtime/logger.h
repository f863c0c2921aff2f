#pragma once

#include "qk/string/format.h"
#include "qk/string/immutable_string.h"
#include "qk/string/mutable_string.h"
#include "zr/runtime/log_msg.h"
#include "zr/runtime/log_sink.h"

#include <cstdarg>
#include <mutex>
#include <type_traits>
#include <vector>

namespace zr {

// A named threshold in front of an ordered list of sinks. Any thread may log;
// sinks are called in attachment order under the logger's mutex. Line logging
// builds one pending line per logger from fragments and hands it to sinks as
// fragments (logPending) and, once a newline arrives, as one complete line.
class Logger {
public:
    explicit Logger(LogSink* sink);
    Logger(const qk::ImmutableString& name, LogLevel level);
    Logger(const qk::ImmutableString& name, LogLevel level, LogSink* sink);
    // Flushes a pending line, then detaches every sink and deletes the owned.
    virtual ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    void addSink(LogSink* sink, bool owned);
    // Detaches the first entry holding sink without deleting it.
    void removeSink(LogSink* sink);

    static const char* levelToString(LogLevel level);

    void log(LogLevel level, const qk::ImmutableString& text);
    void log(LogLevel level, LogTextPos pos, const qk::ImmutableString& text);

    template <typename... Args> void logPrintf(LogLevel level, const char* format, const Args&... args) {
        logPrintf(level, LogTextPos{}, format, args...);
    }
    template <typename... Args>
    void logPrintf(LogLevel level, LogTextPos pos, const char* format, const Args&... args) {
        if (!logLevelAdmits(this->level, level)) return;
        qk::ImmutableString text;
        formatInto(text, format, args...);
        deliver(level, pos, text);
    }
    void logvPrintf(LogLevel level, const char* format, va_list args) __attribute__((format(printf, 3, 0)));

    void logLinePrintf(LogLevel level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void logLinevPrintf(LogLevel level, const char* format, va_list args)
        __attribute__((format(printf, 3, 0)));
    void flushPendingLine();

    void sinkMsg(LogMsg& message);
    // The caller holds the mutex.
    void sinkMsgLocked(const LogMsg& message);
    void sinkPending(const LogMsg& message, bool isNewLine);
    void sinkCommitPending(const LogMsg& message);

    const qk::ImmutableString& getName() const { return name; }
    LogLevel getLevel() const { return level; }
    void setLevel(LogLevel newLevel) { level = newLevel; }
    // Locks the mutex; for sinks that detach themselves.
    std::mutex& getMutex() { return mutex; }
    // Removes sink's entry; the caller holds the mutex.
    void removeSinkLocked(LogSink* sink);

private:
    struct SinkEntry {
        LogSink* sink;
        bool owned;
    };

    // Arguments travel by value, as printf expects them: numbers, enums and
    // pointers only (a string object through "..." is undefined, and "%s"
    // wants a terminated char pointer).
    template <typename... Args>
    static void formatInto(qk::ImmutableString& out, const char* format, Args... args) {
        static_assert(((std::is_arithmetic_v<Args> || std::is_enum_v<Args> || std::is_pointer_v<Args> ||
                        std::is_null_pointer_v<Args>) &&
                       ...),
                      "logPrintf takes printf arguments: pass text as a terminated char pointer");
        formatVarargs(out, format, args...);
    }
    static void formatVarargs(qk::ImmutableString& out, const char* format, ...);
    void deliver(LogLevel level, LogTextPos pos, const qk::ImmutableString& text);
    LogMsg makeMessage(LogLevel level, const qk::ImmutableString& text) const;
    void commitLineLocked(LogLevel lineLevel, bool wasPending);

    qk::ImmutableString name;
    LogLevel level;
    std::mutex mutex;
    qk::MutableString pendingLine;
    LogLevel pendingLevel = LogLevel::Info;
    bool hasPendingLine = false;
    std::vector<SinkEntry> sinks;
};

} // namespace zr
