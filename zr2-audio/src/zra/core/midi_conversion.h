#pragma once

#include "zra/core/note_event.h"

namespace zra {

// MIDI 1.0 messages <-> note events. Pure; any thread; no allocation.

// Converts one complete channel message; false for system messages, short
// messages and null input. The caller sets the sample offset.
bool midiMessageToNoteEvent(const unsigned char* bytes, unsigned long size, NoteEvent& out);

// Writes at most 3 bytes; 0 when the event has no MIDI 1.0 form.
unsigned noteEventToMidiMessage(const NoteEvent& event, unsigned char* out);

// Length of a message from its status byte (0 for data bytes and SysEx).
unsigned midiMessageLength(unsigned char status);

} // namespace zra
