#pragma once

#include "zra/core/note_event.h"

#include <cstdint>

// Helpers for MIDI 2.0 UMP packets (1-4 words of 32 bits). In word 0 the
// top nibble is the message type and the next nibble the group. Stateless
// and allocation-free, so callable from any thread.
namespace zra::ump {

unsigned wordCount(uint32_t firstWord);

// Min-center-max upscaling: the center maps to the center and the maximum
// to the maximum of the wider range.
uint32_t scaleUp(uint32_t value, unsigned srcBits, unsigned dstBits);

// One MIDI 1.0 message as MIDI 1.0 protocol packets (type 1 or 2) or SysEx 7
// packets (type 3); returns the words written, 0 when the message cannot be
// converted or the capacity does not hold every packet.
unsigned fromMidi1(const unsigned char* bytes, unsigned size, uint32_t* out, unsigned capacity,
                   unsigned char group);

// Packet of type 1, 2 or 4 back to MIDI 1.0 bytes (at most 12); 0 otherwise.
unsigned toMidi1(const uint32_t* packet, unsigned char* out);

// A MIDI 1.0 channel message as a MIDI 2.0 channel voice packet (2 words).
unsigned midi1ToMidi2(const unsigned char* bytes, unsigned size, uint32_t* out, unsigned char group);

// The bytes of one SysEx 7 packet (at most 8, with 0xF0 / 0xF7 framing as
// the packet's status says).
unsigned sysex7Bytes(const uint32_t* packet, unsigned char* out);

// Note events of one packet (at most 4), all at sampleOffset.
unsigned toNoteEvents(const uint32_t* packet, unsigned sampleOffset, NoteEvent* out);

} // namespace zra::ump
