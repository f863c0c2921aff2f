#pragma once

#include "zra/formats/vst3/vst3_interfaces.h"

#include "detached/linux/host_run_loop.h"

#include <memory>
#include <vector>

namespace zra {

// Hands the native layer's descriptors and timers to the run loop a VST 3
// host offers through its plug frame, so that the editors' X events are
// handled on the host's main thread. One per process; the loop it adapts is
// kept (with a reference) while anything is registered on it. Host's main
// thread only.
class Vst3RunLoopBridge final : public detached::HostRunLoopI {
public:
    static Vst3RunLoopBridge& instance();
    ~Vst3RunLoopBridge() override;

    // Takes the loop (null for none) unless the current one is in use.
    void offer(vst3::IRunLoop* loop);
    bool hasLoop() const { return loop != nullptr; }
    bool inUse() const { return !hooks.empty(); }
    // Lets the loop go when the native layer did not take it.
    void dropLoopWhenUnused();

    bool registerEventHandler(Handler* handler, int fd) override;
    bool registerTimer(Handler* handler, uint64_t intervalMs) override;
    void unregisterHandler(Handler* handler) override;

private:
    class Hook;

    vst3::IRunLoop* loop = nullptr; // holds a reference
    std::vector<std::unique_ptr<Hook>> hooks;
    std::vector<std::unique_ptr<Hook>> retired; // unregistered in a call of the loop
};

} // namespace zra
