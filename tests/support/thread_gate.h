#pragma once

#include <condition_variable>
#include <mutex>

namespace zr::test {

// Holds one thread inside a call until the test lets it go, so the test can
// act while that thread is known to stand at that point (inside a lock, a
// turn or a callback).
class ThreadGate {
public:
    // Called on the held thread: reports that it is inside, then waits for
    // release().
    void holdHere() {
        std::unique_lock lock(mutex_);
        inside_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
        inside_ = false;
    }

    // For a thread that must go on with its own work (the UI thread
    // running what the held one needs first) while it waits.
    bool isInside() {
        std::lock_guard lock(mutex_);
        return inside_;
    }

    void waitUntilInside() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return inside_; });
    }

    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool inside_ = false;
    bool released_ = false;
};

} // namespace zr::test
