#pragma once

#include <atomic>
#include <cstdint>

namespace zr::dsp {

// Clears NaN and keeps a runaway signal within ±1000, so one bad block
// cannot poison a spectrum.
float sanitiseSample(float sample);

// Mono history for an analysis worker: sample p sits at p mod 2^18. One
// writer appends and publishes each chunk with a release store of the put
// index; the worker loads it with acquire order and reads the samples just
// behind it. Four times the largest FFT, so the writer stays clear of them.
struct AnalysisRing {
    static constexpr uint64_t kSize = uint64_t(1) << 18;
    static constexpr uint64_t kMask = kSize - 1;
    static constexpr uint32_t kChunk = 256;

    // Appends sanitised samples in chunks of at most 256; never allocates.
    void append(const float* samples, uint32_t count);
    float at(uint64_t index) const { return items[index & kMask]; }
    uint64_t written() const { return put.load(std::memory_order_acquire); }

    float items[kSize] = {};
    std::atomic<uint64_t> put{0};
};

} // namespace zr::dsp
