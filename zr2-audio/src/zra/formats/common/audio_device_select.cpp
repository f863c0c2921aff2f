/*
 * Keeps a combo box of audio devices in step with the application's device and applies the user's
 * choice. Each frame compares the device's change counter and rebuilds the list when it moved;
 * selectCurrent then marks the entry in use. A choice by the user restarts the device on the
 * thread pool and afterwards selects again. The busy flag marks the widget's own edits, so that
 * they are not taken for a choice.
 */
#include "zra/formats/common/audio_device_select.h"

#include "zr/async/thread_pool.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_event.h"
#include "zra/formats/common/device_buttons.h"
#include "zra/formats/common/plugin_app.h"
#include "zra/formats/standalone/audio_device_lists.h"

namespace zra {

AudioDeviceSelect::AudioDeviceSelect() {
    // In a host the device is the host's: a plain box, never shown.
    if (PluginApp::pluginForm()) setVisibility(zr::Visibility::Gone);
}

AudioDeviceSelect::~AudioDeviceSelect() {
    aliveToken.reset(); // every weak reference held by pending work expires here
}

void AudioDeviceSelect::onProcess(const zr::ProcessProps&) {
    if (PluginApp::pluginForm()) return;
    PluginApp* app = PluginApp::current();
    if (!populated || (app != nullptr && app->getAudioDevice().getChangeCount() != listChangeCount)) populate();
    // The frame only processes widgets that changed: stay on its list so
    // that the device's counter is read every frame.
    invalidate();
}

void AudioDeviceSelect::populate() {
    PluginApp* app = PluginApp::current();
    if (app == nullptr) return;
    zr::AudioDevice& device = app->getAudioDevice();
    // An empty list leaves populated false, so the next frame tries again.
    if (device.getAudioDevices().empty()) return;
    busy = true;
    // Taken before the list is built, so a change during the build shows up as a new count on the
    // next frame.
    listChangeCount = device.getChangeCount();
    if (isOutput) zr::buildAudioOutputList(device, getItems());
    else zr::buildAudioInputList(device, getItems());
    populated = true;
    busy = false;
    // Comes after the reset of busy because selectCurrent sets and clears the same flag itself.
    selectCurrent();
}

void AudioDeviceSelect::selectCurrent() {
    PluginApp* app = PluginApp::current();
    if (app == nullptr) return;
    const zr::AudioStreamParameters params = app->getAudioDevice().getStreamParameters();
    busy = true;
    zr::selectItemTag(this, zr::audioDeviceTag(params, isOutput));
    busy = false;
}

bool AudioDeviceSelect::onEvent(const zr::WidgetEvent& event) {
    if (PluginApp::pluginForm() || !populated || busy || event.type != zr::EventType::Changed || event.target != this)
        return zr::ZRComboBox::onEvent(event);
    if (zr::ZRSystem::getCurrentContext() == nullptr) return true;
    PluginApp* app = PluginApp::current();
    if (app == nullptr) return true;
    const int tag = getSelectedTag().getInt();
    // Values are copied out here so that the job on the pool works without touching the widget,
    // which may be gone by then.
    zr::AudioDevice* device = &app->getAudioDevice();
    const bool output = isOutput;
    std::weak_ptr<int> alive = aliveToken;
    zr::ZRSystem::getThreadPool()
        .submit([device, tag, output, alive] {
            if (alive.expired()) return;
            // Starting from the current parameters keeps the settings that the chosen tag does not
            // affect.
            zr::AudioStreamParameters params = device->getStreamParameters();
            zr::applyAudioDeviceTag(params, output, tag);
            device->start(params);
        })
        .then([this, alive] {
            // Reads the selection back from the device, so the box shows the parameters it now
            // reports, even where they differ from the choice.
            if (!alive.expired()) selectCurrent();
        });
    return true;
}

void registerDeviceWidgets() {
    zr::WidgetRegistry& registry = zr::WidgetRegistry::instance();
    // This one name stands for all four widgets, which makes repeated calls harmless.
    if (registry.isRegistered("AudioSettingsButton")) return;
    registry.registerWidget<AudioSettingsButton>(zr::ZRValue::Bool);
    registry.registerWidget<ResourceEditorButton>(zr::ZRValue::Bool);
    registry.registerWidget<AudioInputSelect>(zr::ZRValue::Int);
    registry.registerWidget<AudioOutputSelect>(zr::ZRValue::Int);
}

} // namespace zra
