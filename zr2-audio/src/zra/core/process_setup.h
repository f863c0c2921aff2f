#pragma once

#include <cstdint>

#include "zra/core/channel_layout.h"

namespace zra {

// What a host or shell tells the instance (and the instance its processor)
// before processing starts.
struct ProcessSetup {
    double sampleRate = 44100.0;
    uint32_t maxBlockFrames = 0;
    uint16_t mainInputs = 0;
    uint16_t mainOutputs = 0;
    uint16_t auxOutputBuses = 0;
    uint16_t sidechainChannels = 0;
    uint8_t doublePrecision = 0;  // the host will call the 64-bit path
    ChannelLayout inputLayout = 0;
    ChannelLayout outputLayout = 0;
};

struct PluginDescriptor;

// The setup of main layout pair `layoutIndex` (pair 0 when out of range, the
// derived pair without a table) with the descriptor's other buses.
ProcessSetup makeProcessSetup(const PluginDescriptor& d, unsigned short layoutIndex, double sampleRate,
                              uint32_t maxBlockFrames, bool doublePrecision);

} // namespace zra
