#pragma once

#include "zra/formats/vst3/vst3_interfaces.h"

namespace zra {

class Vst3Plugin;

// The plug-in's own 30 Hz timer on the run loop of the host's main thread,
// found on the host's context or component handler; it runs whether or not
// an editor is open and hands the host the notifications that were raised
// while the host was inside one of its calls to us. Lives inside the plug-in
// object; the count is for the host's sake only. Host's main thread only.
class Vst3HostTimer final : public vst3::ITimerHandler {
public:
    static constexpr uint64_t kTickMs = 33;

    explicit Vst3HostTimer(Vst3Plugin& plugin) : plugin(plugin) {}
    ~Vst3HostTimer() { stop(); }
    Vst3HostTimer(const Vst3HostTimer&) = delete;
    Vst3HostTimer& operator=(const Vst3HostTimer&) = delete;

    // Starts on the run loop that host offers, unless already running; false
    // when it offers none or refuses the timer.
    bool start(vst3::FUnknown* host);
    void stop();
    bool running() const { return loop != nullptr; }

    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override;
    uint32_t addRef() override { return ++refs; }
    uint32_t release() override { return --refs; }
    void onTimer() override;

private:
    Vst3Plugin& plugin;
    vst3::IRunLoop* loop = nullptr; // holds a reference while the timer runs
    uint32_t refs = 1;
};

} // namespace zra
