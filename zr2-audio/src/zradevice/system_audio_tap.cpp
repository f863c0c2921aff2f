/*
 * Moves stereo float audio from one producer thread to one consumer thread through a ring, without
 * locks. The push calls share one copy loop that advances written, read advances readCount, and
 * each side stores only its own counter. The counters are not wrapped to the ring size, so their
 * difference is the fill level.
 */
#include "zradevice/system_audio_tap.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace zr {

void SystemAudioTap::setIgnoredClient(char const* name) {
    std::snprintf(ignored, sizeof ignored, "%s", name ? name : "");
}

template <typename Get> void SystemAudioTap::push(uint32_t frames, Get&& get) {
    uint64_t const w = written.load(std::memory_order_relaxed);
    // Acquire pairs with the release store in read, so a slot is reused only after it was copied
    // out. With w at 20000 and readCount at 4000, 384 frames are free.
    uint64_t const space = kRingFrames - (w - readCount.load(std::memory_order_acquire));
    uint32_t const n = uint32_t(std::min<uint64_t>(frames, space));
    for (uint32_t k = 0; k < n; ++k) {
        uint32_t const pos = uint32_t((w + k) & (kRingFrames - 1));
        get(k, ring[0][pos], ring[1][pos]);
    }
    written.store(w + n, std::memory_order_release);
}

void SystemAudioTap::pushPlanar(float const* left, float const* right, uint32_t frames) {
    if (!left) return;
    float const* r = right ? right : left;
    push(frames, [&](uint32_t k, float& l, float& rr) {
        l = left[k];
        rr = r[k];
    });
}

void SystemAudioTap::pushInterleaved(float const* samples, uint32_t stride, uint32_t frames) {
    if (!samples) return;
    // A stride of 0 counts as 1, which copies the single channel to both sides; channels past the
    // second are skipped.
    uint32_t const s = stride ? stride : 1;
    uint32_t const second = s > 1 ? 1 : 0;
    push(frames, [&](uint32_t k, float& l, float& r) {
        l = samples[size_t(k) * s];
        r = samples[size_t(k) * s + second];
    });
}

void SystemAudioTap::read(float* const* dest, uint32_t channelCount, uint32_t frames) {
    uint64_t const r = readCount.load(std::memory_order_relaxed);
    uint64_t const available = written.load(std::memory_order_acquire) - r;
    uint32_t const n = uint32_t(std::min<uint64_t>(available, frames));
    for (uint32_t j = 0; dest && j < channelCount; ++j) {
        float const* src = ring[j % 2];
        for (uint32_t k = 0; k < n; ++k) dest[j][k] = src[(r + k) & (kRingFrames - 1)];
        if (n < frames) std::memset(dest[j] + n, 0, (frames - n) * sizeof(float));
    }
    readCount.store(r + n, std::memory_order_release);
}

} // namespace zr
