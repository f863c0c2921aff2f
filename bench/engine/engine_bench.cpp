// Renders a fixed phrase on every factory program at 44.1 and 48 kHz and at
// 1x, 2x and 4x oversampling, and prints per case the realtime factor
// (seconds of audio per second of one core), the circuit counters and the
// share of time spent in each graph node.
//
// Usage: bench_engine [seconds-per-case [output-file]]
// With an output file every case's rendered samples are appended to it as
// raw floats, for comparing builds (e.g. before and after an optimisation).

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/orvane_dsp_impl.h"
#include "voice_phrase.h"

namespace {

double threadSeconds() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// Phrase of the benchmark: notes across the range with rests, repeated to
// fill the case.
std::vector<voicetest::PhraseNote> benchPhrase(double seconds) {
    std::vector<voicetest::PhraseNote> notes;
    for (double t0 = 0.0; t0 + 1.0 <= seconds + 1e-9; t0 += 1.0) {
        for (const auto& n : voicetest::oneSecondPhrase())
            notes.push_back({n.onSeconds + t0, n.offSeconds + t0, n.key});
    }
    return notes;
}

struct NodeTimer {
    std::vector<double> seconds;
};

// Wraps every graph node so that its CPU time is summed per node.
void instrument(orvane::OrvaneDSP& dsp, NodeTimer& timer) {
    kvgraph::Graph& g = dsp.impl().graph;
    timer.seconds.assign(g.nodes.size(), 0.0);
    for (size_t i = 0; i < g.nodes.size(); ++i) {
        auto inner = std::move(g.nodes[i].fn);
        g.nodes[i].fn = [inner = std::move(inner), &timer, i](uint32_t start, uint32_t count) {
            const double t0 = threadSeconds();
            inner(start, count);
            timer.seconds[i] += threadSeconds() - t0;
        };
    }
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 1.0;
    FILE* dump = argc > 2 ? std::fopen(argv[2], "wb") : nullptr;
    const auto phrase = benchPhrase(seconds);
    const double rates[2] = {44100.0, 48000.0};
    double slowest4x[2] = {1e30, 1e30};
    std::string slowestName[2];

    std::printf("%-22s %6s %3s %9s %6s %6s   %s\n", "program", "rate", "os", "realtime", "nonconv", "rescued",
                "node share % (keys lfo tone bus env vcf vca)");
    for (int program = 0; program < orvane::kNumFactoryPresets; ++program) {
        const char* name = orvane::factoryPresets()[program].name;
        for (int r = 0; r < 2; ++r) {
            for (int choice = 0; choice < 3; ++choice) {
                auto dsp = std::make_unique<orvane::OrvaneDSP>();
                voicetest::prepareEngine(*dsp, rates[r], 256);
                NodeTimer timer;
                instrument(*dsp, timer);
                const double t0 = threadSeconds();
                const voicetest::Render out = voicetest::renderPrepared(
                    *dsp, voicetest::programValues(program, choice), rates[r], phrase, seconds);
                const double cpu = threadSeconds() - t0;
                const double realtime = seconds / cpu;
                if (dump)
                    std::fwrite(out.left.data(), sizeof(float), out.left.size(), dump);
                double nodeTotal = 0.0;
                for (double s : timer.seconds)
                    nodeTotal += s;
                std::printf("%-22s %6.0f %2dx %8.1fx %7lld %7lld  ", name, rates[r], orvane::kFactors[choice], realtime,
                            static_cast<long long>(out.nonconverged), static_cast<long long>(out.rescued));
                for (double s : timer.seconds)
                    std::printf(" %5.1f", nodeTotal > 0 ? 100.0 * s / nodeTotal : 0.0);
                std::printf("\n");
                if (choice == 2 && realtime < slowest4x[r]) {
                    slowest4x[r] = realtime;
                    slowestName[r] = name;
                }
            }
        }
    }
    for (int r = 0; r < 2; ++r)
        std::printf("slowest program at 4x, %.0f Hz: %s, %.1fx realtime\n", rates[r], slowestName[r].c_str(),
                    slowest4x[r]);
    if (dump)
        std::fclose(dump);
    return 0;
}
