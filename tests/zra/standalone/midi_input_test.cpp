/*
 * Follows MIDI input from raw bytes to the block an instrument reads. MidiAssembler cuts byte runs
 * into messages, MidiByteRing queues them as whole records, and MidiDevice hands its queue over in
 * a MidiBuffer at each pollInput. The later tests break that path with a failed driver, a restart,
 * a full queue or cycles without a block, and check which notes the device ends by itself.
 * Scripted drivers play the system side, while tests push the input straight into the device.
 */
#include "zra/core/midi_buffer.h"
#include "zra/core/midi_byte_ring.h"
#include "zra/formats/standalone/midi_assembler.h"
#include "zra/formats/standalone/midi_device.h"
#include "support/alloc_counter.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <string>
#include <vector>

namespace zr {
namespace {

using Bytes = std::vector<uint8_t>;

// Returning true takes the record and lets the drain go on to the next. The bytes are copied, so
// the result does not lean on the ring's storage afterwards.
std::vector<Bytes> drainAll(zra::MidiByteRing& ring) {
    std::vector<Bytes> out;
    ring.drain([&](uint32_t, const uint8_t* b, uint32_t n) {
        out.emplace_back(b, b + n);
        return true;
    });
    return out;
}

TEST(MidiMessageLength, CoversEveryStatusKind) {
    struct Case {
        uint8_t status;
        unsigned length;
    };
    // Zero means that no message of fixed length starts with this byte: data bytes below 0x80, the
    // undefined 0xF4 and 0xF5, the end mark 0xF7, and 0xF0, whose SysEx runs on until its end
    // mark.
    Case const cases[] = {{0x00, 0}, {0x7F, 0}, {0x80, 3}, {0x9F, 3}, {0xB0, 3}, {0xC0, 2}, {0xD5, 2},
                          {0xE0, 3}, {0xF0, 0}, {0xF1, 2}, {0xF2, 3}, {0xF3, 2}, {0xF4, 0}, {0xF5, 0},
                          {0xF6, 1}, {0xF7, 0}, {0xF8, 1}, {0xFE, 1}, {0xFF, 1}};
    for (Case const& c : cases) EXPECT_EQ(midiMessageLength(c.status), c.length) << int(c.status);
}

TEST(MidiAssembler, CutsByteRunsIntoMessages) {
    struct Case {
        const char* what;
        std::vector<Bytes> runs; // fed one after another
        std::vector<Bytes> records;
    };
    // A message cut off by the end of a run is passed on short, as with {0x90, 60}. Data bytes
    // that follow a complete message have no status of their own, so 61, 100 are discarded rather
    // than read as a second note.
    std::vector<Case> const cases = {
        {"two notes", {{0x90, 60, 100, 0x80, 60, 0}}, {{0x90, 60, 100}, {0x80, 60, 0}}},
        {"program change is two bytes", {{0xC1, 5, 0x90, 1, 2}}, {{0xC1, 5}, {0x90, 1, 2}}},
        {"missing velocity at the end", {{0x90, 60}}, {{0x90, 60}}},
        {"no running status", {{0x90, 60, 100, 61, 100}}, {{0x90, 60, 100}}},
        {"undefined statuses skipped", {{0xF4, 0xF5, 0xF7, 0xF6}}, {{0xF6}}},
        {"SysEx over several runs, clock inside",
         {{0xF0, 0x7E, 1}, {2, 0xF8, 3}, {0xF7}},
         {{0xF8}, {0xF0, 0x7E, 1, 2, 3, 0xF7}}},
        {"SysEx interrupted by a status is dropped", {{0xF0, 1, 2, 0x90, 60, 1}}, {{0x90, 60, 1}}},
    };
    for (Case const& c : cases) {
        auto ring = std::make_unique<zra::MidiByteRing>();
        auto assembler = std::make_unique<MidiAssembler>();
        // One assembler takes all runs of a case, because an unfinished SysEx must survive from
        // one run to the next. The clock 0xF8 inside it is written at once, while the SysEx waits
        // for 0xF7, so the clock comes out first and leaves no gap in the data.
        for (Bytes const& run : c.runs) assembler->feed(run.data(), uint32_t(run.size()), *ring);
        EXPECT_EQ(drainAll(*ring), c.records) << c.what;
    }
}

TEST(MidiAssembler, DropsASysExLongerThanItsBuffer) {
    auto ring = std::make_unique<zra::MidiByteRing>();
    auto assembler = std::make_unique<MidiAssembler>();
    // Ten bytes over the limit, counting the 0xF0 and 0xF7 set below; the filler 0x11 is plain
    // data and so cannot end the message early.
    Bytes big(MidiAssembler::kMaxSysex + 10, 0x11);
    big.front() = 0xF0;
    big.back() = 0xF7;
    assembler->feed(big.data(), uint32_t(big.size()), *ring);
    Bytes const after = {0xF0, 1, 0xF7};
    // The short SysEx must come out whole, so the overflow may not outlive the message that caused
    // it.
    assembler->feed(after.data(), 3, *ring);
    EXPECT_EQ(drainAll(*ring), std::vector<Bytes>{after});
}

TEST(MidiByteRing, KeepsRecordsWholeAcrossTheWrapAndWhenFull) {
    auto ring = std::make_unique<zra::MidiByteRing>();
    Bytes payload(1000);
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = uint8_t(i * 7);
    // 1008-byte records: the 66th wraps the end of the 64 KiB area.
    for (int round = 0; round < 3; ++round) {
        // 65 records of 1008 bytes take 65,520 of the 65,536 bytes, leaving 16, too few for
        // another. The next round starts at that point, so its first record already crosses the
        // end.
        for (int i = 0; i < 65; ++i) ASSERT_TRUE(ring->write(uint32_t(i), payload.data(), 1000));
        EXPECT_FALSE(ring->write(0, payload.data(), 1000)) << "full";
        uint32_t n = 0;
        ring->drain([&](uint32_t offset, const uint8_t* b, uint32_t len) {
            // The offsets were written as 0 to 64, so they double as a check on the order.
            EXPECT_EQ(offset, n);
            EXPECT_EQ(Bytes(b, b + len), payload);
            ++n;
            return true;
        });
        EXPECT_EQ(n, 65u);
    }
    // One refused write in each of the three rounds.
    EXPECT_EQ(ring->droppedCount(), 3u);
    EXPECT_FALSE(ring->write(0, payload.data(), 0)) << "an empty record would stop the reader";
}

TEST(MidiByteRing, AFullBlockBufferLeavesTheRestForTheNextBlock) {
    auto ring = std::make_unique<zra::MidiByteRing>();
    auto buffer = std::make_unique<zra::MidiBuffer>();
    // 1100 messages against a block buffer that takes 1024 leave 76 for the second drain. Each
    // offset equals its index, so offset 1024 at the head of the second block shows that nothing
    // was skipped or handed over twice.
    for (uint32_t i = 0; i < 1100; ++i) {
        uint8_t const note[3] = {0x90, uint8_t(i & 0x7F), 1};
        ASSERT_TRUE(ring->write(i, note, 3));
    }
    EXPECT_EQ(ring->drainInto(*buffer), 1024u);
    EXPECT_EQ(buffer->count, 1024u);
    EXPECT_EQ(buffer->messages[1023].sampleOffset, 1023u);
    buffer->clear();
    EXPECT_EQ(ring->drainInto(*buffer), 76u);
    EXPECT_EQ(buffer->messages[0].sampleOffset, 1024u);
    EXPECT_EQ(buffer->dropped, 0u) << "nothing is lost";
}

TEST(MidiDevice, PollReplacesTheBlockBufferAndDirectInputArrives) {
    MidiDevice device;
    auto buffer = std::make_unique<zra::MidiBuffer>();
    uint8_t const stale[3] = {0x80, 1, 0};
    // Must be gone after the poll: pollInput replaces what the buffer holds and does not add to
    // it.
    buffer->append(5, stale, 3);
    uint8_t const note[3] = {0x90, 64, 90};
    // No driver was ever opened here; the queue takes input regardless.
    device.onIncoming(note, 3);
    EXPECT_EQ(device.pollInput(*buffer), 1u);
    ASSERT_EQ(buffer->count, 1u);
    EXPECT_EQ(Bytes(buffer->messages[0].data, buffer->messages[0].data + 3), Bytes(note, note + 3));
    // An empty poll still clears the buffer, so a block never plays the previous block's messages
    // again.
    EXPECT_EQ(device.pollInput(*buffer), 0u);
    EXPECT_EQ(buffer->count, 0u);
}

// A scripted system side: what it accepts, whether it failed, and what it was asked.
struct ScriptedSide {
    bool acceptInput = true;
    bool acceptOutput = true;
    bool failed = false;
    std::string name;
    int inputOpens = 0;
    int outputOpens = 0;
    // Tells a driver let go once from one closed a second time when its replacement arrives.
    int closes = 0;
};

class ScriptedMidiDriver : public MidiDriver {
public:
    explicit ScriptedMidiDriver(ScriptedSide& s) : side(s) {}
    bool openInput(const char* name, MidiDevice*) override {
        // A std::string cannot be assigned from a null pointer, so this counts on the device to
        // supply a name when it was opened with none.
        side.name = name;
        ++side.inputOpens;
        return side.acceptInput;
    }
    bool openOutput(const char* name, MidiDevice*) override {
        side.name = name;
        ++side.outputOpens;
        return side.acceptOutput;
    }
    void close() override { ++side.closes; }
    bool hasFailed() const override { return side.failed; }

private:
    // A reference, so a test reads the counters from its own object and not from a driver it has
    // handed over.
    ScriptedSide& side;
};

TEST(MidiDevice, AFailedOrUnopenedDeviceReopensWithItsLastNameAndWishes) {
    ScriptedSide side;
    MidiDevice device;
    // The two flags are the wishes for input and output. They are kept with the name, since reopen
    // is given nothing but a driver.
    ASSERT_TRUE(device.open("Synth", true, false, new ScriptedMidiDriver(side)));
    EXPECT_FALSE(device.needsReopen());
    device.releaseIfFailed();
    EXPECT_EQ(side.closes, 0) << "a working side is kept";
    side.failed = true; // the server went away
    EXPECT_TRUE(device.needsReopen());
    uint8_t const queued[3] = {0x90, 60, 1};
    // Queued before the failed side is released; the poll after the reopen must still find it.
    device.onIncoming(queued, 3);
    device.releaseIfFailed();
    EXPECT_EQ(side.closes, 1) << "the failed side is let go at once";
    EXPECT_TRUE(device.needsReopen());

    ScriptedSide next;
    ASSERT_TRUE(device.reopen(new ScriptedMidiDriver(next)));
    EXPECT_EQ(side.closes, 1) << "closed once only";
    EXPECT_EQ(next.name, "Synth");
    EXPECT_EQ(next.inputOpens, 1);
    EXPECT_EQ(next.outputOpens, 0) << "output was never wished for";
    EXPECT_FALSE(device.needsReopen());
    auto buffer = std::make_unique<zra::MidiBuffer>();
    EXPECT_EQ(device.pollInput(*buffer), 1u) << "queued input survives a reopen";

    // No server at all: nothing opens, and the device keeps asking.
    ScriptedSide none;
    none.acceptInput = none.acceptOutput = false;
    // The open fails as a whole because both sides are refused, yet the name and the wishes stay,
    // so the device can be reopened later.
    EXPECT_FALSE(device.open(nullptr, true, true, new ScriptedMidiDriver(none)));
    EXPECT_EQ(none.name, "MIDI");
    EXPECT_TRUE(device.needsReopen());
    ScriptedSide back;
    back.acceptInput = false;
    ASSERT_TRUE(device.reopen(new ScriptedMidiDriver(back)));
    EXPECT_TRUE(device.isOutputOpen());
    EXPECT_FALSE(device.isInputOpen());
    EXPECT_FALSE(device.needsReopen()) << "one open side is a working device";

    device.close();
    EXPECT_FALSE(device.needsReopen()) << "a closed device wants nothing";
    ScriptedSide unused;
    // With neither side wished for there is nothing to retry: the open fails, but unlike the
    // failure above it does not ask for a reopen.
    EXPECT_FALSE(device.open("Synth", false, false, new ScriptedMidiDriver(unused)));
    EXPECT_FALSE(device.needsReopen());
}

// What a block hands the instrument, message by message.
std::vector<Bytes> blockOf(const zra::MidiBuffer& buffer) {
    std::vector<Bytes> out;
    for (uint32_t i = 0; i < buffer.count; ++i)
        out.emplace_back(buffer.messages[i].data, buffer.messages[i].data + buffer.messages[i].size);
    return out;
}

TEST(MidiDevice, ARestartEndsTheNotesTheStoppedInputStartedAndNoOthers) {
    ScriptedSide side;
    MidiDevice device;
    ASSERT_TRUE(device.open("Synth", true, false, new ScriptedMidiDriver(side)));
    auto buffer = std::make_unique<zra::MidiBuffer>();
    // Two notes are left sounding: key 60 on channel 0 and key 64 on channel 1. Key 67 is ended by
    // a note-on of velocity 0, and key 72 by a note-off with a velocity. Controller 123 is All
    // Notes Off in the MIDI standard, yet key 60 is still expected to be ended below, so it does
    // not count as released here.
    for (Bytes const& m : std::vector<Bytes>{{0x90, 60, 100}, {0x91, 64, 90}, {0x90, 67, 80}, {0x90, 67, 0},
                                             {0x9F, 72, 1}, {0x8F, 72, 64}, {0xB0, 123, 0}, {0xC0, 3}})
        device.onIncoming(m.data(), uint32_t(m.size()));
    EXPECT_EQ(device.pollInput(*buffer), 8u);

    // Their note-offs went with the client the server stopped running.
    ScriptedSide next;
    ASSERT_TRUE(device.restart(new ScriptedMidiDriver(next)));
    // Arrives after the restart but before the next poll, so it shares a block with the made-up
    // note-offs and must come behind them.
    uint8_t const fresh[3] = {0x92, 50, 70};
    device.onIncoming(fresh, 3);
    EXPECT_EQ(device.pollInput(*buffer), 3u);
    EXPECT_EQ(blockOf(*buffer), (std::vector<Bytes>{{0x80, 60, 0}, {0x81, 64, 0}, {0x92, 50, 70}}))
        << "the held notes end first, at the block's start; the new input's note plays";
    EXPECT_EQ(buffer->messages[0].sampleOffset, 0u);
    EXPECT_EQ(device.pollInput(*buffer), 0u) << "each ends once";

    ScriptedSide again;
    // Key 50 on channel 2 is still down. The reopen sends no note-off for it but does not forget
    // it either, so the restart that follows ends it with 0x82.
    ASSERT_TRUE(device.reopen(new ScriptedMidiDriver(again)));
    EXPECT_EQ(device.pollInput(*buffer), 0u) << "a reopen of a device the server let go ends nothing";
    ASSERT_TRUE(device.restart(new ScriptedMidiDriver(again)));
    // The comma makes the poll run first; the buffer is read after it has been refilled.
    EXPECT_EQ(blockOf((device.pollInput(*buffer), *buffer)), (std::vector<Bytes>{{0x82, 50, 0}}));
}

} // namespace
} // namespace zr

namespace zr {
namespace {

// The notes an instrument sounds after the blocks it was handed.
struct SoundingNotes {
    // A set, so a key struck twice counts once and a single note-off silences it.
    std::set<std::pair<int, int>> on; // channel, key

    void take(const zra::MidiBuffer& buffer) {
        for (uint32_t i = 0; i < buffer.count; ++i) {
            const zra::MidiMessage& m = buffer.messages[i];
            // The mask 0xE0 lets 0x80 to 0x9F through, note-offs and note-ons on all sixteen
            // channels, and skips the rest.
            if (m.size < 3 || (m.data[0] & 0xE0) != 0x80) continue;
            const std::pair<int, int> note{m.data[0] & 0x0F, m.data[1]};
            // A note-on of velocity 0 is a note-off by the MIDI standard.
            if ((m.data[0] & 0xF0) == 0x90 && m.data[2] != 0) on.insert(note);
            else on.erase(note);
        }
    }
};

// Blocks until one comes back empty; false after far more than the queue
// holds. The blocks, as the audio thread's, allocate nothing.
bool pollUntilQuiet(MidiDevice& device, zra::MidiBuffer& buffer, SoundingNotes& notes) {
    // At up to 1024 messages a block, a hundred blocks have room for 102,400.
    for (int block = 0; block < 100; ++block) {
        uint32_t taken = 0;
        {
            // Its scope ends before take(), whose set may allocate and would spoil the count.
            zr::test::AllocCounter counter;
            taken = device.pollInput(buffer);
            EXPECT_EQ(counter.count(), 0u) << "block " << block;
        }
        if (taken == 0) return true;
        notes.take(buffer);
    }
    return false;
}

// Input as a process callback queues it, allocating nothing.
void queue(MidiDevice& device, std::vector<Bytes> const& messages) {
    // Counting starts here, when the caller has already built the messages, so that the device's
    // own work is what gets measured.
    zr::test::AllocCounter counter;
    for (Bytes const& m : messages) device.onIncoming(m.data(), uint32_t(m.size()));
    EXPECT_EQ(counter.count(), 0u);
}

// Far more input than the queue holds while no block takes it, each note
// overlapping the next on four channels, every key let go but one: the
// note-offs the full queue had no room for are made up for, and the key
// still down keeps sounding.
TEST(MidiDevice, NoteOffsLostToAFullQueueAreMadeUpForAndAHeldKeySoundsOn) {
    MidiDevice device;
    auto buffer = std::make_unique<zra::MidiBuffer>();
    constexpr int kNotes = 4000; // 8,000 records of 11 bytes: the queue holds about 5,900
    auto note = [](int n, bool on) {
        // Channel and key repeat together after 80 notes, and each note ends three notes later, so
        // no note overlaps itself. Note 85, for example, is key 29 on channel 1.
        return Bytes{uint8_t((on ? 0x90 : 0x80) | n % 4), uint8_t(24 + n % 80), uint8_t(on ? 100 : 0)};
    };
    std::vector<Bytes> passage;
    for (int n = 0; n < kNotes; ++n) {
        passage.push_back(note(n, true));
        if (n >= 3) passage.push_back(note(n - 3, false)); // a note ends three notes later
    }
    // The loop above ends notes up to kNotes - 4; these are the last three, so every note-on in
    // the passage has its note-off.
    for (int n = kNotes - 3; n < kNotes; ++n) passage.push_back(note(n, false));
    queue(device, passage);
    SoundingNotes notes;
    ASSERT_TRUE(pollUntilQuiet(device, *buffer, notes));
    // The text is built just when the check fails, that is with at least one note in the set, so
    // begin() has something to point to.
    EXPECT_TRUE(notes.on.empty()) << notes.on.size() << " notes hang, the first on key " << notes.on.begin()->second;

    // A key pressed while the queue is full again, and held.
    std::vector<Bytes> repeated;
    // Key 60 goes down and up 3000 times with nothing taking the input, which fills the queue
    // before the held key is pressed.
    for (int n = 0; n < 6000; ++n) repeated.push_back({uint8_t(n % 2 ? 0x80 : 0x90), 60, 90});
    const Bytes held = {0x93, 70, 90};
    repeated.push_back(held);
    queue(device, repeated);
    ASSERT_TRUE(pollUntilQuiet(device, *buffer, notes));
    EXPECT_TRUE(notes.on.empty()) << "its note-on found no room: it is not started late";
    queue(device, {held});
    ASSERT_TRUE(pollUntilQuiet(device, *buffer, notes));
    EXPECT_EQ(notes.on, (std::set<std::pair<int, int>>{{3, 70}})) << "a key pressed with room sounds, and stays";
    // Polls once more to see that no late note-off reaches the key that is still down.
    ASSERT_TRUE(pollUntilQuiet(device, *buffer, notes));
    EXPECT_EQ(notes.on.size(), 1u);
}

// The input of a shared client's cycles is dropped once two in a row had
// no block; the next block ends what was sounding and has been let go,
// keeps what is still held, and plays its own period's input alone. One
// block skipped alone leaves its period's input to the next.
TEST(MidiDevice, InputOfCyclesWithoutABlockIsDroppedAndTheNextBlockEndsWhatWasLetGo) {
    MidiDevice device;
    auto buffer = std::make_unique<zra::MidiBuffer>();
    // The shared client's process thread, which allocates nothing.
    auto cycle = [&](std::vector<Bytes> const& input, bool blockRuns) {
        zr::test::AllocCounter counter;
        // The order within a cycle matters: it is counted, its input is put in, the block takes
        // that input if it runs, and then the cycle ends.
        device.countInputCycle();
        for (Bytes const& m : input) device.put(7, m.data(), uint32_t(m.size()));
        if (blockRuns) device.pollInput(*buffer);
        device.inputCycleEnds();
        EXPECT_EQ(counter.count(), 0u);
    };
    {
        zr::test::AllocCounter counter;
        // Allocates on purpose: a counter that saw nothing would let the zero counts in this test
        // pass without proof.
        auto probe = std::make_unique<std::vector<int>>(8);
        ASSERT_GT(counter.count(), 0u) << "the counter sees what the thread allocates";
    }
    cycle({{0x90, 60, 100}, {0x90, 67, 100}}, true);
    EXPECT_EQ(blockOf(*buffer), (std::vector<Bytes>{{0x90, 60, 100}, {0x90, 67, 100}})) << "a running stream";
    for (int gap = 0; gap < 3; ++gap)
        cycle({{0x80, 60, 0}, {0x90, 62, 100}, {0x80, 62, 0}, {0x90, 64, 100}}, false);
    // Three cycles without a block are past the limit, so their input is dropped. Key 60 was heard
    // and then released, so it gets a made-up note-off; keys 62 and 64 never reached a block and
    // need none.
    cycle({{0x90, 72, 80}}, true);
    EXPECT_EQ(blockOf(*buffer), (std::vector<Bytes>{{0x80, 60, 0}, {0x90, 72, 80}}))
        << "60 ends at the start; 67 is still held, 64 was played with no stream";
    // The made-up note-off sits at the start of the block, while the period's own note keeps the
    // offset 7 it was put in with.
    EXPECT_EQ(buffer->messages[0].sampleOffset, 0u);
    EXPECT_EQ(buffer->messages[1].sampleOffset, 7u);
    cycle({{0x80, 72, 0}}, true);
    EXPECT_EQ(blockOf(*buffer), (std::vector<Bytes>{{0x80, 72, 0}})) << "then the input as it comes";
    // A single skipped cycle stays within the limit, so the next block receives the note-on from
    // this one ahead of its own note-off.
    cycle({{0x90, 74, 80}}, false);
    cycle({{0x80, 74, 0}}, true);
    EXPECT_EQ(blockOf(*buffer), (std::vector<Bytes>{{0x90, 74, 80}, {0x80, 74, 0}})) << "a block skipped alone";
}

} // namespace
} // namespace zr
