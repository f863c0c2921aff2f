#pragma once

#include "zr/containers/zr_window.h"

namespace zr {

class AudioDevice;
class ZRAudioDeviceSettingsPanel;

// A framed window titled "Audio Settings" holding one settings panel.
class ZRAudioDeviceSettingsWindow : public ZRWindow {
    ZR_TYPED_OBJECT(ZRAudioDeviceSettingsWindow, ZRWindow)

public:
    explicit ZRAudioDeviceSettingsWindow(AudioDevice& device);
    ~ZRAudioDeviceSettingsWindow() override;

    std::string_view cssTypeName() const override { return "ZRAudioDeviceSettingsWindow"; }
    ZRAudioDeviceSettingsPanel* getPanel() const { return panel; }

private:
    ZRAudioDeviceSettingsPanel* panel = nullptr; // owned by the widget tree
};

} // namespace zr
