// SHA-256 against OpenSSL's EVP digest, Base64 against OpenSSL's
// EVP_EncodeBlock/EVP_DecodeBlock. Prints one "ratio NAME = X.XX" line per
// comparison (our throughput over the peer's).

#include "common/ratio_reporter.h"
#include "qk/hash/sha256.h"
#include "qk/string/base64.h"
#include "qk/string/mutable_string.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <openssl/evp.h>
#include <string>
#include <vector>

namespace {

// Input for both sides of each comparison is generated here, outside the timed loops, and depends
// only on the length, so the two libraries work on identical bytes. The decode cases first turn
// those bytes into text through encodedOf. Rates count the raw bytes given by the benchmark
// argument, and main divides them pair by pair.
std::vector<unsigned char> randomBytes(size_t n) {
    std::vector<unsigned char> bytes(n);
    // The seed must not be zero: shifts and exclusive-ors of zero give zero, and the whole buffer
    // would be zeros.
    uint32_t x = 0x12345678;
    for (auto& b : bytes) {
        // The three steps run in order, each on the result of the one before. From the seed they
        // give 0x98FB5678, 0x98FB1A05 and 0x87985AA5, so the first byte stored is 0xA5, the low
        // eight bits.
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        b = static_cast<unsigned char>(x);
    }
    return bytes;
}

void Sha256Ours(benchmark::State& state) {
    auto const data = randomBytes(static_cast<size_t>(state.range(0)));
    unsigned char out[32];
    for (auto _ : state) {
        qk::sha256(data.data(), data.size(), out);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void Sha256OpenSsl(benchmark::State& state) {
    auto const data = randomBytes(static_cast<size_t>(state.range(0)));
    unsigned char out[32];
    unsigned int outLength = 0;
    for (auto _ : state) {
        // The one-shot call covers context setup, update and final, to match our single call. The
        // null engine selects the default implementation.
        EVP_Digest(data.data(), data.size(), out, &outLength, EVP_sha256(), nullptr);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void Base64EncodeOurs(benchmark::State& state) {
    auto const data = randomBytes(static_cast<size_t>(state.range(0)));
    qk::MutableString out;
    for (auto _ : state) {
        // Emptying the string keeps output from piling up over the passes while the same object is
        // used again.
        out.clear();
        qk::base64Encode(data.data(), data.size(), out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void Base64EncodeOpenSsl(benchmark::State& state) {
    auto const data = randomBytes(static_cast<size_t>(state.range(0)));
    // For 1024 bytes this is 341 * 4 + 5 = 1369: 342 groups of four characters plus the terminator
    // that EVP_EncodeBlock writes. The 5 covers a final partial group and that terminator.
    std::vector<unsigned char> out(data.size() / 3 * 4 + 5);
    for (auto _ : state) {
        EVP_EncodeBlock(out.data(), data.data(), static_cast<int>(data.size()));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

std::string encodedOf(size_t n) {
    auto const data = randomBytes(n);
    qk::MutableString out;
    qk::base64Encode(data.data(), data.size(), out);
    return std::string(out.view());
}

void Base64DecodeOurs(benchmark::State& state) {
    std::string const text = encodedOf(static_cast<size_t>(state.range(0)));
    std::vector<unsigned char> out;
    for (auto _ : state) {
        qk::base64Decode(text, out);
        benchmark::DoNotOptimize(out.data());
    }
    // The rate counts decoded bytes, not characters of text. The OpenSSL case does the same, so
    // the ratio is unaffected by the choice.
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void Base64DecodeOpenSsl(benchmark::State& state) {
    std::string const text = encodedOf(static_cast<size_t>(state.range(0)));
    // EVP_DecodeBlock writes three bytes for every four characters and does not drop those that
    // stand for padding. The 1368 characters for 1024 bytes therefore produce 1026 bytes, which
    // the 1029 allocated here can hold.
    std::vector<unsigned char> out(text.size() / 4 * 3 + 3);
    for (auto _ : state) {
        EVP_DecodeBlock(out.data(), reinterpret_cast<unsigned char const*>(text.data()),
                        static_cast<int>(text.size()));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

// Each argument becomes part of the benchmark's name, as in "Sha256Ours/64" and
// "Sha256Ours/1048576". The strings in main must follow when a size changes. With SHA-256 padding,
// a 64-byte message takes two blocks, so the small case shows per-call cost and the large one bulk
// speed.
BENCHMARK(Sha256Ours)->Arg(64)->Arg(1 << 20);
BENCHMARK(Sha256OpenSsl)->Arg(64)->Arg(1 << 20);
BENCHMARK(Base64EncodeOurs)->Arg(1 << 10)->Arg(1 << 20);
BENCHMARK(Base64EncodeOpenSsl)->Arg(1 << 10)->Arg(1 << 20);
BENCHMARK(Base64DecodeOurs)->Arg(1 << 10)->Arg(1 << 20);
BENCHMARK(Base64DecodeOpenSsl)->Arg(1 << 10)->Arg(1 << 20);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The counter named here is the one SetBytesProcessed fills, so every case compared below has
    // to call it.
    bench::RatioReporter reporter("bytes_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("sha256_64B", "Sha256Ours/64", "Sha256OpenSsl/64");
    reporter.printRatio("sha256_1MiB", "Sha256Ours/1048576", "Sha256OpenSsl/1048576");
    reporter.printRatio("base64_encode_1KiB", "Base64EncodeOurs/1024", "Base64EncodeOpenSsl/1024");
    reporter.printRatio("base64_encode_1MiB", "Base64EncodeOurs/1048576", "Base64EncodeOpenSsl/1048576");
    reporter.printRatio("base64_decode_1KiB", "Base64DecodeOurs/1024", "Base64DecodeOpenSsl/1024");
    reporter.printRatio("base64_decode_1MiB", "Base64DecodeOurs/1048576", "Base64DecodeOpenSsl/1048576");
    benchmark::Shutdown();
    return 0;
}
