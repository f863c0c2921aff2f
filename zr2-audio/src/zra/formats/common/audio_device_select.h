#pragma once

#include "zr/controls/menu/zr_combo_box.h"

#include <cstdint>
#include <memory>

namespace zra {

// A combo box of the standalone program's audio devices for one side. It
// fills itself from the device list, follows the device's choice, and
// switches the device on a worker of the process's pool, so the UI never
// waits for the sound system; the result comes back through a promise and
// is shown as what the device really chose. Work still running when the
// widget goes only holds a weak reference, so it leaves the widget alone.
class AudioDeviceSelect : public zr::ZRComboBox {
    ZR_TYPED_OBJECT(AudioDeviceSelect, zr::ZRComboBox)

public:
    AudioDeviceSelect();
    ~AudioDeviceSelect() override;
    std::string_view cssTypeName() const override { return "AudioDeviceSelect"; }

    void onProcess(const zr::ProcessProps& props) override;
    bool onEvent(const zr::WidgetEvent& event) override;

    void populate();
    void selectCurrent();
    bool isPopulated() const { return populated; }

protected:
    bool isOutput = false;

private:
    bool populated = false;
    bool busy = false;
    int32_t listChangeCount = 0;
    std::shared_ptr<int> aliveToken = std::make_shared<int>(0);
};

class AudioInputSelect : public AudioDeviceSelect {
    ZR_TYPED_OBJECT(AudioInputSelect, AudioDeviceSelect)

public:
    std::string_view cssTypeName() const override { return "AudioInputSelect"; }
};

class AudioOutputSelect : public AudioDeviceSelect {
    ZR_TYPED_OBJECT(AudioOutputSelect, AudioDeviceSelect)

public:
    AudioOutputSelect() { isOutput = true; }
    std::string_view cssTypeName() const override { return "AudioOutputSelect"; }
};

// Makes the four device widget classes creatable by name.
void registerDeviceWidgets();

} // namespace zra
