#pragma once

#include "zr/containers/zr_window.h"

namespace zr {

class AudioDevice;
class ZRAudioDeviceSettingsPanel;

// A framed window titled "Audio Settings" holding one settings panel. It
// stays inside the editor it stands over: a window made smaller than it
// moves it back in and shrinks it; the panel's page gives up its spare
// room first, and what still does not fit scrolls by the wheel.
class ZRAudioDeviceSettingsWindow : public ZRWindow {
    ZR_TYPED_OBJECT(ZRAudioDeviceSettingsWindow, ZRWindow)

public:
    explicit ZRAudioDeviceSettingsWindow(AudioDevice& device);
    ~ZRAudioDeviceSettingsWindow() override;

    std::string_view cssTypeName() const override { return "ZRAudioDeviceSettingsWindow"; }
    ZRAudioDeviceSettingsPanel* getPanel() const { return panel; }
    // Moves and shrinks the window to lie within its parent's rectangle.
    void keepInsideParent();

    void onProcess(const ProcessProps& props) override;

private:
    ZRAudioDeviceSettingsPanel* panel = nullptr; // owned by the widget tree
};

} // namespace zr
