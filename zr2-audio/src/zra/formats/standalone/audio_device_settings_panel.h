#pragma once

#include "zr/containers/zr_base_window.h"
#include "zradevice/audio_stream_parameters.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace zr {

class AudioDevice;
class ZRComboBox;
class ZRLabel;
class ZRSlider;

// The controls of the audio settings window: driver, output and input
// device, sample rate, and four peak meters (input and output, left and
// right). It follows the device every frame and rebuilds its lists when the
// device's change count moves; a choice the device cannot start is answered
// by showing what the device kept. With a device worker set, a choice is
// carried out there and shown once done, so the frame never waits on it.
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

    // Runs a job away from the frame's thread; the frame comes again after it.
    using DeviceWork = std::function<void(std::function<void()>)>;
    void setDeviceWork(DeviceWork work) { deviceWork = std::move(work); }
    // A choice is being carried out by the device worker.
    bool changePending() const { return pendingChange != nullptr; }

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
    // With a reason from the JACK driver, two lines under it: the servers
    // it plays through and how to start the program on PipeWire's.
    ZRLabel* getServersLabel(int line) const { return serversLabels[line]; }
    static std::string jackServersLine(int line);

private:
    void build();
    void startSide(bool isOutput);
    void showDriverStatus();
    // Carries out `change` (true when the device took the choice) and then
    // shows the device: its lists when `listsToo` or the choice failed.
    void carryOut(std::function<bool()> change, bool listsToo);
    void showOutcome(bool took, bool listsToo);
    void takeFinishedChange();

    AudioDevice& device;
    ZRComboBox* apiSelect = nullptr;
    ZRComboBox* outputSelect = nullptr;
    ZRComboBox* inputSelect = nullptr;
    ZRComboBox* rateSelect = nullptr;
    ZRSlider* meters[4] = {};
    ZRLabel* statusLabel = nullptr;
    ZRLabel* serversLabels[2] = {};
    bool updating = false;
    // The status is read without waiting on the device; while it is busy
    // the next frame tries again.
    bool statusStale = false;
    // The status last shown; the label changes only when it does.
    std::string shownStatus;
    bool statusShown = false;
    int changeCount = 0;
    DeviceWork deviceWork;
    // Set by the worker: 1 once the change took, 2 once it failed.
    std::shared_ptr<std::atomic<int>> pendingChange;
    bool pendingListsToo = false;
};

} // namespace zr
