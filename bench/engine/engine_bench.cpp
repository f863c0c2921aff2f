// Renders a fixed phrase on every factory program at 44.1 and 48 kHz and at
// 1x, 2x and 4x oversampling, and prints per case the realtime factor
// (seconds of audio per second of one core), the circuit counters and the
// share of time spent in each graph node.
//
// Usage: bench_engine [seconds-per-case [output-file|- [program-index]]]
//        bench_engine compare FILE-A FILE-B
//        bench_engine hashes [seconds-per-case]
// With an output file every case's circuit outputs are appended to it as raw
// doubles (both envelopes after the envelope node, the signal after the
// filter and after the amplifier), for comparing builds, e.g. before and
// after an optimisation; `compare` prints the largest differences between
// two such files relative to each signal's peak. `hashes` renders every case
// without timing and prints one line per case with a 64-bit hash of the bits
// of its circuit outputs and of its left output channel; check_renders.sh
// compares those lines against render_hashes.txt.

#include <time.h>

#include <algorithm>
#include <cmath>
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

// The circuit outputs of one case at the working rate, in the order the
// graph produced them.
struct CircuitTrace {
    bool enabled = false;
    std::vector<double> ampEnv;
    std::vector<double> filterEnv;
    std::vector<double> afterVcf;
    std::vector<double> afterVca;
};

void append(std::vector<double>& to, const std::vector<double>& from, uint32_t start, uint32_t count) {
    to.insert(to.end(), from.begin() + start, from.begin() + start + count);
}

// Wraps every graph node so that its CPU time is summed per node and, when
// tracing, the circuit nodes' outputs are recorded.
void instrument(orvane::OrvaneDSP& dsp, NodeTimer& timer, CircuitTrace& trace) {
    orvane::OrvaneDSP::Impl& impl = dsp.impl();
    kvgraph::Graph& g = impl.graph;
    timer.seconds.assign(g.nodes.size(), 0.0);
    for (size_t i = 0; i < g.nodes.size(); ++i) {
        auto inner = std::move(g.nodes[i].fn);
        const std::string name = g.nodes[i].name;
        g.nodes[i].fn = [inner = std::move(inner), &timer, &trace, &impl, i, name](uint32_t start, uint32_t count) {
            const double t0 = threadSeconds();
            inner(start, count);
            timer.seconds[i] += threadSeconds() - t0;
            if (!trace.enabled)
                return;
            if (name == "env") {
                append(trace.ampEnv, impl.ampEnvBuf, start, count);
                append(trace.filterEnv, impl.filterEnvBuf, start, count);
            } else if (name == "vcf") {
                append(trace.afterVcf, impl.mixBuf, start, count);
            } else if (name == "vca") {
                append(trace.afterVca, impl.mixBuf, start, count);
            }
        };
    }
}

void writeSignal(FILE* f, const std::vector<double>& v) {
    const uint64_t n = v.size();
    std::fwrite(&n, sizeof n, 1, f);
    std::fwrite(v.data(), sizeof(double), v.size(), f);
}

bool readSignal(FILE* f, std::vector<double>& v) {
    uint64_t n = 0;
    if (std::fread(&n, sizeof n, 1, f) != 1 || n > (uint64_t{1} << 32))
        return false;
    v.resize(n);
    return std::fread(v.data(), sizeof(double), n, f) == n;
}

// Largest difference between the signals of two dumps, relative to the
// peak of each signal in the first; returns 1 when they cannot be compared.
int compareDumps(const char* pathA, const char* pathB) {
    FILE* a = std::fopen(pathA, "rb");
    FILE* b = std::fopen(pathB, "rb");
    if (!a || !b) {
        std::fprintf(stderr, "cannot open the dumps\n");
        return 1;
    }
    const char* names[4] = {"amp env", "filter env", "after vcf", "after vca"};
    double worst = 0.0;
    long signals = 0;
    std::vector<double> x, y;
    for (;;) {
        const bool gotA = readSignal(a, x);
        const bool gotB = readSignal(b, y);
        if (!gotA && !gotB)
            break;
        if (gotA != gotB || x.size() != y.size()) {
            std::fprintf(stderr, "signal %ld differs in length\n", signals);
            return 1;
        }
        double peak = 0.0, diff = 0.0;
        for (size_t k = 0; k < x.size(); ++k) {
            peak = std::max(peak, std::fabs(x[k]));
            diff = std::max(diff, std::fabs(x[k] - y[k]));
        }
        const double rel = peak > 0.0 ? diff / peak : diff;
        if (rel > 1e-9)
            std::printf("case %ld, %s: difference %.3g of the peak %.4g\n", signals / 4, names[signals % 4], rel, peak);
        worst = std::max(worst, rel);
        ++signals;
    }
    std::printf("%ld signals compared, largest difference %.3g of the peak\n", signals, worst);
    return worst <= 1e-9 ? 0 : 2;
}

// FNV-1a over the bytes of each value, so any change in any bit shows.
template <typename T>
uint64_t hashBits(uint64_t h, const std::vector<T>& v) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(v.data());
    for (size_t i = 0; i < v.size() * sizeof(T); ++i)
        h = (h ^ bytes[i]) * 0x100000001b3ull;
    return h;
}

int printHashes(double seconds) {
    const auto phrase = benchPhrase(seconds);
    const double rates[2] = {44100.0, 48000.0};
    for (int program = 0; program < orvane::kNumFactoryPresets; ++program) {
        for (int r = 0; r < 2; ++r) {
            for (int choice = 0; choice < 3; ++choice) {
                auto dsp = std::make_unique<orvane::OrvaneDSP>();
                voicetest::prepareEngine(*dsp, rates[r], 256);
                NodeTimer timer;
                CircuitTrace trace;
                trace.enabled = true;
                instrument(*dsp, timer, trace);
                const voicetest::Render out = voicetest::renderPrepared(
                    *dsp, voicetest::programValues(program, choice), rates[r], phrase, seconds);
                uint64_t h = 0xcbf29ce484222325ull;
                for (const auto* v : {&trace.ampEnv, &trace.filterEnv, &trace.afterVcf, &trace.afterVca})
                    h = hashBits(h, *v);
                h = hashBits(h, out.left);
                std::printf("%s | %.0f | %dx | %016llx\n", orvane::factoryPresets()[program].name, rates[r],
                            orvane::kFactors[choice], static_cast<unsigned long long>(h));
            }
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "compare")
        return compareDumps(argv[2], argv[3]);
    if (argc >= 2 && std::string(argv[1]) == "hashes")
        return printHashes(argc > 2 ? std::atof(argv[2]) : 1.0);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 1.0;
    FILE* dump = argc > 2 && std::string(argv[2]) != "-" ? std::fopen(argv[2], "wb") : nullptr;
    // One program only, for quick paired runs of two builds.
    const int only = argc > 3 ? std::atoi(argv[3]) : -1;
    const auto phrase = benchPhrase(seconds);
    const double rates[2] = {44100.0, 48000.0};
    double slowest4x[2] = {1e30, 1e30};
    std::string slowestName[2];

    std::printf("%-22s %6s %3s %9s %6s %6s   %s\n", "program", "rate", "os", "realtime", "nonconv", "rescued",
                "node share % (keys lfo tone bus env vcf vca)");
    for (int program = 0; program < orvane::kNumFactoryPresets; ++program) {
        if (only >= 0 && program != only)
            continue;
        const char* name = orvane::factoryPresets()[program].name;
        for (int r = 0; r < 2; ++r) {
            for (int choice = 0; choice < 3; ++choice) {
                auto dsp = std::make_unique<orvane::OrvaneDSP>();
                voicetest::prepareEngine(*dsp, rates[r], 256);
                NodeTimer timer;
                CircuitTrace trace;
                trace.enabled = dump != nullptr;
                instrument(*dsp, timer, trace);
                const double t0 = threadSeconds();
                const voicetest::Render out = voicetest::renderPrepared(
                    *dsp, voicetest::programValues(program, choice), rates[r], phrase, seconds);
                const double cpu = threadSeconds() - t0;
                const double realtime = seconds / cpu;
                if (dump) {
                    writeSignal(dump, trace.ampEnv);
                    writeSignal(dump, trace.filterEnv);
                    writeSignal(dump, trace.afterVcf);
                    writeSignal(dump, trace.afterVca);
                }
                double nodeTotal = 0.0;
                for (double s : timer.seconds)
                    nodeTotal += s;
                std::printf("%-22s %6.0f %2dx %8.2fx %7lld %7lld  ", name, rates[r], orvane::kFactors[choice], realtime,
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
