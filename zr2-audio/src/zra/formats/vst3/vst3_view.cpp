/*
 * Answers the host's calls on the editor view and does the periodic work behind them. Sizes go
 * through one chain: desktop() finds the monitor, sizeScaleOn() picks the scale, unitsSize() gives
 * the size in editor units and pixelsAt() turns it into pixels. attached() and getSize() share
 * that chain, so they agree while scale and monitor stay the same. Once the editor is open,
 * viewWidth, viewHeight and sizedScale belong together, and tick() compares them with the current
 * scale to decide whether to ask for a resize.
 */
#include "zra/formats/vst3/vst3_view.h"

#include "zra/core/plugin_descriptor.h"
#include "zra/core/window_fit.h"
#include "zra/formats/vst3/vst3_plugin.h"

#include "detached/linux/plugin_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace zra {

using namespace vst3;

namespace {

// Scales closer than this are one: the host's float against the desktop's.
constexpr float kSameScale = 1e-3f;

// With the 0.001 tolerance, 1.25 and 1.2504 count as one scale, while 1.25 and 1.26 do not.
bool sameScale(float a, float b) {
    return std::fabs(a - b) < kSameScale;
}

qk::RectT<int> areaOf(const EditorDesktop& desk) {
    return {desk.x, desk.y, desk.width, desk.height};
}

} // namespace

// The reference keeps the plug-in, and the instance inside it, alive for as long as the view
// exists, even if the host lets go of the plug-in first.
Vst3ViewBase::Vst3ViewBase(Vst3Plugin* owner) : plugin(owner) {
    plugin->addRef();
}

Vst3ViewBase::~Vst3ViewBase() {
    plugin->release();
}

// The timer stops before the lock is taken: stopping may wait for a tick that itself needs
// stateMutex, and holding it here would deadlock. A second call, as from the destructor after
// removed(), finds attachedFlag clear and does not close the editor again.
void Vst3ViewBase::teardown() {
    stopTimer();
    std::lock_guard lock(stateMutex);
    if (attachedFlag) {
        plugin->instance.closeEditor();
        attachedFlag = 0;
    }
}

// The casts matter, because the two interfaces are separate bases with their own addresses inside
// the object. A successful answer carries a reference that the caller must release.
tresult Vst3ViewBase::queryInterface(const TUID iid, void** obj) {
    if (!obj) return result::kInvalidArgument;
    if (sameUid(iid, iid::FUnknown) || sameUid(iid, iid::IPlugView)) {
        *obj = static_cast<IPlugView*>(this);
        addRef();
        return result::kOk;
    }
    if (sameUid(iid, iid::IPlugViewContentScaleSupport)) {
        *obj = static_cast<IPlugViewContentScaleSupport*>(this);
        addRef();
        return result::kOk;
    }
    *obj = nullptr;
    return result::kNoInterface;
}

uint32_t Vst3ViewBase::addRef() {
    return static_cast<uint32_t>(refs.fetch_add(1) + 1);
}

uint32_t Vst3ViewBase::release() {
    // The count is kept in a local because the object may be gone by the time it is returned.
    const int32_t left = refs.fetch_sub(1) - 1;
    if (left == 0) delete this;
    return static_cast<uint32_t>(left);
}

tresult Vst3ViewBase::isPlatformTypeSupported(FIDString type) {
    return type && std::strcmp(type, platformType()) == 0 ? result::kTrue : result::kFalse;
}

tresult Vst3ViewBase::attached(void* parent, FIDString type) {
    if (!parent || isPlatformTypeSupported(type) != result::kTrue) return result::kFalse;
    {
        std::lock_guard lock(stateMutex);
        if (attachedFlag) return result::kFalse;
        // The size getSize answered: the host's window has it, or the one
        // the window has wins.
        const EditorDesktop desk = desktop();
        const float scale = sizeScaleOn(desk);
        double units[2] = {};
        const bool byDefault = unitsSize(units[0], units[1]);
        int w = 0, h = 0;
        pixelsAt(units[0], units[1], scale, desk, byDefault, w, h);
        // The view's fields are filled in after the editor has opened, so a failure leaves the
        // view unattached and free to be tried again.
        if (!plugin->instance.openEditor(parent, w, h, hostScale)) return result::kFalse;
        viewWidth = w;
        viewHeight = h;
        sizedScale = scale;
        attachedFlag = 1;
    }
    startTimer();
    return result::kOk;
}

tresult Vst3ViewBase::removed() {
    teardown();
    return result::kOk;
}

tresult Vst3ViewBase::onWheel(float) {
    return result::kFalse;
}
// The editor's keys reach its window from the X server; the host hears
// that a key it offers belongs to the editor while one of its fields holds
// the keys, so that it makes no shortcut of it.
tresult Vst3ViewBase::onKeyDown(TChar, int16_t, int16_t) {
    return editorHoldsKeys() ? result::kTrue : result::kFalse;
}
tresult Vst3ViewBase::onKeyUp(TChar, int16_t, int16_t) {
    return editorHoldsKeys() ? result::kTrue : result::kFalse;
}

// The lock keeps the window from being closed by teardown() between the flag test and the query.
bool Vst3ViewBase::editorHoldsKeys() {
    std::lock_guard lock(stateMutex);
    return attachedFlag && plugin_detached::pluginEditorTakesKeys(plugin->instance.editorWindow);
}

EditorDesktop Vst3ViewBase::desktop() {
    EditorDesktop desk;
    const PluginInstance& in = plugin->instance;
    if (in.editorOps && in.editorOps->desktop) in.editorOps->desktop(attachedFlag ? in.editorWindow : nullptr, desk);
    // Written as a negated comparison so that NaN is replaced along with zero and negative values;
    // later code divides by this scale.
    if (!(desk.scale > 0.0f)) desk.scale = 1.0f;
    return desk;
}

// A host scale is taken as it is; without one, the desktop's is passed through the fitting step,
// which contentScaleOn() leaves out. The size and the content can therefore be at different
// scales.
float Vst3ViewBase::sizeScaleOn(const EditorDesktop& desk) const {
    if (hostScale > 0.0f) return hostScale;
    return fittingEditorScale(plugin->instance, areaOf(desk), desk.scale);
}

float Vst3ViewBase::contentScaleOn(const EditorDesktop& desk) const {
    return hostScale > 0.0f ? hostScale : desk.scale;
}

// Dividing by sizedScale, not the current scale, recovers the units the pixels stood for: 900
// pixels at 1.5 are 600 units. True is returned for the descriptor's default size, which tells
// attached() and getSize() to fit it to the monitor.
bool Vst3ViewBase::unitsSize(double& width, double& height) const {
    const PluginInstance& in = plugin->instance;
    width = height = 0;
    if (attachedFlag && viewWidth > 0 && viewHeight > 0) {
        width = viewWidth / double(sizedScale);
        height = viewHeight / double(sizedScale);
    } else if (in.editorWidth > 0 && in.editorHeight > 0) {
        width = in.editorWidth;
        height = in.editorHeight;
    } else if (in.descriptor) {
        width = in.descriptor->editorWidth;
        height = in.descriptor->editorHeight;
        return true;
    }
    return false;
}

// Without a descriptor the result is the rounded units, unscaled. A fixed-size editor ignores the
// size passed in and uses the descriptor's, so 800 by 600 at 1.25 gives 1000 by 750.
void Vst3ViewBase::pixelsAt(double width, double height, float scale, const EditorDesktop& desk, bool fit, int& w,
                            int& h) const {
    const PluginInstance& in = plugin->instance;
    const PluginDescriptor* d = in.descriptor;
    w = int(std::lround(width));
    h = int(std::lround(height));
    if (!d) return;
    if (!d->editorResizable) {
        width = d->editorWidth;
        height = d->editorHeight;
    } else if (fit && desk.width > 0 && desk.height > 0) {
        // The monitor in the editor's units at this scale, as the
        // standalone window is fitted to it. A size that fits keeps its
        // fraction: back at the old scale it gives back the old pixels.
        const qk::RectT<int> area{int(desk.x / scale), int(desk.y / scale), int(desk.width / scale),
                                  int(desk.height / scale)};
        // Detects whether fitting changed anything. If not, the fraction survives: 1000 pixels at
        // 1.5 are 666.67 units, which scale back to 1000, while the whole 667 would give 1001.
        const int wholeW = w, wholeH = h;
        fitToArea(in, w, h, &area);
        if (w != wholeW || h != wholeH) {
            width = w;
            height = h;
        }
    }
    w = std::max(1, int(std::lround(width * scale)));
    h = std::max(1, int(std::lround(height * scale)));
    // The limits come last and work on pixels, after scaling and rounding.
    if (d->editorResizable) in.applyEditorSizeConstraints(w, h, scale);
}

tresult Vst3ViewBase::getSize(ViewRect* rect) {
    if (!rect) return result::kInvalidArgument;
    std::lock_guard lock(stateMutex);
    *rect = ViewRect{0, 0, 0, 0};
    const EditorDesktop desk = desktop();
    const float scale = sizeScaleOn(desk);
    // At an unchanged scale the stored pixels are returned as they are, which spares them a round
    // trip through units.
    if (attachedFlag && sameScale(scale, sizedScale)) {
        rect->right = viewWidth;
        rect->bottom = viewHeight;
        return result::kOk;
    }
    double units[2] = {};
    const bool byDefault = unitsSize(units[0], units[1]);
    // With no known size the answer is still kOk, with an empty rectangle.
    if (units[0] <= 0 || units[1] <= 0) return result::kOk;
    int w = 0, h = 0;
    // An open editor at a new scale is fitted again, as a rescaled
    // standalone window is; a size the host gave is kept.
    pixelsAt(units[0], units[1], scale, desk, byDefault || attachedFlag, w, h);
    rect->right = w;
    rect->bottom = h;
    return result::kOk;
}

// Ignored until the editor is attached. May be entered again from askResize() while a tick holds
// the lock, which the recursive mutex allows on the same thread.
tresult Vst3ViewBase::onSize(ViewRect* rect) {
    std::lock_guard lock(stateMutex);
    if (!rect || !attachedFlag) return result::kOk;
    viewWidth = rect->right - rect->left;
    viewHeight = rect->bottom - rect->top;
    // A size the host gives is at the scale it now sees.
    sizedScale = sizeScaleOn(desktop());
    PluginInstance& in = plugin->instance;
    if (viewWidth > 0 && viewHeight > 0) {
        // Remembered in units on the instance, so a view opened later starts from this size at
        // whatever scale then applies: 1500 pixels at 1.5 are stored as 1000.
        in.editorWidth = int32_t(std::lround(viewWidth / double(sizedScale)));
        in.editorHeight = int32_t(std::lround(viewHeight / double(sizedScale)));
    }
    if (in.editorWindow && in.editorOps && in.editorOps->setSize)
        in.editorOps->setSize(in.editorWindow, viewWidth, viewHeight);
    return result::kOk;
}

tresult Vst3ViewBase::onFocus(TBool) {
    return result::kOk;
}

tresult Vst3ViewBase::setFrame(IPlugFrame* f) {
    std::lock_guard lock(stateMutex);
    frame = f;
    return result::kOk;
}

tresult Vst3ViewBase::canResize() {
    const PluginDescriptor* d = plugin->instance.descriptor;
    return d && d->editorResizable ? result::kTrue : result::kFalse;
}

// Keeps the rectangle's top left corner and moves the other two edges. For a fixed-size editor the
// proposed size is replaced by the descriptor's at the current scale.
tresult Vst3ViewBase::checkSizeConstraint(ViewRect* rect) {
    if (!rect) return result::kInvalidArgument;
    const PluginDescriptor* d = plugin->instance.descriptor;
    if (!d) return result::kOk;
    std::lock_guard lock(stateMutex);
    const float scale = sizeScaleOn(desktop());
    int w = rect->right - rect->left, h = rect->bottom - rect->top;
    if (d->editorResizable) {
        plugin->instance.applyEditorSizeConstraints(w, h, scale);
    } else {
        w = int(std::lround(d->editorWidth * double(scale)));
        h = int(std::lround(d->editorHeight * double(scale)));
    }
    rect->right = rect->left + w;
    rect->bottom = rect->top + h;
    return result::kOk;
}

// Zero must be refused, since hostScale uses it to mean that none was given. sizedScale is left
// alone here: its difference from the new scale is what makes maybeRequestResize() act on the next
// tick.
tresult Vst3ViewBase::setContentScaleFactor(ScaleFactor factor) {
    if (!std::isfinite(factor) || factor <= 0.0f) return result::kInvalidArgument;
    std::lock_guard lock(stateMutex);
    if (sameScale(factor, hostScale)) return result::kOk;
    hostScale = factor;
    // The content takes it at once; the size follows with the host's
    // answer to the tick's request.
    const PluginInstance& in = plugin->instance;
    if (attachedFlag && in.editorOps && in.editorOps->setScale) in.editorOps->setScale(in.editorWindow, factor);
    return result::kOk;
}

void Vst3ViewBase::tick() {
    std::lock_guard lock(stateMutex);
    sendEditsToHost();
    plugin->deliverHostNotifications();
    plugin->instance.controlTick();
    plugin->showRequestedParamMenu(this, contentScaleOn(desktop()));
    maybeRequestResize();
}

// With no handler the edits are not taken from the queue. Events with an index outside the
// descriptor's parameters are dropped, and values are normalized before the host gets them.
void Vst3ViewBase::sendEditsToHost() {
    IComponentHandler* handler = plugin->componentHandler();
    const PluginDescriptor* d = plugin->instance.descriptor;
    if (!handler || !d) return;
    EditEvent e;
    while (plugin->instance.popEdit(e)) {
        if (e.paramIndex >= d->numParams) continue;
        const ParamID id = d->params[e.paramIndex].id;
        if (e.kind == EditEvent::BeginGesture)
            handler->beginEdit(id);
        else if (e.kind == EditEvent::Value)
            handler->performEdit(id, plugin->instance.params.toNormalized(e.paramIndex, e.value));
        else if (e.kind == EditEvent::EndGesture)
            handler->endEdit(id);
    }
}

// Handles a scale change first, then changed limits. An 800 by 600 view going from 1.0 to 1.5 asks
// for 1200 by 900 if the monitor and the limits allow it. If the host refuses, the view stays 800
// by 600 but counts as being at 1.5.
void Vst3ViewBase::maybeRequestResize() {
    const PluginDescriptor* d = plugin->instance.descriptor;
    if (!attachedFlag || !d) return;
    const EditorDesktop desk = desktop();
    const float scale = sizeScaleOn(desk);
    int w = viewWidth, h = viewHeight;
    if (!sameScale(scale, sizedScale)) {
        pixelsAt(viewWidth / double(sizedScale), viewHeight / double(sizedScale), scale, desk, true, w, h);
        // Asked once per change: a host that refuses keeps its size, and
        // the editor lays out within it at the new scale.
        sizedScale = scale;
        if ((w != viewWidth || h != viewHeight) && frame) askResize(w, h);
        return;
    }
    if (!frame || !d->editorResizable) return;
    // The exchange clears the flag, so one change is handled once. It comes after the frame test
    // so that a change is not used up while there is nobody to ask.
    if (!plugin->instance.sizeConstraintsChanged.exchange(0, std::memory_order_acq_rel)) return;
    plugin->instance.applyEditorSizeConstraints(w, h, scale);
    // Differences of up to 2 pixels in both directions are let pass without troubling the host.
    if (std::abs(w - viewWidth) <= kResizeSlack && std::abs(h - viewHeight) <= kResizeSlack) return;
    askResize(w, h);
}

// The caller must have checked that frame is set.
bool Vst3ViewBase::askResize(int w, int h) {
    ViewRect rect{0, 0, w, h};
    if (frame->resizeView(this, &rect) != result::kOk) return false;
    // Hosts answer with onSize, inside the call or later; one that does
    // neither still gets the size it agreed to.
    if (viewWidth != w || viewHeight != h) {
        // A fresh rectangle is used because the host was given a pointer to the first one and may
        // have written to it.
        ViewRect agreed{0, 0, w, h};
        onSize(&agreed);
    }
    return true;
}

} // namespace zra
