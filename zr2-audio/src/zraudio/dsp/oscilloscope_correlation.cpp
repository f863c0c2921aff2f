/*
 * Tracks one feature of a periodic signal by measuring how far the newest window is shifted
 * against a remembered reference window. A step runs prepare, correlate and apply in that order:
 * prepare copies both windows out of the ring, correlate finds the lag through a weighted cross
 * spectrum, and apply turns the lag into the next reference position. The members hold the scratch
 * buffers between these calls, so two steps must not overlap.
 */
#include "zraudio/dsp/oscilloscope_correlation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zr {

namespace {

// Indices that the ring has already overwritten, or has not reached yet, read as silence, so a
// stale reference position still yields a full window.
void copyWindow(dsp::CircularBuffer const& ring, uint64_t written, uint64_t first, float* out, int n) {
    const uint64_t oldest = dsp::CircularBuffer::oldest(written);
    for (int i = 0; i < n; ++i) {
        const uint64_t index = first + uint64_t(i);
        out[i] = index >= oldest && index < written ? ring.at(index) : 0.0f;
    }
}

float energy(const float* in, const float* window, float* out, int n) {
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) {
        out[i] = in[i] * window[i];
        sum += out[i] * out[i];
    }
    return sum;
}

} // namespace

OscilloscopeCorrelation::OscilloscopeCorrelation() {
    resize(kDefaultSize);
}

// The window is a symmetric Hann taper that is zero at both ends. Dividing by n - 1 means n must
// be above 1.
void OscilloscopeCorrelation::resize(int n) {
    fft.init(uint32_t(n), dsp::FFTEngine::Auto);
    for (std::vector<float>* buffer : {&current, &reference, &windowedCurrent, &windowedReference, &spectrumCurrent,
                                       &spectrumReference, &crossSpectrum, &correlationOut, &window})
        buffer->assign(size_t(n), 0.0f);
    for (int i = 0; i < n; ++i)
        window[size_t(i)] = float(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / double(n - 1)));
    size = n;
    hasReference = false;
}

void OscilloscopeCorrelation::publishDisplayStart(double position) {
    // Only the low 32 bits of the stream index are kept, so the published value wraps on long
    // streams.
    displayStart.store(int32_t(uint32_t(uint64_t(std::llround(position)))), std::memory_order_release);
}

OscilloscopeCorrelation::Windows OscilloscopeCorrelation::prepare(dsp::CircularBuffer const& ring) {
    Windows windows;
    if (requestedSize != size) resize(requestedSize);
    const uint64_t written = ring.written();
    const int n = size;
    if (written < uint64_t(n)) return windows;
    windows.start = written - uint64_t(n);
    // The first pass only records where the newest window starts. Matching begins on a later call,
    // and a resize brings this branch back because it drops the reference.
    if (!hasReference) {
        referencePos = double(windows.start);
        hasReference = true;
        publishDisplayStart(referencePos);
        windows.state = Windows::State::ReferenceTaken;
        return windows;
    }
    const int64_t rounded = std::llround(referencePos);
    copyWindow(ring, written, windows.start, current.data(), n);
    copyWindow(ring, written, uint64_t(rounded), reference.data(), n);
    windows.state = Windows::State::Ready;
    windows.size = n;
    windows.maxLag = n / 2;
    // Rounding to nearest keeps the fraction within half a sample: position 1000.75 copies from
    // 1001 and leaves -0.25.
    windows.fraction = float(referencePos - double(rounded));
    return windows;
}

// A window start of 5000 with lag 12.25 moves the reference to 5012.25. On a weak match the
// reference still moves to the newest window, but nothing is published, so the display holds its
// last position.
void OscilloscopeCorrelation::apply(uint64_t windowStart, CorrResult const& result) {
    if (result.confidence >= kMinConfidence) {
        referencePos = double(windowStart) + double(result.lag);
        publishDisplayStart(referencePos);
    } else {
        referencePos = double(windowStart);
    }
}

// Whitens the cross spectrum towards its phase, keeping a little of the
// magnitude so that noise bins do not weigh as much as the signal's.
void OscilloscopeCorrelation::weightCrossSpectrum(int n) {
    const int half = n / 2;
    float* re = crossSpectrum.data();
    float* im = re + half;
    double sum = 0.0;
    for (int k = 2; k < half; ++k) sum += std::hypot(re[k], im[k]);
    const float mean = half > 2 ? float(sum / double(half - 2)) : 0.0f;
    // The floor damps bins that are weak against the mean. With mean 4 it is 1, so magnitude 4
    // scales to 0.8 and magnitude 0.25 to 0.2. The tiny constant prevents a division by zero when
    // the spectrum is empty.
    const float floor = 0.25f * mean + 1e-20f;
    for (int k = 2; k < half; ++k) {
        const float scale = 1.0f / (floor + std::hypot(re[k], im[k]));
        re[k] *= scale;
        im[k] *= scale;
    }
}

// Least-squares shift of the current window against the (fractionally
// placed) reference around the lag, within one sample either way.
float OscilloscopeCorrelation::refineFraction(const float* a, const float* b, int n, int h, float f) const {
    if (h + 2 >= n) return 0.0f;
    double eg = 0.0, gg = 0.0;
    // These bounds keep b[j - 1], b[j + 1] and a[h + j + 1] inside the n samples.
    for (int j = 1; j <= n - h - 2; ++j) {
        const float ref = f >= 0.0f ? b[j] + f * (b[j + 1] - b[j]) : b[j] + f * (b[j] - b[j - 1]);
        const double e = double(ref - a[h + j]);
        const double g = double(a[h + j + 1] - a[h + j - 1]) / 2.0;
        eg += e * g;
        gg += g * g;
    }
    // Dividing the error-slope product by the squared slope gives the shift that best explains the
    // difference. A flat window has no slope and yields 0.
    const double d = gg > 0.0 ? eg / gg : 0.0;
    return float(std::clamp(d, -1.0, 1.0));
}

CorrResult OscilloscopeCorrelation::correlate(const float* a, const float* b, int n, int maxLag, float fraction) {
    const float energyA = energy(a, window.data(), windowedCurrent.data(), n);
    const float energyB = energy(b, window.data(), windowedReference.data(), n);
    // Near silence returns lag 0 with confidence 0, which makes apply re-anchor the reference.
    if (energyA / float(n) < 1e-6f || energyB / float(n) < 1e-6f) return {};
    const int half = n / 2;
    fft.forward(windowedCurrent.data(), spectrumCurrent.data(), spectrumCurrent.data() + half);
    fft.forward(windowedReference.data(), spectrumReference.data(), spectrumReference.data() + half);
    const float* xr = spectrumCurrent.data();
    const float* xi = xr + half;
    const float* yr = spectrumReference.data();
    const float* yi = yr + half;
    float* zr = crossSpectrum.data();
    float* zi = zr + half;
    zr[0] = zi[0] = zr[1] = zi[1] = 0.0f;
    // Multiplying by the conjugate of the reference spectrum puts the peak at the lag where a[lag
    // + j] lines up with b[j], the same convention refineFraction uses.
    for (int k = 2; k < half; ++k) {
        zr[k] = xr[k] * yr[k] + xi[k] * yi[k];
        zi[k] = xi[k] * yr[k] - xr[k] * yi[k];
    }
    weightCrossSpectrum(n);
    fft.inverse(zr, zi, correlationOut.data(), 1.0f / float(n));

    const float* r = correlationOut.data();
    const int lags = std::min(maxLag, n);
    float peak = -INFINITY, total = 0.0f;
    int lag = 0;
    for (int j = 0; j < lags; ++j) {
        if (r[j] > peak) peak = r[j], lag = j;
        total += std::fabs(r[j]);
    }
    // A nearly as strong peak at a smaller lag wins: it is the same feature
    // one period earlier.
    if (peak > 0.0f && lag > 1)
        for (int j = 1; j < lag; ++j)
            if (r[j] >= 0.7f * peak && r[j] > r[j - 1] && r[j] >= r[j + 1]) {
                lag = j;
                peak = r[j];
                break;
            }
    CorrResult result;
    result.lag = float(lag) + refineFraction(a, b, n, lag, fraction);
    // Confidence compares the chosen peak with the mean magnitude over the searched lags: peak 0.5
    // and mean 0.1 give 0.8.
    result.confidence = peak > 0.0f && lags > 0 ? std::max(1.0f - (total / float(lags)) / peak, 0.0f) : 0.0f;
    return result;
}

} // namespace zr
