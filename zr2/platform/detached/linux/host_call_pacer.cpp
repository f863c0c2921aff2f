/*
 * Decides from the latest work recorded on the calling thread whether a timer's call runs now or
 * leaves the loop to the host.
 */
#include "detached/linux/host_call_pacer.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace detached {

namespace {

// Half the minimum keeps the subtraction of these times from overflowing, and equal ends count as
// work of no length.
thread_local HostCallPacer::Span t_lastWork{INT64_MIN / 2, INT64_MIN / 2, nullptr};

int slowCallsMs() {
    const char* ms = std::getenv("ZR2_TEST_SLOW_HOST_CALLS_MS");
    return ms ? std::max(0, std::atoi(ms)) : 0;
}

} // namespace

bool HostCallPacer::due(int64_t nowUs, const Span& latest) {
    const int64_t took = latest.endUs - latest.startUs;
    // At an interval of 16000 us, work of 5000 holds calls back for 5000 after its end, work of
    // 40000 for 16000, and work of 3000 not at all.
    const bool behind = took * 4 >= intervalUs && nowUs - latest.endUs < std::min(took, intervalUs);
    if (behind && latest.by == this)
        return false;
    // The flag lets the second call in a row through, even if another handler has worked again
    // meanwhile.
    if (behind && !skippedForOther) {
        skippedForOther = true;
        return false;
    }
    skippedForOther = false;
    return true;
}

int64_t HostCallPacer::now() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

HostCallPacer::Span HostCallPacer::lastWork() {
    return t_lastWork;
}

void HostCallPacer::noteWork(const Span& span) {
    t_lastWork = span;
}

void HostCallPacer::lengthenForTests() {
    static const int ms = slowCallsMs();
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace detached
