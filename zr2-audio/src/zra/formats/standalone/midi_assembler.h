#pragma once

#include "zra/formats/standalone/midi_message_sink.h"

#include <cstdint>

namespace zra {
class MidiByteRing;
}

namespace zr {

// Bytes of a message that starts with `status`, status included; 0 for a data
// byte and for statuses that never start a message of their own.
unsigned midiMessageLength(uint8_t status);

// Cuts a run of MIDI 1.0 bytes into complete messages and hands each on
// whole. SysEx is collected whole (real-time bytes inside it are handed on
// at once); there is no running status.
class MidiAssembler {
public:
    static constexpr uint32_t kMaxSysex = 65528;

    void feed(const uint8_t* bytes, uint32_t length, MidiMessageSink& sink, uint32_t sampleOffset = 0);
    // Each message as one record of `ring`.
    void feed(const uint8_t* bytes, uint32_t length, zra::MidiByteRing& ring, uint32_t sampleOffset = 0);
    void reset() {
        fill = 0;
        inSysex = false;
        overflow = false;
    }

private:
    // Handles one byte inside a SysEx; false when it ended the SysEx without
    // being consumed (a status byte that aborts it).
    bool sysexByte(uint8_t byte, MidiMessageSink& sink, uint32_t sampleOffset);

    uint8_t sysex[kMaxSysex] = {};
    uint32_t fill = 0;
    bool inSysex = false;
    bool overflow = false;
};

} // namespace zr
