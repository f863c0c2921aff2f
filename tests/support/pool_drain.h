#pragma once

#include "zr/async/thread_pool.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace zr::test {

// Returns once every worker of the pool has finished the tasks it had
// (bounded): each worker takes one of as many waiting tasks, and a worker
// still busy cannot take one. A fixture calls it before the objects those
// tasks may still touch (a backend they wake) go.
inline void drainPool(async::ThreadPool& pool, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const unsigned workers = pool.getThreadCount();
    if (workers == 0) return;
    struct Meeting {
        std::mutex mutex;
        std::condition_variable changed;
        unsigned arrived = 0;
        bool over = false;
    };
    auto meeting = std::make_shared<Meeting>();
    unsigned queued = 0;
    for (; queued < workers; ++queued) {
        const bool ok = pool.enqueue([meeting, workers] {
            std::unique_lock lock(meeting->mutex);
            if (++meeting->arrived == workers) meeting->over = true;
            meeting->changed.notify_all();
            meeting->changed.wait(lock, [&] { return meeting->over; });
        });
        if (!ok) break;
    }
    std::unique_lock lock(meeting->mutex);
    meeting->changed.wait_for(lock, limit, [&] { return meeting->arrived == queued; });
    meeting->over = true;
    meeting->changed.notify_all();
}

} // namespace zr::test
