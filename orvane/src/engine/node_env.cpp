#include "engine/env_controls.h"
#include "engine/orvane_dsp_impl.h"

namespace orvane {

namespace {

// Offsets that the node adds to the circuit's outputs (measured from rest)
// before handing them on: the amplifier rests at -0.432 V, the filter
// envelope at +0.095 V.
constexpr double kAmpEnvOffset = -0.432;
constexpr double kFilterEnvOffset = 0.095;

// Work buffers: eight parameter streams, then the raw amplifier output.
constexpr int kEnvStreamBuffers = 8;
constexpr int kAmpRawBuffer = 8;

struct EnvControl {
    int paramIndex;
    int slot;        // first slot; level controls fill slot and slot + 1
    bool isLevel;
    double potOhms;  // level pot only
};

constexpr EnvControl kEnvControls[6] = {
    {kAmpAttack, orvenv::Processor::kAmpAttack, false, 0.0},
    {kAmpDecay, orvenv::Processor::kAmpDecay, false, 0.0},
    {kAmpLevel, orvenv::Processor::kAmpLevelV, true, kAmpLevelPotOhms},
    {kFilterAttack, orvenv::Processor::kFilterAttack, false, 0.0},
    {kFilterDecay, orvenv::Processor::kFilterDecay, false, 0.0},
    {kFilterLevel, orvenv::Processor::kFilterLevelV, true, kFilterLevelPotOhms},
};

void writeSlots(const EnvControl& c, double x, double* first, double* second) {
    if (c.isLevel) {
        *first = envLevelVolts(x);
        *second = envLevelConductance(x, c.potOhms);
    } else {
        *first = envTimeConductance(x);
    }
}

} // namespace

void OrvaneDSP::Impl::nodeEnv(uint32_t start, uint32_t count) {
    orvenv::Processor& core = circuits.envCore;
    const double* streams[orvenv::Processor::kParamCount] = {};
    bool anyStream = false;
    for (const EnvControl& c : kEnvControls) {
        if (!smoother.ramping[c.paramIndex]) {
            double dummy = 0.0;
            writeSlots(c, smoother.current[c.paramIndex], &core.param[c.slot], c.isLevel ? &core.param[c.slot + 1] : &dummy);
            continue;
        }
        // A moving control: the laws run per sample into the slot's own buffer.
        double* first = workBuf[c.slot].data();
        double* second = c.isLevel ? workBuf[c.slot + 1].data() : nullptr;
        double dummy = 0.0;
        for (uint32_t i = start; i < start + count; ++i)
            writeSlots(c, param(c.paramIndex, i), &first[i], second ? &second[i] : &dummy);
        streams[c.slot] = first + start;
        if (second)
            streams[c.slot + 1] = second + start;
        anyStream = true;
    }
    static_assert(orvenv::Processor::kFilterLevelG < kEnvStreamBuffers);
    core.param[orvenv::Processor::kDecaySwitch] = decaySwitchConductance(stepped[kDecaySwitch]);

    const double* inputs[1] = {gateBuf.data() + start};
    double* outputs[2] = {workBuf[kAmpRawBuffer].data() + start, filterEnvBuf.data() + start};
    core.process(inputs, outputs, static_cast<int>(count), anyStream ? streams : nullptr);

    const double* ampRaw = workBuf[kAmpRawBuffer].data();
    for (uint32_t i = start; i < start + count; ++i) {
        ampEnvBuf[i] = ampRaw[i] + kAmpEnvOffset;
        filterEnvBuf[i] += kFilterEnvOffset;
    }
}

} // namespace orvane
