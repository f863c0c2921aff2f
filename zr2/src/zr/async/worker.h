#pragma once

#include <any>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace zr::async {

class EventLoop;

// A dedicated thread with an inbox of messages and an outbox of results that
// the UI thread's event loop hands to the result handler once per tick.
//
// Threads: post, setResultHandler and the destructor belong to the owner;
// waitForMessage and postResult to the worker's body.
class Worker {
public:
    using Body = std::function<void(Worker&)>;
    using ResultHandler = std::function<void(std::any&)>;

    // Starts the thread, which runs body(*this); what body throws is
    // swallowed.
    explicit Worker(Body body);
    // Requests the stop, wakes the body and joins.
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    void join();

    // Owner side.
    void post(std::any message);
    void setResultHandler(ResultHandler handler);

    // Worker side: the next inbox message, or nothing once a stop was
    // requested.
    std::optional<std::any> waitForMessage();
    bool isStopRequested() const { return stopRequested.load(std::memory_order_acquire); }
    // Queues a result for the UI thread and announces it.
    void postResult(std::any result);

    bool hasPendingResults();
    void scheduleResultProcessing();
    // UI thread: hands every waiting result to the handler in order; an
    // exception from one call does not stop the others.
    void processResults();
    // UI thread, once per event-loop tick.
    static void drainAllResults();
    // Frees the process's list of workers while none lives, for a module
    // about to be unloaded; false, and kept, while one does.
    static bool releaseRegistry();

    EventLoop* getOwnerLoop() const { return ownerLoop; }

private:
    std::thread thread;
    EventLoop* ownerLoop;
    std::deque<std::any> inbox;
    std::mutex inboxMutex;
    std::condition_variable inboxCondition;
    std::deque<std::any> results;
    std::mutex resultsMutex;
    ResultHandler resultHandler;
    std::mutex handlerMutex;
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> resultsScheduled{false};
    std::vector<std::any> resultScratch;
};

} // namespace zr::async
