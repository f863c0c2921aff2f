/*
 * Runs one audio stream on a driver and carries its blocks through two stereo stages to a client
 * callback, metering both ends. Control calls are serialised by controlMutex, stateMutex guards
 * the parameters and device lists, and callbackMutex guards the client's callbacks. Errors from
 * the driver are only stored as flags; the pump methods, which have to be called regularly,
 * deliver them and follow device changes. Opening goes through initializeAudio: close, open, read
 * back what the driver granted, prepare the buffers, start. Some methods take a lock their caller
 * already holds, so controlMutex and stateMutex must be recursive.
 */
#include "zraudio/device/audio_device.h"

#include "zradevice/system_audio_tap.h"
#include "zraudio/device/audio_processor_manager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace zr {

namespace {

// Applied once per sample, so the fall depends on the sample rate: at 48000 Hz a peak of 1.0 drops
// to about 0.38 after one second of silence.
constexpr float kPeakDecay = 0.99998f;

int64_t steadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void meter(std::atomic<float>* peaks, BufferView<float> const& view) {
    for (uint32_t c = 0; c < 2; ++c) {
        float peak = peaks[c].load(std::memory_order_relaxed);
        float const* s = view.channels[c];
        for (uint32_t i = 0; s && i < view.numFrames; ++i) peak = std::max(peak * kPeakDecay, std::fabs(s[i]));
        // Tiny values are cut to zero, so the decay ends instead of running on into denormal
        // floats.
        peaks[c].store(peak < 1e-15f ? 0.0f : peak, std::memory_order_relaxed);
    }
}

uint32_t blockOr512(uint32_t frames) { return frames ? frames : 512; }

} // namespace

AudioDevice::AudioDevice() = default;

// The watcher is detached first so the driver cannot ring it during teardown. The tap and the
// stages go after the driver, because the driver's callback reads and writes them.
AudioDevice::~AudioDevice() {
    std::lock_guard lock(controlMutex);
    if (driver) driver->setWatcher(nullptr);
    closeStreamLocked();
    delete driver;
    driver = nullptr;
    delete tap;
    tap = nullptr;
    inputStage.freeData();
    outputStage.freeData();
}

void AudioDevice::initialize(AudioAPISelectFlags flags) { initialize(flags, nullptr); }

// Takes ownership of given: it is adopted on the first call and deleted on a repeated one. The
// loopback flag must be set before adoptDriver, which lists the devices and reads it.
void AudioDevice::initialize(AudioAPISelectFlags flags, AudioDriver* given) {
    std::lock_guard lock(controlMutex);
    if (initialized) {
        delete given;
        return;
    }
    includeLoopback = flags & audio_api_select::kLoopback;
    selectFlags = flags;
    initialized = true;
    adoptDriver(given ? given : createAudioDriver(), flags);
    std::lock_guard state(stateMutex);
    apis.clear();
    if (driver) apis.push_back(currentApi);
}

// The requested API is not looked at: the call creates a driver only when there is none, and
// otherwise changes nothing.
void AudioDevice::setAudioAPI(AudioAPI, AudioAPISelectFlags flags) {
    std::lock_guard lock(controlMutex);
    if (!driver) adoptDriver(createAudioDriver(), flags);
}

// d must not be null and belongs to this object from here on. The watcher is attached before the
// first listing, so a change during that listing is not missed.
void AudioDevice::adoptDriver(AudioDriver* d, AudioAPISelectFlags flags) {
    {
        std::lock_guard state(stateMutex);
        driver = d;
        currentApi = d->api();
    }
    driver->setWatcher(&watcher);
    apiChanged(flags);
}

// Resets the parameters to the default devices named in flags. The refresh has to come first,
// since it finds the default ids looked up here. Without an output device the channel count stays
// at 2.
void AudioDevice::apiChanged(AudioAPISelectFlags flags) {
    refreshDevices();
    std::lock_guard state(stateMutex);
    AudioStreamParameters p;
    p.api = currentApi.api;
    p.sampleRate = 0;
    AudioDeviceInfo const* in = (flags & audio_api_select::kDefaultInput) ? findDevice(defaultInputId) : nullptr;
    AudioDeviceInfo const* out = (flags & audio_api_select::kDefaultOutput) ? findDevice(defaultOutputId) : nullptr;
    p.inputDeviceId = in ? in->id : 0;
    p.inputChannels = in ? std::min(in->inputChannels, 2u) : 0;
    // Asked-for defaults are followed even before one exists (no server yet).
    p.useDefaultInput = flags & audio_api_select::kDefaultInput;
    if (in) p.sampleRate = in->preferredSampleRate;
    p.outputDeviceId = out ? out->id : 0;
    p.outputChannels = out ? std::min(out->outputChannels, 2u) : 2;
    p.useDefaultOutput = flags & audio_api_select::kDefaultOutput;
    // The output's rate replaces the input's when both exist: 48000 in and 44100 out give 44100.
    if (out) p.sampleRate = out->preferredSampleRate;
    if (p.sampleRate == 0) p.sampleRate = 44100;
    p.bufferFrames = 0;
    params = p;
}

// Builds the new list in a local and takes stateMutex only to swap it in, so readers are not held
// up while the driver enumerates. The change counter rises once the new lists are in place.
void AudioDevice::refreshDevices() {
    std::vector<AudioDeviceInfo> list;
    if (driver) driver->enumerate(list, includeLoopback);
    // The loopback's own capture is never offered as a device.
    if (tap && tap->clientName()[0])
        std::erase_if(list, [this](AudioDeviceInfo const& d) { return d.name == tap->clientName(); });
    uint32_t defIn = 0, defOut = 0;
    AudioDeviceInfo const* defOutInfo = nullptr;
    for (auto const& d : list) {
        if (d.isDefaultOutput) {
            defOut = d.id;
            defOutInfo = &d;
        }
        if (d.isDefaultInput) defIn = d.id;
    }
    if (driver && includeLoopback) {
        AudioDeviceInfo loop;
        loop.name = kLoopbackName;
        loop.id = kLoopbackDeviceId;
        loop.inputChannels = 2;
        loop.isLoopback = true;
        // defOutInfo points into list, so it has to be read before push_back, which may move the
        // elements.
        if (defOutInfo) {
            loop.sampleRates = defOutInfo->sampleRates;
            loop.preferredSampleRate = defOutInfo->preferredSampleRate;
        }
        list.push_back(std::move(loop));
    }
    publishDriverStatus();
    std::lock_guard state(stateMutex);
    devices = std::move(list);
    defaultInputId = defIn;
    defaultOutputId = defOut;
    changeCount.fetch_add(1, std::memory_order_acq_rel);
}

// The caller must hold stateMutex for as long as it uses the result, which points into devices and
// dangles once a refresh replaces the list. Id 0 means no device.
AudioDeviceInfo const* AudioDevice::findDevice(uint32_t id) const {
    if (id == 0) return nullptr;
    for (auto const& d : devices)
        if (d.id == id) return &d;
    return nullptr;
}

AudioAPIName AudioDevice::getAudioAPI() const {
    std::lock_guard state(stateMutex);
    return currentApi;
}

std::vector<AudioAPIName> AudioDevice::getAvailableAudioAPIs() const {
    std::lock_guard state(stateMutex);
    return apis;
}

std::vector<AudioDeviceInfo> AudioDevice::getAudioDevices() const {
    std::lock_guard state(stateMutex);
    return devices;
}

std::optional<AudioDeviceInfo> AudioDevice::getDeviceInfo(uint32_t id) const {
    std::lock_guard state(stateMutex);
    if (AudioDeviceInfo const* d = findDevice(id)) return *d;
    return std::nullopt;
}

std::vector<uint32_t> AudioDevice::getSampleRates() const {
    std::lock_guard state(stateMutex);
    if (!driver) return {};
    AudioDeviceInfo const* in = findDevice(params.inputDeviceId);
    AudioDeviceInfo const* out = findDevice(params.outputDeviceId);
    // set_intersection needs both lists in ascending order. Rates {44100, 48000} and {48000,
    // 96000} leave {48000}; with just one device found, its own list is the answer.
    if (in && out) {
        std::vector<uint32_t> both;
        std::set_intersection(in->sampleRates.begin(), in->sampleRates.end(), out->sampleRates.begin(),
                              out->sampleRates.end(), std::back_inserter(both));
        return both;
    }
    if (in) return in->sampleRates;
    if (out) return out->sampleRates;
    return {};
}

AudioStreamParameters AudioDevice::getStreamParameters() const {
    std::lock_guard state(stateMutex);
    return params;
}

std::string AudioDevice::getDriverStatus() const {
    // The control lock may be held by a call that never comes back.
    if (char const* stuck = audioDriverNotAnswering()) return stuck;
    std::lock_guard lock(controlMutex);
    return driver ? driver->statusText() : "";
}

JackCycleHost* AudioDevice::getCycleHost() const {
    std::lock_guard state(stateMutex);
    return driver ? driver->cycleHost() : nullptr;
}

ClientLinks AudioDevice::getRememberedLinks() const {
    std::lock_guard state(stateMutex);
    return driver ? driver->rememberedLinks() : ClientLinks{};
}

uint64_t AudioDevice::getRememberedLinksChanges() const {
    std::lock_guard state(stateMutex);
    return driver ? driver->rememberedLinksChanges() : 0;
}

bool AudioDevice::areRememberedLinksSettling() const {
    std::lock_guard state(stateMutex);
    return driver && driver->rememberedLinksSettling();
}

void AudioDevice::settleRememberedLinks() {
    std::lock_guard control(controlMutex); // no followPorts meanwhile
    if (initialized && driver) driver->settleLinksBeforeEnd();
}

// Takes no lock, so it answers even while another thread is stuck in the driver holding
// controlMutex.
bool AudioDevice::tryGetDriverStatus(std::string& out) const {
    char const* stuck = audioDriverNotAnswering();
    out = stuck != nullptr ? stuck : publishedStatus.load(std::memory_order_acquire);
    return true;
}

// Stores the pointer and not a copy, so the driver's status text must stay valid after this call.
void AudioDevice::publishDriverStatus() {
    char const* text = driver != nullptr ? driver->statusText() : "";
    publishedStatus.store(text != nullptr ? text : "", std::memory_order_release);
}

void AudioDevice::setWakeFunction(void (*wake)()) {
    watcher.setWake(wake);
    setAudioDriverNotAnsweringWake(wake);
}

// Answers from the chosen input id alone, whether or not the capture is running.
bool AudioDevice::isMacTapInput() const {
    std::lock_guard state(stateMutex);
    return params.inputDeviceId == kLoopbackDeviceId;
}

float AudioDevice::getInputPeak(int channel) const { return inputPeak[channel & 1].load(std::memory_order_relaxed); }
float AudioDevice::getOutputPeak(int channel) const { return outputPeak[channel & 1].load(std::memory_order_relaxed); }

// Fills in only the values that are 0; the caller holds stateMutex. Here the input's preferred
// rate goes before the output's. Channel counts are capped at 2, and a device that is not found
// gives 0.
void AudioDevice::resolvePair(AudioStreamParameters& p) const {
    AudioDeviceInfo const* in = findDevice(p.inputDeviceId);
    AudioDeviceInfo const* out = findDevice(p.outputDeviceId);
    if (p.sampleRate == 0) {
        if (in)
            p.sampleRate = in->preferredSampleRate;
        else if (out)
            p.sampleRate = out->preferredSampleRate;
        if (p.sampleRate == 0) p.sampleRate = 44100;
    }
    if (p.inputChannels == 0) p.inputChannels = in ? std::min(in->inputChannels, 2u) : 0;
    if (p.outputChannels == 0) p.outputChannels = out ? std::min(out->outputChannels, 2u) : 0;
}

void AudioDevice::setMissingStreamParameterValues(AudioStreamParameters& p) const {
    std::lock_guard state(stateMutex);
    resolvePair(p);
    if (p.bufferFrames == 0) p.bufferFrames = 512;
}

// When a followed default has moved, its channel count is zeroed so that a later resolvePair takes
// the count from the new device. This has to run before resolvePair.
void AudioDevice::resolveDefaultDevices(AudioStreamParameters& p) const {
    std::lock_guard state(stateMutex);
    if (p.useDefaultOutput && p.outputDeviceId != defaultOutputId) {
        p.outputDeviceId = defaultOutputId;
        p.outputChannels = 0;
    }
    if (p.useDefaultInput && p.inputDeviceId != defaultInputId) {
        p.inputDeviceId = defaultInputId;
        p.inputChannels = 0;
    }
}

// Stores the wanted parameters and starts with them, reopening only if something differs. After an
// attempt, given holds what the stream really got; on the two early returns it is left as passed.
bool AudioDevice::start(AudioStreamParameters& given) {
    // The control lock is held by the call that does not come back: the
    // choice is kept for when the sound system answers again.
    if (audioDriverNotAnswering()) {
        std::lock_guard state(stateMutex);
        params = given;
        return false;
    }
    std::lock_guard lock(controlMutex);
    if (!driver) {
        std::lock_guard state(stateMutex);
        params = given;
        return false;
    }
    wantRunning = true;
    AudioStreamParameters p = given;
    resolveDefaultDevices(p);
    bool same = false;
    {
        std::lock_guard state(stateMutex);
        resolvePair(p);
        p.api = currentApi.api;
        p.bufferFrames = blockOr512(p.bufferFrames);
        AudioStreamParameters const& c = params;
        // Both block sizes go through blockOr512, so an unset size and an explicit 512 do not
        // count as a difference.
        same = c.api == p.api && c.inputDeviceId == p.inputDeviceId && c.outputDeviceId == p.outputDeviceId &&
               c.inputChannels == p.inputChannels && c.outputChannels == p.outputChannels &&
               c.sampleRate == p.sampleRate && blockOr512(c.bufferFrames) == p.bufferFrames &&
               c.useDefaultInput == p.useDefaultInput && c.useDefaultOutput == p.useDefaultOutput;
        if (!same) params = p;
    }
    // Unchanged parameters go to start(), which leaves a running stream alone.
    bool const ok = same ? start() : initializeAudio();
    given = getStreamParameters();
    return ok;
}

bool AudioDevice::start() {
    std::lock_guard lock(controlMutex);
    if (!driver) return false;
    // Wanted from now on: a start that fails (no server yet) is retried.
    wantRunning = true;
    if (driver->hasFailed()) closeStreamLocked();
    // The driver can still run while running is false, because pumpDeferredStop reports a stop
    // without touching the driver. Such a stream is closed here and opened anew below.
    if (driver->isRunning()) {
        if (running.load()) return true;
        closeStreamLocked();
    }
    if (!driver->isOpen()) {
        {
            std::lock_guard state(stateMutex);
            resolvePair(params);
            params.bufferFrames = blockOr512(params.bufferFrames);
        }
        return initializeAudio();
    }
    // The stream is open but stopped, as stop() leaves it. stop() also ended the loopback capture,
    // so that is started again before the driver.
    preallocateIoBuffers();
    startLoopback();
    flushPendingError();
    return startDriver();
}

// The start callback runs before the driver starts, so the client is prepared before the first
// block. A failed start is balanced by onStop.
bool AudioDevice::startDriver() {
    onStart(getStreamParameters());
    if (driver->start()) return true;
    onStop();
    return false;
}

// The stream stays open for a quick restart. Clearing wantRunning keeps pumpDeviceChanges from
// treating the silence as a stall. The driver stops before the tap it reads from.
void AudioDevice::stop() {
    std::lock_guard lock(controlMutex);
    wantRunning = false;
    if (driver) driver->stop();
    stopLoopback();
    onStop();
}

void AudioDevice::closeStream() {
    std::lock_guard lock(controlMutex);
    closeStreamLocked();
}

// The caller holds controlMutex. Does not call the stop callback; that is left to onStop. The
// workgroup is withdrawn before the driver that supplied it closes.
void AudioDevice::closeStreamLocked() {
    if (!driver) return;
    if (driver->isRunning()) driver->stop();
    workgroup.store(nullptr, std::memory_order_release);
    if (driver->isOpen()) driver->close();
    stopLoopback();
}

// Sizes the stages for the largest block the driver announced, so audioCallback need not allocate.
// With bufferFrames 512 and largestBlockFrames 2048, both hold 2048 frames. Call it only while no
// callback runs, since it replaces buffers the callback uses.
void AudioDevice::preallocateIoBuffers() {
    AudioStreamParameters const p = getStreamParameters();
    uint32_t const frames = std::max(blockOr512(p.bufferFrames), p.largestBlockFrames);
    inputStage.allocData(2, frames, true);
    outputStage.allocData(2, frames, true);
    preparedFrames = frames;
    activeInputChannels = p.inputChannels;
    activeOutputChannels = p.outputChannels;
}

// Replaces any open stream with one built from params; the caller holds controlMutex. A pending
// error is delivered first, so the client hears the reason before the stop.
bool AudioDevice::initializeAudio() {
    if (!driver) return false;
    flushPendingError();
    onStop();
    closeStreamLocked();
    AudioStreamParameters const p = getStreamParameters();
    AudioDriverStream s;
    // The loopback is not a device the driver can open: the stream then opens without an input,
    // and startLoopback supplies one.
    bool const realInput = p.inputDeviceId != 0 && p.inputDeviceId != kLoopbackDeviceId && p.inputChannels != 0;
    if (realInput) {
        s.inputDeviceId = p.inputDeviceId;
        s.inputChannels = std::min(p.inputChannels, 2u);
    }
    if (p.outputDeviceId != 0 && p.outputChannels != 0) {
        s.outputDeviceId = p.outputDeviceId;
        s.outputChannels = std::min(p.outputChannels, 2u);
    }
    s.sampleRate = p.sampleRate;
    s.bufferFrames = p.bufferFrames;
    s.process = &AudioDevice::processS;
    s.error = &AudioDevice::errorS;
    s.user = this;
    bool const opened = driver->open(s);
    publishDriverStatus();
    {
        std::lock_guard state(stateMutex);
        // Remembers what the devices offered at opening, not what was asked for, as
        // followChannelCounts compares against it later.
        openedOffer = channelOffer(p);
        // The channel counts are taken over even after a failed open; the rate and block sizes
        // only after a successful one.
        if (p.inputDeviceId != kLoopbackDeviceId) params.inputChannels = s.inputChannels;
        params.outputChannels = s.outputChannels;
        if (opened) {
            params.sampleRate = s.sampleRate;
            params.bufferFrames = s.bufferFrames;
            params.largestBlockFrames = s.largestBlockFrames;
        }
    }
    if (!opened) return false;
    workgroup.store(driver->workgroup(), std::memory_order_release);
    preallocateIoBuffers();
    startLoopback();
    changeCount.fetch_add(1, std::memory_order_acq_rel);
    return startDriver();
}

// Must run before the driver starts, so the first block already sees the right source. If the
// capture fails, the stream goes on without input and the client gets a warning instead of a
// failed start.
void AudioDevice::startLoopback() {
    if (!isMacTapInput()) return;
    if (!tap) tap = new SystemAudioTap;
    // Set before the capture starts, so that our own output is not fed back into the input.
    tap->setIgnoredClient(driver->clientName().c_str());
    if (tap->start(getStreamParameters().sampleRate)) {
        {
            std::lock_guard state(stateMutex);
            params.inputChannels = tap->channelCount();
        }
        activeInputChannels = tap->channelCount();
        loopbackActive.store(true, std::memory_order_release);
        return;
    }
    loopbackActive.store(false, std::memory_order_release);
    {
        std::lock_guard state(stateMutex);
        params.inputChannels = 0;
    }
    activeInputChannels = 0;
    notifyError(AudioErrorType::Warning, kLoopbackUnavailable);
}

void AudioDevice::stopLoopback() {
    loopbackActive.store(false, std::memory_order_release);
    if (tap) tap->stop();
}

void AudioDevice::processS(void* user, float* output, float const* input, unsigned frames, double timeSeconds,
                           AudioStreamStatus status) {
    static_cast<AudioDevice*>(user)->audioCallback(output, input, frames, timeSeconds, status);
}

// Audio thread: no allocation (blocks never exceed the prepared size here),
// no waiting.
void AudioDevice::audioCallback(float* output, float const* input, unsigned frames, double timeSeconds,
                                AudioStreamStatus status) {
    uint32_t const outChannels = activeOutputChannels;
    uint32_t const inChannels = activeInputChannels;
    // A block larger than the prepared stages would need an allocation, so it is answered with
    // silence and skips the client callback and the meters.
    if (frames > preparedFrames) {
        if (output) std::memset(output, 0, size_t(frames) * outChannels * sizeof(float));
        return;
    }
    outputStage.allocData(2, frames, true);
    if (loopbackActive.load(std::memory_order_acquire)) {
        inputStage.allocData(2, frames, true);
        tap->read(inputStage.channels, 2, frames);
        // The tap writes straight into the channel arrays, so the stage has to be told that it
        // holds data.
        inputStage.hasData = true;
    } else if (input && inChannels > 0) {
        // The driver's blocks are planar: the second channel starts frames samples after the
        // first. A mono input feeds both sides.
        float const* sources[2] = {input, inChannels > 1 ? input + frames : input};
        inputStage.copyFrom(sources, std::min(inChannels, 2u), frames, true);
    } else {
        inputStage.allocData(2, frames, true);
    }
    // Cleared before the lock is tried, so a block whose callback is skipped comes out silent.
    outputStage.clearIfHasData();
    meter(inputPeak, inputStage);

    // The audio thread must not wait for a thread that is changing a callback; it gives up this
    // one block instead.
    std::unique_lock lock(callbackMutex, std::try_to_lock);
    if (lock.owns_lock() && audioCb) {
        BufferView<float const> in = inputStage.asConst();
        BufferView<float>& out = outputStage;
        audioCb(in, out, timeSeconds, status);
    }
    if (lock.owns_lock()) lock.unlock();

    float const* l = outputStage.channels[0];
    float const* r = outputStage.channels[1];
    if (output && outChannels >= 2) {
        // Even output channels get the left side and odd ones the right.
        for (uint32_t c = 0; c < outChannels; ++c)
            std::memcpy(output + size_t(c) * frames, c % 2 ? r : l, frames * sizeof(float));
    } else if (output && outChannels == 1) {
        // Halving the sum keeps a mono output in range: 0.8 and 0.2 give 0.5.
        for (uint32_t i = 0; i < frames; ++i) output[i] = (l[i] + r[i]) * 0.5f;
    }
    meter(outputPeak, outputStage);
}

// Only stores atomics and rings the watcher, so the reporting thread takes no lock here.
// errorPending is set after type and text, so whoever sees the flag finds both. The text is kept
// as a pointer and must outlive the call; a newer error replaces one not yet delivered.
void AudioDevice::errorS(void* user, AudioErrorType type, char const* text) {
    auto* self = static_cast<AudioDevice*>(user);
    self->pendingErrorType.store(int32_t(type));
    self->pendingErrorText.store(text);
    self->errorPending.store(true);
    if (int32_t(type) > 1) self->stopPending.store(true);
    self->watcher.ring();
}

// If a control call holds the lock, the flags stay set and the next pump handles them, so the
// caller does not wait. The error goes out before the stop it caused.
void AudioDevice::pumpDeferredStop() {
    if (!errorPending.load() && !stopPending.load()) return;
    std::unique_lock lock(controlMutex, std::try_to_lock);
    if (!lock.owns_lock()) return;
    flushPendingError();
    if (stopPending.exchange(false)) onStop();
}

void AudioDevice::flushPendingError() {
    if (!errorPending.exchange(false)) return;
    char const* text = pendingErrorText.load();
    notifyError(AudioErrorType(pendingErrorType.load()), text ? text : "");
}

// The callback is copied and called with callbackMutex free: holding it would make the audio
// thread drop blocks, and a handler that sets a callback would lock it twice.
void AudioDevice::notifyError(AudioErrorType type, std::string const& text) {
    ErrorCallback cb;
    {
        std::lock_guard lock(callbackMutex);
        cb = errorCb;
    }
    if (cb) cb(type, text);
}

// Discards a stop left over from an earlier stream, which would otherwise end the new one at the
// next pump.
void AudioDevice::onStart(AudioStreamParameters const& p) {
    stopPending.store(false);
    running.store(true);
    wantRunning = true;
    StartCallback cb;
    {
        std::lock_guard lock(callbackMutex);
        cb = startCb;
    }
    if (cb) cb(p);
}

void AudioDevice::onStop() {
    stopPending.store(false);
    // Several paths lead here for the same stop; the exchange lets only the first one call the
    // client.
    if (!running.exchange(false)) return;
    // The capture's client is closed with the stream: this may run on the
    // UI thread, which never waits on the sound system.
    loopbackActive.store(false, std::memory_order_release);
    StopCallback cb;
    {
        std::lock_guard lock(callbackMutex);
        cb = stopCb;
    }
    if (cb) cb();
}

int64_t AudioDevice::clockNow() const {
    return clock ? clock() : steadyNowNs();
}

// Polled to follow device changes and to revive a wanted stream that is not running. It returns at
// once if another control call holds the lock.
void AudioDevice::pumpDeviceChanges() {
    std::unique_lock lock(controlMutex, std::try_to_lock);
    if (!lock.owns_lock() || !initialized || !driver) return;
    // Taken only after the lock is held, so a change signalled during another control call stays
    // pending for the next poll.
    bool const changed = watcher.take();
    if (changed) {
        driver->followPorts();
        followBlockFrames();
    }
    // A failed driver (server gone) must be reopened too.
    bool const stalled = wantRunning && (!running.load() || driver->hasFailed());
    if (!changed && !stalled) return;
    int64_t const now = clockNow();
    // A reported change is handled at once, while a stalled stream without news is retried no more
    // often than every kRetryNs. Either way the wait starts anew.
    if (!changed && now < nextRetryNs) return;
    nextRetryNs = now + kRetryNs;
    // Clients of a server that went away are let go before anything is
    // listed: on JACK no new client opens while one of them is still held.
    if (driver->hasFailed()) closeStreamLocked();
    refreshDevices();
    // The sound system is called with the state mutex free: the UI copies
    // the lists and parameters under it every frame.
    if (followRefreshedDevices(stalled)) {
        initializeAudio();
    } else if (changed && tap && loopbackActive.load()) {
        tap->follow();
    }
}

// A new period of the server's runs in the open stream, which was made
// ready for it: only the parameters say it.
void AudioDevice::followBlockFrames() {
    // The stages keep their size, so the new period must fit what preallocateIoBuffers prepared;
    // audioCallback silences larger blocks.
    uint32_t const now = driver->isOpen() ? driver->blockFrames() : 0;
    if (now == 0) return;
    {
        std::lock_guard state(stateMutex);
        if (params.bufferFrames == now) return;
        params.bufferFrames = now;
    }
    changeCount.fetch_add(1, std::memory_order_acq_rel);
}

// Works out the parameters that suit the new device list and returns true if the stream must be
// reopened with them. They are built in a copy, because the checks below compare it with the old
// params.
bool AudioDevice::followRefreshedDevices(bool stalled) {
    std::lock_guard state(stateMutex);
    AudioStreamParameters p = params;
    // With no device listed at all (the server is away) a chosen one has
    // not vanished: it is waited for, as the user picked it.
    bool const listed = std::any_of(devices.begin(), devices.end(), [](auto const& d) { return !d.isLoopback; });
    // Nor is a stream that still runs reopened then: jackd's ports go
    // before its clients hear of its end, and that word, which tells the
    // stream it was disconnected, is what follows; should the devices come
    // back instead, the stream's links come back with them.
    if (!listed && !stalled) return false;
    // A vanished output is replaced by the default output from now on. A vanished input is dropped
    // instead, unless the default input was asked for at the start.
    if (p.outputDeviceId != 0 && listed && !findDevice(p.outputDeviceId)) p.useDefaultOutput = true;
    if (p.inputDeviceId != 0 && p.inputDeviceId != kLoopbackDeviceId && listed && !findDevice(p.inputDeviceId)) {
        p.inputDeviceId = 0;
        p.inputChannels = 0;
        p.useDefaultInput = selectFlags & audio_api_select::kDefaultInput;
    }
    resolveDefaultDevices(p);
    bool const idsChanged = p.inputDeviceId != params.inputDeviceId || p.outputDeviceId != params.outputDeviceId;
    bool const countsChanged = wantRunning && followChannelCounts(p);
    if (!idsChanged && !countsChanged && !stalled) return false;
    // A rate that either device does not list is set to 0 for resolvePair to choose again: a
    // stream at 96000 moved to a device with 44100 and 48000 takes a preferred rate instead.
    for (uint32_t id : {p.inputDeviceId, p.outputDeviceId}) {
        AudioDeviceInfo const* d = findDevice(id);
        if (d && !d->sampleRates.empty() &&
            std::find(d->sampleRates.begin(), d->sampleRates.end(), p.sampleRate) == d->sampleRates.end())
            p.sampleRate = 0;
    }
    resolvePair(p);
    p.bufferFrames = blockOr512(p.bufferFrames);
    params = p;
    return true;
}

// Counts are capped at 2, so a card growing from 4 to 8 channels is no change. The caller holds
// stateMutex, as findDevice requires.
AudioDevice::ChannelOffer AudioDevice::channelOffer(AudioStreamParameters const& p) const {
    auto count = [this](uint32_t id, uint32_t AudioDeviceInfo::*side) {
        AudioDeviceInfo const* d = findDevice(id);
        return d ? std::min(d->*side, 2u) : 0u;
    };
    uint32_t const input = p.inputDeviceId == kLoopbackDeviceId ? 0 : count(p.inputDeviceId, &AudioDeviceInfo::inputChannels);
    return {input, count(p.outputDeviceId, &AudioDeviceInfo::outputChannels)};
}

// A sound card may register its ports one at a time (PipeWire's sinks do
// as PipeWire starts): a stream opened on the first port alone must not
// stay mono once the second arrives.
bool AudioDevice::followChannelCounts(AudioStreamParameters& p) const {
    ChannelOffer const now = channelOffer(p);
    bool changed = false;
    // Comparing offers leaves a chosen mono stream on a stereo card alone. If the offer grows from
    // 1 to 2, the count becomes 0 and resolvePair then fills in 2. A changed device id is not
    // handled here, since it causes a reopen anyway.
    if (p.outputDeviceId != 0 && p.outputDeviceId == params.outputDeviceId && now.output != openedOffer.output) {
        p.outputChannels = 0;
        changed = true;
    }
    if (p.inputDeviceId != 0 && p.inputDeviceId == params.inputDeviceId && now.input != openedOffer.input &&
        p.inputDeviceId != kLoopbackDeviceId) {
        p.inputChannels = 0;
        changed = true;
    }
    return changed;
}

// Waits for a block in progress, as the audio thread holds callbackMutex during the callback. Once
// this returns, the old callback is no longer running.
void AudioDevice::setAudioCallback(AudioCallback cb) {
    std::lock_guard lock(callbackMutex);
    audioCb = std::move(cb);
}
void AudioDevice::setErrorCallback(ErrorCallback cb) {
    std::lock_guard lock(callbackMutex);
    errorCb = std::move(cb);
}
void AudioDevice::setStartCallback(StartCallback cb) {
    std::lock_guard lock(callbackMutex);
    startCb = std::move(cb);
}
void AudioDevice::setStopCallback(StopCallback cb) {
    std::lock_guard lock(callbackMutex);
    stopCb = std::move(cb);
}

// The callbacks keep the bare pointer, so a manager must be disconnected, by passing null or
// another manager, before it is destroyed.
void AudioDevice::connectProcessorManager(AudioProcessorManager* manager) {
    std::lock_guard lock(controlMutex);
    if (manager == processorManager) return;
    if (processorManager && running.load()) processorManager->onStop();
    processorManager = manager;
    if (!manager) {
        setAudioCallback(nullptr);
        setErrorCallback(nullptr);
        setStartCallback(nullptr);
        setStopCallback(nullptr);
        return;
    }
    setAudioCallback([manager](BufferView<float const> const& in, BufferView<float>& out, double t,
                               AudioStreamStatus s) { manager->onAudioData(in, out, t, s); });
    setErrorCallback([manager](AudioErrorType type, std::string const& text) { manager->onError(type, text); });
    setStartCallback([manager](AudioStreamParameters const& p) { manager->onAudioStart(p); });
    setStopCallback([manager] { manager->onStop(); });
    // The stream's own start callback has already passed, so a manager joining a running stream is
    // told the parameters here.
    if (running.load()) manager->onAudioStart(getStreamParameters());
}

} // namespace zr
