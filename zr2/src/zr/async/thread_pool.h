#pragma once

#include "zr/async/event_loop.h"
#include "zr/async/move_only_function.h"
#include "zr/async/promise.h"

#include <atomic>
#include <chrono>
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
//
// The queue and the workers' records are shared with the threads, so that a
// worker left behind by shutdownWithin may outlive the pool object.
class ThreadPool {
public:
    static constexpr const char* kShutDownMessage = "ThreadPool is shut down";

    // No threads until work arrives.
    ThreadPool();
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
    // As shutdown, but waits for the workers at most `bound`: a worker still
    // in a task then, most likely held in a system call that does not come
    // back (a write to a disk that stopped answering), is left to run on by
    // itself, its task's note (setLeftBehindNote) given here first; it takes
    // no further task when it wakes, and what was still queued is dropped.
    // True when every worker ended. The code such a worker runs stays loaded.
    bool shutdownWithin(std::chrono::milliseconds bound);
    unsigned getThreadCount() const { return numThreads.load(std::memory_order_acquire); }
    // How many workers the pools of this process left behind.
    static unsigned workersLeftBehind();
    // From inside a task of a pool: what to say, or finish, should the pool
    // leave this task behind at shutdown. It runs at most once, on the
    // thread that shuts the pool down, and goes when the task ends. Outside
    // a pool's task it does nothing.
    static void setLeftBehindNote(MoveOnlyFunction<void()> note);

    template <typename F> auto submit(F fn) -> Promise<std::invoke_result_t<F>>;

private:
    struct Shared;

    static void workerLoop(const std::shared_ptr<Shared>& shared, size_t slot);
    void startThreads(unsigned n);
    // Queues the task unless the pool stops; false, with the task kept, then.
    bool push(MoveOnlyFunction<void()>& task);

    // The pool a worker thread serves and its record there.
    static thread_local Shared* currentShared;
    static thread_local size_t currentSlot;

    std::shared_ptr<Shared> shared;
    std::mutex threadsMutex;
    std::vector<std::thread> threads;
    std::atomic<unsigned> numThreads{0};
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
    if (!push(task)) detail::rejectOnUiThread(state, kShutDownMessage);
    return detail::follow(state);
}

} // namespace zr::async
