#include "zra/formats/vst3/vst3_run_loop_bridge.h"

namespace zra {

using namespace vst3;

// One registration on the host's loop: a descriptor or the timer of one
// native handler. Owned by the bridge; the host's reference counting is
// answered but does not decide its life.
class Vst3RunLoopBridge::Hook final : public IEventHandler, public ITimerHandler {
public:
    Hook(Handler* handler, int fd) : handler(handler), fd(fd) {}

    tresult queryInterface(const TUID iid, void** obj) override {
        if (!obj) return result::kInvalidArgument;
        *obj = nullptr;
        if (sameUid(iid, iid::FUnknown) || sameUid(iid, iid::IEventHandler))
            *obj = static_cast<IEventHandler*>(this);
        else if (sameUid(iid, iid::ITimerHandler))
            *obj = static_cast<ITimerHandler*>(this);
        return *obj ? result::kOk : result::kNoInterface;
    }
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
    void onFDIsSet(int) override {
        const Call call;
        if (handler) handler->onFdIsReady(fd);
    }
    void onTimer() override {
        const Call call;
        if (handler) handler->onTimer();
    }

    // The host's loop calling one of the hooks (host's main thread only).
    struct Call {
        Call() { ++depth; }
        ~Call() { --depth; }
    };
    static inline int depth = 0;

    Handler* handler; // null once unregistered
    const int fd;     // -1 for the timer
};

Vst3RunLoopBridge& Vst3RunLoopBridge::instance() {
    static Vst3RunLoopBridge bridge;
    return bridge;
}

Vst3RunLoopBridge::~Vst3RunLoopBridge() {
    if (loop) loop->release();
}

void Vst3RunLoopBridge::offer(IRunLoop* offered) {
    if (inUse() || offered == loop) return;
    if (offered) offered->addRef();
    if (loop) loop->release();
    loop = offered;
}

bool Vst3RunLoopBridge::registerEventHandler(Handler* handler, int fd) {
    if (!loop || fd < 0) return false;
    auto hook = std::make_unique<Hook>(handler, fd);
    if (loop->registerEventHandler(hook.get(), fd) != result::kOk) return false;
    hooks.push_back(std::move(hook));
    return true;
}

bool Vst3RunLoopBridge::registerTimer(Handler* handler, uint64_t intervalMs) {
    if (!loop) return false;
    auto hook = std::make_unique<Hook>(handler, -1);
    if (loop->registerTimer(hook.get(), intervalMs) != result::kOk) return false;
    hooks.push_back(std::move(hook));
    return true;
}

void Vst3RunLoopBridge::unregisterHandler(Handler* handler) {
    for (auto it = hooks.begin(); it != hooks.end();) {
        if ((*it)->handler != handler) {
            ++it;
            continue;
        }
        if (loop) {
            if ((*it)->fd >= 0)
                loop->unregisterEventHandler(it->get());
            else
                loop->unregisterTimer(it->get());
        }
        // Unregistered from inside the loop's call of a hook (the native
        // side leaving a loop whose X server went away), the handler's
        // other hooks may still be called in the same pass: they stay,
        // calling nothing, for as long as the bridge.
        (*it)->handler = nullptr;
        if (Hook::depth > 0) retired.push_back(std::move(*it));
        it = hooks.erase(it);
    }
    dropLoopWhenUnused();
}

void Vst3RunLoopBridge::dropLoopWhenUnused() {
    if (inUse() || !loop) return;
    loop->release();
    loop = nullptr;
}

} // namespace zra
