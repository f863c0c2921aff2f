#include "zra/formats/vst3/vst3_host_timer.h"

#include "zra/formats/vst3/vst3_plugin.h"

#include <chrono>

namespace zra {

using namespace vst3;

namespace {

IRunLoop* runLoopOf(FUnknown* host) {
    void* found = nullptr;
    if (!host || host->queryInterface(reinterpret_cast<const char*>(iid::IRunLoop.bytes), &found) != result::kOk)
        return nullptr;
    return static_cast<IRunLoop*>(found);
}

} // namespace

void Vst3HostTimer::start(FUnknown* host) {
    if (loop) return;
    if (IRunLoop* offered = runLoopOf(host)) {
        if (offered->registerTimer(this, kTickMs) == result::kOk) {
            stopThread();
            loop = offered;
            return;
        }
        offered->release();
    }
    if (ticker.joinable()) return;
    tickerStop = false;
    ticker = std::thread([this] { tickUntilStopped(); });
}

void Vst3HostTimer::stop() {
    stopThread();
    if (!loop) return;
    loop->unregisterTimer(this);
    loop->release();
    loop = nullptr;
}

void Vst3HostTimer::stopThread() {
    if (!ticker.joinable()) return;
    {
        std::lock_guard lock(tickerMutex);
        tickerStop = true;
    }
    tickerWake.notify_all();
    ticker.join();
}

void Vst3HostTimer::tickUntilStopped() {
    const auto period = std::chrono::milliseconds(kTickMs);
    auto next = std::chrono::steady_clock::now() + period;
    std::unique_lock lock(tickerMutex);
    while (!tickerWake.wait_until(lock, next, [this] { return tickerStop; })) {
        lock.unlock();
        onTimer();
        lock.lock();
        next += period;
    }
}

tresult Vst3HostTimer::queryInterface(const TUID iid, void** obj) {
    if (!obj) return result::kInvalidArgument;
    *obj = nullptr;
    if (!sameUid(iid, iid::FUnknown) && !sameUid(iid, iid::ITimerHandler)) return result::kNoInterface;
    *obj = static_cast<ITimerHandler*>(this);
    addRef();
    return result::kOk;
}

void Vst3HostTimer::onTimer() {
    plugin.deliverHostNotifications();
}

} // namespace zra
