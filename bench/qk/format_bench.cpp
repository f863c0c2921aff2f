// Text formatting against {fmt} and the C library's snprintf. Prints one
// "ratio NAME = X.XX" line per comparison (our calls per second divided by
// the peer's).
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdio>
#include <string>

#include "common/ratio_reporter.h"
#include "qk/string/format.h"

namespace {

// The cases below push one set of inputs through several formatting routes, and main runs them and
// then divides their rates by name. The name is held twice because each side is handed its own
// string type. Both copies must keep the same text, or a comparison would set different output
// lengths against each other.
const qk::ImmutableString kName("cutoff");
const std::string kStdName("cutoff");
int gStep = 12;
float gHz = 440.125f;
double gValue = 0.000123456;

void BraceMixedOurs(benchmark::State& state) {
    for (auto _ : state) {
        // The field is padded to eight characters, so the text is 6 + 2 + 8 + 10 + 2 = 28
        // characters long. A change to this format has to be made in the fmt and printf versions
        // too, or the ratios stop comparing equal work.
        qk::ImmutableString s = qk::formatImmutable("{}: {:>8.2f} Hz, step {}", kName, gHz, gStep);
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BraceMixedFmt(benchmark::State& state) {
    for (auto _ : state) {
        std::string s = fmt::format("{}: {:>8.2f} Hz, step {}", kStdName, gHz, gStep);
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BraceMixedSnprintf(benchmark::State& state) {
    for (auto _ : state) {
        char buffer[64];
        const int n = snprintf(buffer, sizeof buffer, "%s: %8.2f Hz, step %d", kStdName.c_str(), gHz, gStep);
        // snprintf returns the length without the terminator, so the copy needs no strlen. That
        // count is the length of the full text even when the output is cut, so it is a valid size
        // here only while the text fits the 64 bytes, as the present 28 characters do.
        std::string s(buffer, static_cast<size_t>(n));
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BraceIntOurs(benchmark::State& state) {
    int value = 123456789;
    for (auto _ : state) {
        qk::ImmutableString s = qk::formatImmutable("voice {} of {:x}", value, value);
        benchmark::DoNotOptimize(s);
        // Passing value as a modifiable reference makes the compiler assume it may have changed,
        // so the text cannot be worked out once and reused for later passes. The result is "voice
        // 123456789 of 75bcd15".
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BraceIntFmt(benchmark::State& state) {
    int value = 123456789;
    for (auto _ : state) {
        std::string s = fmt::format("voice {} of {:x}", value, value);
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void PrintfStringOurs(benchmark::State& state) {
    // The string outlives the loop, so each pass formats into the same object. main sets this case
    // against BraceMixedSnprintf, which produces the same text and ends in a std::string.
    qk::ImmutableString out;
    for (auto _ : state) {
        qk::sPrintf(out, "%s: %8.2f Hz, step %d", kName.data(), gHz, gStep);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void PrintfBufferOurs(benchmark::State& state) {
    for (auto _ : state) {
        char buffer[64];
        uint64_t written = 0;
        // The target takes the capacity, the address of the count and the destination, in that
        // order. No string object is built, which is why the peer for this case is the plain
        // snprintf into a stack buffer.
        qk::sPrintf(qk::CharBufTarget{sizeof buffer, &written, buffer}, "%s: %8.2f Hz, step %d", kName.data(), gHz,
                    gStep);
        benchmark::DoNotOptimize(buffer);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void PrintfBufferSnprintf(benchmark::State& state) {
    for (auto _ : state) {
        char buffer[64];
        snprintf(buffer, sizeof buffer, "%s: %8.2f Hz, step %d", kStdName.c_str(), gHz, gStep);
        benchmark::DoNotOptimize(buffer);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void ToStringDoubleOurs(benchmark::State& state) {
    for (auto _ : state) {
        qk::ImmutableString s = qk::toString(gValue);
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void ToStringDoubleSnprintf(benchmark::State& state) {
    for (auto _ : state) {
        char buffer[64];
        // The decimal exponent of 0.000123456 is -4, the smallest for which %g still uses fixed
        // notation, so this prints "0.000123456" and not an exponent form.
        const int n = snprintf(buffer, sizeof buffer, "%g", gValue);
        std::string s(buffer, static_cast<size_t>(n));
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void ToStringIntOurs(benchmark::State& state) {
    // The value needs more than 32 bits, so the 64-bit conversion is what gets measured: 13 digits
    // and a sign, 14 characters.
    long long value = -1234567890123LL;
    for (auto _ : state) {
        qk::ImmutableString s = qk::toString(value);
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void ToStringIntFmt(benchmark::State& state) {
    long long value = -1234567890123LL;
    for (auto _ : state) {
        std::string s = fmt::to_string(value);
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

BENCHMARK(BraceMixedOurs);
BENCHMARK(BraceMixedFmt);
BENCHMARK(BraceMixedSnprintf);
BENCHMARK(BraceIntOurs);
BENCHMARK(BraceIntFmt);
BENCHMARK(PrintfStringOurs);
BENCHMARK(PrintfBufferOurs);
BENCHMARK(PrintfBufferSnprintf);
BENCHMARK(ToStringDoubleOurs);
BENCHMARK(ToStringDoubleSnprintf);
BENCHMARK(ToStringIntOurs);
BENCHMARK(ToStringIntFmt);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The last two arguments are the registered function names as text, ours first and the peer
    // second. Renaming a benchmark means changing its string here, and the run above must come
    // first because it is what hands the reporter its results.
    reporter.printRatio("brace_mixed_vs_fmt", "BraceMixedOurs", "BraceMixedFmt");
    reporter.printRatio("brace_mixed_vs_snprintf", "BraceMixedOurs", "BraceMixedSnprintf");
    reporter.printRatio("brace_int_vs_fmt", "BraceIntOurs", "BraceIntFmt");
    reporter.printRatio("sprintf_string_vs_snprintf", "PrintfStringOurs", "BraceMixedSnprintf");
    reporter.printRatio("sprintf_buffer_vs_snprintf", "PrintfBufferOurs", "PrintfBufferSnprintf");
    reporter.printRatio("tostring_double_vs_snprintf", "ToStringDoubleOurs", "ToStringDoubleSnprintf");
    reporter.printRatio("tostring_int_vs_fmt", "ToStringIntOurs", "ToStringIntFmt");
    benchmark::Shutdown();
    return 0;
}
