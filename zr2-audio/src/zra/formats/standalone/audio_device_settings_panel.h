#pragma once

#include "zr/containers/zr_base_window.h"
#include "zradevice/audio_stream_parameters.h"

namespace zr {

class AudioDevice;
class ZRComboBox;
class ZRLabel;
class ZRSlider;

// The controls of the audio settings window: driver, output and input
// device, sample rate, and four peak meters (input and output, left and
// right). It follows the device every frame and rebuilds its lists when the
// device's change count moves; a choice the device cannot start is answered
// by showing what the device kept.
class ZRAudioDeviceSettingsPanel : public ZRWindowPanel {
    ZR_TYPED_OBJECT(ZRAudioDeviceSettingsPanel, ZRWindowPanel)

public:
    static constexpr ZRID kApiSelectId = makeZRID("api_select");
    static constexpr ZRID kOutputSelectId = makeZRID("out_device_select");
    static constexpr ZRID kInputSelectId = makeZRID("in_device_select");
    static constexpr ZRID kRateSelectId = makeZRID("samle_rate_select");

    explicit ZRAudioDeviceSettingsPanel(AudioDevice& device);
    ~ZRAudioDeviceSettingsPanel() override;

    std::string_view cssTypeName() const override { return "ZRAudioDeviceSettingsPanel"; }

    void apiChanged();
    void devicesChanged();
    void updateSampleRateList(const AudioStreamParameters& params);

    bool onEvent(const WidgetEvent& event) override;
    void onProcess(const ProcessProps& props) override;

    AudioDevice& getAudioDevice() const { return device; }
    ZRComboBox* getApiSelect() const { return apiSelect; }
    ZRComboBox* getOutputSelect() const { return outputSelect; }
    ZRComboBox* getInputSelect() const { return inputSelect; }
    ZRComboBox* getRateSelect() const { return rateSelect; }
    ZRSlider* getMeter(int index) const { return meters[index]; }
    // The driver's reason when it has nothing to offer ("no JACK server"), shown above the rows.
    ZRLabel* getStatusLabel() const { return statusLabel; }

private:
    void build();
    void startSide(bool isOutput);
    void showDriverStatus();

    AudioDevice& device;
    ZRComboBox* apiSelect = nullptr;
    ZRComboBox* outputSelect = nullptr;
    ZRComboBox* inputSelect = nullptr;
    ZRComboBox* rateSelect = nullptr;
    ZRSlider* meters[4] = {};
    ZRLabel* statusLabel = nullptr;
    bool updating = false;
    // The status is read without waiting on the device; while it is busy
    // the next frame tries again.
    bool statusStale = false;
    int changeCount = 0;
};

} // namespace zr
