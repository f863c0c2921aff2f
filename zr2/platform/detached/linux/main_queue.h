#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace detached {

// Work for the main thread, which owns the X connection: other threads queue
// functions here and the main loop runs them in submission order after its
// wake descriptor fires.
class MainQueue {
public:
    // wakeFd: an eventfd the main loop polls; written once per queued task.
    explicit MainQueue(int wakeFd) : wakeFd(wakeFd), mainThread(std::this_thread::get_id()) {}

    bool isMainThread() const { return std::this_thread::get_id() == mainThread; }
    // Queues the task without waiting, even on the main thread. Dropped once
    // the queue is closed.
    void async(std::function<void()> task);
    // Runs the task on the main thread and waits for it (inline when called
    // there). False when the queue is closed and the task did not run.
    bool sync(const std::function<void()>& task);
    // Main thread: runs everything queued so far.
    void runPending();
    // Main thread: runs what is left and refuses further work, so that no
    // caller of sync waits for a loop that has ended.
    void close();

private:
    struct Task {
        std::function<void()> run;
        bool* done = nullptr;  // set under the mutex once a synchronous task ran
    };

    void wake();

    int wakeFd;
    std::thread::id mainThread;
    std::mutex mutex;
    std::condition_variable finished;
    std::deque<Task> tasks;
    bool closed = false;
};

} // namespace detached
