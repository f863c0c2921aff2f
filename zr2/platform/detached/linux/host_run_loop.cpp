#include "detached/linux/host_run_loop.h"

#include "detached/linux/context.h"

#include "detached/linux/xlib.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace detached {

namespace {

// Events Xlib has read already make no descriptor ready; the timer takes
// them up within about this long (half as long again while we are behind).
constexpr uint64_t kTimerIntervalMs = 16;

int slowCallsForTests() {
    const char* ms = std::getenv("ZR2_TEST_SLOW_HOST_CALLS_MS");
    return ms ? std::max(0, std::atoi(ms)) : 0;
}

} // namespace

HostDrivenLoop::HostDrivenLoop(HostRunLoopI* runLoop, AppMain appMain)
    : runLoop(runLoop), owned(std::make_unique<Context>(nullptr, appMain)), pacer(kTimerIntervalMs * 1000),
      slowCallsMs(slowCallsForTests()) {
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
        work();
    leaveIfDisplayLost();
}

void HostDrivenLoop::onTimer() {
    if (registered && pacer.due(HostCallPacer::now()))
        work();
    leaveIfDisplayLost();
}

void HostDrivenLoop::work() {
    owned->runOnce();
    if (slowCallsMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(slowCallsMs));
    pacer.worked(HostCallPacer::now());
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
