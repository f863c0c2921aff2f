#include "detached/linux/host_run_loop.h"

#include "detached/linux/context.h"

#include "detached/linux/xlib.h"

namespace detached {

namespace {

// Events Xlib has read already make no descriptor ready; the timer takes
// them up within about this long (twice as long when a call fell behind).
constexpr uint64_t kTimerIntervalMs = 16;

} // namespace

HostDrivenLoop::HostDrivenLoop(HostRunLoopI* runLoop, AppMain appMain)
    : runLoop(runLoop), owned(std::make_unique<Context>(nullptr, appMain)), pacer(kTimerIntervalMs * 1000) {
    if (!owned->isValid())
        return;
    owned->reportOwnEnd();
    // The host's thread may itself wait for the clipboard's owner.
    owned->serveClipboardOnOwnThread();
    registered = runLoop->registerEventHandler(this, ConnectionNumber(owned->getDisplay())) &&
                 runLoop->registerEventHandler(this, owned->getWakeFd()) &&
                 runLoop->registerTimer(this, kTimerIntervalMs);
    if (!registered)
        runLoop->unregisterHandler(this);
}

HostDrivenLoop::~HostDrivenLoop() {
    stop();
}

Context* HostDrivenLoop::context() const {
    return registered ? owned.get() : nullptr;
}

int32_t HostDrivenLoop::stop() {
    if (!owned)
        return 0;
    if (registered)
        runLoop->unregisterHandler(this);
    registered = false;
    owned->shutdownAppThread();
    int32_t exitCode = owned->getAppThreadExitCode();
    owned->mainQueue.close();
    owned.reset();
    return exitCode;
}

// Whatever the pacer says: a descriptor left ready would have the host's
// loop call again at once.
void HostDrivenLoop::onFdIsReady(int) {
    if (registered)
        HostCallPacer::run([this] { owned->runOnce(); });
    leaveIfDisplayLost();
}

void HostDrivenLoop::onTimer() {
    if (registered)
        pacer.timerCall([this] { owned->runOnce(); });
    leaveIfDisplayLost();
}

void HostDrivenLoop::leaveIfDisplayLost() {
    if (!registered || !owned->isDisplayLost())
        return;
    // The ended connection would stay readable for ever. The editors close
    // with it; the host's next call finds no Context and starts afresh.
    runLoop->unregisterHandler(this);
    registered = false;
    owned->endForLostDisplay();
    owned->shutdownAppThread();
}

} // namespace detached
