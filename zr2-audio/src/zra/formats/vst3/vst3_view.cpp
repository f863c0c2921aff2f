#include "zra/formats/vst3/vst3_view.h"

#include "zra/core/plugin_descriptor.h"
#include "zra/formats/vst3/vst3_plugin.h"

#include "detached/linux/plugin_editor.h"

#include <cstdlib>
#include <cstring>

namespace zra {

using namespace vst3;

namespace {

float editorScale() {
    return static_cast<float>(plugin_detached::pluginEditorScale());
}

} // namespace

Vst3ViewBase::Vst3ViewBase(Vst3Plugin* owner) : plugin(owner) {
    plugin->addRef();
}

Vst3ViewBase::~Vst3ViewBase() {
    plugin->release();
}

void Vst3ViewBase::teardown() {
    stopTimer();
    std::lock_guard lock(stateMutex);
    if (attachedFlag) {
        plugin->instance.closeEditor();
        attachedFlag = 0;
    }
}

tresult Vst3ViewBase::queryInterface(const TUID iid, void** obj) {
    if (!obj) return result::kInvalidArgument;
    if (sameUid(iid, iid::FUnknown) || sameUid(iid, iid::IPlugView)) {
        *obj = static_cast<IPlugView*>(this);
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
        int w = 0, h = 0;
        if (!plugin->instance.openEditor(parent, w, h)) return result::kFalse;
        viewWidth = w;
        viewHeight = h;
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

bool Vst3ViewBase::editorHoldsKeys() {
    std::lock_guard lock(stateMutex);
    return attachedFlag && plugin_detached::pluginEditorTakesKeys(plugin->instance.editorWindow);
}

int32_t Vst3ViewBase::defaultSide(int32_t side) const {
    return static_cast<int32_t>(static_cast<float>(side) * editorScale() + 0.5f);
}

tresult Vst3ViewBase::getSize(ViewRect* rect) {
    if (!rect) return result::kInvalidArgument;
    const PluginInstance& in = plugin->instance;
    const PluginDescriptor* d = in.descriptor;
    *rect = ViewRect{0, 0, 0, 0};
    if (in.editorWidth > 0 && in.editorHeight > 0) {
        rect->right = in.editorWidth;
        rect->bottom = in.editorHeight;
    } else if (d) {
        rect->right = defaultSide(d->editorWidth);
        rect->bottom = defaultSide(d->editorHeight);
    }
    return result::kOk;
}

tresult Vst3ViewBase::onSize(ViewRect* rect) {
    std::lock_guard lock(stateMutex);
    if (!rect || !attachedFlag) return result::kOk;
    viewWidth = rect->right - rect->left;
    viewHeight = rect->bottom - rect->top;
    PluginInstance& in = plugin->instance;
    if (viewWidth > 0 && viewHeight > 0) {
        in.editorWidth = viewWidth;
        in.editorHeight = viewHeight;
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

tresult Vst3ViewBase::checkSizeConstraint(ViewRect* rect) {
    if (!rect) return result::kInvalidArgument;
    const PluginDescriptor* d = plugin->instance.descriptor;
    if (!d) return result::kOk;
    if (d->editorResizable) {
        int w = rect->right - rect->left, h = rect->bottom - rect->top;
        plugin->instance.applyEditorSizeConstraints(w, h, editorScale());
        rect->right = rect->left + w;
        rect->bottom = rect->top + h;
    } else {
        rect->right = rect->left + defaultSide(d->editorWidth);
        rect->bottom = rect->top + defaultSide(d->editorHeight);
    }
    return result::kOk;
}

void Vst3ViewBase::tick() {
    std::lock_guard lock(stateMutex);
    sendEditsToHost();
    plugin->deliverHostNotifications();
    plugin->instance.controlTick();
    plugin->showRequestedParamMenu(this, editorScale());
    maybeRequestResize();
}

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

void Vst3ViewBase::maybeRequestResize() {
    const PluginDescriptor* d = plugin->instance.descriptor;
    if (!attachedFlag || !frame || !d || !d->editorResizable) return;
    if (!plugin->instance.sizeConstraintsChanged.exchange(0, std::memory_order_acq_rel)) return;
    int w = viewWidth, h = viewHeight;
    plugin->instance.applyEditorSizeConstraints(w, h, editorScale());
    if (std::abs(w - viewWidth) <= kResizeSlack && std::abs(h - viewHeight) <= kResizeSlack) return;
    ViewRect rect{0, 0, w, h};
    if (frame->resizeView(this, &rect) == result::kOk) {
        viewWidth = w;
        viewHeight = h;
    }
}

} // namespace zra
