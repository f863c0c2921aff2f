#pragma once

// FFT of n real samples (n even, n/2 a supported complex size) to the packed
// split spectrum and back, through a complex transform of n/2 points.
//
// Packed split spectrum of h = n/2 bins: re[0] is the DC bin, im[0] the
// Nyquist bin (both real), re[k], im[k] bin k for 1 ≤ k < h. So one buffer of
// n floats holds the whole spectrum with re = buffer, im = buffer + h.
//
// forward is unscaled; inverse(re, im, out, s) returns s·n times the samples,
// so s = 1/n undoes forward. One object serves one thread at a time.

#include <cstdint>

#include "zraudio/dsp/fft/complex_fft.h"

namespace zr::dsp {

class RealFFT {
public:
    RealFFT() = default;
    ~RealFFT();
    RealFFT(RealFFT const&) = delete;
    RealFFT& operator=(RealFFT const&) = delete;

    // False for n odd, below 2 or with n/2 unsupported, or without memory.
    // Auto runs as Native: the real transform never uses the platform DFT.
    bool init(uint32_t n, FFTEngine engine);
    bool initWithTable(uint32_t n, FFTEngine engine, fftk::IsaTable const& table);
    // Frees the own buffers; the inner transform stays planned for reuse.
    void release();

    // in: n samples; re, im: h floats each. Nothing happens before init.
    void forward(float const* in, float* re, float* im);
    // re, im: h floats each, read only; out: n samples.
    void inverse(float const* re, float const* im, float* out, float scale);

    ComplexFFT inner;
    uint32_t size = 0;
    float* twiddles = nullptr; // ⌊n/4⌋ + 17 real parts, then as many imaginary parts
    float* work = nullptr;     // the half-size spectrum: real parts, then imaginary parts
    fftk::RealFn split = nullptr;
    fftk::RealFn merge = nullptr;
    FFTEngine engine = FFTEngine::Auto;

private:
    void freeBuffers();

    fftk::IsaTable const* isa = nullptr;
};

} // namespace zr::dsp
