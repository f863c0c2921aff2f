#pragma once

#include "circuits/env_processor.h"
#include "circuits/vca_processor.h"
#include "circuits/vcf_processor.h"

namespace orvane {

// Circuit solvers of the single voice: envelope generator, VCF and VCA. The
// engine owns them; only their graph nodes step them.
struct VoiceCircuits {
    orvenv::Processor envCore;
    orvvcf::Processor vcfCore;
    orvvca::Processor vcaCore;

    // Rest voltages of the envelope circuit's two outputs.
    static constexpr double kEnvRestVoltsA = orvenv::kAmpOutRest;
    static constexpr double kEnvRestVoltsB = orvenv::kFilterOutRest;

    // Slot of vcfCore.param holding the conductance of the mixer feeding the
    // filter input.
    static constexpr int kVcfInputConductanceSlot = orvvcf::Processor::kInputG;

    // Every core back to its constructed rest state with zero counters,
    // running at workRateHz.
    void reset(double workRateHz);

    // Every core's sample rate and rate ratio for workRateHz.
    void setRate(double workRateHz);
};

} // namespace orvane
