/*
 * Solves the amplifier circuit one sample at a time, replacing each input voltage in the buffer
 * with the output voltage. For each sample process() takes the control voltage, calls predict()
 * and solveSample(), then publishes the new output, or repeats the last one if the solve failed.
 * The solver works directly on the Processor's own arrays, so they must hold a full state first;
 * the constructor sees to that by calling reset() at 44100 Hz.
 */
#include "circuits/vca_processor.h"

#include <cmath>
#include <cstring>

#include "circuits/solver_scheme.h"

namespace orvvca {

double fastExpOutOfRange(double x) {
    return std::exp(x);
}

} // namespace orvvca

#include "circuits/vca_equations.inc"

namespace orvvca {

// loadRest() and reset() copy as many bytes as the destination holds, so shorter tables would be
// read past their end.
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
    std::memcpy(previous, eq::kRestSolution, sizeof previous);
    std::memcpy(restSolution, eq::kRestSolution, sizeof restSolution);
    lastOut[0] = 0.0;
    failStreak = 0.0;
    rescuedCount = 0;
    nonconvergedCount = 0;
    extrapolate = 1;
    sampleRate = sampleRateHz;
    rateRatio = sampleRateHz / 44100.0;
}

void Processor::process(double* values, int count, const double* const* params) {
    if (count < 1)
        return;
    const double* control = params ? params[0] : nullptr;
    eq::Equations equations;
    equations.p = param;
    for (int i = 0; i < count; ++i) {
        // Without a control stream param[0] keeps its last value. The equations refer to param
        // itself, so a new value needs no second assignment.
        if (control)
            param[0] = control[i];
        orvcirc::predict<kUnknownCount>(*this);
        equations.vin = values[i];
        const int attempt = orvcirc::solveSample<kUnknownCount, kHistoryCount>(equations, *this, true);
        if (attempt >= 0)
            lastOut[0] = solution[eq::idx::N19];
        extrapolate = attempt >= 0 ? 1 : 0;
        if (orvcirc::countSample(*this, attempt))
            loadRest(*this);
        values[i] = lastOut[0];
    }
}

} // namespace orvvca
