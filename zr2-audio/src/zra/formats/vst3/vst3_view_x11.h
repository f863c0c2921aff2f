#pragma once

#include "zra/formats/vst3/vst3_tick_thread.h"
#include "zra/formats/vst3/vst3_view.h"

#include "detached/linux/host_call_pacer.h"

namespace zra {

// The Linux form of the editor view: the host hands over an X window id
// ("X11EmbedWindowID") and the editor becomes a child window of it. The
// 30 Hz tick and the editors' X events run on the run loop the host's plug
// frame offers; a host that offers none (or refuses the timer) gets the tick
// from a thread of the view's own and the X events from the editors' own
// loop thread, so its component handler is then called from that thread.
// A tick the host's loop calls after it fell behind does nothing, which
// gives the host its loop back (detached/linux/host_call_pacer.h).
class Vst3ViewX11 final : public Vst3ViewBase, private vst3::ITimerHandler {
public:
    static constexpr uint64_t kTickMs = 33;

    explicit Vst3ViewX11(Vst3Plugin* plugin);
    ~Vst3ViewX11() override;

    vst3::tresult attached(void* parent, vst3::FIDString type) override;
    vst3::tresult setFrame(vst3::IPlugFrame* frame) override;
    vst3::FIDString platformType() const override { return vst3::kPlatformTypeX11EmbedWindowID; }
    void startTimer() override;
    void stopTimer() override;

    // Where the running timer lives.
    bool tickOnHostLoop() const { return onHostLoop; }
    bool tickOnOwnThread() const { return ticker.running(); }

    // FUnknown of both faces; the host's loop sees us as its timer handler.
    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override;
    uint32_t addRef() override;
    uint32_t release() override;

private:
    void onTimer() override;

    void dropRunLoop();

    vst3::IRunLoop* runLoop = nullptr; // the frame's, holds a reference
    bool onHostLoop = false;
    detached::HostCallPacer pacer{int64_t(kTickMs) * 1000};
    Vst3TickThread ticker;
};

} // namespace zra
