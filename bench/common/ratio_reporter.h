#pragma once

// A console reporter for Google Benchmark runs that compare us with a peer.

#include "common/ratio.h"

#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <vector>

namespace bench {

// Keeps one rate counter of every run by benchmark name, so that the ratios
// can be printed once all the runs are done.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(char const* counter = "items_per_second", OutputOptions options = OO_Tabular)
        : ConsoleReporter(options), counter(counter) {}

    void ReportRuns(std::vector<Run> const& runs) override {
        for (auto const& run : runs) {
            auto const it = run.counters.find(counter);
            if (it != run.counters.end()) rates[run.benchmark_name()] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints nothing when either run was filtered out or the peer measured no rate.
    void printRatio(char const* name, std::string const& ours, std::string const& peer) const {
        auto const a = rates.find(ours);
        auto const b = rates.find(peer);
        if (a == rates.end() || b == rates.end() || b->second <= 0) return;
        bench::printRatio(name, a->second / b->second);
    }

private:
    std::string counter;
    std::map<std::string, double> rates;
};

} // namespace bench
