/*
 * Builds the processing setup for one main layout, combining the descriptor's channel and bus
 * counts with the host's rate, block length and precision.
 */
#include "zra/core/process_setup.h"

#include "zra/core/plugin_descriptor.h"

namespace zra {

ProcessSetup makeProcessSetup(const PluginDescriptor& d, unsigned short layoutIndex, double sampleRate,
                              uint32_t maxBlockFrames, bool doublePrecision) {
    // Channel counts and stored layouts come from this one resolved pair, so they agree even when
    // the index was replaced.
    const MainLayoutPair pair = effectiveMainLayout(d, layoutIndex);
    ProcessSetup s;
    s.sampleRate = sampleRate;
    s.maxBlockFrames = maxBlockFrames;
    s.mainInputs = inputChannelsOf(d, pair.input);
    s.mainOutputs = outputChannelsOf(d, pair.output);
    s.auxOutputBuses = d.auxOutputBuses;
    s.sidechainChannels = d.sidechainChannels;
    s.doublePrecision = doublePrecision ? 1 : 0;
    s.inputLayout = pair.input;
    s.outputLayout = pair.output;
    return s;
}

} // namespace zra
