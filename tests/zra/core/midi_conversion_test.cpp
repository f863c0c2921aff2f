/*
 * Converts between raw MIDI bytes and note events in both directions, then feeds byte streams to
 * the parser that cuts them into messages. The conversion tests are tables of bytes against event
 * fields, plus a round trip over the channel messages. The parser tests gather finished messages
 * through one helper and compare whole lists. Parser state carries over from byte to byte, so they
 * also check what clears it: a new status, the end of a sysex and a reset.
 */
#include "zra/core/midi_conversion.h"
#include "zra/core/midi_stream_parser.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace zra {
namespace {

TEST(MidiConversion, MessagesToNoteEvents) {
    struct Case {
        std::vector<unsigned char> bytes;
        bool ok;
        uint8_t kind, number, channel;
        float value;
    };
    // Seven-bit values are divided by 127. Pitch bend joins two seven-bit halves, low half first:
    // 00 40 is 0x40 << 7 = 8192, the centre, and gives 0. 7F 7F is 16383, so the top is (16383 -
    // 8192) / 8192, just short of 1, while 00 00 gives exactly -1.
    const Case cases[] = {
        {{0x93, 0x3C, 0x7F}, true, NoteEvent::NoteOn, 60, 3, 1.0f},
        {{0x90, 0x3C, 0x00}, true, NoteEvent::NoteOff, 60, 0, 0.0f}, // velocity 0 note on
        {{0x85, 0x40, 0x33}, true, NoteEvent::NoteOff, 64, 5, 0.0f}, // release velocity dropped
        {{0xB1, 0x4A, 0x40}, true, NoteEvent::ControlChange, 74, 1, 64.0f / 127},
        {{0xA2, 0x30, 0x7F}, true, NoteEvent::PolyPressure, 48, 2, 1.0f},
        {{0xCF, 0x05}, true, NoteEvent::ProgramChange, 5, 15, 0.0f},
        {{0xD4, 0x20}, true, NoteEvent::ChannelPressure, 0, 4, 32.0f / 127},
        {{0xE0, 0x00, 0x40}, true, NoteEvent::PitchBend, 0, 0, 0.0f},
        {{0xE0, 0x7F, 0x7F}, true, NoteEvent::PitchBend, 0, 0, 8191.0f / 8192},
        {{0xE0, 0x00, 0x00}, true, NoteEvent::PitchBend, 0, 0, -1.0f},
        {{0x90, 0x3C}, false, 0, 0, 0, 0},
        {{0xE0, 0x00}, false, 0, 0, 0, 0},
        {{0xF0, 0x01, 0xF7}, false, 0, 0, 0, 0},
        {{0xF8}, false, 0, 0, 0, 0},
        {{0x3C, 0x40, 0x40}, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        NoteEvent e;
        // A value other than 0 shows that the conversion itself resets the offset.
        e.sampleOffset = 99;
        ASSERT_EQ(midiMessageToNoteEvent(c.bytes.data(), c.bytes.size(), e), c.ok);
        // After a refusal the event's fields are not compared, so a caller should not rely on
        // them.
        if (!c.ok) continue;
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(e.number, c.number);
        EXPECT_EQ(e.channel, c.channel);
        EXPECT_EQ(e.sampleOffset, 0u);
        EXPECT_FLOAT_EQ(e.value, c.value);
    }
    NoteEvent e;
    EXPECT_FALSE(midiMessageToNoteEvent(nullptr, 3, e));
}

TEST(MidiConversion, NoteEventsToMessages) {
    struct Case {
        uint8_t kind, number, channel;
        float value;
        std::vector<unsigned char> bytes;
    };
    // 0.5 of 127 is 63.5 and rounds up to 64. Channel 17 keeps its low four bits and becomes 1. A
    // bend of 1.0 would be 16384, one past the 14-bit range, and is held at 16383. NaN ends at the
    // lowest value, which for a bend is -1 and not the centre. The per-note kinds at the end have
    // no channel message here and produce no bytes.
    const Case cases[] = {
        {NoteEvent::NoteOn, 60, 2, 1.0f, {0x92, 60, 127}},
        {NoteEvent::NoteOn, 60, 2, 0.5f, {0x92, 60, 64}},
        {NoteEvent::NoteOff, 61, 0, 0.0f, {0x80, 61, 0}},
        {NoteEvent::ControlChange, 0xFF, 17, 2.0f, {0xB1, 0x7F, 127}}, // masked and clamped
        {NoteEvent::PolyPressure, 10, 0, -1.0f, {0xA0, 10, 0}},
        {NoteEvent::PitchBend, 0, 0, 1.0f, {0xE0, 0x7F, 0x7F}},
        {NoteEvent::PitchBend, 0, 0, -1.0f, {0xE0, 0x00, 0x00}},
        {NoteEvent::PitchBend, 0, 0, 0.0f, {0xE0, 0x00, 0x40}},
        {NoteEvent::PitchBend, 0, 0, NAN, {0xE0, 0x00, 0x00}},
        {NoteEvent::ChannelPressure, 0, 3, 1.0f, {0xD3, 127}},
        {NoteEvent::ProgramChange, 12, 3, 0.0f, {0xC3, 12}},
        {NoteEvent::NoteOn, 1, 0, NAN, {0x90, 1, 0}},
        {NoteEvent::NotePitch, 60, 0, 1.0f, {}},
        {NoteEvent::NoteTimbre, 60, 0, 1.0f, {}},
        {NoteEvent::NoteVolume, 60, 0, 1.0f, {}},
        {NoteEvent::NotePan, 60, 0, 1.0f, {}},
        {NoteEvent::NotePitchBend, 60, 0, 1.0f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        NoteEvent e;
        e.kind = c.kind;
        e.number = c.number;
        e.channel = c.channel;
        e.value = c.value;
        unsigned char out[3] = {};
        // The return value is the byte count, so 0 makes an empty vector that matches the empty
        // rows.
        const unsigned n = noteEventToMidiMessage(e, out);
        EXPECT_EQ(std::vector<unsigned char>(out, out + n), c.bytes);
    }
    EXPECT_EQ(noteEventToMidiMessage(NoteEvent{}, nullptr), 0u);
}

TEST(MidiConversion, EveryChannelMessageSurvivesTheRoundTrip) {
    for (unsigned status = 0x80; status < 0xF0; status += 0x10) {
        // Channel 7 and two different data bytes make a lost channel or swapped bytes show up.
        const unsigned char bytes[3] = {(unsigned char)(status | 7), 0x21, 0x55};
        // Program change and channel pressure take two bytes, so the third must be neither passed
        // in nor compared.
        const unsigned length = midiMessageLength(bytes[0]);
        SCOPED_TRACE(status);
        NoteEvent e;
        ASSERT_TRUE(midiMessageToNoteEvent(bytes, length, e));
        unsigned char back[3] = {};
        ASSERT_EQ(noteEventToMidiMessage(e, back), length);
        EXPECT_EQ(back[0], bytes[0]);
        if (status == 0x80) continue; // release velocity is not kept
        for (unsigned k = 1; k < length; ++k)
            EXPECT_EQ(back[k], bytes[k]);
    }
}

TEST(MidiConversion, MessageLengthByStatus) {
    struct Case {
        unsigned char status;
        unsigned length;
    };
    // 0 means the status alone gives no length: data bytes, the sysex start and end, and the
    // undefined F4 and F5.
    const Case cases[] = {{0x00, 0}, {0x7F, 0}, {0x80, 3}, {0x9F, 3}, {0xB0, 3}, {0xC0, 2}, {0xDF, 2},
                          {0xE0, 3}, {0xF0, 0}, {0xF1, 2}, {0xF2, 3}, {0xF3, 2}, {0xF4, 0}, {0xF5, 0},
                          {0xF6, 1}, {0xF7, 0}, {0xF8, 1}, {0xFE, 1}, {0xFF, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.status));
        EXPECT_EQ(midiMessageLength(c.status), c.length);
    }
}

// Feeds a stream and collects each completed message as bytes.
std::vector<std::vector<unsigned char>> parseAll(MidiStreamParser& p,
                                                 const std::vector<unsigned char>& stream) {
    std::vector<std::vector<unsigned char>> out;
    for (unsigned char b : stream) {
        // The parser returns the length of a message that this byte completed, or 0 while one is
        // still open.
        const unsigned long n = p.feed(b);
        if (n == 0) continue;
        // A real-time byte may arrive in the middle of another message, so it is handed over apart
        // from the buffer, which can still hold the unfinished part.
        if (p.realtimeReady) {
            out.push_back({p.realtime});
        } else {
            out.emplace_back(p.buffer, p.buffer + n);
        }
    }
    return out;
}

TEST(MidiStreamParser, StreamsToMessages) {
    using Bytes = std::vector<unsigned char>;
    struct Case {
        const char* name;
        Bytes stream;
        std::vector<Bytes> messages;
    };
    // With running status, 3E 64 reuses the earlier 90 and becomes 90 3E 64. A sysex or a system
    // common message clears that status, so data bytes after it are dropped until a new status
    // arrives.
    const Case cases[] = {
        {"running status", {0x90, 0x3C, 0x64, 0x3E, 0x64}, {{0x90, 0x3C, 0x64}, {0x90, 0x3E, 0x64}}},
        {"real-time inside a message", {0x90, 0x3C, 0xF8, 0x64}, {{0xF8}, {0x90, 0x3C, 0x64}}},
        {"two-byte running status", {0xC2, 0x01, 0x02, 0x03}, {{0xC2, 0x01}, {0xC2, 0x02}, {0xC2, 0x03}}},
        {"sysex", {0xF0, 0x01, 0x02, 0xF7}, {{0xF0, 0x01, 0x02, 0xF7}}},
        {"sysex abandoned by a status", {0xF0, 0x01, 0x90, 0x3C, 0x40}, {{0x90, 0x3C, 0x40}}},
        {"sysex clears running status",
         {0x90, 0x3C, 0x40, 0xF0, 0xF7, 0x3C, 0x40},
         {{0x90, 0x3C, 0x40}, {0xF0, 0xF7}}},
        {"data without status dropped", {0x3C, 0x40, 0x80, 0x3C, 0x00}, {{0x80, 0x3C, 0x00}}},
        {"song position", {0xF2, 0x01, 0x02}, {{0xF2, 0x01, 0x02}}},
        {"time code then stray data", {0xF1, 0x11, 0x22}, {{0xF1, 0x11}}},
        {"tune request complete at once", {0xF6}, {{0xF6}}},
        {"undefined system bytes ignored", {0xF4, 0x01, 0xF5, 0xF7, 0x02}, {}},
        {"system common ends running status",
         {0x90, 0x3C, 0x40, 0xF6, 0x3E, 0x40},
         {{0x90, 0x3C, 0x40}, {0xF6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new parser for each case keeps a leftover running status out of the next one.
        MidiStreamParser p;
        EXPECT_EQ(parseAll(p, c.stream), c.messages);
    }
}

TEST(MidiStreamParser, OverlongSysexIsSwallowedWhole) {
    MidiStreamParser p;
    std::vector<unsigned char> stream(4096, 0x11); // 4096 with F0: no room for F7
    stream[0] = 0xF0;
    stream.push_back(0xF7);
    // The note after the oversized sysex must come through, which shows that skipping ends at F7.
    stream.insert(stream.end(), {0x90, 0x3C, 0x40});
    const auto messages = parseAll(p, stream);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], (std::vector<unsigned char>{0x90, 0x3C, 0x40}));

    // 4095 bytes plus F7 fill the 4096-byte limit exactly. The same parser is used again, so the
    // earlier overflow must have left nothing behind.
    std::vector<unsigned char> fits(4095, 0x11);
    fits[0] = 0xF0;
    fits.push_back(0xF7);
    const auto exact = parseAll(p, fits);
    ASSERT_EQ(exact.size(), 1u);
    EXPECT_EQ(exact[0].size(), 4096u);
}

TEST(MidiStreamParser, ResetForgetsPartialMessageAndRunningStatus) {
    MidiStreamParser p;
    parseAll(p, {0x90, 0x3C});
    p.reset();
    // Without the reset, 40 would finish the open note, and 3C 40 would then make a second one by
    // running status.
    EXPECT_TRUE(parseAll(p, {0x40, 0x3C, 0x40}).empty());
}

} // namespace
} // namespace zra
