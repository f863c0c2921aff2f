/*
 * Translates between MIDI 1.0 bytes, UMP packets and the engine's note events. fromMidi1 keeps the
 * MIDI 1.0 resolution inside packets, while midi1ToMidi2 widens values through scaleUp. In the
 * other direction toMidi1 narrows packets to bytes, and toNoteEvents uses that route for type 2
 * packets but reads type 4 packets directly at full resolution. SysEx is split into packets by
 * sysexFromMidi1 and unpacked one packet at a time by sysex7Bytes. The converters report how much
 * they wrote, with 0 meaning that nothing was converted.
 */
#include "zra/core/ump.h"

#include "zra/core/midi_conversion.h"

namespace zra::ump {

// Indexed by the message type nibble, so a stream can be stepped over even for types that are not
// converted here.
unsigned wordCount(uint32_t firstWord) {
    static const unsigned char kWords[16] = {1, 1, 1, 2, 2, 4, 1, 1, 2, 2, 2, 3, 3, 4, 4, 4};
    return kWords[firstWord >> 28];
}

// Values up to the center are only shifted; above it the bits below the top one are repeated into
// the freed low bits. From 7 to 16 bits, 64 becomes 64 << 9 = 0x8000. For 127 the shift gives
// 65024, the six repeated bits add 504 and then 7, which makes 65535. Widths that do not widen
// return the value unchanged.
uint32_t scaleUp(uint32_t value, unsigned srcBits, unsigned dstBits) {
    if (srcBits == 0 || srcBits > 32 || dstBits > 32 || dstBits <= srcBits) return value;
    const uint64_t v = uint64_t(value) & ((uint64_t(1) << srcBits) - 1);
    const unsigned shift = dstBits - srcBits;
    uint64_t result = v << shift;
    if (v <= (uint64_t(1) << (srcBits - 1))) return uint32_t(result);
    const unsigned repeatBits = srcBits - 1;
    uint64_t repeat = v & ((uint64_t(1) << repeatBits) - 1);
    // Lines the repeated bits up directly below the shifted value; later rounds move them down by
    // their own width until none are left.
    repeat = shift > repeatBits ? repeat << (shift - repeatBits) : repeat >> (repeatBits - shift);
    while (repeat != 0) {
        result |= repeat;
        repeat >>= repeatBits;
    }
    return uint32_t(result);
}

namespace {

constexpr unsigned kSysexPayloadPerPacket = 6;

// Expects bytes[0] to be the 0xF0, which fromMidi1 has checked. The framing bytes are not sent,
// since the packet status expresses them. Eight data bytes become two packets with status 1 and 3
// and counts 6 and 2, four words in all.
unsigned sysexFromMidi1(const unsigned char* bytes, unsigned size, uint32_t* out, unsigned capacity,
                        uint32_t g) {
    const unsigned char* payload = bytes + 1;
    unsigned length = size - 1;
    if (length > 0 && payload[length - 1] == 0xF7) length -= 1;
    // An empty message still needs one packet, sent as complete with a count of 0.
    const unsigned packets = length == 0 ? 1 : (length + kSysexPayloadPerPacket - 1) / kSysexPayloadPerPacket;
    // Checked before the first write, so a message is either converted whole or leaves out
    // untouched.
    if (capacity / 2 < packets) return 0;
    for (unsigned p = 0; p < packets; ++p) {
        const unsigned start = p * kSysexPayloadPerPacket;
        unsigned count = length - start;
        if (count > kSysexPayloadPerPacket) count = kSysexPayloadPerPacket;
        if (length == 0) count = 0;
        // 0 is a complete message, 1 a start, 2 a continuation and 3 an end.
        const uint32_t status = packets == 1 ? 0 : p == 0 ? 1 : p + 1 == packets ? 3 : 2;
        unsigned char b[6] = {};
        for (unsigned k = 0; k < count; ++k)
            b[k] = payload[start + k] & 0x7F;
        out[2 * p] = 0x30000000u | g | status << 20 | count << 16 | uint32_t(b[0]) << 8 | b[1];
        out[2 * p + 1] = uint32_t(b[2]) << 24 | uint32_t(b[3]) << 16 | uint32_t(b[4]) << 8 | b[5];
    }
    return 2 * packets;
}

} // namespace

unsigned fromMidi1(const unsigned char* bytes, unsigned size, uint32_t* out, unsigned capacity,
                   unsigned char group) {
    // The first byte must be a status byte: running status is not resolved here, and a lone 0xF7
    // starts no message.
    if (bytes == nullptr || out == nullptr || size == 0 || bytes[0] < 0x80 || bytes[0] == 0xF7) return 0;
    const uint32_t g = uint32_t(group & 0x0F) << 24;
    if (bytes[0] == 0xF0) return sysexFromMidi1(bytes, size, out, capacity, g);
    if (capacity < 1) return 0;
    // Channel messages travel as type 2, system messages as type 1. Data bytes absent from a short
    // message are sent as 0.
    const uint32_t type = bytes[0] < 0xF0 ? 0x20000000u : 0x10000000u;
    const uint32_t d1 = size > 1 ? bytes[1] & 0x7F : 0;
    const uint32_t d2 = size > 2 ? bytes[2] & 0x7F : 0;
    out[0] = g | type | uint32_t(bytes[0]) << 16 | d1 << 8 | d2;
    return 1;
}

namespace {

unsigned controllerTriple(unsigned char* out, unsigned char status, unsigned char cc, unsigned char value) {
    out[0] = status;
    out[1] = cc;
    out[2] = value & 0x7F;
    return 3;
}

// Keeps the top 7 bits of a value, or the top 14 where MIDI 1.0 has two data bytes. Messages
// without a counterpart here, such as per-note controllers, give 0.
unsigned channelVoiceToMidi1(uint32_t w0, uint32_t w1, unsigned char* out) {
    const unsigned char ch = (w0 >> 16) & 0x0F;
    const unsigned char note = (w0 >> 8) & 0x7F;
    const unsigned char cc = 0xB0 | ch;
    const unsigned char top7 = (unsigned char)(w1 >> 25);
    switch ((w0 >> 20) & 0x0F) {
    case 2:
    // A registered or assigned controller unfolds into four control changes: the parameter number
    // as CC 101/100 or 99/98, then the value as CC 6/38. The number must come first because data
    // entry acts on the parameter selected last. This is the 12-byte maximum.
    case 3: {
        const bool registered = ((w0 >> 20) & 0x0F) == 2;
        unsigned n = controllerTriple(out, cc, registered ? 101 : 99, (w0 >> 8) & 0x7F);
        n += controllerTriple(out + n, cc, registered ? 100 : 98, w0 & 0x7F);
        n += controllerTriple(out + n, cc, 6, top7);
        n += controllerTriple(out + n, cc, 38, (w1 >> 18) & 0x7F);
        return n;
    }
    case 8:
        return controllerTriple(out, 0x80 | ch, note, top7);
    case 9:
        return controllerTriple(out, 0x90 | ch, note, top7 == 0 ? 1 : top7); // never a note-off
    case 10:
        return controllerTriple(out, 0xA0 | ch, note, top7);
    case 11:
        return controllerTriple(out, cc, note, top7);
    case 12: {
        unsigned n = 0;
        // The low bit of word 0 marks the bank as valid. Bank select goes ahead of the program
        // change, which is what applies it.
        if (w0 & 1) {
            n += controllerTriple(out, cc, 0, (w1 >> 8) & 0x7F);
            n += controllerTriple(out + n, cc, 32, w1 & 0x7F);
        }
        out[n] = 0xC0 | ch;
        out[n + 1] = (w1 >> 24) & 0x7F;
        return n + 2;
    }
    case 13:
        out[0] = 0xD0 | ch;
        out[1] = top7;
        return 2;
    case 14:
        // The low 7 bits go first. The center 0x80000000 gives 0 and 64, the MIDI 1.0 center of
        // 8192.
        return controllerTriple(out, 0xE0 | ch, (w1 >> 18) & 0x7F, top7);
    default:
        return 0;
    }
}

} // namespace

unsigned toMidi1(const uint32_t* packet, unsigned char* out) {
    if (packet == nullptr || out == nullptr) return 0;
    const uint32_t w0 = packet[0];
    const unsigned type = w0 >> 28;
    if (type == 1 || type == 2) {
        // Three bytes are written whatever the message length, so out needs room for them even
        // when the returned length is shorter.
        out[0] = (w0 >> 16) & 0xFF;
        out[1] = (w0 >> 8) & 0x7F;
        out[2] = w0 & 0x7F;
        return midiMessageLength(out[0]);
    }
    if (type == 4) return channelVoiceToMidi1(w0, packet[1], out);
    return 0;
}

unsigned midi1ToMidi2(const unsigned char* bytes, unsigned size, uint32_t* out, unsigned char group) {
    if (bytes == nullptr || out == nullptr || size < 2 || bytes[0] < 0x80 || bytes[0] >= 0xF0) return 0;
    unsigned char status = bytes[0];
    const uint32_t d1 = bytes[1] & 0x7F;
    const uint32_t d2 = size > 2 ? bytes[2] & 0x7F : 0;
    // Taken before the status may be rewritten: a note-on with velocity 0 still enters the 0x90
    // case below, while the packet already says note-off.
    const unsigned char hi = status & 0xF0;
    if (hi == 0x90 && d2 == 0) status = 0x80 | (status & 0x0F); // velocity 0 means note off
    const bool hasIndex = hi == 0x80 || hi == 0x90 || hi == 0xA0 || hi == 0xB0;
    out[0] = 0x40000000u | uint32_t(group & 0x0F) << 24 | uint32_t(status) << 16 | (hasIndex ? d1 << 8 : 0);
    switch (hi) {
    case 0x80:
    case 0x90:
        // Velocity fills the upper 16 bits; the lower half is attribute data and stays 0.
        out[1] = scaleUp(d2, 7, 16) << 16;
        break;
    case 0xA0:
    case 0xB0:
        out[1] = scaleUp(d2, 7, 32);
        break;
    case 0xC0:
        out[1] = d1 << 24;
        break;
    case 0xD0:
        out[1] = scaleUp(d1, 7, 32);
        break;
    default:
        // Pitch bend arrives low byte first: 0 and 64 make 8192, which scales to the center
        // 0x80000000.
        out[1] = scaleUp(d1 + 128 * d2, 14, 32);
        break;
    }
    return 2;
}

unsigned sysex7Bytes(const uint32_t* packet, unsigned char* out) {
    if (packet == nullptr || out == nullptr) return 0;
    const uint32_t w0 = packet[0], w1 = packet[1];
    const unsigned status = (w0 >> 20) & 0x0F;
    unsigned count = (w0 >> 16) & 0x0F;
    // The count field can say up to 15, but a packet carries six data bytes; the cap also keeps
    // the output within 8 bytes.
    if (count > 6) count = 6;
    const unsigned char data[6] = {(unsigned char)((w0 >> 8) & 0x7F),  (unsigned char)(w0 & 0x7F),
                                   (unsigned char)((w1 >> 24) & 0x7F), (unsigned char)((w1 >> 16) & 0x7F),
                                   (unsigned char)((w1 >> 8) & 0x7F),  (unsigned char)(w1 & 0x7F)};
    unsigned n = 0;
    if (status == 0 || status == 1) out[n++] = 0xF0;
    for (unsigned k = 0; k < count; ++k)
        out[n++] = data[k];
    if (status == 0 || status == 3) out[n++] = 0xF7;
    return n;
}

namespace {

struct EventWriter {
    NoteEvent* out;
    unsigned offset;
    unsigned char channel;
    unsigned count = 0;

    // Does no bounds check: the caller's array must hold the four events that the largest packet
    // produces.
    void add(uint8_t kind, unsigned char number, float value) {
        NoteEvent& e = out[count++];
        e.sampleOffset = offset;
        e.kind = kind;
        e.number = number;
        e.channel = channel;
        e.reserved = 0;
        e.value = value;
    }
};

void perNoteController(EventWriter& w, uint32_t w0, uint32_t w1, unsigned char note, float unit) {
    switch (w0 & 0xFF) {
    // The value is an absolute pitch with 25 fraction bits, turned into an offset from the note
    // number: 60.5 on note 60 gives 0.5.
    case 3:
        w.add(NoteEvent::NotePitch, note, float(double(w1) / 33554432.0 - note));
        break;
    case 7:
        // Mid-scale lands at about 1, so volume runs from 0 to 2.
        w.add(NoteEvent::NoteVolume, note, 2.0f * unit);
        break;
    case 10:
        w.add(NoteEvent::NotePan, note, 2.0f * unit - 1.0f);
        break;
    case 74:
        w.add(NoteEvent::NoteTimbre, note, unit);
        break;
    default:
        break;
    }
}

// The same four-step sequence that channelVoiceToMidi1 emits, with each 7-bit part scaled to 0..1.
void controllerQuad(EventWriter& w, uint32_t w0, uint32_t w1, bool registered) {
    w.add(NoteEvent::ControlChange, registered ? 101 : 99, float((w0 >> 8) & 0x7F) / 127.0f);
    w.add(NoteEvent::ControlChange, registered ? 100 : 98, float(w0 & 0x7F) / 127.0f);
    w.add(NoteEvent::ControlChange, 6, float(w1 >> 25) / 127.0f);
    w.add(NoteEvent::ControlChange, 38, float((w1 >> 18) & 0x7F) / 127.0f);
}

void channelVoiceToEvents(EventWriter& w, uint32_t w0, uint32_t w1) {
    const unsigned char note = (w0 >> 8) & 0x7F;
    const float unit = float(double(w1) / 4294967295.0);
    // Maps 0 to -1 and 0x80000000 to exactly 0. The arithmetic is done in double because a float
    // cannot hold all 32 bits.
    const float bipolar = float((double(w1) - 2147483648.0) / 2147483648.0);
    const float velo16 = float(w1 >> 16) / 65535.0f;
    switch ((w0 >> 20) & 0x0F) {
    case 0:
        perNoteController(w, w0, w1, note, unit);
        break;
    case 2:
        controllerQuad(w, w0, w1, true);
        break;
    case 3:
        controllerQuad(w, w0, w1, false);
        break;
    case 6:
        w.add(NoteEvent::NotePitchBend, note, bipolar);
        break;
    case 8:
        w.add(NoteEvent::NoteOff, note, velo16);
        break;
    case 9:
        // A zero velocity field stays a note-on, unlike MIDI 1.0.
        w.add(NoteEvent::NoteOn, note, (w1 >> 16) == 0 ? 1.0f / 65535.0f : velo16);
        // Attribute type 3 carries a pitch with 9 fraction bits in the low half. It follows the
        // NoteOn at the same offset.
        if ((w0 & 0xFF) == 3) w.add(NoteEvent::NotePitch, note, float((w1 & 0xFFFF) / 512.0 - note));
        break;
    case 10:
        w.add(NoteEvent::PolyPressure, note, unit);
        break;
    case 11:
        w.add(NoteEvent::ControlChange, note, unit);
        break;
    case 12:
        if (w0 & 1) {
            w.add(NoteEvent::ControlChange, 0, float((w1 >> 8) & 0x7F) / 127.0f);
            w.add(NoteEvent::ControlChange, 32, float(w1 & 0x7F) / 127.0f);
        }
        w.add(NoteEvent::ProgramChange, (w1 >> 24) & 0x7F, 0.0f);
        break;
    case 13:
        w.add(NoteEvent::ChannelPressure, 0, unit);
        break;
    case 14:
        w.add(NoteEvent::PitchBend, 0, bipolar);
        break;
    default:
        break;
    }
}

} // namespace

unsigned toNoteEvents(const uint32_t* packet, unsigned sampleOffset, NoteEvent* out) {
    if (packet == nullptr || out == nullptr) return 0;
    const uint32_t w0 = packet[0];
    EventWriter w{out, sampleOffset, (unsigned char)((w0 >> 16) & 0x0F)};
    const unsigned type = w0 >> 28;
    if (type == 2) {
        unsigned char bytes[12];
        const unsigned n = toMidi1(packet, bytes);
        if (!midiMessageToNoteEvent(bytes, n, out[0])) return 0;
        // The byte message has no timing, so the offset is filled in after the conversion.
        out[0].sampleOffset = sampleOffset;
        return 1;
    }
    if (type == 4) channelVoiceToEvents(w, w0, packet[1]);
    return w.count;
}

} // namespace zra::ump
