#pragma once

#include <cstdint>

namespace kvdsp {

// Minimum-phase band-limited impulse at PointsPerSample points per sample,
// 4161 points for the default design: a Blackman-windowed sinc with its
// cutoff at CutoffPerTenThousand / 10000 of the sample rate, made minimum
// phase through its real cepstrum and placed so that its step is half way at
// point 4 * PointsPerSample. Summing to PointsPerSample. Computed once per
// process (thread-safe) on first use.
template <int ZeroCrossings, int CutoffPerTenThousand, int PointsPerSample>
struct MinPhaseKernel {
    static constexpr int kLength = (2 * ZeroCrossings + 1) * PointsPerSample + 1;
    static const double* kH();
};

// The band-limited unit step integrated from the kernel. Point p lies at
// p / PointsPerSample - 4 samples from the ideal transition.
template <int ZeroCrossings, int CutoffPerTenThousand, int PointsPerSample>
class MinBlepTableT {
public:
    using Kernel = MinPhaseKernel<ZeroCrossings, CutoffPerTenThousand, PointsPerSample>;
    static constexpr int kLength = Kernel::kLength;

    // The process-wide table, built on first use (thread-safe).
    static const MinBlepTableT& instance();

    // Catmull-Rom interpolation of the step at fractional table position.
    double stepAt(double position) const;

    double step[kLength];

private:
    MinBlepTableT();
};

using MinBlepTable = MinBlepTableT<32, 4375, 64>;

// One output with band-limited steps: a naive level stream delayed by 4
// samples plus the pending corrections of the steps inserted into it.
class BlepChannelT {
public:
    static constexpr int kSize = 65;
    static constexpr int kDelay = 4;  // samples between a naive level and its output

    void reset(double level);

    // Adds a step of height at position (0 = start of this sample, 1 = its
    // end); call before output() of the same sample.
    void insertStep(double height, double position);

    // Writes this sample's naive level and returns the corrected output.
    double output(double level);

    double ring[kSize] = {};
    double residual[kSize] = {};
    int32_t writeIndex = 0;  // kept modulo kSize so it cannot overflow
};

extern template struct MinPhaseKernel<32, 4375, 64>;
extern template class MinBlepTableT<32, 4375, 64>;

} // namespace kvdsp
