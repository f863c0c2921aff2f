/*
 * Runs the job on its own thread after each request until stop joins it; a request made before
 * start stays pending and runs once the thread is up.
 */
#include "zraudio/widgets/background_worker.h"

#include <chrono>

namespace zra {

void BackgroundWorker::start(Job newJob, void* newUser) {
    if (running()) return;
    job = newJob;
    user = newUser;
    stopRequested.store(false);
    isRunning.store(true, std::memory_order_release);
    thread = std::thread([this] { loop(); });
}

void BackgroundWorker::request() {
    pending.store(true, std::memory_order_release);
    wake.notify_one();
}

void BackgroundWorker::stop() {
    if (!running()) return;
    {
        // Setting the flag under the mutex keeps it from falling between the thread's test and its
        // wait, where the wake-up would be lost.
        std::lock_guard<std::mutex> lock(mutex);
        stopRequested.store(true);
    }
    wake.notify_one();
    thread.join();
    isRunning.store(false, std::memory_order_release);
}

void BackgroundWorker::loop() {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            while (!pending.load(std::memory_order_acquire) && !stopRequested.load()) {
                auto const deadline = std::chrono::system_clock::now() + std::chrono::milliseconds(50);
                wake.wait_until(lock, deadline);
            }
            if (stopRequested.load()) return;
        }
        // Cleared before the job runs, so a request that arrives during the job leads to another
        // run.
        pending.store(false);
        isBusy.store(true, std::memory_order_release);
        job(user);
        finished.fetch_add(1, std::memory_order_acq_rel);
        isBusy.store(false, std::memory_order_release);
    }
}

} // namespace zra
