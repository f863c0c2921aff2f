// The sound of a plug-in of one's own: two channels scaled by a volume in
// per cent.

#include "zra/core/param_def.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/core/plugin_entry.h"
#include "zra/core/process_context.h"
#include "zra/core/processor.h"

#include <cstring>
#include <iterator>

namespace {

const zra::ParamDef kParams[] = {
    {.id = 1, .name = "Volume", .unit = "%", .minValue = 0.0f, .maxValue = 100.0f, .defaultValue = 100.0f,
     .flags = zra::ParamDef::kAutomatable},
};

zra::PluginDescriptor makeDescriptor() {
    zra::PluginDescriptor d;
    d.name = "Own Volume";
    d.vendor = "Own Project";
    d.version = 1;
    // The literal has 16 characters plus its terminator, so classId must not exceed 17 bytes or
    // the copy would read past the end.
    std::memcpy(d.classId, "OwnProjectVolume", sizeof(d.classId));
    d.auType = 0x61756678;         // 'aufx'
    d.auSubtype = 0x6F776E76;      // 'ownv'
    d.auManufacturer = 0x4F776E70; // 'Ownp'
    d.category = "Fx";
    d.mainInputs = 2;
    d.mainOutputs = 2;
    d.numParams = uint16_t(std::size(kParams));
    d.params = kParams;
    d.editorWidth = 200;
    d.editorHeight = 120;
    return d;
}

class VolumeProcessor : public zra::Processor {
public:
    void prepare(const zra::ProcessSetup&) override {}
    void reset() override {}
    void process(zra::ProcessContext& context) override {
        if (context.outputs == nullptr) return;
        // Slot 0 is the first entry of kParams, not its id 1, and holds plain per cent: 50 gives a
        // gain of 0.5. Without block values the gain is 1, which equals the default of 100. One
        // gain holds for the whole block.
        const float volume = context.blockValues != nullptr ? context.blockValues[0] / 100.0f : 1.0f;
        for (unsigned channel = 0; channel < 2; ++channel) {
            float* out = context.outputs[channel];
            // With no input the outputs are still written, as silence, because the buffers may
            // hold earlier samples.
            if (context.inputs == nullptr) {
                std::memset(out, 0, context.numFrames * sizeof(float));
                continue;
            }
            for (uint32_t i = 0; i < context.numFrames; ++i)
                out[i] = context.inputs[channel][i] * volume;
        }
    }
};

} // namespace

namespace zra {

const PluginDescriptor& pluginDescriptor() {
    // Built on the first call and shared by later ones, so the returned reference stays valid
    // after this function returns.
    static const PluginDescriptor descriptor = makeDescriptor();
    return descriptor;
}

Processor* createProcessor() {
    return new VolumeProcessor;
}

const PluginEntry& thisPlugin() {
    static const PluginEntry entry{&pluginDescriptor, &createProcessor};
    return entry;
}

} // namespace zra
