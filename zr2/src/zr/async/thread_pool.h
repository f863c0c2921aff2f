#pragma once

#include "zr/async/event_loop.h"
#include "zr/async/move_only_function.h"
#include "zr/async/promise.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <vector>

namespace zr::async {

// Background threads for raw tasks (enqueue) and for functions whose result
// comes back as a promise settled on the UI thread (submit). Threads start
// lazily, at most the hardware thread count through ensureThreads, and none
// stops before shutdown. Any thread may enqueue, submit and ensureThreads;
// nothing a pool task does may call ensureThreads or shutdown on its pool
// while that pool shuts down.
class ThreadPool {
public:
    static constexpr const char* kShutDownMessage = "ThreadPool is shut down";

    struct TaskQueue {
        std::deque<MoveOnlyFunction<void()>> tasks;
        std::mutex queueMutex;
        std::condition_variable queueCondition;
    };

    // No threads until work arrives.
    ThreadPool() = default;
    // Starts n threads at once; 0 means the hardware thread count (not capped).
    explicit ThreadPool(unsigned n);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // hardware_concurrency(), or 2 when that reports 0.
    static unsigned hardwareThreadCap();

    void ensureThreads(unsigned n);
    // Returns false once shut down, without consuming `task`.
    bool enqueue(MoveOnlyFunction<void()>&& task);
    // Lets queued tasks finish, joins every thread; refuses work from then on.
    void shutdown();
    unsigned getThreadCount() const { return numThreads.load(std::memory_order_acquire); }

    template <typename F> auto submit(F fn) -> Promise<std::invoke_result_t<F>>;

private:
    void workerLoop();
    void startThreads(unsigned n);

    TaskQueue taskQueue;
    std::mutex threadsMutex;
    std::vector<std::thread> threads;
    std::atomic<unsigned> numThreads{0};
    bool stopping = false;
};

namespace detail {

// Posts the settlement of state with fn's outcome to the UI thread.
template <typename T, typename F> void settleFromPool(const std::shared_ptr<PromiseState<T>>& state, F& fn) {
    try {
        if constexpr (std::is_void_v<T>) {
            fn();
            EventLoop::postToMainThread([state] { state->resolve(); });
        } else {
            EventLoop::postToMainThread([state, value = fn()] { state->resolve(value); });
        }
    } catch (...) {
        EventLoop::postToMainThread([state, e = std::current_exception()] { state->reject(e); });
    }
}

template <typename T>
void rejectOnUiThread(const std::shared_ptr<PromiseState<T>>& state, const char* message) {
    EventLoop::postToMainThread(
        [state, e = std::make_exception_ptr(std::runtime_error(message))] { state->reject(e); });
}

// A promise that follows state: fulfilled with its value, rejected with its
// exception.
template <typename T> Promise<T> follow(std::shared_ptr<PromiseState<T>> state) {
    return Promise<T>(
        [state](typename Promise<T>::ResolveFn resolveFn, typename Promise<T>::RejectFn rejectFn) {
            state->addCallbacks([resolveFn](auto... value) { resolveFn(value...); },
                                [rejectFn](std::exception_ptr e) { rejectFn(e); });
        });
}

} // namespace detail

template <typename F> auto ThreadPool::submit(F fn) -> Promise<std::invoke_result_t<F>> {
    using T = std::invoke_result_t<F>;
    if (numThreads.load(std::memory_order_acquire) == 0) ensureThreads(1);
    auto state = std::make_shared<PromiseState<T>>();
    MoveOnlyFunction<void()> task(
        [state, fn = std::move(fn)]() mutable { detail::settleFromPool(state, fn); });
    bool refused = false;
    {
        std::lock_guard lock(taskQueue.queueMutex);
        refused = stopping;
        if (!refused) taskQueue.tasks.push_back(std::move(task));
    }
    if (refused) {
        detail::rejectOnUiThread(state, kShutDownMessage);
    } else {
        taskQueue.queueCondition.notify_one();
    }
    return detail::follow(state);
}

} // namespace zr::async
