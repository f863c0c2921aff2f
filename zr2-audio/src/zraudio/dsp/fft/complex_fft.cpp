/*
 * Computes complex Fourier transforms of one prepared size as a chain of small-radix passes.
 * Initialisation plans the radices, fills one twiddle table and picks a kernel per pass for each
 * direction and data layout; the transform calls then only walk those records. Large split-layout
 * transforms may go to the platform's DFT instead. Passes hand data on through scratch memory
 * owned by the object, so two transforms must not run on the same object at once.
 */
#include "zraudio/dsp/fft/complex_fft.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

namespace zr::dsp {

namespace {

constexpr uint64_t kLine = 64;
constexpr uint64_t kAreaGap = 80; // floats between the four scratch parts
constexpr double kQuarterPi = 0.7853981633974483;
constexpr uint32_t kFirstKernelMinGroups = 4;

float* allocBytes(uint64_t bytes) {
    void* block = nullptr;
    if (posix_memalign(&block, kLine, bytes) != 0) return nullptr;
    return static_cast<float*>(block);
}

// e^(−2πi·q/L) from one octant, so both parts are as exact as double allows.
void forwardFactor(uint64_t q, uint64_t length, float& re, float& im) {
    uint64_t const t = 8 * q;
    uint64_t const octant = t / length;
    double const x = double(t - octant * length) / double(length);
    double const phi = ((octant & 1) ? 1.0 - x : x) * kQuarterPi;
    double s = 0.0, c = 0.0;
    sincos(phi, &s, &c);
    double const cosTable[8] = {c, s, -s, -c, -c, -s, s, c};
    double const sinTable[8] = {s, c, c, s, -s, -c, -c, -s};
    re = float(cosTable[octant]);
    im = -float(sinTable[octant]);
}

} // namespace

// Returns the pass count, 0 for n below 2. Factors other than 2, 3 and 5 are dropped without
// notice, so initWithTable checks the size before planning.
int fftPlanRadices(uint32_t n, int32_t radices[ComplexFFT::kMaxPasses]) {
    int count = 0;
    if (n < 2) return 0;
    int twos = 0;
    uint32_t odd = n;
    while (odd % 2 == 0) {
        odd /= 2;
        ++twos;
    }
    bool loneTwo = twos == 1;
    if (twos >= 2) {
        uint64_t product = 1;
        int left = twos;
        while (left >= 2) {
            // Takes radix 8 until the product reaches 2048, but switches to 4 when 2 or 4 twos are
            // left, so they divide evenly. 2^7 becomes 8, 4, 4, while 2^15 becomes 8, 8, 8, 8, 4
            // with a lone 2 placed last.
            if (product < 2048 && left != 2 && left != 4) {
                radices[count++] = 8;
                product *= 8;
                left -= 3;
            } else {
                radices[count++] = 4;
                product *= 4;
                left -= 2;
            }
        }
        loneTwo = left == 1;
    }
    for (int32_t const p : {3, 5}) {
        while (odd % p == 0) {
            radices[count++] = p;
            odd /= p;
        }
    }
    if (loneTwo) radices[count++] = 2;
    return count;
}

ComplexFFT::~ComplexFFT() { release(); }

void ComplexFFT::release() {
    platformDftDestroy(dftForward);
    platformDftDestroy(dftInverse);
    fftFreeFloats(twiddles);
    fftFreeFloats(scratch);
    // A size of 0 makes the transform calls return at once, and the nulled pointers keep a later
    // release from freeing the same blocks again.
    passCount = 0;
    size = 0;
    twiddles = nullptr;
    scratch = nullptr;
    dftForward = nullptr;
    dftInverse = nullptr;
}

bool ComplexFFT::init(uint32_t n, FFTEngine engine) {
    fftk::IsaTable const& table = engine == FFTEngine::Scalar ? fftk::isaScalar() : fftk::native::isa();
    return initWithTable(n, engine, table);
}

bool ComplexFFT::initWithTable(uint32_t n, FFTEngine newEngine, fftk::IsaTable const& table) {
    // A failed attempt leaves size at 0, so asking for the same size again does not stop here but
    // retries.
    if (n != 0 && n == size && newEngine == engine && &table == isa) return true;
    release();
    engine = newEngine;
    isa = &table;
    if (!fftIsSupportedSize(n)) return false;

    if (newEngine == FFTEngine::Auto && n >= 4096) {
        dftForward = platformDftCreate(n, 1);
        dftInverse = platformDftCreate(n, -1);
        // Both directions or neither: run tests only dftForward before it uses either one. The
        // passes are still built below, because interleaved data goes through them.
        if (!dftForward || !dftInverse) {
            platformDftDestroy(dftForward);
            platformDftDestroy(dftInverse);
            dftForward = nullptr;
            dftInverse = nullptr;
        }
    }

    int32_t radices[kMaxPasses];
    int const count = fftPlanRadices(n, radices);
    // Each pass stores (radix - 1) * groups factors, which add up to n - 1; for 64 = 8 * 8 that is
    // 56 + 7 = 63. Each factor takes two floats.
    uint64_t const twiddleFloats = 2 * (uint64_t(n) - 1);
    // Adding 127 before masking rounds up to a whole line and adds one spare line: 56 bytes become
    // 128.
    twiddles = allocBytes((4 * twiddleFloats + 127) & ~(kLine - 1));
    scratch = allocBytes((16 * uint64_t(n) + 1407) & ~(kLine - 1));
    if (!twiddles || !scratch) {
        release();
        return false;
    }

    // fillPass reads size, so it must be set before the loop.
    size = n;
    float* tw = twiddles;
    uint32_t stride = 1;
    for (int p = 0; p < count; ++p) {
        // Stride is the product of the earlier radices. For 64 = 8 * 8 the passes get stride 1
        // with 8 groups, then stride 8 with 1 group.
        fillPass(p, p == count - 1, radices[p], stride, tw);
        tw += 2 * uint64_t(radices[p] - 1) * passes[p].groups;
        stride *= uint32_t(radices[p]);
    }
    passCount = count;
    return true;
}

void ComplexFFT::fillPass(int p, bool lastPass, int32_t radix, uint32_t stride, float* tw) {
    PassRecord& pass = passes[p];
    uint32_t const groups = size / (stride * uint32_t(radix));
    uint64_t const length = uint64_t(radix) * groups;
    pass.twRe = tw;
    pass.twIm = tw + uint64_t(radix - 1) * groups;
    for (uint64_t j = 1; j < uint64_t(radix); ++j) {
        for (uint64_t g = 0; g < groups; ++g) {
            // Row j - 1 holds the factors for input j, one per group. Input 0 has none stored, as
            // its factor is always 1.
            uint64_t const at = (j - 1) * groups + g;
            forwardFactor((j * g) % length, length, pass.twRe[at], pass.twIm[at]);
        }
    }
    pass.stride = stride;
    pass.groups = groups;

    bool const firstPass = p == 0;
    // The first-pass kernel rotates group 0 by (1, −0), which may flip the sign
    // of a zero; every back end takes it from the same group count on, whatever
    // its lane width, so that they all give the same bits.
    bool const firstKernel = firstPass && (radix == 8 || radix == 4) && groups >= kFirstKernelMinGroups;
    // The slot bits are 4 for inverse, 2 for interleaved input and 1 for interleaved output, and
    // runPasses must build the same number. Only the first pass can read the caller's interleaved
    // data and only the last can write it, so a middle pass fills just slots 0 and 4.
    for (unsigned slot = 0; slot < 8; ++slot) {
        bool const inverse = slot & 4, interleavedIn = slot & 2, interleavedOut = slot & 1;
        bool const used = (!interleavedIn || firstPass) && (!interleavedOut || lastPass);
        pass.kernels[slot] = used ? isa->selectPass(radix, stride, firstKernel && !interleavedOut, inverse,
                                                    interleavedIn, interleavedOut)
                                  : nullptr;
    }
}

void ComplexFFT::run(bool inverse, bool interleavedIn, bool interleavedOut, float const* inRe, float const* inIm,
                     float* outRe, float* outIm) {
    if (size == 0) return;
    if (!interleavedIn && !interleavedOut && dftForward) {
        platformDftExecute(inverse ? dftInverse : dftForward, inRe, inIm, outRe, outIm);
        return;
    }
    runPasses(inverse, interleavedIn, interleavedOut, inRe, inIm, outRe, outIm);
}

void ComplexFFT::runPasses(bool inverse, bool interleavedIn, bool interleavedOut, float const* inRe,
                           float const* inIm, float* outRe, float* outIm) {
    if (size == 0) return;
    // Size 1 has no passes; its transform is the value itself, so only the layout may change.
    if (passCount == 0) {
        float const re = inRe[0];
        float const im = interleavedIn ? inRe[1] : inIm[0];
        outRe[0] = re;
        if (interleavedOut) outRe[1] = im;
        else outIm[0] = im;
        return;
    }
    uint64_t const n = size;
    fftk::PassArgs args{inRe, inIm, nullptr, nullptr, nullptr, nullptr, 0, 0};
    for (int i = 0; i < passCount; ++i) {
        bool const last = i == passCount - 1;
        if (last) {
            args.outRe = outRe;
            args.outIm = outIm;
        } else {
            // Even and odd passes write to different halves of the scratch, so none overwrites
            // what it is reading. For n = 16 the even ones use offsets 0 and 96, the odd ones 192
            // and 288.
            args.outRe = scratch + ((i & 1) ? 2 * n + 2 * kAreaGap : 0);
            args.outIm = args.outRe + n + kAreaGap;
        }
        PassRecord const& pass = passes[i];
        args.twRe = pass.twRe;
        args.twIm = pass.twIm;
        args.stride = pass.stride;
        args.groups = pass.groups;
        unsigned const slot = (inverse ? 4u : 0u) + ((i == 0 && interleavedIn) ? 2u : 0u) +
                              ((last && interleavedOut) ? 1u : 0u);
        pass.kernels[slot](args);
        // This pass's output becomes the next one's input; the caller's input is read by the first
        // pass alone.
        args.inRe = args.outRe;
        args.inIm = args.outIm;
    }
}

void ComplexFFT::forward(float const* inRe, float const* inIm, float* outRe, float* outIm) {
    run(false, false, false, inRe, inIm, outRe, outIm);
}

void ComplexFFT::inverse(float const* inRe, float const* inIm, float* outRe, float* outIm) {
    run(true, false, false, inRe, inIm, outRe, outIm);
}

// Skips run, since the platform DFT serves split data only. Real and imaginary parts alternate in
// one array, so the separate imaginary pointers are null.
void ComplexFFT::forwardInterleaved(float const* in, float* out) {
    runPasses(false, true, true, in, nullptr, out, nullptr);
}

void ComplexFFT::inverseInterleaved(float const* in, float* out) {
    runPasses(true, true, true, in, nullptr, out, nullptr);
}

} // namespace zr::dsp
