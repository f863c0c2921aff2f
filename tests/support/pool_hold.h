#pragma once

#include "zr/async/thread_pool.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace zr::test {

// Keeps every worker of a pool busy until release() (or the object goes),
// so that work handed to the pool meanwhile waits in its queue, as behind a
// slow disk. The constructor returns once all workers are held (bounded).
class PoolHold {
public:
    explicit PoolHold(async::ThreadPool& pool, std::chrono::milliseconds limit = std::chrono::seconds(10))
        : state(std::make_shared<State>()) {
        unsigned queued = 0;
        for (const unsigned workers = pool.getThreadCount(); queued < workers; ++queued) {
            const bool ok = pool.enqueue([held = state] {
                std::unique_lock lock(held->mutex);
                ++held->inside;
                held->changed.notify_all();
                held->changed.wait(lock, [&] { return held->released; });
            });
            if (!ok) break;
        }
        std::unique_lock lock(state->mutex);
        state->changed.wait_for(lock, limit, [&] { return state->inside == queued; });
    }
    ~PoolHold() { release(); }
    PoolHold(const PoolHold&) = delete;
    PoolHold& operator=(const PoolHold&) = delete;

    void release() {
        std::lock_guard lock(state->mutex);
        state->released = true;
        state->changed.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        unsigned inside = 0;
        bool released = false;
    };
    std::shared_ptr<State> state;
};

} // namespace zr::test
