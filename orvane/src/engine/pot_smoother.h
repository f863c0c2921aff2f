#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "zra/core/process_context.h"

namespace kvsmooth {

// Smooths host parameter values into working-rate control signals. Within a
// block each value ramps linearly from its start to its end value, and that
// ramp is passed through a one-pole low-pass (own time constant per
// parameter) so knob moves sound like turning a pot. Only parameters still
// in motion get a per-sample buffer; settled ones are read from `current`.
// add, setRate and reserve happen on the owner's thread between blocks; the
// rest runs on the audio thread.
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

    // Writes frames * factor working-rate samples for every moving parameter.
    // The linear target steps once every `factor` samples (once per host
    // sample); the low-pass updates on every working-rate sample.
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

// Definitions follow: the smoother is sized at compile time by its user.


template <int N>
inline void PotSmoother<N>::add(int index, double smoothMs) {
    if (count >= N || index < 0 || index >= N) return;
    ids[count++] = index;
    tau[index] = smoothMs * 0.001 / 3.0;
}

template <int N>
inline void PotSmoother<N>::setRate(double workRateHz) {
    for (int k = 0; k < count; ++k) {
        int i = ids[k];
        coef[i] = tau[i] > 0 ? 1.0 - std::exp(-1.0 / (workRateHz * tau[i])) : 1.0;
    }
}

template <int N>
inline void PotSmoother<N>::reserve(uint32_t samples) {
    if (capacity >= samples) return;
    for (int k = 0; k < count; ++k) buffers[ids[k]].assign(samples, 0.0);
    capacity = samples;
}

template <int N>
inline void PotSmoother<N>::beginBlock(zra::ProcessContext& ctx, uint32_t frames) {
    if (count == 0) {
        primed = true;
        rampCount = 0;
        return;
    }
    for (int k = 0; k < count; ++k) {
        int i = ids[k];
        rampStep[i] = 0.0;
        if (ctx.smoothing == nullptr || static_cast<uint32_t>(i) >= ctx.numParams) {
            // A context without smoothing records holds the plain values.
            if (ctx.blockValues != nullptr && static_cast<uint32_t>(i) < ctx.numParams) rampValue[i] = ctx.blockValues[i];
            continue;
        }
        zra::ParamSmoothing& r = ctx.smoothing[i];
        if (r.jump) {
            r.current = r.target;
            rampValue[i] = r.current;
        } else if (r.current == r.target || frames == 0) {
            rampValue[i] = r.current;
        } else {
            if (frames != r.cachedFrames) {
                r.cachedFactor = static_cast<float>(std::exp(-static_cast<double>(frames) * r.rate));
                r.cachedFrames = frames;
            }
            float h = r.target - (r.target - r.current) * r.cachedFactor;
            if (std::fabs(r.target - h) <= r.epsilon || h == r.current) h = r.target;
            rampValue[i] = r.current;
            rampStep[i] = (h - r.current) / static_cast<float>(frames);
            r.current = h;
        }
    }
    finishBegin();
}

template <int N>
inline void PotSmoother<N>::beginFixed(const float* values) {
    for (int k = 0; k < count; ++k) {
        int i = ids[k];
        rampValue[i] = values[i];
        rampStep[i] = 0.0;
    }
    finishBegin();
}

template <int N>
inline void PotSmoother<N>::finishBegin() {
    if (!primed) {
        for (int k = 0; k < count; ++k) current[ids[k]] = rampValue[ids[k]];
        primed = true;
    }
    rampCount = 0;
    for (int k = 0; k < count; ++k) {
        int i = ids[k];
        // Treat a value within a relative 1e-9 of its target as settled;
        // otherwise the exponential approach would keep it "moving" forever.
        bool moving = coef[i] < 1.0 &&
                      (rampStep[i] != 0.0 || std::fabs(rampValue[i] - current[i]) > (std::fabs(rampValue[i]) + 1.0) * 1e-9);
        ramping[i] = moving;
        if (moving) {
            rampList[rampCount++] = i;
        } else {
            current[i] = rampValue[i];
        }
    }
}

template <int N>
inline void PotSmoother<N>::fillRamps(uint32_t frames, uint32_t factor) {
    uint32_t total = frames * factor;
    if (total > capacity) total = capacity;
    for (int k = 0; k < rampCount; ++k) {
        int i = rampList[k];
        double* out = buffers[i].data();
        double c = coef[i];
        double value = current[i];
        double line = rampValue[i];
        uint32_t phase = 0;
        for (uint32_t m = 0; m < total; ++m) {
            value += c * (line - value);
            out[m] = value;
            if (++phase == factor) {
                phase = 0;
                line += rampStep[i];
            }
        }
        current[i] = value;
        rampValue[i] = line;
    }
}

template <int N>
inline void PotSmoother<N>::snap() {
    for (int k = 0; k < count; ++k) {
        int i = ids[k];
        current[i] = rampValue[i];
        ramping[i] = false;
    }
    rampCount = 0;
}

} // namespace kvsmooth
