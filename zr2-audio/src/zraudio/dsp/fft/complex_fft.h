#pragma once

// Single-precision complex FFT for lengths 2^a·3^b·5^c in both directions,
// without scaling; input and output may each be split or interleaved.
//
// init() plans the size once into a chain of radix-8/4/3/5/2 passes, each
// with its factors and kernel pointers, and allocates everything; transforms then run the
// passes back and forth through the object's scratch buffer (Stockham order,
// natural-order output) and never allocate. One object serves one thread at a
// time because every transform writes its scratch; separate objects run in
// parallel.
//
// Forward bin k sums x[t]·exp(−2πi·tk/n) over t; the inverse flips the
// exponent's sign.

#include <cstdint>

#include "zraudio/dsp/fft/fft.h"
#include "zraudio/dsp/fft/fft_isa.h"
#include "zraudio/dsp/fft/platform_dft.h"

namespace zr::dsp {

// One pass of the plan. Its radix is n / (stride·groups).
struct PassRecord {
    // Slot inverse·4 + interleavedIn·2 + interleavedOut; null where the pass
    // never runs with that combination.
    fftk::PassFn kernels[8];
    float* twRe; // (radix − 1)·groups factors, leg 1's block first
    float* twIm;
    uint32_t stride; // product of the earlier passes' radices
    uint32_t groups;
};

class ComplexFFT {
public:
    ComplexFFT() = default;
    ~ComplexFFT();
    ComplexFFT(ComplexFFT const&) = delete;
    ComplexFFT& operator=(ComplexFFT const&) = delete;

    // False for an unsupported size (0 included) or when memory runs out; the
    // object is then empty. Repeating the last successful call costs nothing.
    bool init(uint32_t n, FFTEngine engine);
    // init() on a given kernel table; lets tests and benchmarks compare the
    // native builds a processor can run.
    bool initWithTable(uint32_t n, FFTEngine engine, fftk::IsaTable const& table);
    void release();

    // Interleaved arrays hold n (re, im) pairs in the *Re pointer; the *Im
    // pointer is then unused. Input and output may be the same arrays once the
    // plan has two or more passes. On an empty object nothing is written.
    void run(bool inverse, bool interleavedIn, bool interleavedOut, float const* inRe, float const* inIm,
             float* outRe, float* outIm);
    void forward(float const* inRe, float const* inIm, float* outRe, float* outIm);
    void inverse(float const* inRe, float const* inIm, float* outRe, float* outIm);
    void forwardInterleaved(float const* in, float* out);
    void inverseInterleaved(float const* in, float* out);

    // run() on the own passes only, never on the platform DFT. The real
    // transform drives its inner transform through this.
    void runPasses(bool inverse, bool interleavedIn, bool interleavedOut, float const* inRe, float const* inIm,
                   float* outRe, float* outIm);

    // The plan, readable by the real transform and by tests. The scratch
    // buffer holds two split work areas A and B: A re at 0, A im at n + 80,
    // B re at 2n + 160, B im at 3n + 240 (floats).
    static constexpr int kMaxPasses = 32;
    PassRecord passes[kMaxPasses] = {};
    int32_t passCount = 0;
    uint32_t size = 0;
    float* twiddles = nullptr;
    float* scratch = nullptr;
    PlatformDft* dftForward = nullptr;
    PlatformDft* dftInverse = nullptr;
    FFTEngine engine = FFTEngine::Auto;

private:
    void fillPass(int p, bool lastPass, int32_t radix, uint32_t stride, float* tw);

    fftk::IsaTable const* isa = nullptr;
};

// The radices of the plan for n, in execution order; returns their count.
// Powers of two take 8s while the product so far is below 2048 (a leftover 2⁴
// becomes 4·4, 2² a 4), then 4s; then the 3s, the 5s and a lone 2 last.
int fftPlanRadices(uint32_t n, int32_t radices[ComplexFFT::kMaxPasses]);

} // namespace zr::dsp
