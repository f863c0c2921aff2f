#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace zr {

// One-shot wake-up flag with a condition variable. notify() with no waiter
// is remembered, so the following wait() returns immediately and clears it.
class Waitable {
public:
    // Returns true if notified, false if `seconds` elapsed first. seconds < 0
    // means wait indefinitely.
    bool wait(double seconds) const;
    void notify() const;

private:
    mutable std::mutex mutex;
    mutable std::condition_variable condition;
    mutable std::atomic<bool> signalled{false};
};

} // namespace zr
