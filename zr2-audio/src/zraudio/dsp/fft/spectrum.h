#pragma once

// Operations on packed split spectra (see real_fft.h: re[0] DC, im[0]
// Nyquist, both real) and on plain float arrays. None allocates or keeps
// state; n = 0 does nothing. Pointers are not checked.

#include <cstdint>

namespace zr::dsp {

// out = a·b and out += a·b, bin by bin over n bins; DC and Nyquist multiply as
// real values. Always run on the native back end.
void spectrumMulAcc(float const* aRe, float const* aIm, float const* bRe, float const* bIm, float* outRe,
                    float* outIm, uint64_t n);
void spectrumMul(float const* aRe, float const* aIm, float const* bRe, float const* bIm, float* outRe, float* outIm,
                 uint64_t n);

// |X|² of bins 0 … n (n + 1 values, Nyquist last).
void spectrumPower(float const* re, float const* im, float* out, uint64_t n);
// n bins to n + 1 interleaved complex values (DC first, Nyquist last, both
// with imaginary part 0), and back; pack ignores those two imaginary parts.
void spectrumUnpack(float const* re, float const* im, float* out, uint64_t n);
void spectrumPack(float const* in, float* re, float* im, uint64_t n);

void complexInterleave(float const* re, float const* im, float* out, uint64_t n);
void complexDeinterleave(float const* in, float* re, float* im, uint64_t n);
void scaleFloats(float* data, float factor, uint64_t n);

} // namespace zr::dsp
