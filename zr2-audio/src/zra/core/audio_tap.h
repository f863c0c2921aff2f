#pragma once

#include "zraudio/device/visualizer_audio_source.h"

#include <atomic>
#include <cstdint>

namespace zr {

class AudioBlockSink;
class AudioSource;

// The last 32768 frames of two channels of an instance's audio, for the
// editor's visualizers. The audio thread writes the rings and publishes the
// put indices with release stores; readers on other threads load them with
// acquire order and keep well within the last 32768 frames.
//
// A recorder (block sink) may be handed every block, and a playback source
// may replace the output; both are attached by the UI thread with release
// stores and not owned. Detaching waits (yielding) until the audio thread has
// left the object, watched through the recording and playing flags.
class AudioTap : public VisualizerAudioSource {
public:
    static constexpr uint64_t kRingFrames = 32768;

    double getSampleRate() const override { return sampleRate; }
    unsigned getNumChannels() const override { return numChannels; }
    uint64_t putIndex() const override { return put0.load(std::memory_order_acquire); }
    // Frames outside what the ring holds read as 0.
    void read(unsigned channel, float* dest, uint64_t startFrame, uint64_t count) const override;
    void addReader() override { readers.fetch_add(1, std::memory_order_relaxed); }
    void removeReader() override { readers.fetch_sub(1, std::memory_order_relaxed); }
    unsigned getMaxBlockFrames() const override { return maxBlockFrames; }
    bool setRecorder(AudioBlockSink* sink) override;
    bool setPlayback(AudioSource* source) override;

    // Audio thread.
    bool hasPlayback() const { return playback.load(std::memory_order_acquire) != nullptr; }
    bool hasRecorder() const { return recorder.load(std::memory_order_acquire) != nullptr; }
    // Fills the first two channels from the playback source and zeroes the
    // rest; false when no source is attached.
    bool play(float* const* channels, unsigned count, unsigned frames);
    // Hands channel 0 and channel 1 (0 again for mono) to the recorder, as
    // many as it takes.
    void record(const float* const* channels, unsigned count, unsigned frames);
    // Appends one block: ring 0 takes channel 0, ring 1 channel 1 (channel 0
    // again for mono).
    void write(const float* const* channels, unsigned count, unsigned frames);

    float ring0[kRingFrames] = {};
    std::atomic<uint64_t> put0{0};
    float ring1[kRingFrames] = {};
    std::atomic<uint64_t> put1{0};
    double sampleRate = 44100.0;
    uint32_t numChannels = 2;
    std::atomic<int32_t> readers{0};
    std::atomic<AudioBlockSink*> recorder{nullptr};
    std::atomic<uint8_t> recording{0};
    std::atomic<AudioSource*> playback{nullptr};
    std::atomic<uint8_t> playing{0};
    uint32_t maxBlockFrames = 0;
};

} // namespace zr
