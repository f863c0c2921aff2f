/*
 * Unhooks a dying sink from its logger and supplies the default handling of line fragments.
 */
#include "zr/runtime/log_sink.h"

#include "zr/runtime/logger.h"

namespace zr {

LogSink::~LogSink() {
    if (logger == nullptr) return;
    Logger* owner = logger;
    std::lock_guard lock(owner->getMutex());
    owner->removeSinkLocked(this);
}

// Fragments are ignored by default; commitPending later passes the whole line to log.
void LogSink::logPending(const LogMsg&, bool) {}

void LogSink::commitPending(const LogMsg& message) {
    log(message);
}

} // namespace zr
