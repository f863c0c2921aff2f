/*
 * Gets a real transform from a complex one of half the length by reading neighbouring samples as
 * real and imaginary parts. A successful init plans the inner transform, fills the twiddles, picks
 * the kernels and sets size last, so both directions return at once while size is 0. forward runs
 * the inner passes into work and then splits; inverse merges into work and then runs the passes,
 * so both overwrite the same scratch.
 */
#include "zraudio/dsp/fft/real_fft.h"

#include <cmath>

namespace zr::dsp {

namespace {

constexpr double kQuarterPi = 0.7853981633974483;

// Entry i holds e^(−2πi·j/n), j = i mod n, reduced to one octant in double.
void fillTwiddles(float* twRe, float* twIm, uint64_t count, uint64_t n) {
    uint64_t j = 0;
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t const octant = 8 * j / n;
        // For n = 16 and j = 3 the octant is 1 and r is 0.5, so the angle is π/8 and the entry is
        // (sin π/8, −cos π/8), which equals e^(−3πi/8).
        double const r = double(8 * j - octant * n) / double(n);
        double const angle = ((octant & 1) ? 1.0 - r : r) * kQuarterPi;
        double s = 0.0, c = 0.0;
        sincos(angle, &s, &c);
        double const re[8] = {c, s, -s, -c, -c, -s, s, c};
        double const im[8] = {-s, -c, -c, -s, s, c, c, s};
        twRe[i] = float(re[octant]);
        twIm[i] = float(im[octant]);
        // Small sizes do wrap: n = 4 fills 18 entries from 4 distinct values.
        if (++j == n) j = 0;
    }
}

} // namespace

RealFFT::~RealFFT() { freeBuffers(); }

void RealFFT::freeBuffers() {
    fftFreeFloats(twiddles);
    fftFreeFloats(work);
    twiddles = nullptr;
    work = nullptr;
    size = 0;
}

void RealFFT::release() { freeBuffers(); }

bool RealFFT::init(uint32_t n, FFTEngine newEngine) {
    bool const scalar = newEngine == FFTEngine::Scalar;
    return initWithTable(n, newEngine, scalar ? fftk::isaScalar() : fftk::native::isa());
}

bool RealFFT::initWithTable(uint32_t n, FFTEngine newEngine, fftk::IsaTable const& table) {
    // Buffers are kept only for an identical setup; a failed init leaves size at 0, so a retry
    // starts over.
    if (n != 0 && n == size && newEngine == engine && &table == isa) return true;
    freeBuffers();
    engine = newEngine;
    isa = &table;
    if (n < 2 || n % 2 != 0 || !fftIsSupportedSize(n / 2)) return false;
    uint32_t const h = n / 2;
    FFTEngine const innerEngine = newEngine == FFTEngine::Scalar ? FFTEngine::Scalar : FFTEngine::Native;
    if (!inner.initWithTable(h, innerEngine, table)) return false;

    // forward and inverse recompute this count to find the imaginary half, so the three
    // expressions must agree.
    uint64_t const count = n / 4 + 17;
    twiddles = fftAllocFloats(2 * count);
    work = fftAllocFloats(uint64_t(n) + 16);
    if (!twiddles || !work) {
        freeBuffers();
        return false;
    }
    fillTwiddles(twiddles, twiddles + count, count, n);
    split = table.selectRealSplit();
    merge = table.selectRealMerge();
    size = n;
    return true;
}

void RealFFT::forward(float const* in, float* re, float* im) {
    if (size == 0) return;
    uint64_t const h = size / 2, count = size / 4 + 17;
    inner.runPasses(false, true, false, in, nullptr, work, work + h);
    split({work, work + h, re, im, twiddles, twiddles + count, h, 1.0f});
}

void RealFFT::inverse(float const* re, float const* im, float* out, float scale) {
    if (size == 0) return;
    uint64_t const h = size / 2, count = size / 4 + 17;
    merge({re, im, work, work + h, twiddles, twiddles + count, h, scale});
    inner.runPasses(true, false, true, work, work + h, out, nullptr);
}

} // namespace zr::dsp
