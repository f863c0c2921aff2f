#include "zra/core/audio_tap.h"

namespace zr {

void AudioTap::read(unsigned channel, float* dest, uint64_t startFrame, uint64_t count) const {
    const float* ring = (channel & 1) ? ring1 : ring0;
    const uint64_t end = ((channel & 1) ? put1 : put0).load(std::memory_order_acquire);
    const uint64_t oldest = end >= kRingFrames ? end - kRingFrames : 0;
    for (uint64_t k = 0; k < count; ++k) {
        const uint64_t frame = startFrame + k;
        dest[k] = (frame < oldest || frame >= end) ? 0.0f : ring[frame % kRingFrames];
    }
}

bool AudioTap::play(float* const*, unsigned, unsigned) {
    return false;
}

void AudioTap::record(const float* const*, unsigned, unsigned) {}

namespace {

void writeRing(float* ring, std::atomic<uint64_t>& put, const float* samples, unsigned frames) {
    const uint64_t start = put.load(std::memory_order_relaxed);
    for (unsigned k = 0; k < frames; ++k)
        ring[(start + k) % AudioTap::kRingFrames] = samples[k];
    put.store(start + frames, std::memory_order_release);
}

} // namespace

void AudioTap::write(const float* const* channels, unsigned count, unsigned frames) {
    if (channels == nullptr || count == 0 || frames == 0) return;
    writeRing(ring0, put0, channels[0], frames);
    writeRing(ring1, put1, channels[count < 2 ? 0 : 1], frames);
}

} // namespace zr
