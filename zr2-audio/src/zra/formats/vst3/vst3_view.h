#pragma once

#include "zra/formats/vst3/vst3_interfaces.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace zra {

class Vst3Plugin;

// The editor view a host gets from createView("editor"): opens the editor
// window inside the host's parent window, answers its size questions from
// the editor's limits and, 30 times a second, hands the editor's edits and
// pending notifications to the host and asks it to resize when the limits
// changed. The platform form supplies its window type and its timer. Every
// operation runs on the host's main thread (the tick too, unless the host
// offers no way to call us back there; see the platform form).
class Vst3ViewBase : public vst3::IPlugView {
public:
    static constexpr int kResizeSlack = 2;

    explicit Vst3ViewBase(Vst3Plugin* plugin);

    // FUnknown
    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override;
    uint32_t addRef() override;
    uint32_t release() override;
    // IPlugView
    vst3::tresult isPlatformTypeSupported(vst3::FIDString type) override;
    vst3::tresult attached(void* parent, vst3::FIDString type) override;
    vst3::tresult removed() override;
    vst3::tresult onWheel(float distance) override;
    vst3::tresult onKeyDown(vst3::TChar key, int16_t keyCode, int16_t modifiers) override;
    vst3::tresult onKeyUp(vst3::TChar key, int16_t keyCode, int16_t modifiers) override;
    vst3::tresult getSize(vst3::ViewRect* rect) override;
    vst3::tresult onSize(vst3::ViewRect* rect) override;
    vst3::tresult onFocus(vst3::TBool state) override;
    vst3::tresult setFrame(vst3::IPlugFrame* frame) override;
    vst3::tresult canResize() override;
    vst3::tresult checkSizeConstraint(vst3::ViewRect* rect) override;

    virtual ~Vst3ViewBase();

    virtual vst3::FIDString platformType() const = 0;
    virtual void startTimer() = 0;
    virtual void stopTimer() = 0;

    // One timer tick.
    void tick();
    void maybeRequestResize();

    bool isAttached() const { return attachedFlag != 0; }
    int32_t width() const { return viewWidth; }
    int32_t height() const { return viewHeight; }

protected:
    // The platform form's destructor calls this before its own members go.
    void teardown();
    vst3::IPlugFrame* plugFrame() const { return frame; }

private:
    void sendEditsToHost();
    int32_t defaultSide(int32_t side) const;
    // A field of the attached editor holds the keys.
    bool editorHoldsKeys();

    // Held by the tick and the host's calls that share its fields: a tick on
    // a thread of our own may meet them. Never held while the timer stops.
    std::recursive_mutex stateMutex;
    std::atomic<int32_t> refs{1};
    Vst3Plugin* plugin;               // holds a reference
    vst3::IPlugFrame* frame = nullptr; // no reference
    int32_t viewWidth = 0;
    int32_t viewHeight = 0;
    uint8_t attachedFlag = 0;
};

// A new view of plugin in this platform's form, count 1.
Vst3ViewBase* createVst3View(Vst3Plugin* plugin);

} // namespace zra
