// The FFT engine against FFTW (single precision, plans made with
// FFTW_MEASURE) and KissFFT: complex transforms of interleaved data and real
// forward transforms, out of place, for powers of two from 64 to 65536 and a
// few mixed sizes. FFTW and KissFFT are linked here only.

#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <kiss_fft.h>
#include <kiss_fftr.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "common/ratio_reporter.h"
#include "zraudio/dsp/fft/complex_fft.h"
#include "zraudio/dsp/fft/real_fft.h"

namespace {

using zr::dsp::ComplexFFT;
using zr::dsp::FFTEngine;
using zr::dsp::RealFFT;

constexpr uint32_t kSizes[] = {64, 128, 256, 512, 960, 1024, 1536, 2048, 4096, 6000, 8192, 16384, 32768, 65536};

// Deterministic input in [−1, 1).
std::vector<float> signal(size_t count) {
    std::vector<float> data(count);
    uint32_t state = 12345;
    for (float& v : data) {
        state = state * 1664525u + 1013904223u;
        v = float(state >> 8) / float(1 << 23) - 1.0f;
    }
    return data;
}

void setRate(benchmark::State& state, uint32_t n) { state.SetItemsProcessed(int64_t(state.iterations()) * n); }

void complexOurs(benchmark::State& state, uint32_t n, FFTEngine engine) {
    ComplexFFT fft;
    fft.init(n, engine);
    std::vector<float> const in = signal(2 * n);
    std::vector<float> out(2 * n);
    for (auto _ : state) {
        fft.forwardInterleaved(in.data(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
    setRate(state, n);
}

void complexOursSplit(benchmark::State& state, uint32_t n) {
    ComplexFFT fft;
    fft.init(n, FFTEngine::Native);
    std::vector<float> const in = signal(2 * n);
    std::vector<float> out(2 * n);
    for (auto _ : state) {
        fft.forward(in.data(), in.data() + n, out.data(), out.data() + n);
        benchmark::DoNotOptimize(out.data());
    }
    setRate(state, n);
}

// Times an FFTW plan over its own arrays, then destroys it.
void timeFftwPlan(benchmark::State& state, uint32_t n, fftwf_plan plan) {
    for (auto _ : state) {
        fftwf_execute(plan);
        benchmark::ClobberMemory();
    }
    setRate(state, n);
    fftwf_destroy_plan(plan);
}

void complexFftw(benchmark::State& state, uint32_t n) {
    auto* in = fftwf_alloc_complex(n);
    auto* out = fftwf_alloc_complex(n);
    fftwf_plan plan = fftwf_plan_dft_1d(int(n), in, out, FFTW_FORWARD, FFTW_MEASURE);
    std::vector<float> const data = signal(2 * n);
    for (uint32_t i = 0; i < n; ++i) {
        in[i][0] = data[2 * i];
        in[i][1] = data[2 * i + 1];
    }
    timeFftwPlan(state, n, plan);
    fftwf_free(in);
    fftwf_free(out);
}

void complexKiss(benchmark::State& state, uint32_t n) {
    kiss_fft_cfg cfg = kiss_fft_alloc(int(n), 0, nullptr, nullptr);
    std::vector<float> const data = signal(2 * n);
    std::vector<kiss_fft_cpx> in(n), out(n);
    for (uint32_t i = 0; i < n; ++i) in[i] = {data[2 * i], data[2 * i + 1]};
    for (auto _ : state) {
        kiss_fft(cfg, in.data(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
    setRate(state, n);
    kiss_fft_free(cfg);
}

void realOurs(benchmark::State& state, uint32_t n) {
    RealFFT fft;
    fft.init(n, FFTEngine::Native);
    std::vector<float> const in = signal(n);
    std::vector<float> out(n);
    for (auto _ : state) {
        fft.forward(in.data(), out.data(), out.data() + n / 2);
        benchmark::DoNotOptimize(out.data());
    }
    setRate(state, n);
}

void realFftw(benchmark::State& state, uint32_t n) {
    float* in = fftwf_alloc_real(n);
    auto* out = fftwf_alloc_complex(n / 2 + 1);
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(int(n), in, out, FFTW_MEASURE);
    std::vector<float> const data = signal(n);
    for (uint32_t i = 0; i < n; ++i) in[i] = data[i];
    timeFftwPlan(state, n, plan);
    fftwf_free(in);
    fftwf_free(out);
}

void realKiss(benchmark::State& state, uint32_t n) {
    kiss_fftr_cfg cfg = kiss_fftr_alloc(int(n), 0, nullptr, nullptr);
    std::vector<float> const in = signal(n);
    std::vector<kiss_fft_cpx> out(n / 2 + 1);
    for (auto _ : state) {
        kiss_fftr(cfg, in.data(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
    setRate(state, n);
    kiss_fftr_free(cfg);
}

std::string name(char const* kind, char const* who, uint32_t n) {
    return std::string(kind) + "/" + who + "/" + std::to_string(n);
}

} // namespace

// The machine is shared: each figure is the best of several short runs.
constexpr char const* kBestSuffix = "/min_time:0.100/repeats:7_best";

void best(benchmark::internal::Benchmark* b) {
    b->MinTime(0.1)->Repetitions(7)->ReportAggregatesOnly(true)->ComputeStatistics(
        "best", [](std::vector<double> const& v) { return *std::max_element(v.begin(), v.end()); });
}

int main(int argc, char** argv) {
    for (uint32_t const n : kSizes) {
        best(benchmark::RegisterBenchmark(name("complex", "ours", n).c_str(), complexOurs, n, FFTEngine::Native));
        best(benchmark::RegisterBenchmark(name("complex", "ours_split", n).c_str(), complexOursSplit, n));
        best(benchmark::RegisterBenchmark(name("complex", "ours_scalar", n).c_str(), complexOurs, n,
                                          FFTEngine::Scalar));
        best(benchmark::RegisterBenchmark(name("complex", "fftw", n).c_str(), complexFftw, n));
        best(benchmark::RegisterBenchmark(name("complex", "kiss", n).c_str(), complexKiss, n));
        best(benchmark::RegisterBenchmark(name("real", "ours", n).c_str(), realOurs, n));
        best(benchmark::RegisterBenchmark(name("real", "fftw", n).c_str(), realFftw, n));
        best(benchmark::RegisterBenchmark(name("real", "kiss", n).c_str(), realKiss, n));
    }
    benchmark::Initialize(&argc, argv);
    std::printf("back end: %s\n", zr::dsp::fftBackendName());
    bench::RatioReporter reporter("items_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The "best" statistic of a rate is the fastest repetition.
    for (char const* kind : {"complex", "real"}) {
        for (uint32_t const n : kSizes) {
            for (char const* peer : {"fftw", "kiss"}) {
                std::string const label = std::string(kind) + "_" + std::to_string(n) + "_vs_" + peer;
                reporter.printRatio(label.c_str(), name(kind, "ours", n) + kBestSuffix, name(kind, peer, n) + kBestSuffix);
            }
        }
    }
    benchmark::Shutdown();
    return 0;
}
