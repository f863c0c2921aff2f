#include "zr/async/thread_pool.h"

#include <condition_variable>
#include <deque>
#include <dlfcn.h>
#include <utility>

namespace zr::async {

// What the pool and its threads share. A worker's record says whether its
// thread has left its loop and holds the note of the task it runs.
struct ThreadPool::Shared {
    struct Worker {
        bool ended = false;
        MoveOnlyFunction<void()> note;
    };

    std::mutex mutex;
    std::condition_variable wake;  // workers wait here for tasks
    std::condition_variable ended; // shutdown waits here for workers
    std::deque<MoveOnlyFunction<void()>> tasks;
    // Records are never removed, so a slot stays valid for its thread.
    std::deque<Worker> workers;
    bool stopping = false;
    // Set once shutdown gave up waiting: a worker that wakes leaves at once.
    bool leftWorkers = false;
};

namespace {

std::atomic<unsigned> s_workersLeftBehind{0};

// Keeps the module that holds this code loaded for good: a plug-in
// unloaded while one of its workers is still inside a system call would
// take the code that worker returns into.
void keepThisModuleLoaded() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&keepThisModuleLoaded), &info) == 0 || info.dli_fname == nullptr) return;
    // The reference taken here is never given back.
    (void)::dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

} // namespace

thread_local ThreadPool::Shared* ThreadPool::currentShared = nullptr;
thread_local size_t ThreadPool::currentSlot = 0;

ThreadPool::ThreadPool() : shared(std::make_shared<Shared>()) {}

ThreadPool::ThreadPool(unsigned n) : ThreadPool() {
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

unsigned ThreadPool::workersLeftBehind() {
    return s_workersLeftBehind.load(std::memory_order_acquire);
}

void ThreadPool::ensureThreads(unsigned n) {
    if (n == 0) return;
    n = std::min(n, hardwareThreadCap());
    if (numThreads.load(std::memory_order_acquire) >= n) return;
    std::lock_guard lock(threadsMutex);
    startThreads(n);
}

// The caller holds threadsMutex.
void ThreadPool::startThreads(unsigned n) {
    std::lock_guard queueLock(shared->mutex);
    if (shared->stopping) return;
    if (threads.size() < n) {
        threads.reserve(n);
        while (threads.size() < n) {
            const size_t slot = shared->workers.size();
            shared->workers.emplace_back();
            threads.emplace_back([state = shared, slot] { workerLoop(state, slot); });
        }
    }
    numThreads.store(static_cast<unsigned>(threads.size()), std::memory_order_release);
}

bool ThreadPool::push(MoveOnlyFunction<void()>& task) {
    {
        std::lock_guard lock(shared->mutex);
        if (shared->stopping) return false;
        shared->tasks.push_back(std::move(task));
    }
    shared->wake.notify_one();
    return true;
}

bool ThreadPool::enqueue(MoveOnlyFunction<void()>&& task) {
    if (numThreads.load(std::memory_order_acquire) == 0) ensureThreads(1);
    return push(task);
}

void ThreadPool::setLeftBehindNote(MoveOnlyFunction<void()> note) {
    if (currentShared == nullptr) return;
    MoveOnlyFunction<void()> old;
    std::lock_guard lock(currentShared->mutex);
    old = std::exchange(currentShared->workers[currentSlot].note, std::move(note));
}

void ThreadPool::workerLoop(const std::shared_ptr<Shared>& state, size_t slot) {
    currentShared = state.get();
    currentSlot = slot;
    for (;;) {
        MoveOnlyFunction<void()> task;
        {
            std::unique_lock lock(state->mutex);
            state->wake.wait(lock, [&] { return state->stopping || !state->tasks.empty(); });
            // Leaves only once the queue is empty, so every task queued
            // before shutdown still runs; a worker that was left behind
            // takes nothing more.
            if (state->tasks.empty() || state->leftWorkers) break;
            task = std::move(state->tasks.front());
            state->tasks.pop_front();
        }
        task();
        task = {};
        MoveOnlyFunction<void()> note;
        std::lock_guard lock(state->mutex);
        note = std::move(state->workers[slot].note);
    }
    currentShared = nullptr;
    detail::releaseThreadScratch();
    std::lock_guard lock(state->mutex);
    state->workers[slot].ended = true;
    state->ended.notify_all();
}

void ThreadPool::shutdown() {
    {
        std::lock_guard lock(shared->mutex);
        if (shared->stopping) return;
        shared->stopping = true;
    }
    shared->wake.notify_all();
    std::lock_guard lock(threadsMutex);
    for (std::thread& thread : threads) {
        if (thread.joinable()) thread.join();
    }
    numThreads.store(0, std::memory_order_release);
}

bool ThreadPool::shutdownWithin(std::chrono::milliseconds bound) {
    {
        std::lock_guard lock(shared->mutex);
        if (shared->stopping) return true;
        shared->stopping = true;
    }
    shared->wake.notify_all();
    std::lock_guard threadsLock(threadsMutex);
    std::vector<MoveOnlyFunction<void()>> notes;
    std::deque<MoveOnlyFunction<void()>> dropped;
    std::vector<bool> ended;
    {
        std::unique_lock lock(shared->mutex);
        auto allEnded = [&] {
            for (const Shared::Worker& worker : shared->workers)
                if (!worker.ended) return false;
            return true;
        };
        shared->ended.wait_for(lock, bound, allEnded);
        if (!allEnded()) {
            shared->leftWorkers = true;
            dropped.swap(shared->tasks);
            for (Shared::Worker& worker : shared->workers)
                if (!worker.ended && worker.note) notes.push_back(std::move(worker.note));
        }
        for (const Shared::Worker& worker : shared->workers)
            ended.push_back(worker.ended);
    }
    unsigned left = 0;
    for (size_t i = 0; i < threads.size(); ++i) {
        if (!threads[i].joinable()) continue;
        if (ended[i]) {
            threads[i].join();
        } else {
            threads[i].detach();
            ++left;
        }
    }
    numThreads.store(0, std::memory_order_release);
    if (left == 0) return true;
    keepThisModuleLoaded();
    s_workersLeftBehind.fetch_add(left, std::memory_order_acq_rel);
    for (MoveOnlyFunction<void()>& note : notes)
        note();
    return false;
}

} // namespace zr::async
