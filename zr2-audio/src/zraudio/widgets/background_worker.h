#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace zra {

// One thread that runs a job function each time a run is requested. Runs
// asked for while one is busy fold into a single further run.
class BackgroundWorker {
public:
    using Job = void (*)(void* user);

    BackgroundWorker() = default;
    BackgroundWorker(BackgroundWorker const&) = delete;
    BackgroundWorker& operator=(BackgroundWorker const&) = delete;
    ~BackgroundWorker() { stop(); }

    void start(Job job, void* user);
    // Never takes the mutex: a missed wake-up is caught by the thread's
    // 50 ms wait slices.
    void request();
    void stop();

    bool running() const { return isRunning.load(std::memory_order_acquire); }
    bool busy() const { return isBusy.load(std::memory_order_acquire); }
    uint64_t finishedJobs() const { return finished.load(std::memory_order_acquire); }

private:
    void loop();

    Job job = nullptr;
    void* user = nullptr;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    std::atomic<bool> isRunning{false};
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> pending{false};
    std::atomic<bool> isBusy{false};
    std::atomic<uint64_t> finished{0};
};

} // namespace zra
