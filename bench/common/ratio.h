#pragma once

// What every benchmark uses to compare itself with a peer: one line
// "ratio NAME = X.XX" per comparison, our figure over the peer's (throughput,
// or quality), so that a value above 1 always means we do better.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace bench {

inline void printRatio(char const* name, double ratio) {
    std::printf("ratio %s = %.2f\n", name, ratio);
}

// For benchmarks timed by hand: the shorter time is the higher throughput.
inline void printTimeRatio(char const* name, double ourSeconds, double peerSeconds, int nameWidth) {
    std::printf("%-*s ours %9.3f ms   peer %9.3f ms\n", nameWidth, name, ourSeconds * 1e3, peerSeconds * 1e3);
    printRatio(name, peerSeconds / ourSeconds);
}

// Best of several runs, in seconds: the least disturbed by the shared machine.
inline double bestOf(int runs, std::function<void()> const& body) {
    using Clock = std::chrono::steady_clock;
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        auto const start = Clock::now();
        body();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

// Best times of two bodies run in turn, so that drifts of the shared machine
// hit both alike.
inline void alternateBest(int rounds, std::function<void()> const& a, std::function<void()> const& b,
                          double& bestA, double& bestB) {
    bestA = bestB = 1e30;
    for (int round = 0; round < rounds; ++round) {
        bestA = std::min(bestA, bestOf(1, a));
        bestB = std::min(bestB, bestOf(1, b));
    }
}

} // namespace bench
