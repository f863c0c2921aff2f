/*
 * Cuts MIDI bytes into messages for a sink. A SysEx is gathered in a buffer that outlives the
 * call, so it may arrive over several feeds; other messages go straight from the caller's bytes.
 * While a SysEx is open it is offered each byte first, and one it refuses is read as the start of
 * a new message.
 */
#include "zra/formats/standalone/midi_assembler.h"

#include "zra/core/midi_byte_ring.h"

namespace zr {

unsigned midiMessageLength(uint8_t status) {
    if (status < 0x80) return 0;
    // 0xD5 & 0xE0 is 0xC0, so 2 bytes; 0xE5 gives 0xE0, so 3.
    if (status < 0xF0) return (status & 0xE0) == 0xC0 ? 2 : 3;
    switch (status) {
    case 0xF1:
    case 0xF3: return 2;
    case 0xF2: return 3;
    case 0xF6: return 1;
    case 0xF0:
    case 0xF4:
    case 0xF5:
    case 0xF7: return 0;
    default: return 1; // real-time
    }
}

bool MidiAssembler::sysexByte(uint8_t byte, MidiMessageSink& sink, uint32_t sampleOffset) {
    // Real-time bytes may fall inside a SysEx: they go out at once and stay out of its buffer.
    if (byte >= 0xF8) {
        sink.put(sampleOffset, &byte, 1);
        return true;
    }
    if (byte >= 0x80 && byte != 0xF7) {
        reset(); // an interrupted SysEx is dropped
        return false;
    }
    // Past the limit, bytes are still consumed up to the F7, then the whole SysEx is dropped
    // rather than sent cut short.
    if (fill < kMaxSysex)
        sysex[fill++] = byte;
    else
        overflow = true;
    if (byte == 0xF7) {
        if (!overflow) sink.put(sampleOffset, sysex, fill);
        reset();
    }
    return true;
}

void MidiAssembler::feed(const uint8_t* bytes, uint32_t length, zra::MidiByteRing& ring, uint32_t sampleOffset) {
    struct RingSink final : MidiMessageSink {
        zra::MidiByteRing& ring;
        explicit RingSink(zra::MidiByteRing& to) : ring(to) {}
        void put(uint32_t offset, const uint8_t* message, uint32_t size) override { ring.write(offset, message, size); }
    } sink(ring);
    feed(bytes, length, sink, sampleOffset);
}

void MidiAssembler::feed(const uint8_t* bytes, uint32_t length, MidiMessageSink& sink, uint32_t sampleOffset) {
    uint32_t i = 0;
    while (i < length) {
        uint8_t const byte = bytes[i];
        if (inSysex && sysexByte(byte, sink, sampleOffset)) {
            ++i;
            continue;
        }
        if (byte == 0xF0) {
            sysex[0] = 0xF0;
            fill = 1;
            inSysex = true;
            overflow = false;
            ++i;
            continue;
        }
        unsigned const size = midiMessageLength(byte);
        if (size == 0) { // a stray data byte, or F4, F5, F7 outside a SysEx
            ++i;
            continue;
        }
        uint32_t const take = size < length - i ? size : length - i;
        sink.put(sampleOffset, bytes + i, take);
        i += take;
    }
}

} // namespace zr
