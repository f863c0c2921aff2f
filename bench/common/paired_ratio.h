#pragma once

// Comparisons that hold up on a shared machine: our code and the peer's are
// timed in interleaved pairs (ours, peer, ours, peer, ...), each side over a
// slice of about the same length, so that a burst of load from elsewhere
// lands on both sides of a pair alike. The figure is the median of the pairs'
// ratios, printed with the smallest and largest beside it.

#include "common/ratio.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace bench {

struct PairedRatio {
    double median = 0;
    double min = 0;
    double max = 0;
    int pairs = 0;
    // Median time per call of each side, for tables that show both.
    double ourSeconds = 0;
    double peerSeconds = 0;
};

inline double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t const n = values.size();
    if (n == 0) return 0;
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

constexpr int kDefaultPairs = 7;
constexpr double kDefaultSliceSeconds = 0.02;

template <class Body>
double timeCalls(Body& body, uint64_t calls) {
    using Clock = std::chrono::steady_clock;
    auto const start = Clock::now();
    for (uint64_t i = 0; i < calls; ++i) body();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// How many calls fill one slice; one call at least (a body that takes longer
// than a slice is timed call by call).
template <class Body>
uint64_t callsPerSlice(Body& body, double sliceSeconds) {
    uint64_t calls = 1;
    for (;;) {
        double const seconds = timeCalls(body, calls);
        if (seconds >= sliceSeconds / 4 || calls >= (uint64_t(1) << 40))
            return std::max<uint64_t>(1, uint64_t(double(calls) * sliceSeconds / std::max(seconds, 1e-9)));
        calls *= 4;
    }
}

// Ratio of each pair: the peer's time per call over ours, so above 1 means we
// are faster. Both bodies run once untimed first (caches, lazy set-up).
template <class Ours, class Peer>
PairedRatio comparePaired(Ours&& ours, Peer&& peer, int pairs = kDefaultPairs,
                          double sliceSeconds = kDefaultSliceSeconds) {
    ours();
    peer();
    uint64_t const ourCalls = callsPerSlice(ours, sliceSeconds);
    uint64_t const peerCalls = callsPerSlice(peer, sliceSeconds);
    std::vector<double> ratios, ourTimes, peerTimes;
    for (int p = 0; p < pairs; ++p) {
        double const ourTime = timeCalls(ours, ourCalls) / double(ourCalls);
        double const peerTime = timeCalls(peer, peerCalls) / double(peerCalls);
        ratios.push_back(peerTime / ourTime);
        ourTimes.push_back(ourTime);
        peerTimes.push_back(peerTime);
    }
    PairedRatio result;
    result.median = medianOf(ratios);
    result.min = *std::min_element(ratios.begin(), ratios.end());
    result.max = *std::max_element(ratios.begin(), ratios.end());
    result.pairs = int(ratios.size());
    result.ourSeconds = medianOf(ourTimes);
    result.peerSeconds = medianOf(peerTimes);
    return result;
}

// The same from runs timed elsewhere (another process, a run too long to
// repeat within a slice): times[p] holds pair p's seconds of each side.
inline PairedRatio pairedFromTimes(std::vector<double> const& ourTimes, std::vector<double> const& peerTimes) {
    std::vector<double> ratios;
    for (size_t p = 0; p < ourTimes.size() && p < peerTimes.size(); ++p)
        ratios.push_back(peerTimes[p] / ourTimes[p]);
    PairedRatio result;
    if (ratios.empty()) return result;
    result.median = medianOf(ratios);
    result.min = *std::min_element(ratios.begin(), ratios.end());
    result.max = *std::max_element(ratios.begin(), ratios.end());
    result.pairs = int(ratios.size());
    result.ourSeconds = medianOf(ourTimes);
    result.peerSeconds = medianOf(peerTimes);
    return result;
}

// "ratio NAME = X.XX" as every benchmark prints it, the spread beside it.
inline void printPairedRatio(char const* name, PairedRatio const& r) {
    std::printf("ratio %s = %.2f   (min %.2f, max %.2f, %d pairs)\n", name, r.median, r.min, r.max, r.pairs);
    std::fflush(stdout);
}

} // namespace bench
