#pragma once

#include <atomic>
#include <cstdint>

namespace zr {

// The last 32768 frames of two channels of an instance's audio, for the
// editor's visualizers. The audio thread writes the rings and publishes the
// put indices with release stores; readers on other threads load them with
// acquire order and keep well within the last 32768 frames.
//
// Recording and playback substitution attach to this tap through a recorder
// and a playback source; until those services exist, none can be attached
// and play/record do nothing.
class AudioTap {
public:
    static constexpr uint64_t kRingFrames = 32768;

    double getSampleRate() const { return sampleRate; }
    unsigned getNumChannels() const { return numChannels; }
    uint64_t putIndex() const { return put0.load(std::memory_order_acquire); }
    // Frames outside what the ring holds read as 0.
    void read(unsigned channel, float* dest, uint64_t startFrame, uint64_t count) const;
    void addReader() { readers.fetch_add(1, std::memory_order_relaxed); }
    void removeReader() { readers.fetch_sub(1, std::memory_order_relaxed); }
    unsigned getMaxBlockFrames() const { return maxBlockFrames; }

    // Audio thread.
    bool hasPlayback() const { return false; }
    bool hasRecorder() const { return false; }
    bool play(float* const* channels, unsigned count, unsigned frames);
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
    uint32_t maxBlockFrames = 0;
};

} // namespace zr
