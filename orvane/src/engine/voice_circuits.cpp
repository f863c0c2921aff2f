#include "engine/voice_circuits.h"

namespace orvane {

namespace {

void setCoreRate(CircuitCore& core, double workRateHz) {
    core.sampleRate = workRateHz;
    core.rateRatio = workRateHz / 44100.0;
}

} // namespace

void VoiceCircuits::reset(double workRateHz) {
    envCore = CircuitCore{};
    vcfCore = CircuitCore{};
    vcaCore = CircuitCore{};
    vcfCore.param[kVcfInputConductanceSlot] = 4e-4;
    setRate(workRateHz);
}

void VoiceCircuits::setRate(double workRateHz) {
    setCoreRate(envCore, workRateHz);
    setCoreRate(vcfCore, workRateHz);
    setCoreRate(vcaCore, workRateHz);
}

} // namespace orvane
