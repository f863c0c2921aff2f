// Where the circuit solvers spend their time. Renders the benchmark phrase
// through the engine and replays every block of each circuit node on a copy
// of its solver record, through a copy of the solver's equations that counts
// substeps, residual evaluations and eliminations and times them. Then it
// times one residual evaluation (a state the residual test accepts) and one
// residual plus elimination (a state it rejects) in a tight loop.
//
// Usage: bench_circuits [program [rate [oversample-choice]]]
// (defaults: the slowest factory programs, 44.1 kHz, 4x)

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "circuits/solver_scheme.h"
#include "engine/orvane_dsp_impl.h"
#include "voice_phrase.h"

// A second copy of the generated equations, in a namespace of its own, so
// that the replay can wrap them without touching the engine's copy.
namespace probe {
#include "circuits/env_equations.inc"
#include "circuits/vca_equations.inc"
#include "circuits/vcf_equations.inc"
} // namespace probe

namespace {

// CPU time of the calling thread, so time spent waiting or in other threads is not counted. Just
// the difference between two readings on the same thread has a meaning.
double threadSeconds() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

struct Stats {
    const char* name;
    long samples = 0;
    long substeps = 0;
    long residuals = 0;
    long eliminations = 0;
    long failed = 0;
    // CPU time of the replay loops alone; copying the records and comparing the outputs fall
    // outside it.
    double seconds = 0.0;
    double mismatch = 0.0;  // largest difference from the engine's own output
};

template <class Eq>
struct Counted {
    // Stands in for the equations in solveSample, passing each call on and counting it. A sample
    // that prepares once, rejects two states and accepts the third adds 1 substep, 3 residuals and
    // 2 eliminations.
    Eq eq;
    Stats* stats;
    void prepare(double a, const double* s) {
        ++stats->substeps;
        eq.prepare(a, s);
    }
    bool iterate(const double* x, double* d) {
        ++stats->residuals;
        const bool accepted = eq.iterate(x, d);
        // A rejected state is one for which iterate went on to the elimination, so the two counts
        // differ by the number of accepted states.
        if (!accepted)
            ++stats->eliminations;
        return accepted;
    }
    static void advanceHistories(const double* x, double* s) { Eq::advanceHistories(x, s); }
};

// The per-sample loop of a solver's process, on a copy of its record.
template <int N, int H, class Eq, class Rec>
void replaySample(Counted<Eq>& eq, Rec& rec, bool predicted) {
    // Decided at compile time: a record without an extrapolate member gets neither the prediction
    // nor the flag below.
    if constexpr (requires { rec.extrapolate; }) {
        if (predicted)
            orvcirc::predict<N>(rec);
    }
    // A negative result means the sample was not solved. It still counts as a sample, and it
    // clears the extrapolate flag for the next one.
    const int attempt = orvcirc::solveSample<N, H>(eq, rec, predicted);
    if (attempt < 0)
        ++eq.stats->failed;
    if constexpr (requires { rec.extrapolate; })
        rec.extrapolate = attempt >= 0 ? 1 : 0;
    orvcirc::countSample(rec, attempt);
    ++eq.stats->samples;
}

// Overwrites the parameters that have a stream with their value at sample i; a null stream leaves
// the parameter as it was. The callers have already added the block's start to the pointers, so i
// counts from 0.
void applyStreams(double* param, int slots, const double* const* streams, uint32_t i) {
    for (int k = 0; k < slots; ++k) {
        if (streams[k])
            param[k] = streams[k][i];
    }
}

struct Replay {
    Stats env{"envelopes"};
    Stats vcf{"filter"};
    Stats vca{"amplifier"};
    // The block's input, copied before the filter or amplifier node runs, so the replay gets what
    // the node was given even if mixBuf has changed since.
    std::vector<double> scratch;
};

// Repeats one block from the record as it stood before the node ran. It must be called right after
// the node, while the gate buffer and the engine's record still belong to that block.
void replayEnv(orvane::OrvaneDSP::Impl& impl, const orvenv::Processor& before, uint32_t start, uint32_t count,
               Replay& r) {
    orvenv::Processor rec = before;
    // State comes from before the block but parameters from after it, so that settings the node
    // wrote during the block reach the replay too.
    std::memcpy(rec.param, impl.circuits.envCore.param, sizeof rec.param);
    Counted<probe::orvenv::eq::Equations> eq{{}, &r.env};
    // The equations read the parameters through this pointer, so it must point into the local copy
    // and not into the engine's record.
    eq.eq.p = rec.param;
    const double t0 = threadSeconds();
    for (uint32_t i = 0; i < count; ++i) {
        eq.eq.vin = impl.gateBuf[start + i];
        replaySample<96, 5>(eq, rec, false);
    }
    r.env.seconds += threadSeconds() - t0;
    // Compared once a block, on its last sample, after the clock has been read. A difference
    // inside the block shows here as far as it lasts to the end.
    const double out = rec.solution[probe::orvenv::eq::idx::aOut] - orvenv::kAmpOutRest;
    r.env.mismatch = std::max(r.env.mismatch, std::fabs(out - impl.circuits.envCore.lastOut[0]));
}

void replayVcf(orvane::OrvaneDSP::Impl& impl, const orvvcf::Processor& before, const double* in, uint32_t start,
               uint32_t count, Replay& r) {
    using P = orvvcf::Processor;
    P rec = before;
    // As for the envelopes, the engine's parameters after the block; the streams below then
    // replace some of them sample by sample.
    std::memcpy(rec.param, impl.circuits.vcfCore.param, sizeof rec.param);
    // The streams the filter node passes (see node_vcf.cpp).
    const double* streams[P::kParamCount] = {};
    streams[P::kControlVolts] = impl.workBuf[9].data() + start;
    // The conductance is streamed when a key tracking switch is on or one of three controls is
    // ramping; otherwise the parameter copied above holds for the whole block.
    const bool keys = impl.stepped[orvane::kKeyTrack1] != 0 || impl.stepped[orvane::kKeyTrack2] != 0;
    if (keys || impl.smoother.ramping[orvane::kFilterRange] || impl.smoother.ramping[orvane::kFilterDepth] ||
        impl.smoother.ramping[orvane::kTremoloDepth])
        streams[P::kControlG] = impl.workBuf[10].data() + start;
    // One sample above singLow is enough to stream the resonance for the whole block, and so is a
    // ramping sharpness.
    bool singing = impl.smoother.ramping[orvane::kFilterSharpness];
    for (uint32_t i = 0; i < count; ++i)
        singing = singing || impl.workBuf[9][start + i] > impl.singLow;
    if (singing)
        streams[P::kResonance] = impl.workBuf[11].data() + start;
    if (impl.busConductanceVaries)
        streams[P::kInputG] = impl.busConductanceBuf.data() + start;
    Counted<probe::orvvcf::eq::Equations> eq{{}, &r.vcf};
    eq.eq.p = rec.param;
    const double t0 = threadSeconds();
    for (uint32_t i = 0; i < count; ++i) {
        applyStreams(rec.param, P::kParamCount, streams, i);
        eq.eq.vin = in[i];
        replaySample<70, 12>(eq, rec, true);
    }
    r.vcf.seconds += threadSeconds() - t0;
    const double out = rec.solution[probe::orvvcf::eq::idx::N31];
    r.vcf.mismatch = std::max(r.vcf.mismatch, std::fabs(out - impl.circuits.vcfCore.lastOut));
}

// The amplifier takes its parameters from the record before the block, except the first, which
// follows the envelope buffer. It records no mismatch, so the report gives that figure for the
// other two circuits.
void replayVca(orvane::OrvaneDSP::Impl& impl, const orvvca::Processor& before, const double* in, uint32_t start,
               uint32_t count, Replay& r) {
    orvvca::Processor rec = before;
    Counted<probe::orvvca::eq::Equations> eq{{}, &r.vca};
    eq.eq.p = rec.param;
    const double t0 = threadSeconds();
    for (uint32_t i = 0; i < count; ++i) {
        rec.param[0] = impl.ampEnvBuf[start + i];
        eq.eq.vin = in[i];
        replaySample<37, 4>(eq, rec, true);
    }
    r.vca.seconds += threadSeconds() - t0;
}

// Puts a wrapper around every node's function. The wrappers hold references to the engine's Impl
// and to r, so both must live as long as the engine renders.
void instrument(orvane::OrvaneDSP& dsp, Replay& r) {
    orvane::OrvaneDSP::Impl& impl = dsp.impl();
    kvgraph::Graph& g = impl.graph;
    for (auto& node : g.nodes) {
        const std::string name = node.name;
        // The original function moves into the wrapper that replaces it, so a node still does its
        // own work exactly once a block.
        auto inner = std::move(node.fn);
        node.fn = [inner = std::move(inner), &impl, &r, name](uint32_t start, uint32_t count) {
            if (name == "env") {
                // Copied before the node runs, because running it advances the record the replay
                // has to start from.
                const orvenv::Processor before = impl.circuits.envCore;
                inner(start, count);
                replayEnv(impl, before, start, count, r);
            } else if (name == "vcf" || name == "vca") {
                r.scratch.assign(impl.mixBuf.begin() + start, impl.mixBuf.begin() + start + count);
                if (name == "vcf") {
                    const orvvcf::Processor before = impl.circuits.vcfCore;
                    inner(start, count);
                    replayVcf(impl, before, r.scratch.data(), start, count, r);
                } else {
                    const orvvca::Processor before = impl.circuits.vcaCore;
                    inner(start, count);
                    replayVca(impl, before, r.scratch.data(), start, count, r);
                }
            } else {
                inner(start, count);
            }
        };
    }
}

// Nanoseconds per call of iterate at x, best of several rounds.
template <class Eq>
double timeIterate(Eq& eq, const double* x0, int n) {
    std::vector<double> x(x0, x0 + n), d(n);
    // The fastest round is kept, since disturbances such as a cold cache can only add time.
    double best = 1e30;
    volatile bool sink = false;
    for (int round = 0; round < 7; ++round) {
        const int calls = 20000;
        const double t0 = threadSeconds();
        for (int k = 0; k < calls; ++k) {
            x[0] = x0[0] + 1e-300 * k;  // keep the call from being hoisted
            // The volatile sink uses every result, so the calls cannot be dropped as dead code.
            sink = sink ^ eq.iterate(x.data(), d.data());
        }
        // Seconds a round to nanoseconds a call: 0.004 s for 20000 calls is 200 ns.
        best = std::min(best, (threadSeconds() - t0) / calls * 1e9);
    }
    (void)sink;
    return best;
}

template <class Eq, int N, int H>
void timePhases(const char* name, const double* rest, const double* restHistory, const double* params, int perturbed,
                double perturbation) {
    Eq eq;
    eq.p = params;
    eq.vin = 0.0;
    // Prepared once, outside the timed loops, so the figures hold iterate alone.
    eq.prepare(1.0, restHistory);
    std::vector<double> x(rest, rest + N), d(N);
    // The state at rest should pass the residual test, which makes its timing that of a residual
    // without elimination. The result is kept so that the printed line can say when this did not
    // hold.
    const bool restAccepted = eq.iterate(x.data(), d.data());
    const double residualNs = timeIterate(eq, rest, N);
    // Moving one unknown away from rest should make the test fail and bring in the elimination.
    // The correction in d is never applied to x, so every timed call meets the same rejected
    // state.
    x[perturbed] += perturbation;
    const bool perturbedAccepted = eq.iterate(x.data(), d.data());
    const double fullNs = timeIterate(eq, x.data(), N);
    std::printf("%-10s residual only %6.0f ns%s, residual + elimination %6.0f ns%s\n", name, residualNs,
                restAccepted ? "" : " (not accepted!)", fullNs, perturbedAccepted ? " (accepted!)" : "");
    (void)H;
}

void report(const Stats& s, double audioSeconds) {
    // A circuit that ran no samples divides by 1 and prints zeros.
    const double n = s.samples > 0 ? static_cast<double>(s.samples) : 1.0;
    // With 44100 samples replayed in 0.05 s for one second of audio, this prints 1134 ns per
    // sample and 5.0% of one core.
    std::printf("%-10s %9ld samples: %.2f substeps, %.2f residuals, %.2f eliminations per sample, %ld failed; "
                "%.0f ns per sample, %.1f%% of one core\n",
                s.name, s.samples, s.substeps / n, s.residuals / n, s.eliminations / n, s.failed, s.seconds / n * 1e9,
                100.0 * s.seconds / audioSeconds);
}

} // namespace

int main(int argc, char** argv) {
    const double rate = argc > 2 ? std::atof(argv[2]) : 44100.0;
    // An index into kFactors, not the factor itself.
    const int choice = argc > 3 ? std::atoi(argv[3]) : 2;
    std::vector<int> programs;
    if (argc > 1)
        programs.push_back(std::atoi(argv[1]));
    else
        programs = {11, 12};
    // Both the length rendered and the audio time the core percentages are taken against, so the
    // two cannot drift apart.
    const double seconds = 1.0;
    for (int program : programs) {
        auto dsp = std::make_unique<orvane::OrvaneDSP>();
        voicetest::prepareEngine(*dsp, rate, 256);
        Replay r;
        // The wrappers go on after the engine is prepared and before it renders, so every block of
        // the phrase passes through them. Each program gets a new engine and new counts.
        instrument(*dsp, r);
        voicetest::renderPrepared(*dsp, voicetest::programValues(program, choice), rate,
                                  voicetest::oneSecondPhrase(), seconds);
        std::printf("%s, %.0f Hz, %dx:\n", orvane::factoryPresets()[program].name, rate, orvane::kFactors[choice]);
        report(r.env, seconds);
        report(r.vcf, seconds);
        report(r.vca, seconds);
        std::printf("replay differs from the engine by at most %.3g V (envelope), %.3g V (filter)\n", r.env.mismatch,
                    r.vcf.mismatch);
    }
    namespace pe = probe::orvenv::eq;
    namespace pf = probe::orvvcf::eq;
    namespace pa = probe::orvvca::eq;
    // The sizes are the same unknowns and histories the replays use for each circuit. The last two
    // arguments name the unknown to disturb and by how much.
    timePhases<pe::Equations, 96, 5>("envelopes", pe::kRestSolution, pe::kRestHistory, pe::kConstructionParams,
                                     pe::idx::aCap, 1e-3);
    timePhases<pf::Equations, 70, 12>("filter", pf::kRestSolution, pf::kRestHistory, pf::kConstructionParams,
                                      pf::idx::N31, 1e-3);
    timePhases<pa::Equations, 37, 4>("amplifier", pa::kRestSolution, pa::kRestHistory, pa::kConstructionParams, 0,
                                     1e-3);
    return 0;
}
