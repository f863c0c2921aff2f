// Feeds arbitrary bytes through the MIDI 1.0 stream parser and every
// completed message through the note-event and UMP conversions, and through
// the standalone MIDI input (assembler, byte ring, block buffer).
#include "zra/core/midi_conversion.h"
#include "zra/core/midi_stream_parser.h"
#include "zra/core/sysex7_reader.h"
#include "zra/core/ump.h"
#include "zra/core/midi_buffer.h"
#include "zra/core/midi_byte_ring.h"
#include "zra/formats/standalone/midi_assembler.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Turns MIDI bytes into messages, note events and UMP packets, and aborts when a checked
// conversion reports more output than its array holds. Each input goes first through the
// standalone assembler and ring, then byte by byte through the stream parser, whose finished
// messages reach convert, and last is read as raw packets. Parser and assembler are reset for each
// input; the sysex reader is static and carries its state into the next.
void convert(const unsigned char* message, unsigned long length, zra::ump::Sysex7Reader& reader) {
    zra::NoteEvent event;
    if (zra::midiMessageToNoteEvent(message, length, event)) {
        unsigned char back[3];
        if (zra::noteEventToMidiMessage(event, back) > 3) std::abort();
    }
    uint32_t words[2048];
    const unsigned count = zra::ump::fromMidi1(message, unsigned(length), words, 2048, 5);
    // w advances by whole packets, sized from their first word. A packet that would run past count
    // ends the loop before words that were not produced are read.
    for (unsigned w = 0; w < count;) {
        const unsigned n = zra::ump::wordCount(words[w]);
        if (w + n > count) break;
        unsigned char bytes[12];
        zra::ump::toMidi1(words + w, bytes);
        zra::NoteEvent events[4];
        if (zra::ump::toNoteEvents(words + w, 0, events) > 4) std::abort();
        if ((words[w] >> 28) == 3) {
            unsigned char sysex[8];
            if (zra::ump::sysex7Bytes(words + w, sysex) > 8) std::abort();
            reader.feed(words + w);
        }
        w += n;
    }
    uint32_t midi2[2];
    if (zra::ump::midi1ToMidi2(message, unsigned(length), midi2, 0) == 2) {
        zra::NoteEvent events[4];
        zra::ump::toNoteEvents(midi2, 3, events);
    }
}

// The input as JACK delivers it: events of arbitrary sizes (the first byte
// of each chunk gives its length) at arbitrary frames, drained per block.
void standaloneInput(const uint8_t* data, size_t size) {
    static zra::MidiByteRing ring;
    static zr::MidiAssembler assembler;
    static zra::MidiBuffer buffer;
    assembler.reset();
    size_t k = 0;
    while (k < size) {
        // A byte of 0x45 (69) gives 1 + 69 % 64 = 6 bytes. The length byte is fed too, as the
        // first of its chunk.
        const size_t chunk = 1 + data[k] % 64;
        const uint32_t length = uint32_t(chunk < size - k ? chunk : size - k);
        assembler.feed(data + k, length, ring, uint32_t(k));
        k += length;
        // Only a chunk ending in an odd byte is drained, so several chunks can pile up in the ring
        // first.
        if (data[k - 1] & 1) {
            buffer.clear();
            ring.drainInto(buffer);
            for (uint32_t m = 0; m < buffer.count; ++m)
                if (buffer.messages[m].size == 0 || buffer.messages[m].data[0] < 0x80) std::abort();
        }
    }
    // The ring is static: messages left in it would show up in the next input's blocks.
    buffer.clear();
    while (ring.drainInto(buffer) > 0) buffer.clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static zra::MidiStreamParser parser;
    static zra::ump::Sysex7Reader reader;
    parser.reset();
    standaloneInput(data, size);
    for (size_t k = 0; k < size; ++k) {
        const unsigned long length = parser.feed(data[k]);
        if (length == 0) continue;
        if (parser.realtimeReady) {
            convert(&parser.realtime, 1, reader);
        } else {
            if (length > zra::MidiStreamParser::kBufferSize) std::abort();
            convert(parser.buffer, length, reader);
        }
    }
    // Raw packets: the input read as UMP words.
    for (size_t k = 0; k + 16 <= size; k += 16) {
        // Copied because data need not be aligned for uint32_t. A tail shorter than 16 bytes is
        // skipped.
        uint32_t packet[4];
        std::memcpy(packet, data + k, 16);
        unsigned char bytes[12];
        zra::ump::toMidi1(packet, bytes);
        zra::NoteEvent events[4];
        zra::ump::toNoteEvents(packet, 0, events);
        reader.feed(packet);
    }
    return 0;
}
