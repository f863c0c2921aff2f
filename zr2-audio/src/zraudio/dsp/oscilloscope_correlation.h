#pragma once

#include "zraudio/dsp/circular_buffer.h"
#include "zraudio/dsp/fft/real_fft.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace zr {

// Where the newest window best matches the reference: a lag in samples
// (with a fraction) and how sure the match is, 0 to 1.
struct CorrResult {
    float lag = 0.0f;
    float confidence = 0.0f;
};

// The buffers, transform and tracking state of the oscilloscope's
// correlation sync. The UI thread fills the windows and keeps the reference
// position; a pool job correlates them while `busy` is set, and only then
// owns the transform buffers.
class OscilloscopeCorrelation {
public:
    static constexpr int kDefaultSize = 8192;
    // Matches at least this sure move the display.
    static constexpr float kMinConfidence = 0.55f;

    // What preparing the windows found.
    struct Windows {
        enum class State { NotEnoughData, ReferenceTaken, Ready } state = State::NotEnoughData;
        uint64_t start = 0; // stream index of the newest window's first sample
        int size = 0;
        int maxLag = 0;
        float fraction = 0.0f;
    };

    OscilloscopeCorrelation();

    // Sizes every buffer and the transform for n; drops the reference.
    void resize(int n);
    // Applies the requested size, then copies the newest window and the
    // reference window from ring, or takes the reference when there is none.
    Windows prepare(dsp::CircularBuffer const& ring);
    // Cross-correlates current against reference over lags 0 .. maxLag - 1;
    // fraction is the reference position's part below a whole sample.
    CorrResult correlate(const float* current, const float* reference, int n, int maxLag, float fraction);
    // Follows the reference to where the match puts it, or re-anchors it at
    // the newest window when the match is weak.
    void apply(uint64_t windowStart, CorrResult const& result);

    std::vector<float> current, reference;
    dsp::RealFFT fft;
    std::vector<float> windowedCurrent, windowedReference;
    std::vector<float> spectrumCurrent, spectrumReference;
    std::vector<float> crossSpectrum, correlationOut;
    std::vector<float> window;
    int size = 0;
    double referencePos = 0.0;
    bool hasReference = false;
    int requestedSize = kDefaultSize;
    std::atomic<int32_t> displayStart{0};
    std::atomic<bool> busy{false};

private:
    void publishDisplayStart(double position);
    void weightCrossSpectrum(int n);
    float refineFraction(const float* current, const float* reference, int n, int lag, float fraction) const;
};

} // namespace zr
