#pragma once

#include "zradevice/audio_device_watcher.h"
#include "zradevice/audio_driver.h"
#include "zradevice/audio_stream_parameters.h"
#include "zradevice/audio_stream_status.h"
#include "zradevice/buffer_view.h"
#include "zradevice/sample_buffer.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zr {

class AudioProcessorManager;
class SystemAudioTap;

// Bits of AudioDevice::initialize.
using AudioAPISelectFlags = uint32_t;
namespace audio_api_select {
constexpr AudioAPISelectFlags kDefaultOutput = 1;
constexpr AudioAPISelectFlags kDefaultInput = 2;
constexpr AudioAPISelectFlags kLoopback = 4;
} // namespace audio_api_select

constexpr uint32_t kLoopbackDeviceId = 0xFFFFFFFFu;

// The standalone program's audio stream over one driver: device list, stream
// parameters, a planar stereo user callback per block, peak meters, the
// system-audio loopback as an input, hot-plug and default following, and a
// stalled stream retried every 2 s. Errors and stops raised on the audio or
// driver threads reach the callbacks on the UI thread through the two pumps.
class AudioDevice {
public:
    using AudioCallback = std::function<void(BufferView<float const> const& input, BufferView<float>& output,
                                             double timeSeconds, AudioStreamStatus status)>;
    using ErrorCallback = std::function<void(AudioErrorType, std::string const&)>;
    using StartCallback = std::function<void(AudioStreamParameters const&)>;
    using StopCallback = std::function<void()>;

    static constexpr AudioAPI kDefaultAPI = kAudioApiJack;
    static constexpr char const* kLoopbackName = "System Audio (Loopback)";
    static constexpr char const* kLoopbackUnavailable = "System audio loopback unavailable (no JACK server or "
                                                        "nothing to capture)";

    AudioDevice();
    ~AudioDevice();
    AudioDevice(AudioDevice const&) = delete;
    AudioDevice& operator=(AudioDevice const&) = delete;

    void initialize(AudioAPISelectFlags flags);
    // Adopts `driver` on the first call; a later call deletes it.
    void initialize(AudioAPISelectFlags flags, AudioDriver* driver);
    void setAudioAPI(AudioAPI api, AudioAPISelectFlags flags);

    AudioAPIName getAudioAPI() const;
    std::vector<AudioAPIName> getAvailableAudioAPIs() const;
    std::vector<AudioDeviceInfo> getAudioDevices() const;
    std::optional<AudioDeviceInfo> getDeviceInfo(uint32_t id) const;
    std::vector<uint32_t> getSampleRates() const;
    AudioStreamParameters getStreamParameters() const;
    // The driver's reason when there is nothing to list or open, "" when fine.
    std::string getDriverStatus() const;
    // The same without waiting, so a UI frame never waits on the sound
    // system: the reason as the device thread last saw it (true, always).
    bool tryGetDriverStatus(std::string& out) const;
    // The JACK client under the stream, which a MIDI device of the same
    // server shares (see AudioDriver::cycleHost); null before initialize
    // and for a driver of another system. It lives as long as the device.
    JackCycleHost* getCycleHost() const;
    // The links of the stream's ports with other programs' that the user
    // made (see AudioDriver::rememberedLinks); any thread, never waits on
    // the sound system.
    ClientLinks getRememberedLinks() const;
    uint64_t getRememberedLinksChanges() const;
    bool areRememberedLinksSettling() const;
    // The program ends, the device thread has stopped: see
    // AudioDriver::settleLinksBeforeEnd.
    void settleRememberedLinks();

    bool start(AudioStreamParameters& params);
    bool start();
    void stop();
    void closeStream();

    void pumpDeviceChanges();
    void pumpDeferredStop();

    void setAudioCallback(AudioCallback cb);
    void setErrorCallback(ErrorCallback cb);
    void setStartCallback(StartCallback cb);
    void setStopCallback(StopCallback cb);
    // Called on the driver's threads whenever the pumps have work (a device
    // change, an error, a stop), so the owner's UI frame that runs them comes
    // soon; it must never block, lock or allocate. Null calls nothing. It
    // also runs once the driver has been in a call so long that it is taken
    // not to answer.
    void setWakeFunction(void (*wake)());
    void connectProcessorManager(AudioProcessorManager* manager);

    bool isLoopbackActive() const { return loopbackActive.load(std::memory_order_acquire); }
    bool isMacTapInput() const;
    int getChangeCount() const { return changeCount.load(std::memory_order_acquire); }
    void* getWorkgroup() const { return workgroup.load(std::memory_order_acquire); }
    float getInputPeak(int channel) const;
    float getOutputPeak(int channel) const;
    bool isRunning() const { return running.load(); }

    void setMissingStreamParameterValues(AudioStreamParameters& params) const;
    void resolveDefaultDevices(AudioStreamParameters& params) const;

    // A failed stream is tried again this often, at most.
    static constexpr int64_t kRetryNs = 2'000'000'000;
    // The steady clock in nanoseconds used for the retry delay; tests replace it.
    void setClock(int64_t (*now)()) { clock = now; }
    // Now on that clock.
    int64_t clockNow() const;

    static void processS(void* user, float* output, float const* input, unsigned frames, double timeSeconds,
                         AudioStreamStatus status);
    static void errorS(void* user, AudioErrorType type, char const* text);

private:
    void adoptDriver(AudioDriver* driver, AudioAPISelectFlags flags);
    void apiChanged(AudioAPISelectFlags flags);
    void refreshDevices();
    // The period the open stream runs at now, into the parameters.
    void followBlockFrames();
    // After a refresh: vanished devices given up, followed defaults taken;
    // true, with the new parameters stored, when the stream must reopen.
    bool followRefreshedDevices(bool stalled);
    // The channels a stream on the chosen devices gets (two a side at most).
    struct ChannelOffer {
        uint32_t input = 0, output = 0;
    };
    ChannelOffer channelOffer(AudioStreamParameters const& p) const;
    // A chosen device that offers other channels than when the stream last
    // opened has that side's count resolved again; true when one did.
    bool followChannelCounts(AudioStreamParameters& p) const;
    AudioDeviceInfo const* findDevice(uint32_t id) const;
    void resolvePair(AudioStreamParameters& params) const;
    bool initializeAudio();
    // Start notification, then the driver; the stop notification on failure.
    bool startDriver();
    void preallocateIoBuffers();
    void startLoopback();
    void stopLoopback();
    void closeStreamLocked();
    // Keeps the driver's reason for the frames, which read it without a lock.
    void publishDriverStatus();
    void audioCallback(float* output, float const* input, unsigned frames, double timeSeconds,
                       AudioStreamStatus status);
    void onStart(AudioStreamParameters const& params);
    void onStop();
    void notifyError(AudioErrorType type, std::string const& text);
    void flushPendingError();

    std::atomic<float> inputPeak[2] = {0.0f, 0.0f};
    std::atomic<float> outputPeak[2] = {0.0f, 0.0f};

    std::vector<AudioAPIName> apis;
    std::vector<AudioDeviceInfo> devices;
    AudioAPIName currentApi;
    AudioStreamParameters params;

    mutable std::recursive_mutex controlMutex;
    mutable std::recursive_mutex stateMutex;
    std::mutex callbackMutex;

    AudioCallback audioCb;
    ErrorCallback errorCb;
    StartCallback startCb;
    StopCallback stopCb;

    SampleBuffer<float> inputStage;
    SampleBuffer<float> outputStage;
    uint32_t preparedFrames = 0;

    AudioDriver* driver = nullptr;
    AudioProcessorManager* processorManager = nullptr;
    uint32_t defaultInputId = 0;
    uint32_t defaultOutputId = 0;
    bool initialized = false;
    bool includeLoopback = false;
    AudioAPISelectFlags selectFlags = 3;
    AudioDeviceWatcher watcher;

    std::atomic<bool> running{false};
    std::atomic<bool> stopPending{false};
    std::atomic<bool> errorPending{false};
    std::atomic<int32_t> pendingErrorType{0};
    std::atomic<char const*> pendingErrorText{nullptr};
    std::atomic<void*> workgroup{nullptr};
    std::atomic<char const*> publishedStatus{""};
    bool wantRunning = false;
    int64_t nextRetryNs = 0;
    int64_t (*clock)() = nullptr;
    std::atomic<int32_t> changeCount{0};
    uint32_t activeInputChannels = 0;
    uint32_t activeOutputChannels = 0;
    ChannelOffer openedOffer; // at the last open, under the state mutex

    SystemAudioTap* tap = nullptr;
    std::atomic<bool> loopbackActive{false};
};

} // namespace zr
