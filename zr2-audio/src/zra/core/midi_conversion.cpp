/*
 * Translates between raw MIDI channel messages and NoteEvent in both directions, and looks up
 * message lengths by status byte. Decoding scales 7-bit data to 0..1 and pitch bend to about
 * -1..1; encoding clamps those floats and packs them back into data bytes. Nothing is kept between
 * calls. MidiStreamParser relies on the length lookup to know when a message is complete.
 */
#include "zra/core/midi_conversion.h"

namespace zra {

namespace {

float seven(unsigned char v) {
    return float(v) / 127.0f;
}

// Fills every field, so a reused event carries nothing over; a sample offset must be set after
// this call, not before.
void setEvent(NoteEvent& out, uint8_t kind, unsigned char number, float value, unsigned char status) {
    out.sampleOffset = 0;
    out.kind = kind;
    out.number = number;
    out.channel = status & 0x0F;
    out.reserved = 0;
    out.value = value;
}

// Clamped before the cast: a NaN or huge value from an editor must not reach
// an out-of-range float-to-int conversion.
unsigned char velocity7(float value) {
    // The added 0.5 makes the later cast round to nearest: 0.5 becomes 64.0 and is sent as 64.
    float v = value * 127.0f + 0.5f;
    if (!(v >= 0.0f)) return 0;
    if (v >= 127.0f) return 127;
    return (unsigned char)int(v);
}

// The top code is 8191, so 1.0 is held there while -1.0 reaches -8192. The negated test also sends
// NaN to -8192.
int bend14(float value) {
    float b = value * 8192.0f;
    if (!(b > -8192.0f)) return -8192;
    if (b >= 8191.0f) return 8191;
    return int(b);
}

} // namespace

bool midiMessageToNoteEvent(const unsigned char* bytes, unsigned long size, NoteEvent& out) {
    if (bytes == nullptr || size == 0) return false;
    const unsigned char s = bytes[0];
    const unsigned char hi = s & 0xF0;
    // A note-on with velocity 0 fails this test and falls into the next branch, whose range spans
    // both note statuses: 90 3C 00 becomes a NoteOff for note 60.
    if (size >= 3 && hi == 0x90 && bytes[2] > 0) {
        setEvent(out, NoteEvent::NoteOn, bytes[1], seven(bytes[2]), s);
    } else if (size >= 3 && s >= 0x80 && s <= 0x9F) {
        // Release velocity is dropped: the instrument has no use for it.
        setEvent(out, NoteEvent::NoteOff, bytes[1], 0.0f, s);
    } else if (size >= 3 && hi == 0xB0) {
        setEvent(out, NoteEvent::ControlChange, bytes[1], seven(bytes[2]), s);
    } else if (size >= 3 && hi == 0xA0) {
        setEvent(out, NoteEvent::PolyPressure, bytes[1], seven(bytes[2]), s);
    } else if (size >= 2 && hi == 0xC0) {
        setEvent(out, NoteEvent::ProgramChange, bytes[1], 0.0f, s);
    } else if (size >= 2 && hi == 0xD0) {
        setEvent(out, NoteEvent::ChannelPressure, 0, seven(bytes[1]), s);
    } else if (size >= 3 && hi == 0xE0) {
        // The second data byte holds the upper seven bits: 00 40 gives 64 * 128 - 8192 = 0, the
        // centre.
        float bend = float(int(bytes[2]) * 128 + int(bytes[1]) - 8192) / 8192.0f;
        setEvent(out, NoteEvent::PitchBend, 0, bend, s);
    } else {
        return false;
    }
    return true;
}

unsigned noteEventToMidiMessage(const NoteEvent& e, unsigned char* out) {
    if (out == nullptr) return 0;
    const unsigned char ch = e.channel & 0x0F;
    const unsigned char n = e.number & 0x7F;
    const unsigned char vel = velocity7(e.value);
    auto three = [&](unsigned char status, unsigned char d1, unsigned char d2) {
        out[0] = status | ch;
        out[1] = d1;
        out[2] = d2;
        return 3u;
    };
    switch (e.kind) {
    case NoteEvent::NoteOn:
        return three(0x90, n, vel);
    case NoteEvent::NoteOff:
        return three(0x80, n, vel);
    case NoteEvent::ControlChange:
        return three(0xB0, n, vel);
    case NoteEvent::PolyPressure:
        return three(0xA0, n, vel);
    case NoteEvent::PitchBend: {
        // Moves the signed bend to 0..16383, then sends the low seven bits first: 0.5 gives 4096 +
        // 8192 = 12288, sent as 0 and 96.
        int b = bend14(e.value) + 8192;
        return three(0xE0, b & 0x7F, (b >> 7) & 0x7F);
    }
    case NoteEvent::ChannelPressure:
        out[0] = 0xD0 | ch;
        out[1] = vel;
        return 2;
    case NoteEvent::ProgramChange:
        out[0] = 0xC0 | ch;
        out[1] = n;
        return 2;
    // The per-note kinds from NotePitch on end here, with nothing written to the buffer.
    default:
        return 0;
    }
}

unsigned midiMessageLength(unsigned char status) {
    static const unsigned char kSystem[8] = {0, 2, 3, 2, 0, 0, 1, 0};
    if (status < 0x80) return 0;
    if (status < 0xC0) return 3;
    if (status < 0xE0) return 2;
    if (status < 0xF0) return 3;
    if (status < 0xF8) return kSystem[status - 0xF0];
    return 1;
}

} // namespace zra
