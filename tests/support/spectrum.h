#pragma once

#include <complex>
#include <vector>

namespace zr::test {

// In-place radix-2 FFT (size must be a power of two); inverse when inverse is
// set (unscaled).
void fft(std::vector<std::complex<double>>& data, bool inverse = false);

// Power per bin (0 .. n/2) of the signal under a Hann window, zero-padded to
// the next power of two. Bin k lies at k * rate / paddedSize.
struct Spectrum {
    std::vector<double> power;
    double binHz = 0.0;
};
Spectrum powerSpectrum(const std::vector<double>& signal, double rateHz);

// Frequency of the strongest bin, refined by parabolic interpolation of the
// log power around it.
double peakFrequency(const Spectrum& spectrum, double minHz = 0.0);

// Power of one sine of frequency hz in the signal (single-bin DFT, Hann
// window); amplitude = sqrt(result).
double tonePower(const std::vector<double>& signal, double rateHz, double hz);

} // namespace zr::test
