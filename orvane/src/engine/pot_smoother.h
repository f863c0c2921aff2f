#pragma once

#include <cstdint>
#include <vector>

namespace zra {
struct ProcessContext;
}

namespace kvsmooth {

// Turns block-rate parameter values into per-sample control signals at the
// working rate: a straight line between the host record's values at the
// start and end of each block, rounded by a one-pole low-pass with a
// per-parameter time constant, like a real potentiometer being turned.
// Parameters at rest are read as one current value; only moving ones are
// filled into buffers. Audio thread only, except registration and sizing,
// which the owner does while no block runs.
template <int N>
class PotSmoother {
public:
    // Appends parameter index to the smoothed set; smoothMs is the time the
    // parameter's knob takes to settle, a third of which is the time constant.
    void add(int index, double smoothMs);

    // Recomputes every coefficient for a new working rate.
    void setRate(double workRateHz);

    // Grows every registered buffer to hold at least samples (never shrinks).
    void reserve(uint32_t samples);

    // Reads the host records of the block and lays out each parameter's
    // line, marking the parameters that move.
    void beginBlock(zra::ProcessContext& ctx, uint32_t frames);

    // Holds every registered parameter at values[index] (no line) and runs
    // the same priming and ramp-list logic as beginBlock.
    void beginFixed(const float* values);

    // Fills the buffers of the moving parameters for frames host samples of
    // factor working-rate samples each; the line advances once per host
    // sample while the low-pass runs at the working rate.
    void fillRamps(uint32_t frames, uint32_t factor);

    // Skipped block: every value lands on its line at once.
    void snap();

    double read(int index, uint32_t sample) const { return ramping[index] ? buffers[index][sample] : current[index]; }

    int ids[N] = {};
    int count = 0;
    double tau[N] = {};
    double coef[N] = {};
    double current[N] = {};
    double rampValue[N] = {};
    double rampStep[N] = {};
    bool ramping[N] = {};
    int rampList[N] = {};
    int rampCount = 0;
    bool primed = false;
    std::vector<double> buffers[N];
    uint32_t capacity = 0;

private:
    void finishBegin();
};

extern template class PotSmoother<43>;

} // namespace kvsmooth
