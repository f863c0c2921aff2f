/*
 * Describes a stereo gain effect to its hosts and runs its audio. Hosts reach it through
 * thisPlugin(), whose entry leads to the descriptor with its parameter table and to the function
 * that makes processors. Each process() call turns the block's parameter values into one linear
 * factor, scales both channels by it and raises the shared peak, which the editor's update() takes
 * for its meter.
 */
#include "gain_processor.h"

#include "zra/core/param_def.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/core/plugin_entry.h"
#include "zra/core/process_context.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gain {

namespace {

// Packs the first character into the top byte, so "gain" becomes 0x6761696E. The array reference
// accepts only char[5], four characters and the terminator, so a literal of another length does
// not compile.
constexpr uint32_t fourCharCode(const char (&code)[5]) {
    return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 | uint32_t(uint8_t(code[2])) << 8 |
           uint32_t(uint8_t(code[3]));
}

// The descriptor keeps a pointer to this table, so it needs static storage. process() picks values
// by position: reordering rows means changing the kGainParam and kBypassParam indices too.
const zra::ParamDef kParams[] = {
    {.id = 1, .name = "Gain", .unit = "dB", .minValue = -60.0f, .maxValue = 12.0f, .defaultValue = 0.0f,
     .flags = zra::ParamDef::kAutomatable},
    // The switch hosts show as the plug-in's bypass; the processor passes
    // the input through while it is on.
    {.id = 2, .name = "Bypass", .minValue = 0.0f, .maxValue = 1.0f, .defaultValue = 0.0f,
     .flags = zra::ParamDef::kAutomatable | zra::ParamDef::kToggle | zra::ParamDef::kBypass, .steps = 1},
};

zra::PluginDescriptor makeDescriptor() {
    zra::PluginDescriptor d;
    d.name = "Gain Example";
    d.vendor = "Example";
    d.version = 1;
    // The VST 3 class identifier: 16 bytes that never change.
    std::memcpy(d.classId, "GainExamplePlugn", sizeof(d.classId));
    d.auType = fourCharCode("aufx");
    d.auSubtype = fourCharCode("gain");
    d.auManufacturer = fourCharCode("Exmp");
    d.category = "Fx";
    d.mainInputs = 2;
    d.mainOutputs = 2;
    d.numParams = uint16_t(std::size(kParams));
    d.params = kParams;
    d.editorWidth = 220;
    d.editorHeight = 180;
    return d;
}

} // namespace

void GainProcessor::prepare(const zra::ProcessSetup&) {
    reset();
}

void GainProcessor::reset() {
    peak.reset();
}

void GainProcessor::process(zra::ProcessContext& context) {
    if (context.outputs == nullptr) return;
    // The block's plain value of each parameter, in the table's order.
    const float* values = context.blockValues;
    const float gainDb = values != nullptr ? values[kGainParam] : 0.0f;
    const bool bypassed = values != nullptr && values[kBypassParam] >= 0.5f;
    // Decibels to amplitude: 0 dB gives 1, -60 dB gives 0.001 and 12 dB about 3.98.
    const float scale = bypassed ? 1.0f : std::pow(10.0f, gainDb / 20.0f);
    float blockPeak = 0.0f;
    for (unsigned channel = 0; channel < 2; ++channel) {
        const float* in = context.inputs != nullptr ? context.inputs[channel] : nullptr;
        float* out = context.outputs[channel];
        for (uint32_t i = 0; i < context.numFrames; ++i) {
            // A missing input is written as silence. The peak is measured after scaling, so the
            // meter shows the output level.
            out[i] = (in != nullptr ? in[i] : 0.0f) * scale;
            blockPeak = std::max(blockPeak, std::fabs(out[i]));
        }
    }
    peak.raise(blockPeak);
}

} // namespace gain

// What every shell and the standalone program ask of the plug-in.
namespace zra {

const PluginDescriptor& pluginDescriptor() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const PluginDescriptor descriptor = gain::makeDescriptor();
    return descriptor;
}

Processor* createProcessor() {
    return new gain::GainProcessor;
}

const PluginEntry& thisPlugin() {
    static const PluginEntry entry{&pluginDescriptor, &createProcessor};
    return entry;
}

} // namespace zra
