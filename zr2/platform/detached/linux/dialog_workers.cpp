/*
 * Runs each dialog task on its own thread and stops them together through one eventfd. Threads
 * that have finished are joined at the next start, the rest in cancelAll, which the destructor
 * also calls before it closes the descriptor.
 */
#include "detached/linux/dialog_workers.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace detached {

DialogWorkers::DialogWorkers() : cancelFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

DialogWorkers::~DialogWorkers() {
    cancelAll();
    if (cancelFd >= 0)
        close(cancelFd);
}

bool DialogWorkers::start(std::function<void(int cancelFd)> task) {
    std::lock_guard lock(mutex);
    if (cancelled || cancelFd < 0)
        return false;
    joinFinished();
    Worker& worker = workers.emplace_back();
    worker.thread = std::thread([this, &worker, task = std::move(task)] {
        task(cancelFd);
        worker.done.store(true, std::memory_order_release);
    });
    return true;
}

void DialogWorkers::joinFinished() {
    for (auto it = workers.begin(); it != workers.end();) {
        if (!it->done.load(std::memory_order_acquire)) {
            ++it;
            continue;
        }
        it->thread.join();
        it = workers.erase(it);
    }
}

void DialogWorkers::cancelAll() {
    std::list<Worker> running;
    {
        std::lock_guard lock(mutex);
        if (cancelled)
            return;
        cancelled = true;
        uint64_t one = 1;
        ssize_t written = write(cancelFd, &one, sizeof(one));
        (void)written;
        // Moved out under the lock but joined without it, so a task that calls start meanwhile
        // gets false instead of a deadlock. Splicing keeps the list nodes in place, so each
        // thread's reference to its Worker stays valid.
        running.splice(running.end(), workers);
    }
    for (Worker& worker : running)
        worker.thread.join();
}

} // namespace detached
