#include "zra/formats/standalone/audio_device_settings_window.h"

#include "zra/formats/standalone/audio_device_settings_panel.h"

namespace zr {

ZRAudioDeviceSettingsWindow::ZRAudioDeviceSettingsWindow(AudioDevice& device) {
    setText(qk::ImmutableString("Audio Settings"));
    panel = new ZRAudioDeviceSettingsPanel(device);
    panel->setGravity(Gravity::All);
    panel->setRect(getPaddingRect());
    addContentChildRelative(panel, WidgetZRel::Before, nullptr);
}

ZRAudioDeviceSettingsWindow::~ZRAudioDeviceSettingsWindow() = default;

} // namespace zr
