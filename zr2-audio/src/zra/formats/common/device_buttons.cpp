/*
 * Two buttons that consume clicks aimed at themselves and pass other events to ZRButton; the audio
 * one hands its click to the current PluginApp, the other drops it.
 */
#include "zra/formats/common/device_buttons.h"

#include "zr/widget/widget_event.h"
#include "zra/formats/common/plugin_app.h"

namespace zra {

AudioSettingsButton::AudioSettingsButton() {
    setText(qk::ImmutableString("Audio Settings"));
    // A host owns the audio: the button is never shown and opens nothing.
    if (PluginApp::pluginForm()) setVisibility(zr::Visibility::Gone);
}

bool AudioSettingsButton::onEvent(const zr::WidgetEvent& event) {
    // The target test leaves a click meant for another widget to the base class, even when it
    // reaches this handler.
    if (event.type != zr::EventType::Click || event.target != this) return zr::ZRButton::onEvent(event);
    if (PluginApp* app = PluginApp::current()) app->openAudioSettings();
    return true;
}

ResourceEditorButton::ResourceEditorButton() {
    setText(qk::ImmutableString("Edit UI"));
    setVisibility(zr::Visibility::Gone);
}

bool ResourceEditorButton::onEvent(const zr::WidgetEvent& event) {
    if (event.type == zr::EventType::Click && event.target == this) return true;
    return zr::ZRButton::onEvent(event);
}

} // namespace zra
