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

static_assert(eq::kUnknowns == Processor::kUnknownCount);
static_assert(eq::kHistories == Processor::kHistoryCount);
static_assert(eq::kParams == Processor::kParamCount);

namespace {

void loadRest(Processor& p) {
    std::memcpy(p.solution, eq::kRestSolution, sizeof p.solution);
    std::memcpy(p.capHistory, eq::kRestHistory, sizeof p.capHistory);
}

} // namespace

Processor::Processor() {
    reset(44100.0);
}

void Processor::reset(double sampleRateHz) {
    std::memcpy(param, eq::kConstructionParams, sizeof param);
    loadRest(*this);
    std::memcpy(restSolution, eq::kRestSolution, sizeof restSolution);
    lastOut[0] = lastOut[1] = 0.0;
    failStreak = 0.0;
    rescuedCount = 0;
    nonconvergedCount = 0;
    sampleRate = sampleRateHz;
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
                if (paramStreams[k])
                    param[k] = paramStreams[k][i];
            }
        }
        equations.vin = gate[i];
        const int attempt = orvcirc::solveSample<kUnknownCount, kHistoryCount>(equations, *this, false);
        if (attempt >= 0) {
            lastOut[0] = solution[eq::idx::aOut] - kAmpOutRest;
            lastOut[1] = solution[eq::idx::fOut] - kFilterOutRest;
        }
        if (orvcirc::countSample(*this, attempt))
            loadRest(*this);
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
