#pragma once

// Timing helpers of the layout bench: best time per item over a few runs,
// and one report line per pass at 1k, 10k and 100k items with the slope
// (time per item at 100k over time per item at 1k; near 1 means linear).

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace layout_bench {

constexpr int kRuns = 5;

template <class F> double bestNsPerItem(int count, F&& run) {
    double best = 1e30;
    for (int r = 0; r < kRuns; ++r) {
        const auto start = std::chrono::steady_clock::now();
        run();
        const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count() / count);
    }
    return best;
}

inline void report(const char* name, double (*pass)(int)) {
    const double small = pass(1000);
    const double mid = pass(10000);
    const double large = pass(100000);
    std::printf("%-6s ns/item  1k %.1f  10k %.1f  100k %.1f  slope 1k->100k %.2f\n", name, small, mid, large,
                large / small);
}

} // namespace layout_bench
