/*
 * Passes JACK's message lines to a logger held in an atomic pointer, errors at their own level.
 */
#include "zra/formats/standalone/jack_log_route.h"

#include "zr/runtime/logger.h"
#include "zradevice/jack_clients.h"

#include <atomic>

namespace zra {

namespace {

std::atomic<zr::Logger*> gLogger{nullptr};

void toLogger(bool error, const char* line) {
    if (zr::Logger* logger = gLogger.load())
        logger->logPrintf(error ? zr::LogLevel::Error : zr::LogLevel::Info, "%s", line);
}

} // namespace

void routeJackMessagesTo(zr::Logger* logger) {
    // Stored first, so the sink finds it from its first line.
    gLogger.store(logger);
    zr::setJackMessageSink(logger ? &toLogger : nullptr);
}

} // namespace zra
