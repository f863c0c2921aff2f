/*
 * Derives the filter's control voltage, control conductance and resonance from knobs, envelope,
 * LFO and key, then filters mixBuf in place. Each of these inputs reaches the core as a per-sample
 * stream when it moves, and the conductance and resonance otherwise go into a param slot. The
 * envelope, LFO, key and bus nodes must have filled their buffers for the range first.
 */
#include "engine/filter_control.h"
#include "engine/orvane_dsp_impl.h"

namespace orvane {

namespace {

// Work buffers of the filter node (the envelope node uses 0 to 8).
constexpr int kControlVoltsBuffer = 9;
constexpr int kControlConductanceBuffer = 10;
constexpr int kResonanceBuffer = 11;

} // namespace

void OrvaneDSP::Impl::nodeVcf(uint32_t start, uint32_t count) {
    orvvcf::Processor& core = circuits.vcfCore;
    const uint32_t end = start + count;
    double* volts = workBuf[kControlVoltsBuffer].data();
    double* conductance = workBuf[kControlConductanceBuffer].data();
    double* resonance = workBuf[kResonanceBuffer].data();
    const double* envLine = filterEnvBuf.data();
    const double* lfoLine = lfoBuf.data();
    const bool tremoloOn = stepped[kTremolo] != 0;
    const int keySwitches = (stepped[kKeyTrack1] != 0 ? 1 : 0) + (stepped[kKeyTrack2] != 0 ? 1 : 0);

    const double* streams[orvvcf::Processor::kParamCount] = {};
    // Buffers are indexed by block position, but the core gets pointers already moved to start,
    // matching the mixBuf pointer passed below.
    streams[orvvcf::Processor::kControlVolts] = volts + start;

    // An active key switch forces the per-sample path even with still knobs, because the key can
    // change within the range.
    const bool networkMoves = keySwitches > 0 || smoother.ramping[kFilterRange] || smoother.ramping[kFilterDepth] ||
                              smoother.ramping[kTremoloDepth];
    if (!networkMoves) {
        // With the network fixed, the voltage is linear in envelope and LFO, so one set of
        // coefficients serves the whole range and the conductance is constant.
        const ControlTerms k = controlTerms(smoother.current[kFilterRange], smoother.current[kFilterDepth],
                                            smoother.current[kTremoloDepth], tremoloOn);
        core.param[orvvcf::Processor::kControlG] = k.conductance;
        for (uint32_t i = start; i < end; ++i)
            volts[i] = k.kLfo * lfoLine[i] + (k.kEnv * envLine[i] + k.c0);
    } else {
        for (uint32_t i = start; i < end; ++i) {
            const double keyVolts = keySwitches > 0 ? orv::keyLineVolts(keyBuf[i]) : 0.0;
            const ControlSource s = controlNetwork(param(kFilterRange, i), param(kFilterDepth, i),
                                                   param(kTremoloDepth, i), envLine[i], lfoLine[i], tremoloOn,
                                                   keySwitches, keyVolts);
            volts[i] = s.volts;
            conductance[i] = s.conductance;
        }
        streams[orvvcf::Processor::kControlG] = conductance + start;
    }

    const bool sharpnessMoves = smoother.ramping[kFilterSharpness];
    const double blockResonance = resonanceConductance(smoother.current[kFilterSharpness]);
    if (sharpnessMoves) {
        for (uint32_t i = start; i < end; ++i)
            resonance[i] = resonanceConductance(param(kFilterSharpness, i));
        streams[orvvcf::Processor::kResonance] = resonance + start;
    }

    // Singing limiter: only when some control voltage of the range reaches
    // the band where the filter would oscillate near the working rate.
    double vMax = -1e9;
    for (uint32_t i = start; i < end; ++i)
        vMax = volts[i] > vMax ? volts[i] : vMax;
    // One sample above singLow turns resonance into a stream for the whole range, so the loop
    // writes every sample, including those below the band.
    if (vMax > singLow) {
        for (uint32_t i = start; i < end; ++i) {
            const double own = sharpnessMoves ? resonance[i] : blockResonance;
            const double w = singLimit(volts[i], singLow, singHigh);
            // The limiter can only lower the conductance set by the knob. With a moving knob, own
            // is read from the same buffer before it is overwritten.
            resonance[i] = w < own ? w : own;
        }
        streams[orvvcf::Processor::kResonance] = resonance + start;
    }
    if (!streams[orvvcf::Processor::kResonance])
        core.param[orvvcf::Processor::kResonance] = blockResonance;

    // When the level knobs are still, nodeBus has already written the constant conductance into
    // the core's param slot, so no stream is set.
    if (busConductanceVaries)
        streams[orvvcf::Processor::kInputG] = busConductanceBuf.data() + start;
    core.process(mixBuf.data() + start, static_cast<int>(count), streams);
}

} // namespace orvane
