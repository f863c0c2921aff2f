/*
 * Decides where the plug-in's ticks come from, the host's run loop or a thread, and turns each
 * tick into a deliverHostNotifications call.
 */
#include "zra/formats/vst3/vst3_host_timer.h"

#include "zra/formats/vst3/vst3_plugin.h"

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
    // Only a loop ends the search: while the thread is ticking, a later call with another host
    // object can still move the timer over.
    if (loop) return;
    if (IRunLoop* offered = runLoopOf(host)) {
        if (offered->registerTimer(this, kTickMs) == result::kOk) {
            ticker.stop();
            // The reference from queryInterface is kept until stop, while a refused timer gives it
            // back at once.
            loop = offered;
            return;
        }
        offered->release();
    }
    ticker.start(kTickMs, [this] { onTimer(); });
}

void Vst3HostTimer::stop() {
    ticker.stop();
    if (!loop) return;
    loop->unregisterTimer(this);
    loop->release();
    loop = nullptr;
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
