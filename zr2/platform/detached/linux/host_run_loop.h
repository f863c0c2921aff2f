#pragma once

#include <cstdint>
#include <memory>

#include "detached/linux/app_loop.h"
#include "detached/linux/host_call_pacer.h"

namespace detached {

class Context;

// A plug-in host's event loop on its own thread (the run loop a VST 3 host
// offers on Linux): it calls a handler back when a descriptor is readable
// and on a timer. Its calls come on the host's thread.
class HostRunLoopI {
public:
    class Handler {
    public:
        virtual ~Handler() = default;
        virtual void onFdIsReady(int fd) = 0;
        virtual void onTimer() = 0;
    };

    virtual ~HostRunLoopI() = default;
    // False when the host refuses.
    virtual bool registerEventHandler(Handler* handler, int fd) = 0;
    virtual bool registerTimer(Handler* handler, uint64_t intervalMs) = 0;
    // Every descriptor and timer of the handler.
    virtual void unregisterHandler(Handler* handler) = 0;
};

// The editors' native side driven by a host's run loop: the host's thread is
// the main thread of a Context made on it, and the X connection, the wake
// descriptor and a timer bring it back to handle what is ready. The timer's
// call (for events Xlib read on the way, and deadlines) does nothing when it
// fell behind, which leaves the host's loop room for its own work
// (HostCallPacer). Host thread only.
class HostDrivenLoop : public HostRunLoopI::Handler {
public:
    HostDrivenLoop(HostRunLoopI* runLoop, AppMain appMain);
    ~HostDrivenLoop() override;
    HostDrivenLoop(const HostDrivenLoop&) = delete;
    HostDrivenLoop& operator=(const HostDrivenLoop&) = delete;

    // Null when there is no display, the host refused a registration or
    // the X server has gone away.
    Context* context() const;
    // Stops the app thread, leaves the host's loop and ends the Context;
    // answers the app thread's exit code.
    int32_t stop();

    void onFdIsReady(int fd) override;
    void onTimer() override;

private:
    void leaveIfDisplayLost();

    HostRunLoopI* runLoop;
    std::unique_ptr<Context> owned;
    bool registered = false;
    HostCallPacer pacer;
};

} // namespace detached
