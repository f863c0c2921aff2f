#pragma once

#include "zra/formats/vst3/vst3_interfaces.h"
#include "zra/formats/vst3/vst3_tick_thread.h"

namespace zra {

class Vst3Plugin;

// The plug-in's own 30 Hz timer, running whether or not an editor is open:
// it hands the host the notifications raised while the host was inside one
// of its calls to us. It runs on the run loop of the host's main thread when
// the host's context or component handler offers one; a host that offers
// none (or refuses the timer) gets the ticks from a thread of the timer's
// own, as the editor view does. Lives inside the plug-in object; the count
// is for the host's sake only. start and stop on the host's main thread.
class Vst3HostTimer final : public vst3::ITimerHandler {
public:
    static constexpr uint64_t kTickMs = 33;

    explicit Vst3HostTimer(Vst3Plugin& plugin) : plugin(plugin) {}
    ~Vst3HostTimer() { stop(); }
    Vst3HostTimer(const Vst3HostTimer&) = delete;
    Vst3HostTimer& operator=(const Vst3HostTimer&) = delete;

    // Moves to the loop `host` offers when not on one yet; without one,
    // keeps (or starts) the thread.
    void start(vst3::FUnknown* host);
    void stop();
    bool onHostLoop() const { return loop != nullptr; }
    bool onOwnThread() const { return ticker.running(); }

    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override;
    uint32_t addRef() override { return ++refs; }
    uint32_t release() override { return --refs; }
    void onTimer() override;

private:
    Vst3Plugin& plugin;
    vst3::IRunLoop* loop = nullptr; // holds a reference while the timer runs there
    uint32_t refs = 1;
    Vst3TickThread ticker;
};

} // namespace zra
