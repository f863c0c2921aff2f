#pragma once

#include "zr/async/thread_pool.h"

#include <cstdint>
#include <deque>
#include <memory>

namespace zr::async {

// Caps the number of one client's tasks running concurrently on a
// ThreadPool; extra tasks queue FIFO. Everything that touches the state
// (submit, task start, task end) happens on the UI thread, hence no lock.
// Completion is posted back to the UI thread, so a queued task starts on the
// tick after its predecessor ends.
class SubPool {
public:
    static constexpr const char* kDroppedMessage = "SubPool task dropped: pool shut down";

    class State : public std::enable_shared_from_this<State> {
    public:
        State(ThreadPool* pool, uint32_t maxRunning) : pool(pool), maxRunning(maxRunning) {}

        void dispatch(MoveOnlyFunction<void()>&& task);
        void onTaskComplete();

        ThreadPool* const pool;
        const uint32_t maxRunning;
        uint32_t running = 0;
        std::deque<MoveOnlyFunction<void()>> waiting;

    private:
        // Hands the task to the pool; a refused task is destroyed, which
        // rejects its promise.
        void handOver(MoveOnlyFunction<void()>&& task);
    };

    // 0 and 1 both allow one task at a time.
    SubPool(ThreadPool& pool, uint32_t n) : state(std::make_shared<State>(&pool, n < 2 ? 1 : n)) {}

    template <typename F> auto submit(F fn) -> Promise<std::invoke_result_t<F>>;

    const State& getState() const { return *state; }

private:
    std::shared_ptr<State> state;
};

namespace detail {

// One sub-pool task. While waiting it refers to its sub-pool weakly, so that
// waiting tasks do not keep their own sub-pool alive; the pool-side wrapper
// holds the sub-pool while the task is queued or running. Destroyed before it
// started, it rejects its promise.
template <typename T, typename F> class SubPoolTask {
public:
    SubPoolTask(std::weak_ptr<SubPool::State> owner, std::shared_ptr<PromiseState<T>> promise, F fn)
        : owner(std::move(owner)), promise(std::move(promise)), fn(std::move(fn)) {}
    SubPoolTask(SubPoolTask&& other) noexcept
        : owner(std::move(other.owner)), promise(std::move(other.promise)), fn(std::move(other.fn)),
          notStarted(other.notStarted) {
        other.notStarted = false;
    }
    SubPoolTask(const SubPoolTask&) = delete;
    ~SubPoolTask() {
        if (notStarted) rejectOnUiThread(promise, SubPool::kDroppedMessage);
    }

    void operator()() {
        notStarted = false;
        std::shared_ptr<SubPool::State> state = owner.lock();
        std::shared_ptr<PromiseState<T>> target = promise;
        try {
            if constexpr (std::is_void_v<T>) {
                fn();
                EventLoop::postToMainThread([state, target] {
                    target->resolve();
                    if (state) state->onTaskComplete();
                });
            } else {
                EventLoop::postToMainThread([state, target, value = fn()] {
                    target->resolve(value);
                    if (state) state->onTaskComplete();
                });
            }
        } catch (...) {
            EventLoop::postToMainThread([state, target, e = std::current_exception()] {
                target->reject(e);
                if (state) state->onTaskComplete();
            });
        }
    }

private:
    std::weak_ptr<SubPool::State> owner;
    std::shared_ptr<PromiseState<T>> promise;
    F fn;
    bool notStarted = true;
};

} // namespace detail

template <typename F> auto SubPool::submit(F fn) -> Promise<std::invoke_result_t<F>> {
    using T = std::invoke_result_t<F>;
    auto promise = std::make_shared<PromiseState<T>>();
    state->dispatch(MoveOnlyFunction<void()>(detail::SubPoolTask<T, F>(state, promise, std::move(fn))));
    return detail::follow(promise);
}

} // namespace zr::async
