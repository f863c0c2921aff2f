/*
 * Sends the bin products to the native kernel table and does power, repacking and scaling in plain
 * loops. Index 0 of a packed spectrum holds two separate real values, so the packed loops here
 * start at 1 and treat the ends apart.
 */
#include "zraudio/dsp/fft/spectrum.h"

#include "zraudio/dsp/fft/fft_isa.h"

namespace zr::dsp {

void spectrumMulAcc(float const* aRe, float const* aIm, float const* bRe, float const* bIm, float* outRe,
                    float* outIm, uint64_t n) {
    fftk::native::isa().spectrumMulAcc(aRe, aIm, bRe, bIm, outRe, outIm, n);
}

void spectrumMul(float const* aRe, float const* aIm, float const* bRe, float const* bIm, float* outRe, float* outIm,
                 uint64_t n) {
    fftk::native::isa().spectrumMul(aRe, aIm, bRe, bIm, outRe, outIm, n);
}

void spectrumPower(float const* re, float const* im, float* out, uint64_t n) {
    if (n == 0) return;
    // The ends are read first: out may share memory with the input.
    float const dc = re[0], nyquist = im[0];
    // The imaginary square is rounded first, then the real square is added with a single rounding.
    for (uint64_t k = 1; k < n; ++k) out[k] = __builtin_fmaf(re[k], re[k], im[k] * im[k]);
    out[0] = dc * dc;
    // With out = re and im = re + n this lands on im[0], which is why nyquist was saved
    // beforehand.
    out[n] = nyquist * nyquist;
}

void spectrumUnpack(float const* re, float const* im, float* out, uint64_t n) {
    if (n == 0) return;
    float const dc = re[0], nyquist = im[0];
    for (uint64_t k = 1; k < n; ++k) {
        out[2 * k] = re[k];
        out[2 * k + 1] = im[k];
    }
    out[0] = dc;
    out[1] = 0.0f;
    // The output takes 2n + 2 floats: for n = 4, Nyquist sits at 8 and its zero at 9.
    out[2 * n] = nyquist;
    out[2 * n + 1] = 0.0f;
}

void spectrumPack(float const* in, float* re, float* im, uint64_t n) {
    if (n == 0) return;
    float const dc = in[0], nyquist = in[2 * n];
    for (uint64_t k = 1; k < n; ++k) {
        re[k] = in[2 * k];
        im[k] = in[2 * k + 1];
    }
    re[0] = dc;
    im[0] = nyquist;
}

// Index 0 is an ordinary complex value here, unlike in spectrumUnpack, so exactly 2n floats are
// written.
void complexInterleave(float const* re, float const* im, float* out, uint64_t n) {
    for (uint64_t k = 0; k < n; ++k) {
        out[2 * k] = re[k];
        out[2 * k + 1] = im[k];
    }
}

void complexDeinterleave(float const* in, float* re, float* im, uint64_t n) {
    // re may equal in if im is separate: step k writes re[k] but reads no index below 2k.
    for (uint64_t k = 0; k < n; ++k) {
        re[k] = in[2 * k];
        im[k] = in[2 * k + 1];
    }
}

void scaleFloats(float* data, float factor, uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) data[i] = factor * data[i];
}

} // namespace zr::dsp
