// The FFT engine against FFTW (single precision, plans made with
// FFTW_MEASURE) and KissFFT: complex transforms of interleaved data and real
// forward transforms, out of place, for powers of two from 64 to 65536 and a
// few mixed sizes. FFTW and KissFFT are linked here only.
//
// Each comparison times us and the peer in interleaved pairs (see
// common/paired_ratio.h). `bench_fft --lanes` also compares the native builds
// this processor runs with each other.

#include <fftw3.h>
#include <kiss_fft.h>
#include <kiss_fftr.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/noise_signal.h"
#include "common/paired_ratio.h"
#include "zraudio/dsp/fft/complex_fft.h"
#include "zraudio/dsp/fft/real_fft.h"

namespace {

using zr::dsp::ComplexFFT;
using zr::dsp::FFTEngine;
using zr::dsp::RealFFT;

// Each contestant is a callable object that owns its plan and buffers, fills its input on
// construction and runs one forward transform per call, so `compare` can time two of them through
// one template. Setup therefore stays outside the call operator. `main` picks one of two runs over
// these sizes: our engine against both peers, or the first native build against the others. All
// sizes are even, which the real transforms rely on when they halve n.
constexpr uint32_t kSizes[] = {64, 128, 256, 512, 960, 1024, 1536, 2048, 4096, 6000, 8192, 16384, 32768, 65536};

// The count is in floats, not points: a complex transform of 64 points asks for 128.
std::vector<float> signal(size_t count) { return bench::noiseSignal(count); }

// A write to a volatile must really happen, so the compiler can't discard the transform that
// produced the stored element.
float volatile sink; // keeps every output alive

struct ComplexOurs {
    ComplexFFT fft;
    std::vector<float> in, out;
    // The table fixes which native build runs, so the same type serves on both sides of a build
    // comparison.
    ComplexOurs(uint32_t n, zr::dsp::fftk::IsaTable const& table) : in(signal(2 * n)), out(2 * n) {
        fft.initWithTable(n, FFTEngine::Native, table);
    }
    void operator()() {
        fft.forwardInterleaved(in.data(), out.data());
        sink = out[1];
    }
};

// An FFTW plan over arrays of its own, run and freed alike for every kind.
struct FftwRun {
    // Untyped because the derived types store either complex or real arrays here; each keeps a
    // typed pointer for planning.
    void* in = nullptr;
    fftwf_complex* out = nullptr;
    fftwf_plan plan = nullptr;
    FftwRun() = default;
    // A copy would destroy the same plan and free the same arrays a second time.
    FftwRun(FftwRun const&) = delete;
    FftwRun& operator=(FftwRun const&) = delete;
    // The arrays come from FFTW's own aligned allocator, so they must go back through
    // `fftwf_free`, not `free` or `delete`.
    ~FftwRun() {
        fftwf_destroy_plan(plan);
        fftwf_free(in);
        fftwf_free(out);
    }
    void operator()() {
        fftwf_execute(plan);
        sink = out[1][0];
    }
};

struct ComplexFftw : FftwRun {
    explicit ComplexFftw(uint32_t n) {
        auto* complexIn = fftwf_alloc_complex(n);
        in = complexIn;
        out = fftwf_alloc_complex(n);
        // Planning with FFTW_MEASURE runs trial transforms that overwrite both arrays, so the
        // input is copied in only afterwards.
        plan = fftwf_plan_dft_1d(int(n), complexIn, out, FFTW_FORWARD, FFTW_MEASURE);
        std::vector<float> const data = signal(2 * n);
        std::memcpy(in, data.data(), data.size() * sizeof(float));
    }
};

struct ComplexKiss {
    kiss_fft_cfg cfg;
    std::vector<kiss_fft_cpx> in, out;
    // The 0 selects the forward direction, and the null buffer makes KissFFT allocate the state
    // itself, which the destructor frees.
    explicit ComplexKiss(uint32_t n) : cfg(kiss_fft_alloc(int(n), 0, nullptr, nullptr)), in(n), out(n) {
        std::vector<float> const data = signal(2 * n);
        // Pairs neighbouring floats into one point: i = 3 takes data[6] as the real part and
        // data[7] as the imaginary part.
        for (uint32_t i = 0; i < n; ++i) in[i] = {data[2 * i], data[2 * i + 1]};
    }
    ~ComplexKiss() { kiss_fft_free(cfg); }
    void operator()() {
        kiss_fft(cfg, in.data(), out.data());
        sink = out[1].r;
    }
};

struct RealOurs {
    RealFFT fft;
    uint32_t n;
    std::vector<float> in, out;
    RealOurs(uint32_t n, zr::dsp::fftk::IsaTable const& table) : n(n), in(signal(n)), out(n) {
        fft.initWithTable(n, FFTEngine::Native, table);
    }
    void operator()() {
        // One buffer of n floats holds both output halves: with n = 64 the second pointer starts
        // at float 32.
        fft.forward(in.data(), out.data(), out.data() + n / 2);
        sink = out[1];
    }
};

struct RealFftw : FftwRun {
    explicit RealFftw(uint32_t n) {
        float* realIn = fftwf_alloc_real(n);
        in = realIn;
        // A real input has a symmetric spectrum, so only bins 0 to n/2 are stored: 33 for n = 64.
        out = fftwf_alloc_complex(n / 2 + 1);
        plan = fftwf_plan_dft_r2c_1d(int(n), realIn, out, FFTW_MEASURE);
        std::vector<float> const data = signal(n);
        std::memcpy(in, data.data(), n * sizeof(float));
    }
};

struct RealKiss {
    kiss_fftr_cfg cfg;
    std::vector<float> in;
    std::vector<kiss_fft_cpx> out;
    // KissFFT's real transform accepts even lengths only, and writes n/2 + 1 bins.
    explicit RealKiss(uint32_t n) : cfg(kiss_fftr_alloc(int(n), 0, nullptr, nullptr)), in(signal(n)), out(n / 2 + 1) {}
    ~RealKiss() { kiss_fftr_free(cfg); }
    void operator()() {
        kiss_fftr(cfg, in.data(), out.data());
        sink = out[1].r;
    }
};

// Forwarding references take named objects and temporaries alike; a temporary peer lives until the
// call's full expression ends, so it outlasts the timing.
void compare(std::string const& label, auto&& ours, auto&& peer) {
    bench::printPairedRatio(label.c_str(), bench::comparePaired(ours, peer));
}

void againstPeers() {
    zr::dsp::fftk::IsaTable const& native = zr::dsp::fftk::native::isa();
    for (uint32_t const n : kSizes) {
        std::string const size = std::to_string(n);
        // Built once per size and reused against both peers, while each peer is a temporary
        // released before the next comparison.
        ComplexOurs complexOurs(n, native);
        compare("complex_" + size + "_vs_fftw", complexOurs, ComplexFftw(n));
        compare("complex_" + size + "_vs_kiss", complexOurs, ComplexKiss(n));
        RealOurs realOurs(n, native);
        compare("real_" + size + "_vs_fftw", realOurs, RealFftw(n));
        compare("real_" + size + "_vs_kiss", realOurs, RealKiss(n));
    }
}

// The widest native build against each narrower one the processor runs.
void betweenBuilds() {
    zr::dsp::fftk::IsaTable const* tables[zr::dsp::fftk::native::kMaxTables];
    int const count = zr::dsp::fftk::native::availableTables(tables);
    // Table 0 is the baseline, so a processor with a single build prints no comparisons.
    for (int t = 1; t < count; ++t) {
        std::printf("build 0 (%d lanes) against build %d (%d lanes)\n", tables[0]->lanes, t, tables[t]->lanes);
        for (uint32_t const n : kSizes) {
            std::string const size = std::to_string(n);
            compare("complex_" + size + "_build0_vs_build" + std::to_string(t), ComplexOurs(n, *tables[0]),
                    ComplexOurs(n, *tables[t]));
            compare("real_" + size + "_build0_vs_build" + std::to_string(t), RealOurs(n, *tables[0]),
                    RealOurs(n, *tables[t]));
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    std::printf("back end: %s, %d lanes\n", zr::dsp::fftBackendName(), zr::dsp::fftk::native::isa().lanes);
    if (argc > 1 && std::strcmp(argv[1], "--lanes") == 0) betweenBuilds();
    else againstPeers();
    return 0;
}
