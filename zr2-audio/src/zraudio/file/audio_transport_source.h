#pragma once

#include "zraudio/file/audio_source.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace zr {

class BufferingAudioSource;
class MultiClientThread;
class ResamplingAudioSource;

// Player front end: source -> optional BufferingAudioSource -> optional
// ResamplingAudioSource, plus play/stop with gain ramps, seeking (frames or
// seconds) and detecting the end. getNextAudioBlock is the one real-time
// entry: it try-locks and outputs silence for that block if the lock is
// taken. All other calls block on the mutex. Positions count output frames.
class AudioTransportSource : public PositionableAudioSource {
public:
    AudioTransportSource() = default;
    ~AudioTransportSource() override;
    AudioTransportSource(AudioTransportSource const&) = delete;
    AudioTransportSource& operator=(AudioTransportSource const&) = delete;

    // A streaming source without a read-ahead leaves the transport silent.
    // Always leaves the transport not playing.
    void setSource(PositionableAudioSource* source, int readAheadSize = 0,
                   MultiClientThread* readAheadThread = nullptr, double sourceSampleRate = 0.0,
                   int maxNumChannels = 2);
    void start();
    // Returns once the audio thread has played the faded last block, or after
    // about 300 ms when none runs.
    void stop();
    bool isPlaying() const { return playing.load(); }
    void setGain(float newGain) { gain.store(newGain); }
    float getGain() const { return gain.load(); }
    void setPosition(double seconds);
    double getCurrentPosition() const;
    double getLengthInSeconds() const;
    bool hasStreamFinished() const;
    void releaseMasterResources() { releaseResources(); }

    void prepareToPlay(int blockSize, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock(BufferView<float>& block) override;

    void setNextReadPosition(int64_t frame) override;
    int64_t getNextReadPosition() const override;
    int64_t getTotalLength() const override;
    bool isLooping() const override;

private:
    double sourceToOutput() const;
    bool finishedLocked() const;
    void applyGain(BufferView<float>& block, float from, float to) const;

    PositionableAudioSource* source = nullptr;
    ResamplingAudioSource* resampler = nullptr;
    BufferingAudioSource* bufferingSource = nullptr;
    PositionableAudioSource* positionableSource = nullptr;
    AudioSource* masterSource = nullptr;
    mutable std::mutex mutex;
    double sampleRate = 44100.0;
    double sourceSampleRate = 0.0;
    int32_t blockSize = 128;
    int32_t readAheadSize = 0;
    std::atomic<bool> playing{false};
    std::atomic<bool> stopped{true};
    std::atomic<float> gain{1.0f};
    float lastGain = 1.0f;
    bool isPrepared = false;
};

} // namespace zr
