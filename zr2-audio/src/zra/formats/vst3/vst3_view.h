#pragma once

#include "zra/core/plugin_instance.h"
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
// or the scale changed. The platform form supplies its window type and its
// timer. Every operation runs on the host's main thread (the tick too,
// unless the host offers no way to call us back there; see the platform
// form).
//
// Sizes the host sees are pixels: the editor's size in its own units times
// the scale, which is the host's when it gives one (setContentScaleFactor),
// else the desktop's as the standalone window takes it (the monitor's UI
// scale, lowered where the editor's minimum would not fit the monitor), and
// the default size is fitted to the monitor as that window's is. A scale
// that changes while the editor is open (the host's, Xft.dpi set anew) asks
// the host for the size at the new scale; a host that refuses keeps the size
// it has, and the editor lays out within it.
class Vst3ViewBase : public vst3::IPlugView, public vst3::IPlugViewContentScaleSupport {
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
    // IPlugViewContentScaleSupport
    vst3::tresult setContentScaleFactor(ScaleFactor factor) override;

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
    // The scale the view's size is at.
    float scale() const { return sizedScale; }

protected:
    // The platform form's destructor calls this before its own members go.
    void teardown();
    vst3::IPlugFrame* plugFrame() const { return frame; }

private:
    void sendEditsToHost();
    // A field of the attached editor holds the keys.
    bool editorHoldsKeys();
    // Where the editor lies, or is about to open.
    EditorDesktop desktop();
    // The scale of sizes there: the host's, else the desktop's fitted.
    float sizeScaleOn(const EditorDesktop& desk) const;
    // The scale of the content there: the host's, else the desktop's.
    float contentScaleOn(const EditorDesktop& desk) const;
    // The editor's size in its own units: the open view's, else the one
    // remembered, else the default (true then).
    bool unitsSize(double& width, double& height) const;
    // That size in pixels at `scale`, held to the editor's limits; with
    // `fit`, first fitted to the desktop's monitor.
    void pixelsAt(double width, double height, float scale, const EditorDesktop& desk, bool fit, int& w,
                  int& h) const;
    // A resize asked of the host; true when it took it. A host that agrees
    // without telling the view (onSize) gets the size at once.
    bool askResize(int w, int h);

    // Held by the tick and the host's calls that share its fields: a tick on
    // a thread of our own may meet them. Never held while the timer stops.
    std::recursive_mutex stateMutex;
    std::atomic<int32_t> refs{1};
    Vst3Plugin* plugin;               // holds a reference
    vst3::IPlugFrame* frame = nullptr; // no reference
    int32_t viewWidth = 0;
    int32_t viewHeight = 0;
    // The host's scale (0: none given) and the one the view's size is at.
    float hostScale = 0.0f;
    float sizedScale = 1.0f;
    uint8_t attachedFlag = 0;
};

// A new view of plugin in this platform's form, count 1.
Vst3ViewBase* createVst3View(Vst3Plugin* plugin);

} // namespace zra
