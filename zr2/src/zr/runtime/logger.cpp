/*
 * Filters messages by the logger's level, then offers them to each attached sink, which has a
 * threshold of its own. The line calls also accept fragments: text without a newline gathers in
 * pendingLine and is shown to sinks as pending until a newline or the destructor commits it. One
 * mutex guards the sink list and the pending line and stays locked during sink callbacks. The
 * methods ending in Locked, as well as sinkPending and sinkCommitPending, rely on the caller
 * holding it.
 */
#include "zr/runtime/logger.h"

namespace zr {

namespace {

constexpr const char* s_loglevelStrings[] = {"Never", "Trace", "Debug", "Info", "Warning", "Error"};

} // namespace

Logger::Logger(LogSink* sink) : level(LogLevel::Trace) {
    addSink(sink, true);
}

Logger::Logger(const qk::ImmutableString& name, LogLevel level) : name(name), level(level) {}

Logger::Logger(const qk::ImmutableString& name, LogLevel level, LogSink* sink) : name(name), level(level) {
    addSink(sink, true);
}

Logger::~Logger() {
    // Runs while the sinks are still attached, and before the lock below because it takes the same
    // mutex itself.
    flushPendingLine();
    std::lock_guard lock(mutex);
    for (SinkEntry& entry : sinks) {
        // Cleared first so that the sink's destructor leaves this logger alone.
        entry.sink->logger = nullptr;
        if (entry.owned) delete entry.sink;
    }
    sinks.clear();
}

void Logger::addSink(LogSink* sink, bool owned) {
    if (sink == nullptr) return;
    std::lock_guard lock(mutex);
    sink->logger = this;
    sinks.push_back({sink, owned});
}

void Logger::removeSink(LogSink* sink) {
    std::lock_guard lock(mutex);
    removeSinkLocked(sink);
}

// Drops the entry without deleting the sink, even one added as owned. A sink that is not in the
// list is left untouched.
void Logger::removeSinkLocked(LogSink* sink) {
    for (auto it = sinks.begin(); it != sinks.end(); ++it) {
        if (it->sink != sink) continue;
        sinks.erase(it);
        sink->logger = nullptr;
        return;
    }
}

const char* Logger::levelToString(LogLevel level) {
    const auto index = static_cast<uint32_t>(level);
    // Values past the table, from 6 up, give "Unknown" instead of reading out of bounds.
    return index < std::size(s_loglevelStrings) ? s_loglevelStrings[index] : "Unknown";
}

void Logger::formatVarargs(qk::ImmutableString& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    qk::vsPrintf(out, format, args);
    va_end(args);
}

LogMsg Logger::makeMessage(LogLevel messageLevel, const qk::ImmutableString& text) const {
    LogMsg message;
    message.loggerName = name;
    message.text = text;
    message.level = messageLevel;
    return message;
}

void Logger::log(LogLevel messageLevel, const qk::ImmutableString& text) {
    log(messageLevel, LogTextPos{}, text);
}

void Logger::log(LogLevel messageLevel, LogTextPos pos, const qk::ImmutableString& text) {
    // The check subtracts 1 from the threshold: Warning (4) admits Error since 3 < 5, but not Info
    // since 3 < 3 fails. Never wraps to the largest value and admits nothing.
    if (!logLevelAdmits(level, messageLevel)) return;
    deliver(messageLevel, pos, text);
}

void Logger::deliver(LogLevel messageLevel, LogTextPos pos, const qk::ImmutableString& text) {
    LogMsg message = makeMessage(messageLevel, text);
    message.pos = pos;
    sinkMsg(message);
}

void Logger::logvPrintf(LogLevel messageLevel, const char* format, va_list args) {
    // Tested before formatting, so a rejected message costs no formatting work.
    if (!logLevelAdmits(level, messageLevel)) return;
    qk::ImmutableString text;
    qk::vsPrintf(text, format, args);
    deliver(messageLevel, LogTextPos{}, text);
}

void Logger::sinkMsg(LogMsg& message) {
    std::lock_guard lock(mutex);
    sinkMsgLocked(message);
}

void Logger::sinkMsgLocked(const LogMsg& message) {
    for (const SinkEntry& entry : sinks) {
        if (logLevelAdmits(entry.sink->level, message.level)) entry.sink->log(message);
    }
}

void Logger::sinkPending(const LogMsg& message, bool isNewLine) {
    for (const SinkEntry& entry : sinks) {
        if (logLevelAdmits(entry.sink->level, message.level)) entry.sink->logPending(message, isNewLine);
    }
}

void Logger::sinkCommitPending(const LogMsg& message) {
    for (const SinkEntry& entry : sinks) {
        if (logLevelAdmits(entry.sink->level, message.level)) entry.sink->commitPending(message);
    }
}

void Logger::logLinePrintf(LogLevel messageLevel, const char* format, ...) {
    va_list args;
    va_start(args, format);
    logLinevPrintf(messageLevel, format, args);
    va_end(args);
}

void Logger::logLinevPrintf(LogLevel messageLevel, const char* format, va_list args) {
    if (!logLevelAdmits(level, messageLevel)) return;
    qk::ImmutableString text;
    qk::vsPrintf(text, format, args);
    // Empty text must not start a pending line.
    if (text.empty()) return;
    // The last newline splits the text: "a\nb\nc" commits "a\nb" as one message and leaves "c"
    // pending.
    const size_t newline = text.rfind('\n');

    std::lock_guard lock(mutex);
    const bool wasPending = hasPendingLine;
    if (newline == qk::ImmutableString::npos) {
        if (!wasPending) {
            // The first fragment fixes the level of the whole line; later fragments are reported
            // under it whatever their own level.
            pendingLevel = messageLevel;
            hasPendingLine = true;
        }
        pendingLine.append(text.view());
        sinkPending(makeMessage(pendingLevel, text), !wasPending);
        return;
    }
    pendingLine.append(text.view().substr(0, newline));
    // A line completed within one call was never shown as pending, so it takes this call's level
    // and goes out as an ordinary message.
    commitLineLocked(wasPending ? pendingLevel : messageLevel, wasPending);
    // Text ending in its newline, such as "done\n", leaves nothing to carry over.
    if (newline + 1 == text.size()) return;
    const std::string_view rest = text.view().substr(newline + 1);
    pendingLine.append(rest);
    pendingLevel = messageLevel;
    hasPendingLine = true;
    sinkPending(makeMessage(messageLevel, qk::ImmutableString(rest)), true);
}

void Logger::commitLineLocked(LogLevel lineLevel, bool wasPending) {
    // Built before pendingLine is cleared below, as it takes its text from there.
    const LogMsg message = makeMessage(lineLevel, qk::ImmutableString(pendingLine.view()));
    if (wasPending) {
        sinkCommitPending(message);
    } else {
        sinkMsgLocked(message);
    }
    pendingLine.clear();
    hasPendingLine = false;
}

void Logger::flushPendingLine() {
    std::lock_guard lock(mutex);
    // Without this check an empty line would be committed.
    if (!hasPendingLine) return;
    commitLineLocked(pendingLevel, true);
}

} // namespace zr
