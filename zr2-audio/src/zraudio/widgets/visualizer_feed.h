#pragma once

#include "zradevice/buffer_view.h"

#include <cstdint>

namespace zr {

class AudioListener;
class AudioListenerRegistry;
class VisualizerAudioSource;

// Feeds a visualizer's listener from a device stream instead of a tap:
// detached from any registry first, then added to the input or output one.
void listenToRegistry(AudioListener& listener, AudioListenerRegistry& registry, bool input);

// What a visualizer widget does with the frames its feed reads.
class VisualizerFeedClient {
public:
    virtual ~VisualizerFeedClient() = default;
    // The feed (re)started reading at this rate; the frames before it are
    // never handed on.
    virtual void onFeedRestart(double sampleRate) = 0;
    // Two channels of the same frames, at most kChunkFrames of them.
    virtual void onFeedChunk(BufferView<float const> const& chunk) = 0;
};

// One visualizer's read position in an audio source. Polled once per UI
// frame: it hands on what arrived since the last poll in chunks, and after a
// stall skips ahead so that it never trails the source by more than
// kMaxLagFrames. UI thread only; holds one reader on its source.
class VisualizerFeed {
public:
    static constexpr uint32_t kChunkFrames = 1024;
    static constexpr uint64_t kMaxLagFrames = 8192;

    VisualizerFeed() = default;
    ~VisualizerFeed();
    VisualizerFeed(const VisualizerFeed&) = delete;
    VisualizerFeed& operator=(const VisualizerFeed&) = delete;

    // Above 0 and below 10 MHz (NaN is not).
    static bool isValidRate(double rate);

    // Moves the feed's reader to source; the next poll restarts. Nothing
    // happens when source is the one held.
    void setSource(VisualizerAudioSource* newSource);
    void poll(VisualizerFeedClient& client);

    VisualizerAudioSource* source = nullptr;
    uint64_t readIndex = 0;
    double sampleRate = 0.0;
    bool started = false;
    float chunk0[kChunkFrames] = {};
    float chunk1[kChunkFrames] = {};
};

} // namespace zr
