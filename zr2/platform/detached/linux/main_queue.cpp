#include "detached/linux/main_queue.h"

#include <unistd.h>

#include <cstdint>

namespace detached {

void MainQueue::wake() {
    uint64_t one = 1;
    ssize_t written = write(wakeFd, &one, sizeof(one));
    (void)written;  // a full counter already wakes the loop
}

void MainQueue::async(std::function<void()> task) {
    // Woken under the lock: once close() has run, nobody writes to the
    // descriptor any more, so its owner may close it.
    std::lock_guard lock(mutex);
    if (closed)
        return;
    tasks.push_back({std::move(task), nullptr});
    wake();
}

bool MainQueue::sync(const std::function<void()>& task) {
    if (isMainThread()) {
        task();
        return true;
    }
    bool done = false;
    std::unique_lock lock(mutex);
    if (closed)
        return false;
    tasks.push_back({task, &done});
    wake();
    finished.wait(lock, [&] { return done || closed; });
    return done;
}

void MainQueue::runPending() {
    std::unique_lock lock(mutex);
    while (!tasks.empty()) {
        Task task = std::move(tasks.front());
        tasks.pop_front();
        lock.unlock();
        task.run();
        lock.lock();
        if (task.done) {
            *task.done = true;
            finished.notify_all();
        }
    }
}

void MainQueue::close() {
    runPending();
    std::lock_guard lock(mutex);
    closed = true;
    // Work queued after the last run is dropped; its waiters are released.
    tasks.clear();
    finished.notify_all();
}

} // namespace detached
