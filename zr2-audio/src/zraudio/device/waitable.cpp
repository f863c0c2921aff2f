/*
 * Blocks a thread until another signals it, changing the flag only under the mutex so that no
 * notify falls between a waiter's test and its sleep.
 */
#include "zraudio/device/waitable.h"

#include <chrono>

namespace zr {

bool Waitable::wait(double seconds) const {
    std::unique_lock lock(mutex);
    auto const isSignalled = [this] { return signalled.load(std::memory_order_relaxed); };
    if (!isSignalled() && seconds < 0) condition.wait(lock, isSignalled);
    if (!isSignalled() && seconds >= 0) {
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        if (!condition.wait_until(lock, deadline, isSignalled)) return false;
    }
    // Consumes the signal: notify_all wakes every waiter, but one notify lets only the first
    // through.
    signalled.store(false, std::memory_order_relaxed);
    return true;
}

void Waitable::notify() const {
    std::lock_guard lock(mutex);
    signalled.store(true, std::memory_order_relaxed);
    condition.notify_all();
}

} // namespace zr
