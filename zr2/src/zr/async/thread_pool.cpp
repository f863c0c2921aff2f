#include "zr/async/thread_pool.h"

namespace zr::async {

ThreadPool::ThreadPool(unsigned n) {
    if (n == 0) n = hardwareThreadCap();
    std::lock_guard lock(threadsMutex);
    startThreads(n);
}

ThreadPool::~ThreadPool() {
    shutdown();
}

unsigned ThreadPool::hardwareThreadCap() {
    static const unsigned cap = [] {
        const unsigned n = std::thread::hardware_concurrency();
        return n == 0 ? 2u : n;
    }();
    return cap;
}

void ThreadPool::ensureThreads(unsigned n) {
    if (n == 0) return;
    n = std::min(n, hardwareThreadCap());
    if (numThreads.load(std::memory_order_acquire) >= n) return;
    std::lock_guard lock(threadsMutex);
    {
        std::lock_guard queueLock(taskQueue.queueMutex);
        if (stopping) return;
    }
    startThreads(n);
}

// The caller holds threadsMutex.
void ThreadPool::startThreads(unsigned n) {
    if (threads.size() < n) {
        threads.reserve(n);
        while (threads.size() < n)
            threads.emplace_back([this] { workerLoop(); });
    }
    numThreads.store(static_cast<unsigned>(threads.size()), std::memory_order_release);
}

bool ThreadPool::enqueue(MoveOnlyFunction<void()>&& task) {
    if (numThreads.load(std::memory_order_acquire) == 0) ensureThreads(1);
    {
        std::lock_guard lock(taskQueue.queueMutex);
        if (stopping) return false;
        taskQueue.tasks.push_back(std::move(task));
    }
    taskQueue.queueCondition.notify_one();
    return true;
}

void ThreadPool::workerLoop() {
    for (;;) {
        MoveOnlyFunction<void()> task;
        {
            std::unique_lock lock(taskQueue.queueMutex);
            taskQueue.queueCondition.wait(lock, [this] { return stopping || !taskQueue.tasks.empty(); });
            // Leaves only once the queue is empty, so every task queued
            // before shutdown still runs.
            if (taskQueue.tasks.empty()) break;
            task = std::move(taskQueue.tasks.front());
            taskQueue.tasks.pop_front();
        }
        task();
    }
    detail::releaseThreadScratch();
}

void ThreadPool::shutdown() {
    {
        std::lock_guard lock(taskQueue.queueMutex);
        if (stopping) return;
        stopping = true;
    }
    taskQueue.queueCondition.notify_all();
    std::lock_guard lock(threadsMutex);
    for (std::thread& thread : threads) {
        if (thread.joinable()) thread.join();
    }
    numThreads.store(0, std::memory_order_release);
}

} // namespace zr::async
