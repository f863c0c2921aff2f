/*
 * Each frame is transformed three times, under the window, its slope and the window weighted by
 * time, and the ratios between the spectra give every bin a frequency and a time offset. The bin's
 * power is then added to an accumulator at the row and column those offsets point to. The
 * accumulator is a ring of rows indexed by the frame counter, so a row is written halfSpan frames
 * late, once no later frame can reach it. ensureReassignScratch has to run before
 * updateReassigned, because it sizes the buffers the other steps index without checks.
 */
#include "zraudio/dsp/analysis_window.h"
#include "zraudio/dsp/spectrogram_processor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zr {

namespace {

constexpr float kSilentPower = 1e-20f;
constexpr int kMaxHalfSpan = 64;

// Bin k of a packed spectrum of 2·half points: DC and Nyquist are real.
void packedBin(const float* spectrum, int half, int k, float& re, float& im) {
    re = k == half ? spectrum[half] : spectrum[k];
    // The real parts fill slots 0 to half - 1 and the imaginary parts follow; slot half holds the
    // Nyquist value where DC's imaginary part, always zero, would be.
    im = k == 0 || k == half ? 0.0f : spectrum[half + k];
}

void buildReassignWindows(SpectrogramReassignScratch& s, std::vector<float> const& w) {
    const int n = int(w.size());
    s.derivativeWindow.assign(size_t(n), 0.0f);
    s.timeWindow.assign(size_t(n), 0.0f);
    if (n >= 2) {
        // Central differences inside and one-sided ones at the two ends, where a neighbour is
        // missing.
        s.derivativeWindow[0] = w[1] - w[0];
        for (int k = 1; k + 1 < n; ++k) s.derivativeWindow[size_t(k)] = (w[size_t(k + 1)] - w[size_t(k - 1)]) / 2.0f;
        s.derivativeWindow[size_t(n - 1)] = w[size_t(n - 1)] - w[size_t(n - 2)];
    }
    double sum = 0.0, sumSquares = 0.0;
    for (int k = 0; k < n; ++k) {
        // Time counts from the middle of the window, so n = 4 weighs by -1.5, -0.5, 0.5 and 1.5,
        // and a time offset of 0 means the frame's centre.
        s.timeWindow[size_t(k)] = float((k - (n - 1) / 2.0) * w[size_t(k)]);
        sum += w[size_t(k)];
        sumSquares += double(w[size_t(k)]) * w[size_t(k)];
    }
    // The window's noise bandwidth in bins, 1 for a flat window. commitAccumRow divides by it,
    // because summing the bins a window spreads a line over counts its power that many times.
    s.noiseBandwidth = sum > 0.0 ? n * sumSquares / (sum * sum) : 1.0;
    for (auto* buffer : {&s.derivativeFrame, &s.timeFrame, &s.derivativeSpectrum, &s.timeSpectrum})
        buffer->resize(size_t(n));
    s.frequencyOffsets.resize(size_t(n / 2 + 1));
    s.timeOffsets.resize(size_t(n / 2 + 1));
    s.builtLength = n;
}

} // namespace

void SpectrogramProcessor::ProcessorThread::ensureReassignScratch(int n, double rate, bool reset) {
    if (!scratch) scratch = std::make_unique<SpectrogramReassignScratch>();
    SpectrogramReassignScratch& s = *scratch;
    const double rowSamples = std::max(rate * processor.rowInterval.load(), 1.0);
    // The rows half a frame covers, rounded up: n = 4096 at 48000 Hz with 1/600 s rows gives 2048
    // / 80 = 25.6, so 26. The upper clamp bounds the accumulator to 129 rows.
    const int halfSpan = std::clamp(int(std::ceil((n / 2) / rowSamples)), 1, kMaxHalfSpan);
    const int width = processor.bitmap.width;
    if (n != s.builtLength) {
        // The windows depend only on the length, but a new length also falls through to the reset
        // below. The member window must already hold n samples, as builtLength is taken from its
        // size.
        buildReassignWindows(s, window);
    } else if (!reset && width == s.width && halfSpan == s.halfSpan) {
        return;
    }
    s.halfSpan = halfSpan;
    s.accumulatorRows = 2 * halfSpan + 1;
    s.width = width;
    // Width and halfSpan fix the accumulator's layout, so sums kept across a change would land in
    // the wrong place. The frame counter restarts with the empty rows.
    s.accumulator.assign(size_t(s.accumulatorRows) * size_t(std::max(width, 0)) * 2, 0.0f);
    s.frameCounter = 0;
}

void SpectrogramProcessor::ProcessorThread::updateReassigned(int64_t start, int bins, double rate) {
    SpectrogramReassignScratch& s = *scratch;
    const int n = fftSize, half = n / 2;
    const float scale = 1.0f / float(n);
    for (int channel = 0; channel < 2; ++channel) {
        dsp::AnalysisRing const& ring = *processor.rings[channel];
        float* plain = frames[channel].data();
        for (int k = 0; k < n; ++k) {
            const float x = ring.at(uint64_t(start + k));
            plain[k] = x * window[size_t(k)];
            s.derivativeFrame[size_t(k)] = x * s.derivativeWindow[size_t(k)];
            s.timeFrame[size_t(k)] = x * s.timeWindow[size_t(k)];
        }
        float* xw = spectra[channel].data();
        float* xd = s.derivativeSpectrum.data();
        float* xt = s.timeSpectrum.data();
        fft.forward(plain, xw, xw + half);
        fft.forward(s.derivativeFrame.data(), xd, xd + half);
        fft.forward(s.timeFrame.data(), xt, xt + half);
        for (float* spectrum : {xw, xd, xt})
            for (int k = 0; k < n; ++k) spectrum[k] *= scale;
        for (int k = 0; k <= half; ++k) {
            float wr, wi, dr, di, tr, ti;
            packedBin(xw, half, k, wr, wi);
            packedBin(xd, half, k, dr, di);
            packedBin(xt, half, k, tr, ti);
            const float power = wr * wr + wi * wi;
            // Near silence the division by power would blow rounding noise up into huge offsets,
            // so such bins stay put. Frequency offsets are in bins, hence n / 2π, and time offsets
            // in samples.
            const bool silent = power <= kSilentPower;
            // Im(Xd conj Xw) and Re(Xt conj Xw).
            s.frequencyOffsets[size_t(k)] = silent ? 0.0f : float(-(n / (2.0 * std::numbers::pi)) * (di * wr - dr * wi) / power);
            s.timeOffsets[size_t(k)] = silent ? 0.0f : (tr * wr + ti * wi) / power;
        }
        scatterChannel(channel, rate, bins);
    }
    // The next frame reaches back only to frameCounter + 1 - halfSpan, so this row is complete,
    // but only after both channels are scattered, since they share it.
    if (s.frameCounter - s.halfSpan >= 0) commitAccumRow(s.frameCounter - s.halfSpan);
    ++s.frameCounter;
}

void SpectrogramProcessor::ProcessorThread::scatterChannel(int channel, double rate, int bins) {
    SpectrogramReassignScratch& s = *scratch;
    const SpectrogramAxis axis(processor.logScale.load(), rate, bins, s.width);
    const double rowSamples = std::max(rate * processor.rowInterval.load(), 1.0);
    const float* xw = spectra[channel].data();
    const int half = fftSize / 2;
    for (int k = 0; k <= half; ++k) {
        float re, im;
        packedBin(xw, half, k, re, im);
        const float power = re * re + im * im;
        // Written as negated comparisons, these tests drop NaN too, before anything is cast to an
        // integer.
        if (!(power > 0.0f)) continue;
        const double frequency = k + double(s.frequencyOffsets[size_t(k)]);
        if (!(frequency > 0.0)) continue;
        const double column = std::trunc(axis.binToPosition(frequency) / axis.columnSpan() + 0.5);
        if (!(column >= 0.0 && column < s.width)) continue;
        const double offset = std::round(s.timeOffsets[size_t(k)] / rowSamples);
        // A bin moved further than halfSpan rows is dropped, since the modulo below would wrap it
        // onto an unrelated row. With 80 samples a row, an offset of 200 samples is 2.5 rows and
        // rounds to 3.
        if (!(offset >= -s.halfSpan && offset <= s.halfSpan)) continue;
        const int64_t target = s.frameCounter + int64_t(offset);
        if (target < 0) continue;
        const size_t row = size_t(target % s.accumulatorRows);
        s.accumulator[(row * size_t(s.width) + size_t(column)) * 2 + size_t(channel)] += power;
    }
}

void SpectrogramProcessor::ProcessorThread::commitAccumRow(int64_t row) {
    SpectrogramReassignScratch& s = *scratch;
    float* sums = s.accumulator.data() + size_t(row % s.accumulatorRows) * size_t(s.width) * 2;
    const double bandwidthGain = 1.0 / std::max(s.noiseBandwidth, 1e-9);
    for (int i = 0; i < s.width * 2; ++i) {
        // The decibels overwrite the powers in place, so the row must be cleared after writing;
        // its slot next serves the frame accumulatorRows later.
        sums[i] = dsp::magnitudeToDecibels(float(std::sqrt(sums[i] * bandwidthGain)));
    }
    writeRow(sums);
    std::fill(sums, sums + size_t(s.width) * 2, 0.0f);
}

} // namespace zr
