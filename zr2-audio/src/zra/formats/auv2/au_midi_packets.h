#pragma once

// Building a MIDI packet list in caller storage, as the platform's packet
// list calls do: each message becomes a packet placed on a 4-byte boundary.
// Pure; no allocation; any thread.

#include "zra/formats/auv2/au_types.h"

#include <cstddef>

namespace zra::au {

MidiPacket* midiPacketListInit(MidiPacketList* list);
// Adds `length` bytes as a packet after `current`; null (list unchanged)
// when the packet would not fit in `listSize` bytes or is too long.
MidiPacket* midiPacketListAdd(MidiPacketList* list, size_t listSize, MidiPacket* current, uint64_t time,
                              size_t length, const uint8_t* data);
// The packet after `p` (for readers of a list).
const MidiPacket* midiPacketNext(const MidiPacket* p);

} // namespace zra::au
