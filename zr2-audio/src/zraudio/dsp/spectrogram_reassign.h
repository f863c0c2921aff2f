#pragma once

#include <cstdint>
#include <vector>

namespace zr {

// Buffers of the reassigned spectrogram: windows, frames and transforms, the
// per-bin offsets and the accumulator of rows still open to later frames.
struct SpectrogramReassignScratch {
    std::vector<float> derivativeWindow;
    std::vector<float> timeWindow;
    double noiseBandwidth = 1.0;
    std::vector<float> derivativeFrame, timeFrame;
    std::vector<float> derivativeSpectrum, timeSpectrum;
    std::vector<float> frequencyOffsets, timeOffsets;
    // accumulatorRows × width × 2 powers, by row, column, channel.
    std::vector<float> accumulator;
    int accumulatorRows = 0;
    int width = 0;
    int halfSpan = 0;
    int64_t frameCounter = 0;
    int builtLength = 0;
};

} // namespace zr
