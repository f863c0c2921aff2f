#pragma once

#include "qk/container/link_list.h"

#include <atomic>

namespace zr {

// One client of a MultiClientThread. The link records the thread's client list
// it is in; a client is in at most one list.
class ThreadClient : public qk::Link {
public:
    virtual ~ThreadClient() = default;

    // One turn of work on the worker thread. Returns the seconds until the
    // next turn (0 for as soon as possible); a negative result removes the
    // client. A long turn may poll `stop`.
    virtual double onProcess(std::atomic<bool>& stop) = 0;

    // Steady-clock seconds before which the client is not run; read and
    // written under the thread's list mutex.
    double nextDueTime = 0.0;
};

} // namespace zr
