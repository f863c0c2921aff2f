/*
 * Gives the editor view its X11 form, mainly by choosing what drives its tick. The host's run
 * loop, found through the plug frame, is preferred; if it is absent or refuses the timer, a thread
 * of the view's own ticks instead. The loop is held from setFrame() until the frame changes or the
 * view is destroyed.
 */
#include "zra/formats/vst3/vst3_view_x11.h"

#include "zra/formats/vst3/vst3_run_loop_bridge.h"

#include "detached/linux/plugin_editor.h"


namespace zra {

using namespace vst3;

Vst3ViewBase* createVst3View(Vst3Plugin* plugin) {
    return new Vst3ViewX11(plugin);
}

Vst3ViewX11::Vst3ViewX11(Vst3Plugin* plugin) : Vst3ViewBase(plugin) {}

// teardown() has to run here, while stopTimer() still reaches this class, and before the loop it
// unregisters from is released.
Vst3ViewX11::~Vst3ViewX11() {
    teardown();
    dropRunLoop();
}

tresult Vst3ViewX11::queryInterface(const TUID iid, void** obj) {
    if (obj && sameUid(iid, iid::ITimerHandler)) {
        *obj = static_cast<ITimerHandler*>(this);
        addRef();
        return result::kOk;
    }
    return Vst3ViewBase::queryInterface(iid, obj);
}

// One override serves both the view and the timer interface, so they share a single count.
uint32_t Vst3ViewX11::addRef() {
    return Vst3ViewBase::addRef();
}

uint32_t Vst3ViewX11::release() {
    return Vst3ViewBase::release();
}

// The timer leaves the old loop before that loop is released. An attached view then starts again
// on the new loop, or on the thread.
tresult Vst3ViewX11::setFrame(IPlugFrame* frame) {
    if (frame != plugFrame()) {
        stopTimer();
        dropRunLoop();
        void* found = nullptr;
        if (frame &&
            frame->queryInterface(reinterpret_cast<const char*>(iid::IRunLoop.bytes), &found) == result::kOk)
            runLoop = static_cast<IRunLoop*>(found);
    }
    const tresult answer = Vst3ViewBase::setFrame(frame);
    if (isAttached()) startTimer();
    return answer;
}

tresult Vst3ViewX11::attached(void* parent, FIDString type) {
    // The first editor of the process decides where the X events go; the
    // bridge keeps the host's loop only while the native layer uses it.
    if (!parent || isPlatformTypeSupported(type) != result::kTrue) return result::kFalse;
    Vst3RunLoopBridge& bridge = Vst3RunLoopBridge::instance();
    bridge.offer(runLoop);
    // Set before the base call, which opens the editor.
    plugin_detached::setHostRunLoop(bridge.hasLoop() ? &bridge : nullptr);
    const tresult answer = Vst3ViewBase::attached(parent, type);
    bridge.dropLoopWhenUnused();
    return answer;
}

void Vst3ViewX11::startTimer() {
    if (onHostLoop || ticker.running()) return;
    if (runLoop && runLoop->registerTimer(this, kTickMs) == result::kOk) {
        onHostLoop = true;
        return;
    }
    ticker.start(kTickMs, [this] { tick(); });
}

void Vst3ViewX11::stopTimer() {
    if (onHostLoop) {
        // onHostLoop is set after a successful registration on runLoop, so the pointer is valid
        // here.
        runLoop->unregisterTimer(this);
        onHostLoop = false;
    }
    ticker.stop();
}

void Vst3ViewX11::onTimer() {
    pacer.timerCall([this] { tick(); });
}

void Vst3ViewX11::dropRunLoop() {
    if (runLoop) runLoop->release();
    runLoop = nullptr;
}

} // namespace zra
