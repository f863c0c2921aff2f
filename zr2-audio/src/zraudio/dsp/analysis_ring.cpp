/*
 * Feeds the single-writer sample ring, bounding each sample before it is stored.
 */
#include "zraudio/dsp/analysis_ring.h"

#include <algorithm>
#include <cmath>

namespace zr::dsp {

float sanitiseSample(float sample) {
    // std::clamp passes NaN through because its comparisons fail, so NaN needs its own test.
    if (std::isnan(sample)) return 0.0f;
    return std::clamp(sample, -1000.0f, 1000.0f);
}

void AnalysisRing::append(const float* samples, uint32_t count) {
    float chunk[kChunk];
    uint64_t position = put.load(std::memory_order_relaxed);
    for (uint32_t done = 0; done < count;) {
        const uint32_t n = std::min(kChunk, count - done);
        for (uint32_t i = 0; i < n; ++i) chunk[i] = sanitiseSample(samples[done + i]);
        for (uint32_t i = 0; i < n; ++i) items[(position + i) & kMask] = chunk[i];
        position += n;
        done += n;
        // Published after each chunk is stored, so a reader never counts samples that are not
        // there yet.
        put.store(position, std::memory_order_release);
    }
}

} // namespace zr::dsp
