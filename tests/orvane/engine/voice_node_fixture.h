#pragma once

// An engine prepared for driving single voice nodes directly: the panel
// values are placed in the smoother as still values and the node's input
// lines are filled by the test.

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/orvane_dsp.h"
#include "engine/orvane_dsp_impl.h"
#include "zra/core/process_setup.h"

namespace voicetest {

class NodeRig {
public:
    static constexpr uint32_t kBlock = 1024;

    explicit NodeRig(double hostRateHz = 44100.0, int factor = 1) : dsp(std::make_unique<orvane::OrvaneDSP>()) {
        zra::ProcessSetup setup;
        setup.sampleRate = hostRateHz;
        setup.maxBlockFrames = kBlock;
        dsp->prepare(setup);
        d().setFactor(factor);
        d().circuits.reset(d().workRate);
        // Every switch off (reset leaves them at an impossible value so that
        // the first block sees them change) and every knob still.
        for (int i = 0; i < orvane::kNumParams; ++i) {
            d().smoother.ramping[i] = false;
            d().stepped[i] = 0;
        }
        d().busConductanceVaries = false;
    }

    orvane::OrvaneDSP::Impl& d() { return dsp->impl(); }
    double rate() { return d().workRate; }

    void setKnob(int index, double value) { d().smoother.current[index] = value; }
    void setSwitch(int index, int value) { d().stepped[index] = value; }

    // Runs nodeVcf over `input` (volts at the filter input), block by block,
    // with the other lines held at the given values. Returns the output.
    std::vector<double> runFilter(const std::vector<double>& input, double envVolts, double lfo, int key,
                                  const std::vector<double>* lfoLine = nullptr) {
        std::vector<double> out(input.size());
        orvane::OrvaneDSP::Impl& e = d();
        for (size_t pos = 0; pos < input.size(); pos += kBlock) {
            const uint32_t n = static_cast<uint32_t>(std::min<size_t>(kBlock, input.size() - pos));
            for (uint32_t i = 0; i < n; ++i) {
                e.mixBuf[i] = input[pos + i];
                e.filterEnvBuf[i] = envVolts;
                e.lfoBuf[i] = lfoLine ? (*lfoLine)[pos + i] : lfo;
                e.keyBuf[i] = key;
            }
            e.nodeVcf(0, n);
            for (uint32_t i = 0; i < n; ++i)
                out[pos + i] = e.mixBuf[i];
        }
        return out;
    }

    // Runs nodeVca over `input` with the amplifier envelope line at ampEnv.
    std::vector<double> runAmp(const std::vector<double>& input, double ampEnv) {
        std::vector<double> out(input.size());
        orvane::OrvaneDSP::Impl& e = d();
        for (size_t pos = 0; pos < input.size(); pos += kBlock) {
            const uint32_t n = static_cast<uint32_t>(std::min<size_t>(kBlock, input.size() - pos));
            for (uint32_t i = 0; i < n; ++i) {
                e.mixBuf[i] = input[pos + i];
                e.ampEnvBuf[i] = ampEnv;
            }
            e.nodeVca(0, n);
            for (uint32_t i = 0; i < n; ++i)
                out[pos + i] = e.mixBuf[i];
        }
        return out;
    }

    // Runs nodeEnv over a gate line; returns the amplifier and filter lines.
    void runEnv(const std::vector<double>& gate, std::vector<double>& amp, std::vector<double>& filter) {
        amp.assign(gate.size(), 0.0);
        filter.assign(gate.size(), 0.0);
        orvane::OrvaneDSP::Impl& e = d();
        for (size_t pos = 0; pos < gate.size(); pos += kBlock) {
            const uint32_t n = static_cast<uint32_t>(std::min<size_t>(kBlock, gate.size() - pos));
            for (uint32_t i = 0; i < n; ++i)
                e.gateBuf[i] = gate[pos + i];
            e.nodeEnv(0, n);
            for (uint32_t i = 0; i < n; ++i) {
                amp[pos + i] = e.ampEnvBuf[i];
                filter[pos + i] = e.filterEnvBuf[i];
            }
        }
    }

private:
    std::unique_ptr<orvane::OrvaneDSP> dsp;
};

// Deterministic white noise of the given peak.
inline std::vector<double> noise(size_t n, double peak) {
    std::vector<double> v(n);
    uint64_t s = 0x9E3779B97F4A7C15ull;
    for (size_t i = 0; i < n; ++i) {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        v[i] = peak * ((s >> 11) * (2.0 / 9007199254740992.0) - 1.0);
    }
    return v;
}

// RMS frequency of a signal (of its part after `skip`): for low-passed
// white noise it scales with the cutoff.
inline double rmsFrequency(const std::vector<double>& v, size_t skip, double rateHz) {
    double mean = 0.0;
    for (size_t i = skip; i < v.size(); ++i)
        mean += v[i];
    mean /= double(v.size() - skip);
    double power = 0.0, slope = 0.0;
    for (size_t i = skip + 1; i < v.size(); ++i) {
        power += (v[i] - mean) * (v[i] - mean);
        slope += (v[i] - v[i - 1]) * (v[i] - v[i - 1]);
    }
    return rateHz / (2.0 * M_PI) * std::sqrt(slope / power);
}

// AC level (standard deviation) after `skip`.
inline double acLevel(const std::vector<double>& v, size_t skip) {
    double mean = 0.0;
    for (size_t i = skip; i < v.size(); ++i)
        mean += v[i];
    mean /= double(v.size() - skip);
    double power = 0.0;
    for (size_t i = skip; i < v.size(); ++i)
        power += (v[i] - mean) * (v[i] - mean);
    return std::sqrt(power / double(v.size() - skip));
}

} // namespace voicetest
