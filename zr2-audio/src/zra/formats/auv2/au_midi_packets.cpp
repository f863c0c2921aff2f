/*
 * Lays MIDI messages end to end in one caller-owned block: the list is initialised once, then each
 * add takes the packet returned by the add before it.
 */
#include "zra/formats/auv2/au_midi_packets.h"

#include <cstring>

namespace zra::au {

namespace {

constexpr size_t kHeader = offsetof(MidiPacket, data);

// Rounds up to a multiple of 4: 17 becomes 20, while 20 stays.
uintptr_t alignUp(uintptr_t p) {
    return (p + 3) & ~uintptr_t(3);
}

} // namespace

MidiPacket* midiPacketListInit(MidiPacketList* list) {
    list->numPackets = 0;
    return list->packet;
}

const MidiPacket* midiPacketNext(const MidiPacket* p) {
    return reinterpret_cast<const MidiPacket*>(alignUp(reinterpret_cast<uintptr_t>(p->data) + p->length));
}

MidiPacket* midiPacketListAdd(MidiPacketList* list, size_t listSize, MidiPacket* current, uint64_t time,
                              size_t length, const uint8_t* data) {
    if (!list || !current || length == 0 || length > 0xFFFF) return nullptr;
    // An empty list ignores the position of `current` and starts at its first slot.
    auto* at = list->numPackets == 0 ? list->packet : const_cast<MidiPacket*>(midiPacketNext(current));
    const auto end = reinterpret_cast<uintptr_t>(list) + listSize;
    const auto start = reinterpret_cast<uintptr_t>(at);
    // Testing `start > end` first keeps the unsigned subtraction from wrapping.
    if (start > end || end - start < kHeader + length) return nullptr;
    at->timeStamp = time;
    at->length = uint16_t(length);
    std::memcpy(at->data, data, length);
    list->numPackets += 1;
    return at;
}

} // namespace zra::au
