/*
 * Turns a real signal into a power spectrum through an in-place FFT, finds the strongest frequency
 * in such a spectrum, and measures one given frequency straight from the samples. Spectrum powers
 * are raw squared magnitudes that grow with signal length, while tonePower divides by the window's
 * sum, so the two are not on one scale.
 */
#include "support/spectrum.h"

#include <cmath>

namespace zr::test {

void fft(std::vector<std::complex<double>>& a, bool inverse) {
    size_t n = a.size();
    // Bit-reversal reordering: j counts with its bits mirrored, for n = 8 as 0, 4, 2, 6, 1, 5, 3,
    // 7. Testing i < j swaps each pair once; a second swap would undo it.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        double angle = (inverse ? 2.0 : -2.0) * M_PI / static_cast<double>(len);
        std::complex<double> wl(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w(1.0, 0.0);
            for (size_t k = 0; k < len / 2; ++k) {
                std::complex<double> u = a[i + k];
                std::complex<double> v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= wl;
            }
        }
    }
}

Spectrum powerSpectrum(const std::vector<double>& signal, double rateHz) {
    size_t n = 1;
    while (n < signal.size()) n <<= 1;
    std::vector<std::complex<double>> a(n);
    size_t m = signal.size();
    for (size_t i = 0; i < m; ++i) {
        // The window spans the m samples, not the padded n, so it fades out before the zeros
        // begin.
        double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / static_cast<double>(m));
        a[i] = signal[i] * w;
    }
    fft(a);
    Spectrum s;
    s.binHz = rateHz / static_cast<double>(n);
    s.power.resize(n / 2 + 1);
    // Real input makes the bins above n/2 mirror images, so they are dropped.
    for (size_t k = 0; k <= n / 2; ++k) s.power[k] = std::norm(a[k]);
    return s;
}

double peakFrequency(const Spectrum& s, double minHz) {
    size_t first = static_cast<size_t>(std::ceil(minHz / s.binHz));
    // Skips the constant part in bin 0 and keeps best - 1 a valid index.
    if (first < 1) first = 1;
    size_t best = first;
    for (size_t k = first; k + 1 < s.power.size(); ++k) {
        if (s.power[k] > s.power[best]) best = k;
    }
    // The tiny addend keeps the logarithm finite for a bin of zero power.
    double a = std::log(s.power[best - 1] + 1e-300);
    double b = std::log(s.power[best] + 1e-300);
    double c = std::log(s.power[best + 1] + 1e-300);
    double denom = a - 2.0 * b + c;
    // Logs 1, 3, 2 give denom -3 and an offset of about 0.17 bins, towards the stronger neighbour.
    double offset = denom != 0.0 ? 0.5 * (a - c) / denom : 0.0;
    return (static_cast<double>(best) + offset) * s.binHz;
}

double tonePower(const std::vector<double>& signal, double rateHz, double hz) {
    std::complex<double> acc(0.0, 0.0);
    double windowSum = 0.0;
    size_t m = signal.size();
    for (size_t i = 0; i < m; ++i) {
        double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / static_cast<double>(m));
        double phase = -2.0 * M_PI * hz * static_cast<double>(i) / rateHz;
        acc += signal[i] * w * std::complex<double>(std::cos(phase), std::sin(phase));
        windowSum += w;
    }
    // A sine splits evenly between positive and negative frequency, hence the factor 2.
    double amplitude = 2.0 * std::abs(acc) / windowSum;
    return amplitude * amplitude;
}

} // namespace zr::test
