/*
 * Checks the conversions between MIDI 1.0 bytes, Universal MIDI Packets and NoteEvents, mostly
 * with tables of literal inputs and results. The first tests cover packet sizes and value scaling,
 * which the later expected words depend on. The middle ones convert in each direction and once
 * there and back, then SysEx is split into packets and reassembled by Sysex7Reader, whose state
 * carries over from packet to packet. The last table turns packets into the events a processor
 * receives.
 */
#include "zra/core/midi_conversion.h"
#include "zra/core/sysex7_reader.h"
#include "zra/core/ump.h"

#include <gtest/gtest.h>
#include <vector>

namespace zra::ump {
namespace {

using Bytes = std::vector<unsigned char>;
using Words = std::vector<uint32_t>;

TEST(Ump, WordCountByMessageType) {
    const unsigned expected[16] = {1, 1, 1, 2, 2, 4, 1, 1, 2, 2, 2, 3, 3, 4, 4, 4};
    for (uint32_t t = 0; t < 16; ++t) {
        SCOPED_TRACE(t);
        // The message type sits in the top four bits. The filler below it must not affect the
        // result: type 4 gives 0x40ABCDEF and still 2 words.
        EXPECT_EQ(wordCount(t << 28 | 0x0ABCDEF), expected[t]);
    }
}

TEST(Ump, ScaleUpKeepsMinimumCenterAndMaximum) {
    struct Case {
        uint32_t value;
        unsigned src, dst;
        uint32_t result;
    };
    // A plain shift would turn 0x7F into 0xFE00 and miss the 16-bit maximum. Above the centre the
    // bits below the top one are therefore repeated into the free space: 0x41 shifts to 0x8200,
    // and its low six bits, 000001, repeated underneath add 0x0008, giving 0x8208. The centre 0x40
    // has nothing to repeat and stays exactly 0x8000.
    const Case cases[] = {
        {0x7F, 7, 16, 0xFFFF},        {0x40, 7, 16, 0x8000},        {0x00, 7, 16, 0},
        {0x3FFF, 14, 32, 0xFFFFFFFF}, {0x2000, 14, 32, 0x80000000}, {0x7F, 7, 32, 0xFFFFFFFF},
        {0x41, 7, 16, 0x8208},        {0x7F, 7, 7, 0x7F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(scaleUp(c.value, c.src, c.dst), c.result);
    }
}

TEST(Ump, FromMidi1Cases) {
    struct Case {
        const char* name;
        Bytes bytes;
        unsigned capacity;
        unsigned char group;
        Words words;
    };
    // In a SysEx packet the second byte holds the position (0 complete, 1 start, 2 continue, 3
    // end) and the payload count, at most 6. Seven payload bytes thus become 0x3016 with six and
    // 0x3031 with one; F0 and F7 themselves are not stored. Group 17 is cut to four bits and
    // becomes 1. A message that needs more words than the capacity yields none at all, not a
    // truncated start.
    const Case cases[] = {
        {"note on", {0x91, 0x3C, 0x7F}, 4, 2, {0x22913C7F}},
        {"program change", {0xC0, 0x05}, 4, 0, {0x20C00500}},
        {"system common", {0xF2, 0x01, 0x02}, 4, 0, {0x10F20102}},
        {"real-time", {0xF8}, 4, 17, {0x11F80000}},
        {"data bytes masked", {0xB0, 0xFF, 0xFF}, 1, 0, {0x20B07F7F}},
        {"sysex of 7 payload bytes",
         {0xF0, 1, 2, 3, 4, 5, 6, 7, 0xF7},
         4,
         0,
         {0x30160102, 0x03040506, 0x30310700, 0x00000000}},
        {"empty sysex", {0xF0, 0xF7}, 2, 0, {0x30000000, 0}},
        {"sysex without end byte", {0xF0, 0x7E, 0x01}, 2, 3, {0x33027E01, 0}},
        {"three sysex packets",
         {0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0xF7},
         6,
         0,
         {0x30160102, 0x03040506, 0x30260708, 0x090A0B0C, 0x30310D00, 0}},
        {"sysex larger than the capacity", {0xF0, 1, 2, 3, 4, 5, 6, 7, 0xF7}, 3, 0, {}},
        {"no capacity", {0x90, 0x3C, 0x40}, 0, 0, {}},
        {"data byte first", {0x3C, 0x40}, 4, 0, {}},
        {"lone end of sysex", {0xF7}, 4, 0, {}},
        {"empty", {}, 4, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Eight words exceed the largest capacity in the table, which is 6.
        uint32_t out[8] = {};
        const unsigned n = fromMidi1(c.bytes.data(), unsigned(c.bytes.size()), out, c.capacity, c.group);
        EXPECT_EQ(Words(out, out + n), c.words);
    }
}

TEST(Ump, ToMidi1Cases) {
    struct Case {
        const char* name;
        Words packet;
        Bytes bytes;
    };
    // Wide values are cut down to their top bits: velocity 0x8000 becomes 0x40. A note-on velocity
    // of 0x0100 would become 0, which means note off in MIDI 1.0, so it is raised to 1. Controller
    // data is split into two 7-bit halves: 0xFE000000 | 0x55 << 18 gives 0x7F for controller 6 and
    // 0x55 for controller 38. Bank messages precede the program change only when the lowest bit of
    // the first word is set.
    const Case cases[] = {
        {"midi 1.0 protocol note", {0x20933C40, 0}, {0x93, 0x3C, 0x40}},
        {"system real-time", {0x10F80000, 0}, {0xF8}},
        {"registered controller",
         {0x40224105, 0xFE000000 | (0x55u << 18)},
         {0xB2, 101, 0x41, 0xB2, 100, 0x05, 0xB2, 6, 0x7F, 0xB2, 38, 0x55}},
        {"assignable controller", {0x40300102, 0}, {0xB0, 99, 1, 0xB0, 98, 2, 0xB0, 6, 0, 0xB0, 38, 0}},
        {"note off", {0x40813C00, 0x80000000}, {0x81, 0x3C, 0x40}},
        {"note on keeps a tiny velocity", {0x40903C00, 0x01000000}, {0x90, 0x3C, 1}},
        {"poly pressure", {0x40A03C00, 0xFFFFFFFF}, {0xA0, 0x3C, 0x7F}},
        {"control change", {0x40B04A00, 0x80000000}, {0xB0, 0x4A, 0x40}},
        {"program without bank", {0x40C00000, 0x05000000}, {0xC0, 0x05}},
        {"program with bank", {0x40C00001, 0x05000302}, {0xB0, 0, 3, 0xB0, 32, 2, 0xC0, 5}},
        {"channel pressure", {0x40D00000, 0x40000000}, {0xD0, 0x20}},
        {"pitch bend", {0x40E00000, 0x80000000}, {0xE0, 0x00, 0x40}},
        {"per-note management has no MIDI 1.0 form", {0x40F03C00, 0}, {}},
        {"sysex packet", {0x30000000, 0}, {}},
        {"utility", {0x00000000, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Registered and assignable controllers need the most room: four messages of three bytes.
        unsigned char out[12] = {};
        const unsigned n = toMidi1(c.packet.data(), out);
        EXPECT_EQ(Bytes(out, out + n), c.bytes);
    }
}

TEST(Ump, Midi1ToMidi2Cases) {
    struct Case {
        Bytes bytes;
        unsigned char group;
        Words words;
    };
    // Velocity fills the upper 16 bits of the second word, while controllers, pressure and pitch
    // bend use all 32. Pitch bend arrives low byte first, so 0x00, 0x40 is 0x2000, the centre, and
    // scales to 0x80000000. System messages and incomplete ones produce no packet.
    const Case cases[] = {
        {{0x90, 0x40, 0x7F}, 0, {0x40904000, 0xFFFF0000}},
        {{0x90, 0x40, 0x40}, 0, {0x40904000, 0x80000000}},
        {{0x91, 0x40, 0x00}, 5, {0x45814000, 0x00000000}}, // velocity 0 becomes a note off
        {{0x80, 0x40, 0x7F}, 0, {0x40804000, 0xFFFF0000}},
        {{0xA0, 0x40, 0x7F}, 0, {0x40A04000, 0xFFFFFFFF}},
        {{0xB0, 0x07, 0x40}, 0, {0x40B00700, 0x80000000}},
        {{0xC0, 0x09}, 0, {0x40C00000, 0x09000000}},
        {{0xD0, 0x7F}, 0, {0x40D00000, 0xFFFFFFFF}},
        {{0xE0, 0x00, 0x40}, 0, {0x40E00000, 0x80000000}},
        {{0xE0, 0x7F, 0x7F}, 0, {0x40E00000, 0xFFFFFFFF}},
        {{0xF2, 0x00, 0x00}, 0, {}},
        {{0x90}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        uint32_t out[2] = {};
        const unsigned n = midi1ToMidi2(c.bytes.data(), unsigned(c.bytes.size()), out, c.group);
        EXPECT_EQ(Words(out, out + n), c.words);
    }
}

TEST(Ump, Midi2ChannelVoiceRoundTripsThroughMidi1) {
    for (unsigned status = 0x80; status < 0xF0; status += 0x10) {
        SCOPED_TRACE(status);
        // The last byte must not be 0, or the note on would come back as a note off. Program
        // change and channel pressure are two bytes long, so only the first length bytes are
        // passed on and compared.
        const Bytes bytes = {(unsigned char)(status | 9), 0x2A, 0x51};
        const unsigned length = midiMessageLength(bytes[0]);
        uint32_t packet[2];
        ASSERT_EQ(midi1ToMidi2(bytes.data(), length, packet, 0), 2u);
        unsigned char back[12];
        ASSERT_EQ(toMidi1(packet, back), length);
        EXPECT_EQ(Bytes(back, back + length), Bytes(bytes.begin(), bytes.begin() + length));
    }
}

TEST(Ump, SysexBytesAndReaderReassemble) {
    const Bytes message = {0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0xF7};
    uint32_t words[6];
    ASSERT_EQ(fromMidi1(message.data(), unsigned(message.size()), words, 6, 0), 6u);
    Bytes joined;
    Sysex7Reader reader;
    for (int p = 0; p < 3; ++p) {
        // A packet holding a complete message needs the most room: F0, six payload bytes and F7.
        unsigned char out[8];
        const unsigned n = sysex7Bytes(words + 2 * p, out);
        joined.insert(joined.end(), out, out + n);
        // Only the end packet completes the message. The three packets contribute 7, 6 and 2
        // bytes, because F0 comes with the first and F7 with the last.
        EXPECT_EQ(reader.feed(words + 2 * p), p == 2);
    }
    EXPECT_EQ(joined, message);
    EXPECT_EQ(Bytes(reader.buffer, reader.buffer + reader.length), message);
}

TEST(Ump, SysexReaderIgnoresStrayPacketsAndSwallowsOverflow) {
    Sysex7Reader reader;
    const uint32_t continueWithoutStart[2] = {0x30260102, 0};
    EXPECT_FALSE(reader.feed(continueWithoutStart));
    EXPECT_EQ(reader.active, 0);

    const uint32_t start[2] = {0x30160102, 0x03040506};
    const uint32_t middle[2] = {0x30260102, 0x03040506};
    const uint32_t end[2] = {0x30310700, 0};
    EXPECT_FALSE(reader.feed(start));
    for (int k = 0; k < 700; ++k)
        EXPECT_FALSE(reader.feed(middle)); // 4207 payload bytes
    // The end packet of an overflowed message must not report a message, as its buffer would be
    // incomplete.
    EXPECT_FALSE(reader.feed(end));
    EXPECT_EQ(reader.overflow, 1);
    // A new message starts clean after the overflow.
    const uint32_t complete[2] = {0x30027E01, 0};
    EXPECT_TRUE(reader.feed(complete));
    EXPECT_EQ(Bytes(reader.buffer, reader.buffer + reader.length), (Bytes{0xF0, 0x7E, 0x01, 0xF7}));
}

// Holds just what differs between events; offset, channel and the reserved field are the same for
// the whole table and are checked in the loop.
struct Expected {
    uint8_t kind, number;
    float value;
};

TEST(Ump, PacketsToNoteEvents) {
    struct Case {
        const char* name;
        Words packet;
        std::vector<Expected> events;
    };
    // Packets that yield events use channel 5. Pitches are relative to the note: attribute data
    // 0x7A00 / 512 is 61, so note 60 gets +1, and 62 << 25 gives +2. Velocity 0 means note off
    // only in the MIDI 1.0 protocol; in a MIDI 2.0 note on it becomes 1/65535, so that the value
    // stays above zero. In the program change with bank, the 0x7F next to the program number must
    // be ignored.
    const Case cases[] = {
        {"midi 1.0 protocol note", {0x20953C7F, 0}, {{NoteEvent::NoteOn, 60, 1.0f}}},
        {"midi 1.0 protocol velocity 0", {0x20953C00, 0}, {{NoteEvent::NoteOff, 60, 0.0f}}},
        {"note on", {0x40953C00, 0x80000000}, {{NoteEvent::NoteOn, 60, 32768.0f / 65535}}},
        {"note on with velocity 0 stays on",
         {0x40953C00, 0x00000000},
         {{NoteEvent::NoteOn, 60, 1.0f / 65535}}},
        {"note on with pitch attribute",
         {0x40953C03, 0xFFFF7A00},
         {{NoteEvent::NoteOn, 60, 1.0f}, {NoteEvent::NotePitch, 60, 0x7A00 / 512.0f - 60}}},
        {"note off", {0x40853C00, 0xFFFF0000}, {{NoteEvent::NoteOff, 60, 1.0f}}},
        {"per-note pitch", {0x40053C03, 62u << 25}, {{NoteEvent::NotePitch, 60, 2.0f}}},
        {"per-note volume", {0x40053C07, 0xFFFFFFFF}, {{NoteEvent::NoteVolume, 60, 2.0f}}},
        {"per-note pan", {0x40053C0A, 0}, {{NoteEvent::NotePan, 60, -1.0f}}},
        {"per-note timbre", {0x40053C4A, 0xFFFFFFFF}, {{NoteEvent::NoteTimbre, 60, 1.0f}}},
        {"unknown per-note controller", {0x40053C01, 0xFFFFFFFF}, {}},
        {"per-note pitch bend", {0x40653C00, 0x80000000}, {{NoteEvent::NotePitchBend, 60, 0.0f}}},
        {"poly pressure", {0x40A53C00, 0xFFFFFFFF}, {{NoteEvent::PolyPressure, 60, 1.0f}}},
        {"control change", {0x40B54A00, 0}, {{NoteEvent::ControlChange, 74, 0.0f}}},
        {"channel pressure", {0x40D50000, 0xFFFFFFFF}, {{NoteEvent::ChannelPressure, 0, 1.0f}}},
        {"pitch bend down", {0x40E50000, 0}, {{NoteEvent::PitchBend, 0, -1.0f}}},
        {"registered controller",
         {0x40250102, 0xFE000000},
         {{NoteEvent::ControlChange, 101, 1.0f / 127},
          {NoteEvent::ControlChange, 100, 2.0f / 127},
          {NoteEvent::ControlChange, 6, 1.0f},
          {NoteEvent::ControlChange, 38, 0.0f}}},
        {"assignable controller",
         {0x40357F00, 0},
         {{NoteEvent::ControlChange, 99, 1.0f},
          {NoteEvent::ControlChange, 98, 0.0f},
          {NoteEvent::ControlChange, 6, 0.0f},
          {NoteEvent::ControlChange, 38, 0.0f}}},
        {"program with bank",
         {0x40C50001, 0x077F0000 | 0x7F},
         {{NoteEvent::ControlChange, 0, 0.0f},
          {NoteEvent::ControlChange, 32, 1.0f},
          {NoteEvent::ProgramChange, 7, 0.0f}}},
        {"program without bank", {0x40C50000, 0x07000000}, {{NoteEvent::ProgramChange, 7, 0.0f}}},
        {"relative registered controller", {0x40453C00, 0}, {}},
        {"per-note management", {0x40F53C00, 0}, {}},
        {"midi 1.0 system message", {0x10F80000, 0}, {}},
        {"sysex", {0x30000000, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NoteEvent out[4];
        const unsigned n = toNoteEvents(c.packet.data(), 77, out);
        // Stops here on a mismatch, since the loop would otherwise index past the expected events.
        ASSERT_EQ(n, c.events.size());
        for (unsigned k = 0; k < n; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(out[k].kind, c.events[k].kind);
            EXPECT_EQ(out[k].number, c.events[k].number);
            // The tolerance is well below 1/65535, about 0.000015, so the smallest velocity is
            // still told apart from 0.
            EXPECT_NEAR(out[k].value, c.events[k].value, 1e-6);
            EXPECT_EQ(out[k].sampleOffset, 77u);
            EXPECT_EQ(out[k].channel, 5);
            EXPECT_EQ(out[k].reserved, 0);
        }
    }
}

} // namespace
} // namespace zra::ump
