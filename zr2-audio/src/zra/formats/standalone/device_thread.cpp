/*
 * Runs posted jobs and a repeated round on one thread of its own. Callers set flags under the
 * mutex and wake the loop, which takes all waiting jobs at once, runs them and then the round with
 * the mutex released.
 */
#include "zra/formats/standalone/device_thread.h"

#include <algorithm>
#include <chrono>
#include <pthread.h>

namespace zra {

void DeviceThread::start(std::function<void()> round) {
    if (running()) return;
    work = std::move(round);
    // The flags are reset before the thread exists, so this needs no lock.
    stopping = false;
    ended = false;
    asked = false;
    thread = std::thread([this] { loop(); });
}

void DeviceThread::request() {
    {
        std::lock_guard lock(mutex);
        if (!running() || stopping) return;
        asked = true;
    }
    wake.notify_one();
}

void DeviceThread::post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex);
        if (!running() || stopping) return;
        jobs.push_back(std::move(job));
        asked = true;
    }
    wake.notify_one();
}

bool DeviceThread::idle() {
    std::lock_guard lock(mutex);
    return !asked && !busy;
}

bool DeviceThread::stopWithin(int ms) {
    if (!running()) return true;
    std::unique_lock lock(mutex);
    stopping = true;
    wake.notify_all();
    auto const hasEnded = [this] { return ended; };
    // A negative limit waits here without end; the timed wait below then finds `ended` set and
    // returns at once.
    if (ms < 0) wake.wait(lock, hasEnded);
    if (!wake.wait_for(lock, std::chrono::milliseconds(std::max(ms, 0)), hasEnded)) {
        thread.detach();
        return false;
    }
    lock.unlock();
    thread.join();
    return true;
}

void DeviceThread::loop() {
    pthread_setname_np(pthread_self(), "zr-devices");
    for (;;) {
        std::vector<std::function<void()>> taken;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] { return asked || stopping; });
            // Stopping wins over waiting jobs: those not yet taken are not run.
            if (stopping) {
                ended = true;
                wake.notify_all();
                return;
            }
            // Cleared before the work starts, so a request made during the round sets it again and
            // brings one more. `busy` is set under the same lock, which leaves idle no gap.
            asked = false;
            busy = true;
            taken.swap(jobs);
        }
        for (const std::function<void()>& job : taken) job();
        work();
        std::lock_guard lock(mutex);
        busy = false;
    }
}

} // namespace zra
