#include "zra/core/audio_tap.h"

#include "zradevice/buffer_view.h"
#include "zraudio/device/audio_block_sink.h"
#include "zraudio/file/audio_source.h"

#include <atomic>
#include <cstring>
#include <sched.h>

namespace zr {

namespace {

// Ring samples are stored and loaded as relaxed atomics: a reader that lags
// too far may see a newer frame in a slot, but never a torn or undefined
// value (plain moves on the usual targets).
float loadSample(const float& slot) {
    return std::atomic_ref<float>(const_cast<float&>(slot)).load(std::memory_order_relaxed);
}

void storeSample(float& slot, float value) {
    std::atomic_ref<float>(slot).store(value, std::memory_order_relaxed);
}

} // namespace

void AudioTap::read(unsigned channel, float* dest, uint64_t startFrame, uint64_t count) const {
    const float* ring = (channel & 1) ? ring1 : ring0;
    const uint64_t end = ((channel & 1) ? put1 : put0).load(std::memory_order_acquire);
    const uint64_t oldest = end >= kRingFrames ? end - kRingFrames : 0;
    for (uint64_t k = 0; k < count; ++k) {
        const uint64_t frame = startFrame + k;
        dest[k] = (frame < oldest || frame >= end) ? 0.0f : loadSample(ring[frame % kRingFrames]);
    }
}

bool AudioTap::play(float* const* channels, unsigned count, unsigned frames) {
    playing.store(1, std::memory_order_seq_cst);
    AudioSource* source = playback.load(std::memory_order_seq_cst);
    if (source != nullptr) {
        BufferView<float> view;
        view.numChannels = count < 2 ? count : 2;
        for (unsigned c = 0; c < view.numChannels; ++c)
            view.channels[c] = channels[c];
        view.numFrames = frames;
        view.hasData = true;
        source->getNextAudioBlock(view);
        for (unsigned c = 2; c < count; ++c)
            std::memset(channels[c], 0, frames * sizeof(float));
    }
    playing.store(0, std::memory_order_release);
    return source != nullptr;
}

void AudioTap::record(const float* const* channels, unsigned count, unsigned frames) {
    recording.store(1, std::memory_order_seq_cst);
    AudioBlockSink* sink = recorder.load(std::memory_order_seq_cst);
    if (sink != nullptr && count > 0) {
        BufferView<float const> view;
        view.channels[0] = channels[0];
        view.channels[1] = channels[count < 2 ? 0 : 1];
        view.numChannels = sink->sinkChannels() < 2 ? 1 : 2;
        view.numFrames = frames;
        view.hasData = true;
        sink->sinkBlock(view);
    }
    recording.store(0, std::memory_order_release);
}

namespace {

// The flag is raised before the pointer is read on the audio thread, and the
// pointer cleared before the flag is read here (both sequentially
// consistent), so once the flag reads 0 the old object is no longer in use.
void waitUntilLeft(std::atomic<uint8_t> const& busy) {
    while (busy.load(std::memory_order_seq_cst) != 0)
        sched_yield();
}

} // namespace

bool AudioTap::setRecorder(AudioBlockSink* sink) {
    recorder.store(sink, std::memory_order_seq_cst);
    if (sink == nullptr) waitUntilLeft(recording);
    return true;
}

bool AudioTap::setPlayback(AudioSource* source) {
    playback.store(source, std::memory_order_seq_cst);
    if (source == nullptr) waitUntilLeft(playing);
    return true;
}

namespace {

void writeRing(float* ring, std::atomic<uint64_t>& put, const float* samples, unsigned frames) {
    const uint64_t start = put.load(std::memory_order_relaxed);
    for (unsigned k = 0; k < frames; ++k)
        storeSample(ring[(start + k) % AudioTap::kRingFrames], samples[k]);
    put.store(start + frames, std::memory_order_release);
}

} // namespace

void AudioTap::write(const float* const* channels, unsigned count, unsigned frames) {
    if (channels == nullptr || count == 0 || frames == 0) return;
    writeRing(ring0, put0, channels[0], frames);
    writeRing(ring1, put1, channels[count < 2 ? 0 : 1], frames);
}

} // namespace zr
