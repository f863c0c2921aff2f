/*
 * Moves frames from an audio source to a visualizer's client, keeping its own read position
 * against the source's put index. A poll checks the rate, restarts and reads nothing if the rate
 * is new, and otherwise drains up to the put index it sampled. The source's reader count stays
 * balanced because the destructor also goes through setSource.
 */
#include "zraudio/widgets/visualizer_feed.h"

#include "zraudio/device/audio_listener.h"
#include "zraudio/device/audio_listener_registry.h"
#include "zraudio/device/visualizer_audio_source.h"

#include <algorithm>

namespace zr {

VisualizerFeed::~VisualizerFeed() {
    setSource(nullptr);
}

bool VisualizerFeed::isValidRate(double rate) {
    return rate > 0.0 && rate < 10'000'000.0;
}

void VisualizerFeed::setSource(VisualizerAudioSource* newSource) {
    if (newSource == source) return;
    if (source != nullptr) source->removeReader();
    source = newSource;
    started = false;
    if (source != nullptr) source->addReader();
}

void VisualizerFeed::poll(VisualizerFeedClient& client) {
    if (source == nullptr) return;
    const double rate = source->getSampleRate();
    if (!isValidRate(rate)) {
        started = false;
        return;
    }
    if (!started || rate != sampleRate) {
        sampleRate = rate;
        started = true;
        readIndex = source->putIndex();
        client.onFeedRestart(rate);
        return;
    }
    // Unsigned distance: a put index that went back (the source was reset)
    // reads as a huge lag and skips to the newest frames like a stall.
    const uint64_t put = source->putIndex();
    // With put at 20000 and readIndex at 5000 the lag is 15000, so reading resumes at 11808.
    if (put - readIndex > kMaxLagFrames) readIndex = put - kMaxLagFrames;
    BufferView<float const> chunk;
    chunk.channels[0] = chunk0;
    chunk.channels[1] = chunk1;
    chunk.numChannels = 2;
    chunk.hasData = true;
    // The put index is not sampled again here, so a poll hands on at most 8192 frames, or eight
    // chunks. A lag of 2500 goes out as 1024, 1024 and 452.
    while (readIndex != put) {
        const uint64_t frames = std::min<uint64_t>(put - readIndex, kChunkFrames);
        source->read(0, chunk0, readIndex, frames);
        source->read(1, chunk1, readIndex, frames);
        readIndex += frames;
        chunk.numFrames = uint32_t(frames);
        client.onFeedChunk(chunk);
    }
}

void listenToRegistry(AudioListener& listener, AudioListenerRegistry& registry, bool input) {
    listener.removeFromManager();
    if (input) registry.addInputListener(&listener);
    else registry.addOutputListener(&listener);
}

} // namespace zr
