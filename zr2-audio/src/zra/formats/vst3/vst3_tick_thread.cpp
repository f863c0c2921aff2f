/*
 * Runs a callback on its own thread at a fixed rate, with a condition variable so that stop() can
 * cut a wait short.
 */
#include "zra/formats/vst3/vst3_tick_thread.h"

#include <chrono>

namespace zra {

void Vst3TickThread::start(uint64_t intervalMs, std::function<void()> tick) {
    if (thread.joinable()) return;
    onTick = std::move(tick);
    stopping = false;
    thread = std::thread([this, intervalMs] { run(intervalMs); });
}

// Must not be called from the tick itself, because a thread cannot join itself.
void Vst3TickThread::stop() {
    if (!thread.joinable()) return;
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    thread.join();
}

void Vst3TickThread::run(uint64_t intervalMs) {
    const auto period = std::chrono::milliseconds(intervalMs);
    auto next = std::chrono::steady_clock::now() + period;
    std::unique_lock lock(mutex);
    while (!wake.wait_until(lock, next, [this] { return stopping; })) {
        lock.unlock();
        onTick();
        lock.lock();
        // Deadlines advance by the period, not from the tick's end, so late ticks are caught up
        // back to back.
        next += period;
    }
}

} // namespace zra
