/*
 * Runs a body on its own thread and passes messages in and results out through two queues, each
 * under its own mutex. postResult queues a result, raises a process-wide flag and wakes the
 * message loop; drainAllResults takes the flag down and has registered workers with results run
 * processResults. A worker is registered before its thread starts and leaves after the join.
 */
#include "zr/async/worker.h"

#include "qk/util/kept_instance.h"
#include "zr/async/event_loop.h"
#include "zr/runtime/zr_system.h"

#include <unordered_set>

namespace zr::async {

namespace {

struct WorkerRegistry {
    std::mutex mutex;
    std::unordered_set<Worker*> workers;
    std::atomic<bool> workerResultsPending{false};
};

// Not destroyed at exit, like the posted work: a worker owned by a static
// object may unregister, or its thread report results, after the statics of
// this file are gone.
qk::KeptInstance<WorkerRegistry> s_registry;

WorkerRegistry& registry() {
    return s_registry.get();
}

} // namespace

Worker::Worker(Body body) : ownerLoop(&EventLoop::current()) {
    {
        std::lock_guard lock(registry().mutex);
        registry().workers.insert(this);
    }
    // Assigned in the constructor body because thread is the first member: started from the
    // initializer list, it could reach the inbox and mutexes before they are constructed.
    thread = std::thread([this, body = std::move(body)] {
        try {
            if (body) body(*this);
        } catch (...) {
        }
        detail::releaseThreadScratch();
    });
}

Worker::~Worker() {
    {
        // Setting the flag under inboxMutex keeps waitForMessage from testing it, missing the
        // change and then sleeping through the notify.
        std::lock_guard lock(inboxMutex);
        stopRequested.store(true, std::memory_order_release);
    }
    inboxCondition.notify_all();
    join();
    std::lock_guard lock(registry().mutex);
    registry().workers.erase(this);
}

void Worker::join() {
    if (thread.joinable()) thread.join();
}

void Worker::post(std::any message) {
    {
        std::lock_guard lock(inboxMutex);
        inbox.push_back(std::move(message));
    }
    inboxCondition.notify_one();
}

void Worker::setResultHandler(ResultHandler handler) {
    std::lock_guard lock(handlerMutex);
    resultHandler = std::move(handler);
}

std::optional<std::any> Worker::waitForMessage() {
    std::unique_lock lock(inboxMutex);
    inboxCondition.wait(lock, [this] { return isStopRequested() || !inbox.empty(); });
    // A stop wins over queued messages: with three still in the inbox, the body gets nullopt and
    // never sees them.
    if (isStopRequested()) return std::nullopt;
    std::any message = std::move(inbox.front());
    inbox.pop_front();
    return message;
}

void Worker::postResult(std::any result) {
    {
        std::lock_guard lock(resultsMutex);
        results.push_back(std::move(result));
    }
    scheduleResultProcessing();
}

bool Worker::hasPendingResults() {
    std::lock_guard lock(resultsMutex);
    return !results.empty();
}

void Worker::scheduleResultProcessing() {
    resultsScheduled.store(true, std::memory_order_release);
    registry().workerResultsPending.store(true, std::memory_order_release);
    ZRSystem::wakeMsgLoop();
}

void Worker::processResults() {
    ResultHandler handler;
    {
        std::lock_guard lock(handlerMutex);
        handler = resultHandler;
    }
    {
        std::lock_guard lock(resultsMutex);
        resultScratch.clear();
        for (std::any& result : results)
            resultScratch.push_back(std::move(result));
        results.clear();
        resultsScheduled.store(false, std::memory_order_release);
    }
    // Without a handler the batch is lost: it has already left results, and the next call clears
    // resultScratch.
    if (!handler) return;
    for (std::any& result : resultScratch) {
        try {
            handler(result);
        } catch (...) {
        }
    }
}

bool Worker::releaseRegistry() {
    return s_registry.releaseWhen([](WorkerRegistry& reg) {
        std::lock_guard lock(reg.mutex);
        return reg.workers.empty();
    });
}

void Worker::drainAllResults() {
    WorkerRegistry& reg = registry();
    // Cleared before the walk, so a result posted during it raises the flag again for the next
    // drain.
    if (!reg.workerResultsPending.exchange(false, std::memory_order_acq_rel)) return;
    std::vector<Worker*> listed;
    {
        std::lock_guard lock(reg.mutex);
        listed.assign(reg.workers.begin(), reg.workers.end());
    }
    for (Worker* worker : listed) {
        bool registered = false;
        {
            // A handler run earlier in this walk may have destroyed this worker, so the pointer is
            // looked up before it is dereferenced.
            std::lock_guard lock(reg.mutex);
            registered = reg.workers.count(worker) != 0;
        }
        if (registered && worker->hasPendingResults()) worker->processResults();
    }
}

} // namespace zr::async
