/*
 * Advances the circuit one sample at a time, from the gate voltage and parameters to two outputs
 * measured from their rest voltages. Each sample starts from the solution and capacitor histories
 * the previous one left, so order matters and reset begins a new run. A sample whose start and
 * inputs match one of two stored solves is replayed; otherwise the Newton retry ladder runs, and a
 * first-attempt success is stored.
 */
#include "circuits/env_processor.h"

#include <cmath>
#include <cstring>

#include "circuits/solver_scheme.h"

namespace orvenv {

double fastExpOutOfRange(double x) {
    return std::exp(x);
}

} // namespace orvenv

#include "circuits/env_equations.inc"

namespace orvenv {

// The rest tables are copied by the size of the Processor arrays, so the generated counts must
// agree with them.
static_assert(eq::kUnknowns == Processor::kUnknownCount);
static_assert(eq::kHistories == Processor::kHistoryCount);
static_assert(eq::kParams == Processor::kParamCount);

namespace {

void loadRest(Processor& p) {
    std::memcpy(p.solution, eq::kRestSolution, sizeof p.solution);
    std::memcpy(p.capHistory, eq::kRestHistory, sizeof p.capHistory);
}

using SolvedSample = Processor::SolvedSample;

// Compares bits, not values: 0.0 and -0.0 differ, which at worst costs one more solve.
bool same(const double* a, const double* b, size_t count) {
    return std::memcmp(a, b, count * sizeof(double)) == 0;
}

// Bit for bit: a solve depends on the state and the inputs alone.
const SolvedSample* solvedBefore(const Processor& p, double gate) {
    for (const SolvedSample& s : p.recent) {
        if (s.valid && same(&s.gate, &gate, 1) && same(&s.ratio, &p.rateRatio, 1) &&
            same(s.param, p.param, Processor::kParamCount) &&
            same(s.startSolution, p.solution, Processor::kUnknownCount) &&
            same(s.startHistory, p.capHistory, Processor::kHistoryCount))
            return &s;
    }
    return nullptr;
}

void replay(Processor& p, const SolvedSample& s) {
    std::memcpy(p.solution, s.endSolution, sizeof p.solution);
    std::memcpy(p.capHistory, s.endHistory, sizeof p.capHistory);
    std::memcpy(p.lastOut, s.out, sizeof p.lastOut);
    // Stored samples all converged at once, so a replay ends a failure streak just as countSample
    // would.
    p.failStreak = 0.0;
}

void remember(Processor& p, double gate, const double* startX, const double* startS) {
    SolvedSample& s = p.recent[p.nextRecent];
    // Alternates 0, 1, 0, so the older entry is overwritten next.
    p.nextRecent ^= 1;
    s.valid = true;
    s.gate = gate;
    s.ratio = p.rateRatio;
    std::memcpy(s.param, p.param, sizeof s.param);
    std::memcpy(s.startSolution, startX, sizeof s.startSolution);
    std::memcpy(s.startHistory, startS, sizeof s.startHistory);
    std::memcpy(s.endSolution, p.solution, sizeof s.endSolution);
    std::memcpy(s.endHistory, p.capHistory, sizeof s.endHistory);
    std::memcpy(s.out, p.lastOut, sizeof s.out);
}

} // namespace

Processor::Processor() {
    reset(44100.0);
}

void Processor::reset(double sampleRateHz) {
    std::memcpy(param, eq::kConstructionParams, sizeof param);
    loadRest(*this);
    // The ladder restarts from this copy at attempt 7.
    std::memcpy(restSolution, eq::kRestSolution, sizeof restSolution);
    lastOut[0] = lastOut[1] = 0.0;
    failStreak = 0.0;
    rescuedCount = 0;
    nonconvergedCount = 0;
    std::memset(recent, 0, sizeof recent);
    nextRecent = 0;
    sampleRate = sampleRateHz;
    // 1 at 44100 Hz, 4 at 176400 Hz.
    rateRatio = sampleRateHz / 44100.0;
}

void Processor::process(const double* const* inputs, double* const* outputs, int count,
                        const double* const* paramStreams) {
    if (count < 1)
        return;
    eq::Equations equations;
    equations.p = param;
    const double* gate = inputs[0];
    for (int i = 0; i < count; ++i) {
        if (paramStreams) {
            for (int k = 0; k < kParamCount; ++k) {
                // Written into the member, so the last streamed value stays in force when a later
                // call has no stream for that slot.
                if (paramStreams[k])
                    param[k] = paramStreams[k][i];
            }
        }
        equations.vin = gate[i];
        if (const SolvedSample* known = solvedBefore(*this, gate[i])) {
            replay(*this, *known);
        } else {
            double startX[kUnknownCount];
            double startS[kHistoryCount];
            // The solver works in place, so the start has to be copied first to serve as the key
            // in remember.
            std::memcpy(startX, solution, sizeof startX);
            std::memcpy(startS, capHistory, sizeof startS);
            const int attempt = orvcirc::solveSample<kUnknownCount, kHistoryCount>(equations, *this, false);
            // On failure lastOut is left alone and the previous output is held.
            if (attempt >= 0) {
                lastOut[0] = solution[eq::idx::aOut] - kAmpOutRest;
                lastOut[1] = solution[eq::idx::fOut] - kFilterOutRest;
            }
            // True on the 64th failure in a row; the state then returns to rest, but the counters
            // stay.
            if (orvcirc::countSample(*this, attempt))
                loadRest(*this);
            // A rescued sample is not stored, since replaying it would bypass rescuedCount.
            if (attempt == 0)
                remember(*this, gate[i], startX, startS);
        }
        outputs[0][i] = lastOut[0];
        outputs[1][i] = lastOut[1];
    }
}

int unknownIndex(const char* name) {
    for (int i = 0; i < eq::kUnknowns; ++i) {
        if (std::strcmp(eq::kUnknownNames[i], name) == 0)
            return i;
    }
    return -1;
}

} // namespace orvenv
