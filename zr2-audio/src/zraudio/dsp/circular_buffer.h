#pragma once

#include <atomic>
#include <cstdint>

namespace zr::dsp {

// The newest 65536 samples of a stream: sample k sits in slot k mod 65536.
// One writer fills a slot, then publishes it by a release increment of the
// count; readers load the count with acquire order and read below it,
// accepting that slots older than the last 65536 samples get overwritten.
struct CircularBuffer {
    static constexpr uint64_t kSize = 65536;

    void push(float sample) {
        const uint64_t n = count.load(std::memory_order_relaxed);
        items[n % kSize] = sample;
        count.store(n + 1, std::memory_order_release);
    }
    uint64_t written() const { return count.load(std::memory_order_acquire); }
    // The oldest index still held when `written` samples have been written.
    static uint64_t oldest(uint64_t written) { return written < kSize ? 0 : written - kSize; }
    float at(uint64_t index) const { return items[index % kSize]; }

    float items[kSize] = {};
    std::atomic<uint64_t> count{0};
};

} // namespace zr::dsp
