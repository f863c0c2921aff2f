#pragma once

#include "zra/core/channel_layout.h"

#include <cstdint>

namespace zra::vst3layout {

constexpr unsigned kMaxRow = 16;

// The speaker bits of a layout's channels in the plug-in's channel order;
// `discrete` channels for the Discrete layout. Returns the channel count, 0
// for None or when the layout has no alternative row and one is asked for.
unsigned row(ChannelLayout layout, bool alternative, unsigned discrete, uint64_t out[kMaxRow]);
bool hasAlternative(ChannelLayout layout);
// The OR of a row's bits (0 when it has none).
uint64_t arrangement(ChannelLayout layout, bool alternative, unsigned discrete);
// Host channel of each plug-in channel: hosts order a bus by speaker bit.
void channelMap(ChannelLayout layout, bool alternative, unsigned discrete, uint8_t map[kMaxRow]);

} // namespace zra::vst3layout
