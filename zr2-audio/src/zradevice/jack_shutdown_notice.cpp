/*
 * Keeps the cycle count and the time of a held notice, which stands later compares with the
 * present ones.
 */
#include "zradevice/jack_shutdown_notice.h"

#include "zradevice/jack_clients.h"

#include <chrono>

namespace zr {

namespace {

int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

bool JackShutdownNotice::heard() {
    if (!libjackKeepsStoppedPorts()) return true;
    // A further notice while one is held does not restart the wait.
    if (held.load()) return false;
    heldAtCycle.store(cycles.load());
    heldAtMs.store(nowMs());
    // Stored last: stands reads the cycle and the time only after it sees held.
    held.store(true);
    return false;
}

bool JackShutdownNotice::stands() const {
    if (!held.load()) return false;
    // A cycle in flight as the notice came may still count once.
    if (cycles.load() >= heldAtCycle.load() + 2) {
        if (held.exchange(false)) outlived.store(true);
        return false;
    }
    return nowMs() - heldAtMs.load() >= kJackNoticeCyclesWaitMs;
}

void JackShutdownNotice::reset() {
    held.store(false);
    outlived.store(false);
}

} // namespace zr
