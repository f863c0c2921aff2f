/*
 * Gives the three circuit cores one shared working rate, through a full reset or in place.
 */
#include "engine/voice_circuits.h"

namespace orvane {

namespace {

template <class Core>
void setCoreRate(Core& core, double workRateHz) {
    core.sampleRate = workRateHz;
    // 88200 Hz gives 2.0.
    core.rateRatio = workRateHz / 44100.0;
}

} // namespace

void VoiceCircuits::reset(double workRateHz) {
    envCore.reset(workRateHz);
    vcfCore.reset(workRateHz);
    vcaCore.reset(workRateHz);
}

// Writes only the two rate fields, so other core state carries on, unlike reset.
void VoiceCircuits::setRate(double workRateHz) {
    setCoreRate(envCore, workRateHz);
    setCoreRate(vcfCore, workRateHz);
    setCoreRate(vcaCore, workRateHz);
}

} // namespace orvane
