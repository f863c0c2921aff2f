#pragma once

// The Audio Unit channel-layout tags of our layouts and the host's channel
// order behind each (high 16 bits the layout kind, low 16 the channel count).

#include "zra/core/channel_layout.h"

#include <cstdint>

namespace zra::aulayout {

struct TagEntry {
    uint32_t tag;
    SpeakerRole hostOrder[16];
    bool sameOrder; // the host's order is the processor's
};

struct Row {
    uint8_t count;
    TagEntry entries[2];
};

constexpr uint32_t discreteTag(unsigned channels) {
    return 0x930000u | channels;
}
constexpr uint32_t ambisonicTag(unsigned channels) {
    return 0xBE0000u | channels;
}
constexpr bool isAmbisonic(ChannelLayout l) {
    return l == layout::Ambisonic1 || l == layout::Ambisonic2 || l == layout::Ambisonic3;
}

// The table entries of a layout; an empty row for Discrete, None, the
// ambisonic layouts and values out of range.
const Row& row(ChannelLayout l);

// Whether layout `l` (with `channels` channels on its side) accepts the tag;
// `entry` receives the matching table entry (0 for formula tags).
bool acceptsTag(ChannelLayout l, unsigned channels, uint32_t tag, int* entry);
// The layout's first tag, 0 for None.
uint32_t firstTag(ChannelLayout l, unsigned channels);

} // namespace zra::aulayout
