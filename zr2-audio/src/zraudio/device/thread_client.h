#pragma once

#include "qk/container/link_list.h"

#include <atomic>

namespace zr {

// One client of a MultiClientThread. The link records the thread's client list
// it is in; a client is in at most one list.
class ThreadClient : public qk::Link {
public:
    virtual ~ThreadClient() = default;

    // Called on the worker thread. Return how many seconds to wait before
    // the next call (0 = call again right away) or a negative number to be
    // dropped from the thread. Lengthy work should check `stop` now and then.
    virtual double onProcess(std::atomic<bool>& stop) = 0;

    // Earliest steady-clock time (seconds) for the next onProcess; guarded by
    // the owning MultiClientThread's list mutex.
    double nextDueTime = 0.0;
};

} // namespace zr
