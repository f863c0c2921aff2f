#pragma once

#include <cstdint>

namespace zr {

// Average frame duration over the last 120 frames.
class FrameRate {
public:
    static constexpr int kSamples = 120;

    void frame(double dt);
    // Frames per second from the average; 0 while the average is not positive.
    double fps() const { return average > 0.0 ? 1.0 / average : 0.0; }

    double samples[kSamples] = {};
    double sum = 0.0;
    double average = 1.0 / 60.0;
    int32_t next = 0;
    int32_t count = 0;
};

} // namespace zr
