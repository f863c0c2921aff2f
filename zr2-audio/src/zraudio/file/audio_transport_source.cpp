/*
 * Builds a playback chain around a caller's source and swaps it in under one mutex, so the audio
 * callback sees either the old chain or the new one. Blocks are pulled from masterSource, the last
 * stage, while seeks and position queries go to positionableSource, the stage before resampling.
 * Stopping is a handshake: playing is cleared first, and the callback sets stopped once it has
 * rendered the closing ramp. The caller still owns its source and must keep it alive until another
 * one, or null, has replaced it.
 */
#include "zraudio/file/audio_transport_source.h"

#include "zraudio/file/buffering_audio_source.h"
#include "zraudio/file/resampling_audio_source.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace zr {

namespace {

constexpr int kStopPolls = 150;
constexpr auto kStopPollInterval = std::chrono::milliseconds(2);

// The ratio is source frames consumed per output frame: a 24000 Hz source on a 48000 Hz output
// gives 0.5. Callers check first that both rates are positive.
double clampedRatio(double sourceRate, double outputRate) {
    return std::clamp(sourceRate / outputRate, ResamplingAudioSource::kMinRatio,
                      ResamplingAudioSource::kMaxRatio);
}

} // namespace

AudioTransportSource::~AudioTransportSource() {
    setSource(nullptr);
    std::lock_guard lock(mutex);
    if (masterSource) masterSource->releaseResources();
    isPrepared = false;
}

void AudioTransportSource::setSource(PositionableAudioSource* newSource, int newReadAheadSize,
                                     MultiClientThread* readAheadThread, double newSourceRate,
                                     int maxNumChannels) {
    // The same pointer returns here whatever the other arguments are, so changing the read-ahead
    // or rate of the current source means setting null first.
    if (newSource == source) return;
    uint32_t const channels = uint32_t(std::max(maxNumChannels, 0));
    BufferingAudioSource* newBuffering = nullptr;
    ResamplingAudioSource* newResampler = nullptr;
    PositionableAudioSource* newPositionable = nullptr;
    AudioSource* newMaster = nullptr;
    if (newSource != nullptr) {
        if (newReadAheadSize > 0 && readAheadThread != nullptr) {
            newBuffering =
                new BufferingAudioSource(newSource, false, *readAheadThread, newReadAheadSize, channels);
            newPositionable = newBuffering;
        } else if (!newSource->requiresBufferedReads()) {
            newPositionable = newSource;
        }
        if (newPositionable != nullptr) {
            newPositionable->setNextReadPosition(0);
            if (newSourceRate > 0) {
                newResampler = new ResamplingAudioSource(newPositionable, false, channels);
                newMaster = newResampler;
            } else {
                newMaster = newPositionable;
            }
            // Preparing comes before the swap and outside the lock, so the first read-ahead fill
            // does not make the callback miss its lock. An unprepared transport leaves this, and
            // the ratio, to prepareToPlay.
            if (isPrepared) {
                if (newResampler && sampleRate > 0)
                    newResampler->setResamplingRatio(clampedRatio(newSourceRate, sampleRate));
                newMaster->prepareToPlay(blockSize, sampleRate);
            }
        }
    }
    ResamplingAudioSource* oldResampler = nullptr;
    BufferingAudioSource* oldBuffering = nullptr;
    AudioSource* oldMaster = nullptr;
    {
        std::lock_guard lock(mutex);
        oldResampler = resampler;
        oldBuffering = bufferingSource;
        oldMaster = masterSource;
        source = newSource;
        resampler = newResampler;
        bufferingSource = newBuffering;
        positionableSource = newPositionable;
        masterSource = newMaster;
        readAheadSize = newReadAheadSize;
        sourceSampleRate = newSourceRate;
        playing.store(false);
    }
    // The old chain is torn down only after the swap has hidden it from the callback, and from its
    // consuming end: the resampler goes before the buffer it reads from.
    if (oldMaster) oldMaster->releaseResources();
    delete oldResampler;
    delete oldBuffering;
}

void AudioTransportSource::prepareToPlay(int newBlockSize, double newSampleRate) {
    std::lock_guard lock(mutex);
    blockSize = newBlockSize;
    sampleRate = newSampleRate;
    if (resampler && newSampleRate > 0 && sourceSampleRate > 0)
        resampler->setResamplingRatio(clampedRatio(sourceSampleRate, newSampleRate));
    if (masterSource) masterSource->prepareToPlay(newBlockSize, newSampleRate);
    isPrepared = true;
}

void AudioTransportSource::releaseResources() {
    std::lock_guard lock(mutex);
    if (masterSource) masterSource->releaseResources();
    isPrepared = false;
}

void AudioTransportSource::start() {
    if (playing.load()) return;
    std::lock_guard lock(mutex);
    if (masterSource == nullptr) return;
    playing.store(true);
    stopped.store(false);
}

void AudioTransportSource::stop() {
    if (!playing.load()) return;
    playing.store(false);
    // The mutex is not held while waiting, because the callback needs it to render the ramp and
    // set stopped.
    for (int poll = 0; poll < kStopPolls && !stopped.load(); ++poll)
        std::this_thread::sleep_for(kStopPollInterval);
}

void AudioTransportSource::applyGain(BufferView<float>& block, float from, float to) const {
    uint32_t const n = block.numFrames;
    for (uint32_t c = 0; c < block.numChannels && c < 2; ++c) {
        float* samples = block.channels[c];
        if (samples == nullptr) continue;
        if (from == to) {
            for (uint32_t k = 0; k < n; ++k)
                samples[k] *= from;
            continue;
        }
        // Sample k is scaled by from + k * step, so the ramp ends one step short of `to` and the
        // next block begins there. Four frames from 1 to 0 get 1, 0.75, 0.5 and 0.25.
        float const step = (to - from) / float(n);
        for (uint32_t k = 0; k < n; ++k)
            samples[k] *= from + float(k) * step;
    }
}

// The caller must hold the mutex. Position and length are both in source frames here, and the end
// has to be passed by more than one frame: with a length of 1000, 1001 is not finished and 1002
// is.
bool AudioTransportSource::finishedLocked() const {
    if (positionableSource == nullptr || positionableSource->isLooping()) return false;
    return positionableSource->getNextReadPosition() > positionableSource->getTotalLength() + 1;
}

void AudioTransportSource::getNextAudioBlock(BufferView<float>& block) {
    std::unique_lock lock(mutex, std::try_to_lock);
    if (!lock.owns_lock()) {
        block.clearIfHasData();
        return;
    }
    if (masterSource == nullptr || stopped.load()) {
        block.clearIfHasData();
        stopped.store(true);
        // Taking the current gain while silent lets the next start begin at that level instead of
        // ramping up from the 0 left by the last stop.
        lastGain = gain.load();
        return;
    }
    masterSource->getNextAudioBlock(block);
    float const from = lastGain;
    // After stop() the target is 0: this block fades out, then stopped is set below and later
    // blocks are silent.
    float const to = playing.load() ? gain.load() : 0.0f;
    if (from != to || from != 1.0f) applyGain(block, from, to);
    lastGain = to;
    if (finishedLocked()) playing.store(false);
    stopped.store(!playing.load());
}

double AudioTransportSource::sourceToOutput() const {
    return (sampleRate > 0 && sourceSampleRate > 0) ? sampleRate / sourceSampleRate : 1.0;
}

void AudioTransportSource::setNextReadPosition(int64_t frame) {
    std::lock_guard lock(mutex);
    if (positionableSource == nullptr) return;
    int64_t position = std::max<int64_t>(frame, 0);
    // Callers count output frames but the chain below counts source frames: frame 24000 at 48000
    // Hz is frame 12000 of a 24000 Hz source.
    if (sampleRate > 0 && sourceSampleRate > 0)
        position = int64_t(sourceSampleRate * double(position) / sampleRate);
    positionableSource->setNextReadPosition(position);
    if (resampler) resampler->flushBuffers();
}

int64_t AudioTransportSource::getNextReadPosition() const {
    std::lock_guard lock(mutex);
    if (positionableSource == nullptr) return 0;
    return int64_t(double(positionableSource->getNextReadPosition()) * sourceToOutput());
}

int64_t AudioTransportSource::getTotalLength() const {
    std::lock_guard lock(mutex);
    if (positionableSource == nullptr) return 0;
    return int64_t(double(positionableSource->getTotalLength()) * sourceToOutput());
}

bool AudioTransportSource::isLooping() const {
    std::lock_guard lock(mutex);
    return positionableSource != nullptr && positionableSource->isLooping();
}

void AudioTransportSource::setPosition(double seconds) {
    if (sampleRate > 0) setNextReadPosition(int64_t(seconds * sampleRate));
}

double AudioTransportSource::getCurrentPosition() const {
    return sampleRate > 0 ? double(getNextReadPosition()) / sampleRate : 0.0;
}

double AudioTransportSource::getLengthInSeconds() const {
    return sampleRate > 0 ? double(getTotalLength()) / sampleRate : 0.0;
}

bool AudioTransportSource::hasStreamFinished() const {
    std::lock_guard lock(mutex);
    return finishedLocked();
}

} // namespace zr
