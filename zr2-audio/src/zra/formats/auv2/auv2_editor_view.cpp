/*
 * Connects an open editor window to the host's view of the unit. Creation finds the instance
 * through the unit handle and opens the window; from then on each due tick empties the instance's
 * edit queue into host events, runs its control work and passes on property changes. Teardown
 * closes the editor and drops the instance pointer, which the other methods test before using the
 * instance.
 */
#include "zra/formats/auv2/auv2_editor_view.h"

#include "zra/formats/auv2/au_calls.h"
#include "zra/formats/auv2/au_component_manager.h"

#include "detached/linux/plugin_editor.h"

namespace zra {

using namespace au;

// The table is static, so its address stays valid for as long as an instance might hold it.
const EditorWindowOps& auEditorWindowOps() {
    static const EditorWindowOps ops{&plugin_detached::pluginCreateEditorWindow,
                                     &plugin_detached::pluginDestroyEditorWindow, &plugin_detached::pluginSetSize,
                                     nullptr, nullptr};
    return ops;
}

std::unique_ptr<Auv2EditorView> Auv2EditorView::create(AudioUnit unit, void* parentWindow) {
    PluginInstance* instance = nullptr;
    uint32_t size = sizeof(instance);
    if (call::getProperty(unit, prop::kPrivateInstance, scope::kGlobal, 0, &instance, &size) != err::kOk ||
        !instance || !instance->descriptor)
        return nullptr;
    auto view = std::make_unique<Auv2EditorView>();
    const PluginDescriptor& d = *instance->descriptor;
    // A size kept on the instance from an earlier editor wins over the descriptor's default, but
    // only when both sides are at least 1.
    const bool remembered = instance->editorWidth >= 1 && instance->editorHeight >= 1;
    view->frameWidth = remembered ? instance->editorWidth : d.editorWidth;
    view->frameHeight = remembered ? instance->editorHeight : d.editorHeight;
    view->m_instance = instance;
    view->m_audioUnit = unit;
    if (d.editorResizable) view->autoresizingMask = kAutoresizeWidthHeight;
    int width = 0, height = 0;
    if (!instance->openEditor(parentWindow, width, height)) {
        // Clearing the pointer keeps the destructor's teardown from closing an editor that never
        // opened.
        view->m_instance = nullptr;
        return nullptr;
    }
    view->m_timer = true;
    return view;
}

Auv2EditorView::~Auv2EditorView() {
    teardown();
}

void Auv2EditorView::tick(double nowSeconds) {
    if (!m_timer || nowSeconds < nextTickSeconds) return;
    // Counted from now and not from the missed deadline, so a late tick is not followed by a burst
    // of catch-up ticks.
    nextTickSeconds = nowSeconds + kTickSeconds;
    drainEditQueue();
}

void Auv2EditorView::drainEditQueue() {
    if (!m_instance) return;
    const PluginDescriptor& d = *m_instance->descriptor;
    EditEvent e;
    while (m_instance->popEdit(e)) {
        // An index outside the descriptor's table is dropped before it can be used to read
        // `params`.
        if (e.paramIndex >= d.numParams) continue;
        const ParameterId id = d.params[e.paramIndex].id;
        AudioUnitEvent event{};
        event.argument.parameter = {m_audioUnit, id, scope::kGlobal, 0};
        if (e.kind == EditEvent::BeginGesture) {
            event.eventType = event::kBeginGesture;
        } else if (e.kind == EditEvent::Value) {
            event.eventType = event::kParameterValueChange;
            // The value is set on the unit before listeners are notified of the change.
            call::setParameter(m_audioUnit, id, scope::kGlobal, 0, e.value, 0);
        } else if (e.kind == EditEvent::EndGesture) {
            event.eventType = event::kEndGesture;
        } else {
            continue;
        }
        eventListenerNotify(event);
    }
    // Runs before the delivery below, so notifications it raises can go out in this same tick.
    m_instance->controlTick();
    deliverHostNotifications();
}

void Auv2EditorView::deliverHostNotifications() {
    if (!m_instance) return;
    // Reading and clearing in one atomic step means a bit set meanwhile is kept for the next tick.
    const uint32_t pending = m_instance->hostNotifications.exchange(0, std::memory_order_acq_rel);
    if (pending & PluginInstance::kNotifyLatency) notifyPropertyChanged(prop::kLatency);
    if (pending & PluginInstance::kNotifyNoteNames) notifyPropertyChanged(prop::kMidiXmlNames);
}

void Auv2EditorView::notifyPropertyChanged(uint32_t id) {
    AudioUnitEvent event{};
    event.eventType = event::kPropertyChange;
    event.argument.property = {m_audioUnit, id, scope::kGlobal, 0};
    eventListenerNotify(event);
}

void Auv2EditorView::teardown() {
    m_timer = false;
    // Makes a second call harmless, as when the view leaves its window and is destroyed later.
    if (!m_instance) return;
    m_instance->closeEditor();
    m_instance = nullptr;
}

void Auv2EditorView::setFrameSize(double width, double height) {
    frameWidth = int(width);
    frameHeight = int(height);
    if (!m_instance || !m_instance->editorWindow) return;
    const int w = int(width + 0.5);
    const int h = int(height + 0.5);
    // A side that rounds to 0, such as 0.4, leaves the remembered size as it was.
    if (w >= 1 && h >= 1) {
        m_instance->editorWidth = w;
        m_instance->editorHeight = h;
    }
    if (m_instance->editorOps && m_instance->editorOps->setSize)
        m_instance->editorOps->setSize(m_instance->editorWindow, w, h);
}

void Auv2EditorView::viewWillMoveToWindow(void* window) {
    if (!window) teardown();
}

} // namespace zra
