#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace zr {

// Sleep-until-notified. A notification given while nobody waits is kept and
// consumed by the next wait, which then returns at once.
class Waitable {
public:
    // True when woken by a notification, false on time-out; a negative time
    // waits without limit.
    bool wait(double seconds) const;
    void notify() const;

private:
    mutable std::mutex mutex;
    mutable std::condition_variable condition;
    mutable std::atomic<bool> signalled{false};
};

} // namespace zr
