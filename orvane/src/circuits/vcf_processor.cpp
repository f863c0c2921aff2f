/*
 * Solves the ladder filter one sample at a time, in place, with up to six controls that may change
 * on each sample. process() copies the streamed controls into param, runs the solver on the
 * Processor's own arrays and writes out the solved voltage, or the previous one if the solve
 * failed. A new object holds zeros only; reset() is what loads the settled state and the real
 * sample rate, so it belongs before the first process() call.
 */
#include "circuits/vcf_processor.h"

#include <cmath>
#include <cstring>

#include "circuits/solver_scheme.h"

namespace orvvcf {

double fastExpOutOfRange(double x) {
    return std::exp(x);
}

} // namespace orvvcf

#include "circuits/vcf_equations.inc"

namespace orvvcf {

static_assert(eq::kUnknowns == Processor::kUnknownCount);
static_assert(eq::kHistories == Processor::kHistoryCount);
static_assert(eq::kParams == Processor::kParamCount);
// The header spells the output's index as a plain 31; this ties it to the equations' own
// numbering.
static_assert(eq::idx::N31 == Processor::kOutputUnknown);

namespace {

void clearState(Processor& p) {
    std::memset(p.solution, 0, sizeof p.solution);
    std::memset(p.capHistory, 0, sizeof p.capHistory);
    std::memset(p.previous, 0, sizeof p.previous);
    p.lastOut = 0.0;
    p.failStreak = 0.0;
    std::memset(p.restSolution, 0, sizeof p.restSolution);
    p.rescuedCount = 0;
    p.nonconvergedCount = 0;
    p.extrapolate = 1;
}

} // namespace

Processor::Processor() : sampleRate(44100.0), rateRatio(1.0) {
    std::memcpy(param, eq::kConstructionParams, sizeof param);
    clearState(*this);
}

// clearState() has to come before initSettledState(), because it zeroes the same four arrays. The
// rate ratio is relative to 44100 Hz, so 88200 gives 2.0.
void Processor::reset(double sampleRateHz) {
    std::memcpy(param, eq::kConstructionParams, sizeof param);
    clearState(*this);
    initSettledState(*this);
    sampleRate = sampleRateHz;
    rateRatio = sampleRateHz / 44100.0;
}

void initSettledState(Processor& p) {
    std::memcpy(p.capHistory, eq::kRestHistory, sizeof p.capHistory);
    std::memcpy(p.previous, eq::kRestSolution, sizeof p.previous);
    std::memcpy(p.solution, eq::kRestSolution, sizeof p.solution);
    std::memcpy(p.restSolution, eq::kRestSolution, sizeof p.restSolution);
}

void Processor::process(double* values, int count, const double* const* inputs) {
    if (count < 1)
        return;
    eq::Equations equations;
    equations.p = param;
    for (int i = 0; i < count; ++i) {
        if (inputs) {
            for (int k = 0; k < kParamCount; ++k) {
                // A null stream leaves its slot at the last value, so controls that stay fixed
                // need no buffer.
                if (inputs[k])
                    param[k] = inputs[k][i];
            }
        }
        orvcirc::predict<kUnknownCount>(*this);
        equations.vin = values[i];
        const int attempt = orvcirc::solveSample<kUnknownCount, kHistoryCount>(equations, *this, true);
        if (attempt >= 0)
            lastOut = solution[kOutputUnknown];
        extrapolate = attempt >= 0 ? 1 : 0;
        // lastOut is not cleared with the state, so the sample written below is still the last
        // solved one.
        if (orvcirc::countSample(*this, attempt)) {
            // Unlike the other two circuits the filter restarts from zero.
            std::memset(solution, 0, sizeof solution);
            std::memset(capHistory, 0, sizeof capHistory);
        }
        values[i] = lastOut;
    }
}

} // namespace orvvcf
