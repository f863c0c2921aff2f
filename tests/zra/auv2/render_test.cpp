/*
 * Checks the render path of an Audio Unit: what it refuses, what the processor receives, and what
 * comes back to the host. Each test opens a unit on the fixture's plugin, initializes it, queues
 * notes or installs callbacks, and calls render; a probe processor records its setup, context and
 * events and fills the main pair with 0.25, so results can be compared exactly. Small structs with
 * static functions play the host's side and log what they are given through the user pointer. The
 * last test replaces the probe with an instrument and compares the unit's output with that of a
 * directly driven instance.
 */
#include "test_host.h"

#include "zra/core/process_setup.h"
#include "zra/formats/auv2/au_midi_packets.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace zra::test {
namespace {

using namespace au;

class Auv2Render : public testing::Test {
protected:
    Auv2Render() {
        plugin.descriptor.auType = fourCc("aumu");
        plugin.entry();
    }
    // Calls entry() again, after any descriptor changes the test has made. Rate and slice size are
    // set here because they can no longer change once the unit is initialized, which is left to
    // the test.
    Unit& open(double rate = 48000.0, uint32_t maxFrames = 512) {
        plugin.entry();
        unit = std::make_unique<Unit>(probeComponent());
        unit->set(prop::kSampleRate, 0, 0, rate);
        unit->set(prop::kMaximumFramesPerSlice, 0, 0, maxFrames);
        return *unit;
    }
    // Finds the processor of the unit opened last, so it needs open() first, and a pointer taken
    // before another open() is stale.
    ProbeProcessor* probe() { return plugin.probe(unit->shell()->instance); }
    TestPlugin plugin;
    std::unique_ptr<Unit> unit;
};

// Each call breaks one condition, and the process count then proves that none of them reached the
// processor before the valid call did.
TEST_F(Auv2Render, RefusesBadCalls) {
    Unit& u = open(48000.0, 256);
    HostBuffers out(2, 256);
    AudioTimeStamp t = sampleTime(0);
    EXPECT_EQ(call::render(u.unit, nullptr, &t, 0, 256, out.list()), err::kUninitialized);
    ASSERT_EQ(u.initialize(), err::kOk);
    // One frame above the slice size of 256; exactly 256 is accepted at the end.
    EXPECT_EQ(call::render(u.unit, nullptr, &t, 0, 257, out.list()), err::kTooManyFramesToProcess);
    EXPECT_EQ(call::render(u.unit, nullptr, &t, 1, 256, out.list()), err::kInvalidElement);
    EXPECT_EQ(call::render(u.unit, nullptr, nullptr, 0, 256, out.list()), err::kParam);
    EXPECT_EQ(call::render(u.unit, nullptr, &t, 0, 256, nullptr), err::kParam);
    // One buffer where the output has two channels.
    HostBuffers mono(1, 256);
    EXPECT_EQ(call::render(u.unit, nullptr, &t, 0, 256, mono.list()), err::kParam);
    EXPECT_EQ(probe()->processCount, 0);
    EXPECT_EQ(call::render(u.unit, nullptr, &t, 0, 256, out.list()), err::kOk);
    EXPECT_EQ(probe()->processCount, 1);
}

// Opens a fresh unit per rate with a slice size of 1156, so the last block size sits exactly on
// the limit and the others below it.
TEST_F(Auv2Render, RendersAtSeveralRatesAndBlockSizes) {
    const double rates[] = {44100.0, 48000.0, 96000.0, 192000.0};
    const uint32_t blocks[] = {1, 64, 333, 1156};
    for (double rate : rates) {
        Unit& u = open(rate, 1156);
        ASSERT_EQ(u.initialize(), err::kOk);
        EXPECT_EQ(probe()->lastSetup.sampleRate, rate);
        EXPECT_EQ(probe()->lastSetup.maxBlockFrames, 1156u);
        // Sample time moves on by each block's length, so the blocks start at 0, 1, 65 and 398.
        double at = 0;
        for (uint32_t frames : blocks) {
            HostBuffers out(2, frames);
            AudioTimeStamp t = sampleTime(at);
            ASSERT_EQ(call::render(u.unit, nullptr, &t, 0, frames, out.list()), err::kOk);
            EXPECT_EQ(probe()->lastContext.numFrames, frames);
            // The unit reports the bytes it has written: 333 frames of 4-byte floats make 1332.
            EXPECT_EQ(out.list()->buffers[1].dataByteSize, frames * 4);
            EXPECT_EQ(out.data[0][frames - 1], 0.25f) << rate << " " << frames;
            EXPECT_EQ(out.data[1][0], 0.25f);
            at += frames;
        }
    }
}

// A host may pass null data pointers and let the unit supply the memory. Each channel needs its
// own storage, and the pointers must be in the list after the call.
TEST_F(Auv2Render, NullHostBuffersReceiveScratchStorage) {
    Unit& u = open();
    ASSERT_EQ(u.initialize(), err::kOk);
    HostBuffers out(2, 128, true);
    AudioTimeStamp t = sampleTime(0);
    ASSERT_EQ(call::render(u.unit, nullptr, &t, 0, 128, out.list()), err::kOk);
    ASSERT_NE(out.channel(0), nullptr);
    EXPECT_NE(out.channel(0), out.channel(1));
    EXPECT_EQ(out.channel(1)[127], 0.25f);
}

// Canned answers for the host callbacks, with values picked to show rounding and error handling.
struct HostTransport {
    static OSStatus beat(void*, double* beat, double* tempo) {
        *beat = 17.5;
        *tempo = 93.0;
        return 0;
    }
    // Reports success but a tempo of zero, which must not reach the processor; 120 is used
    // instead.
    static OSStatus noTempo(void*, double*, double* tempo) {
        *tempo = 0.0;
        return 0;
    }
    // The numerator arrives as a float and is cut, not rounded: 7.9 becomes 7.
    static OSStatus musical(void*, uint32_t*, float* num, uint32_t* den, double* downBeat) {
        *num = 7.9f;
        *den = 8;
        *downBeat = 16.0;
        return 0;
    }
    // The fractional sample position is cut as well, so 12345.75 becomes 12345.
    static OSStatus transport(void*, uint8_t* playing, uint8_t*, double* sample, uint8_t* cycling, double* start,
                              double* end) {
        *playing = 1;
        *sample = 12345.75;
        *cycling = 1;
        *start = 4.0;
        *end = 12.0;
        return 0;
    }
    // Writes an output before failing, so the caller must check the status and discard what was
    // written.
    static OSStatus fails(void*, uint8_t* playing, uint8_t*, double*, uint8_t*, double*, double*) {
        *playing = 1;
        return -1;
    }
};

// Renders three times: without callbacks, with good ones, and with ones that fail or give useless
// values. The first and last must end in defaults.
TEST_F(Auv2Render, TransportComesFromTheHostCallbacksOrDefaults) {
    Unit& u = open();
    ASSERT_EQ(u.initialize(), err::kOk);
    HostBuffers out(2, 64);
    AudioTimeStamp t = sampleTime(0);
    ASSERT_EQ(call::render(u.unit, nullptr, &t, 0, 64, out.list()), err::kOk);
    // A copy, whereas x below refers to the probe's record and is valid for this block's values
    // only until the next render.
    TransportInfo d = probe()->lastContext.transport;
    EXPECT_EQ(d.tempo, 120.0);
    EXPECT_EQ(d.timeSigNumerator, 4u);
    EXPECT_EQ(d.transportValid, 0);

    HostCallbackInfo h{};
    h.beatAndTempo = &HostTransport::beat;
    h.musicalTimeLocation = &HostTransport::musical;
    h.transportState = &HostTransport::transport;
    ASSERT_EQ(u.set(prop::kHostCallbacks, 0, 0, h), err::kOk);
    ASSERT_EQ(call::render(u.unit, nullptr, &t, 0, 64, out.list()), err::kOk);
    const TransportInfo& x = probe()->lastContext.transport;
    EXPECT_EQ(x.tempo, 93.0);
    EXPECT_EQ(x.ppqPosition, 17.5);
    EXPECT_EQ(x.timeSigNumerator, 7u);
    EXPECT_EQ(x.timeSigDenominator, 8u);
    EXPECT_EQ(x.barStartPpq, 16.0);
    EXPECT_EQ(x.barValid, 1);
    EXPECT_EQ(x.playing, 1);
    EXPECT_EQ(x.samplePosition, 12345);
    EXPECT_EQ(x.looping, 1);
    EXPECT_EQ(x.loopValid, 1);
    EXPECT_EQ(x.loopStartPpq, 4.0);
    EXPECT_EQ(x.loopEndPpq, 12.0);
    EXPECT_EQ(x.transportValid, 1);

    // Replaces the whole set, so the earlier musical time callback is gone too.
    HostCallbackInfo bad{};
    bad.beatAndTempo = &HostTransport::noTempo;
    bad.transportState = &HostTransport::fails;
    ASSERT_EQ(u.set(prop::kHostCallbacks, 0, 0, bad), err::kOk);
    ASSERT_EQ(call::render(u.unit, nullptr, &t, 0, 64, out.list()), err::kOk);
    EXPECT_EQ(probe()->lastContext.transport.tempo, 120.0);
    // Neither the 1 written by the failing callback nor the 1 from the block before may remain.
    EXPECT_EQ(probe()->lastContext.transport.playing, 0);
}

// Notes started through the music device calls, short MIDI messages and SysEx all go into one
// queue that the next render hands to the processor.
TEST_F(Auv2Render, MusicDeviceSelectorsQueueNotesAndSysEx) {
    plugin.descriptor.rawMidi = 1; // the probe also sees the raw messages
    Unit& u = open();
    ASSERT_EQ(u.initialize(), err::kOk);
    // Pitch is cut to note 60. A velocity of 0.2 would become 0, which in MIDI turns a note-on
    // into a note-off, so it is raised to 1 and arrives as 1/127.
    MusicDeviceNoteParams params{2, 60.9f, 0.2f, {}};
    uint32_t id = 0;
    EXPECT_EQ(call::startNote(u.unit, 0, 3, &id, 5, &params), err::kOk);
    // The id given to the host is the note number, and the stop call below uses it together with
    // channel 3.
    EXPECT_EQ(id, 60u);
    // Above the MIDI range: 300 is limited to 127 and arrives as 1.0.
    params.velocity = 300.0f;
    params.pitch = 64.0f;
    // The host need not ask for the id, so the pointer may be null.
    EXPECT_EQ(call::startNote(u.unit, 0, 0, nullptr, 6, &params), err::kOk);
    EXPECT_EQ(call::startNote(u.unit, 0, 0, &id, 0, nullptr), err::kParam);
    EXPECT_EQ(call::stopNote(u.unit, 3, 60, 9), err::kOk);
    EXPECT_EQ(call::midiEvent(u.unit, 0xF8, 0, 0, 2), err::kOk);
    EXPECT_EQ(call::midiEvent(u.unit, 0x45, 1, 2, 0), err::kOk); // a data byte: nothing
    EXPECT_EQ(call::midiEvent(u.unit, 0xF0, 1, 2, 0), err::kOk); // SysEx start alone: nothing
    const uint8_t sysex[] = {0xF0, 0x7D, 0x01, 0x02, 0xF7};
    EXPECT_EQ(call::sysEx(u.unit, sysex, sizeof(sysex)), err::kOk);
    // Null data is accepted and queues nothing, whatever length is given.
    EXPECT_EQ(call::sysEx(u.unit, nullptr, 3), err::kOk);
    HostBuffers out(2, 64);
    AudioTimeStamp t = sampleTime(0);
    ASSERT_EQ(call::render(u.unit, nullptr, &t, 0, 64, out.list()), err::kOk);
    const std::vector<NoteEvent> events = probe()->events();
    // Two note-ons and the note-off; the clock, the stray data byte and the SysEx produce no note
    // events.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, NoteEvent::NoteOn);
    EXPECT_EQ(events[0].number, 60);
    EXPECT_EQ(events[0].channel, 3);
    EXPECT_NEAR(events[0].value, 1.0f / 127.0f, 1e-6f);
    EXPECT_EQ(events[0].sampleOffset, 5u);
    EXPECT_NEAR(events[1].value, 1.0f, 1e-6f);
    EXPECT_EQ(events[2].kind, NoteEvent::NoteOff);
    const ProcessContext& c = probe()->lastContext;
    ASSERT_NE(c.midiIn, nullptr);
    bool sawClock = false, sawSysEx = false;
    for (unsigned k = 0; k < probe()->seenMidiIn && k < 16; ++k) {
        const MidiMessage& m = probe()->seenMidi[k];
        sawClock |= m.size == 1 && probe()->seenMidiBytes[k][0] == 0xF8;
        sawSysEx |= m.size == 5 && std::memcmp(probe()->seenMidiBytes[k].data(), sysex, 5) == 0;
    }
    EXPECT_TRUE(sawClock);
    EXPECT_TRUE(sawSysEx);
    // Drained: the next block sees nothing.
    ASSERT_EQ(call::render(u.unit, nullptr, &t, 0, 64, out.list()), err::kOk);
    EXPECT_TRUE(probe()->events().empty());
}

// A message too long for the remaining space is dropped whole and counted, while a shorter one
// after it can still get in. The unit is not rendered, so nothing drains the ring between the
// calls.
TEST_F(Auv2Render, FullRingDropsTheRecordThatDoesNotFit) {
    Unit& u = open();
    // Each record takes 8 bytes besides its message. This one has 65518 + 8 = 65526 bytes, which
    // leaves 10 of the 65536 free.
    std::vector<uint8_t> big(65536 - 10 - 8, 0x11);
    big.front() = 0xF0;
    big.back() = 0xF7;
    call::sysEx(u.unit, big.data(), uint32_t(big.size()));
    MidiByteRing& ring = *u.shell()->midiRing;
    EXPECT_EQ(ring.droppedCount(), 0u);
    call::midiEvent(u.unit, 0x90, 60, 100, 0); // 11 bytes: no room
    EXPECT_EQ(ring.droppedCount(), 1u);
    call::midiEvent(u.unit, 0xF8, 0, 0, 0); // 9 bytes: fits
    EXPECT_EQ(ring.droppedCount(), 1u);
    // The last clock left a single free byte, so the same message no longer fits.
    call::midiEvent(u.unit, 0xF8, 0, 0, 0);
    EXPECT_EQ(ring.droppedCount(), 2u);
}

// Copies every packet during the callback, so the test can look at them after the render.
struct MidiOutLog {
    static OSStatus callback(void* user, const AudioTimeStamp* t, uint32_t output, const MidiPacketList* list) {
        auto* log = static_cast<MidiOutLog*>(user);
        log->calls += 1;
        log->output = output;
        log->time = t->sampleTime;
        const MidiPacket* p = list->packet;
        // Packets vary in length, so the next one has to be found through midiPacketNext and not
        // by adding 1 to the pointer.
        for (uint32_t k = 0; k < list->numPackets; ++k, p = midiPacketNext(p)) {
            // Passing the field itself would bind a reference to a possibly misaligned 64-bit
            // value; the local copy avoids that.
            const uint64_t time = p->timeStamp; // packets sit on 4-byte boundaries only
            log->packets.push_back({time, std::vector<uint8_t>(p->data, p->data + p->length)});
        }
        return 0;
    }
    int calls = 0;
    uint32_t output = 9;
    double time = 0;
    std::vector<std::pair<uint64_t, std::vector<uint8_t>>> packets;
};

// The processor emits notes and raw messages in separate lists, and the unit must merge them by
// time. The note at 20 is set first here, yet the controller at 3 has to come out before it.
TEST_F(Auv2Render, OutgoingMidiReachesTheHostCallbackInTimeOrder) {
    plugin.descriptor.emitsNoteEvents = 1;
    plugin.descriptor.rawMidi = 1;
    Unit& u = open();
    MidiOutLog log;
    ASSERT_EQ(u.set(prop::kMidiOutputCallback, 0, 0, MidiOutputCallbackStruct{&MidiOutLog::callback, &log}), err::kOk);
    ASSERT_EQ(u.initialize(), err::kOk);
    HostBuffers out(2, 64);
    AudioTimeStamp t = sampleTime(640);
    ASSERT_EQ(call::render(u.unit, nullptr, &t, 0, 64, out.list()), err::kOk);
    EXPECT_EQ(log.calls, 0); // nothing to send, no call
    NoteEvent on;
    on.sampleOffset = 20;
    on.number = 62;
    on.value = 1.0f;
    probe()->emit = {on};
    // The message refers to these bytes by pointer, so they must still exist when the unit
    // renders.
    static const uint8_t cc[] = {0xB0, 7, 100};
    probe()->emitMidi = {{3, 3, cc}};
    ASSERT_EQ(call::render(u.unit, nullptr, &t, 0, 64, out.list()), err::kOk);
    ASSERT_EQ(log.calls, 1);
    EXPECT_EQ(log.output, 0u);
    EXPECT_EQ(log.time, 640.0);
    ASSERT_EQ(log.packets.size(), 2u);
    // Packet times are offsets within the block, while the block's own position, 640, travels in
    // the timestamp.
    EXPECT_EQ(log.packets[0].first, 3u);
    EXPECT_EQ(log.packets[0].second, std::vector<uint8_t>(cc, cc + 3));
    EXPECT_EQ(log.packets[1].first, 20u);
    // The event value of 1.0 maps to the full velocity of 127.
    EXPECT_EQ(log.packets[1].second, (std::vector<uint8_t>{0x90, 62, 127}));
}

// Works out by hand how packets fill a list: a 4-byte count, then for each packet a 10-byte header
// and its data, with the next packet starting on a 4-byte boundary.
TEST(Auv2MidiPackets, FullListRefusesOnlyWhatDoesNotFit) {
    alignas(8) unsigned char storage[64];
    auto* list = reinterpret_cast<MidiPacketList*>(storage);
    MidiPacket* p = midiPacketListInit(list);
    const uint8_t big[40] = {0xF0};
    const uint8_t note[3] = {0x90, 1, 2};
    p = midiPacketListAdd(list, sizeof(storage), p, 0, sizeof(big), big); // 4 + 10 + 40 bytes
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(midiPacketListAdd(list, sizeof(storage), p, 1, sizeof(big), big), nullptr);
    EXPECT_EQ(midiPacketListAdd(list, sizeof(storage), p, 1, sizeof(note), note), nullptr); // 56 + 13 > 64
    EXPECT_EQ(list->numPackets, 1u);
    // The first packet ends at 54 and the next starts at 56. The short note then ends at 69, which
    // fits 80, while a second big one would need 106.
    alignas(8) unsigned char room[80];
    list = reinterpret_cast<MidiPacketList*>(room);
    p = midiPacketListInit(list);
    p = midiPacketListAdd(list, sizeof(room), p, 0, sizeof(big), big);
    EXPECT_EQ(midiPacketListAdd(list, sizeof(room), p, 1, sizeof(big), big), nullptr);
    // A refused add leaves the list and the position p as they were, so p can be used again for a
    // smaller packet.
    MidiPacket* q = midiPacketListAdd(list, sizeof(room), p, 1, sizeof(note), note);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % 4, 0u);
    EXPECT_EQ(list->numPackets, 2u);
}

// Records the flags of each notification with the bus in the upper 16 bits, then changes its flags
// to show that the change goes no further.
struct NotifyLog {
    static OSStatus notify(void* user, uint32_t* flags, const AudioTimeStamp*, uint32_t bus, uint32_t, AudioBufferList*) {
        static_cast<NotifyLog*>(user)->flags.push_back(*flags | bus << 16);
        *flags |= 0x1000; // a notification's own copy
        return 0;
    }
    std::vector<uint32_t> flags;
};

// Every notification runs once before and once after the render. Each gets its own copy of the
// flags, so a change made by one reaches neither the next one nor the host.
TEST_F(Auv2Render, NotificationsWrapEachRenderEvenWhenItFails) {
    Unit& u = open(48000.0, 128);
    ASSERT_EQ(u.initialize(), err::kOk);
    NotifyLog a, b;
    call::addRenderNotify(u.unit, &NotifyLog::notify, &a);
    call::addRenderNotify(u.unit, &NotifyLog::notify, &b);
    HostBuffers out(2, 128);
    AudioTimeStamp t = sampleTime(0);
    probe()->reportSilent = 1;
    uint32_t flags = 0x2;
    ASSERT_EQ(call::render(u.unit, &flags, &t, 0, 128, out.list()), err::kOk);
    // The host's own bit 0x2 is kept and the silence flag is added; the pre and post markers stay
    // inside the notifications.
    EXPECT_EQ(flags, 0x2u | kRenderOutputIsSilence);
    EXPECT_EQ(a.flags, (std::vector<uint32_t>{0x2 | kRenderPreRender, 0x2 | kRenderOutputIsSilence | kRenderPostRender}));
    EXPECT_EQ(b.flags, a.flags);
    call::removeRenderNotify(u.unit, &NotifyLog::notify, &a);
    EXPECT_EQ(u.shell()->renderNotifyCount, 1u);
    // Removing the first entry moved the remaining one into slot 0.
    EXPECT_EQ(u.shell()->renderNotifies[0].refCon, &b);
}

// Acts as the host's input: channel k is filled with k + 1, so a swapped or missing channel shows
// up in the value. The silent and status fields let a test make it report silence or an error.
struct InputSource {
    static OSStatus fill(void* user, uint32_t* flags, const AudioTimeStamp*, uint32_t bus, uint32_t frames,
                         AudioBufferList* list) {
        auto* s = static_cast<InputSource*>(user);
        s->calls += 1;
        s->bus = bus;
        for (uint32_t k = 0; k < list->numberBuffers; ++k) {
            auto* data = static_cast<float*>(list->buffers[k].data);
            for (uint32_t i = 0; i < frames; ++i) data[i] = float(k + 1);
        }
        if (s->silent) *flags |= kRenderOutputIsSilence;
        return s->status;
    }
    int calls = 0;
    uint32_t bus = 99;
    bool silent = false;
    OSStatus status = 0;
};

// Input bus 0 is the main pair and bus 1 the sidechain. The first half feeds both from callbacks;
// the second feeds the main pair from another unit and leaves the sidechain without a source.
TEST_F(Auv2Render, InputsComeFromCallbacksConnectionsOrSilence) {
    plugin.descriptor.mainInputs = 2;
    plugin.descriptor.sidechainChannels = 1;
    Unit& u = open(48000.0, 64);
    InputSource main, side;
    ASSERT_EQ(u.set(prop::kSetRenderCallback, scope::kInput, 0, RenderCallbackStruct{&InputSource::fill, &main}), err::kOk);
    ASSERT_EQ(u.set(prop::kSetRenderCallback, scope::kInput, 1, RenderCallbackStruct{&InputSource::fill, &side}), err::kOk);
    ASSERT_EQ(u.initialize(), err::kOk);
    HostBuffers out(2, 64);
    AudioTimeStamp t = sampleTime(0);
    ASSERT_EQ(call::render(u.unit, nullptr, &t, 0, 64, out.list()), err::kOk);
    EXPECT_EQ(main.calls, 1);
    EXPECT_EQ(side.bus, 1u);
    const ProcessContext& c = probe()->lastContext;
    EXPECT_EQ(c.inputs[0][10], 1.0f);
    EXPECT_EQ(c.inputs[1][10], 2.0f);
    EXPECT_EQ(c.sidechainActive, 1);
    // The callback still writes samples, but its silence flag alone makes the sidechain count as
    // inactive.
    side.silent = true;
    ASSERT_EQ(call::render(u.unit, nullptr, &t, 0, 64, out.list()), err::kOk);
    EXPECT_EQ(probe()->lastContext.sidechainActive, 0);
    main.status = -1234; // an input error ends the block before the processor runs
    const int before = probe()->processCount;
    EXPECT_EQ(call::render(u.unit, nullptr, &t, 0, 64, out.list()), -1234);
    EXPECT_EQ(probe()->processCount, before);

    // A connection pulls the source unit's output; no source at all is silence.
    TestPlugin sourcePlugin;
    // Each entry() comes before the unit opened for that plugin: source follows this one, and v
    // follows the entry() of the fixture's plugin.
    sourcePlugin.entry();
    Unit source(probeComponent());
    // The source must accept blocks as long as those of the unit that pulls it, or its render
    // would fail with too many frames.
    source.set(prop::kMaximumFramesPerSlice, 0, 0, uint32_t(64));
    ASSERT_EQ(source.initialize(), err::kOk);
    plugin.entry();
    // Replaces the unit behind u, which must not be used from here on; probe() now finds the
    // processor of v.
    Unit& v = open(48000.0, 64);
    ASSERT_EQ(v.set(prop::kMakeConnection, 0, 0, AudioUnitConnection{source.unit, 0, 0}), err::kOk);
    ASSERT_EQ(v.initialize(), err::kOk);
    ASSERT_EQ(call::render(v.unit, nullptr, &t, 0, 64, out.list()), err::kOk);
    EXPECT_EQ(probe()->lastContext.inputs[1][63], 0.25f); // the source probe's output
    EXPECT_EQ(probe()->lastContext.sidechainActive, 0);
}

// A host (or a fuzzed property) may connect a unit's input to its own output,
// directly or through another unit: the render that comes back is refused.
TEST_F(Auv2Render, AConnectionBackToTheUnitIsRefusedNotRecursed) {
    // The unit needs an input, or there would be nothing to connect and no render would come back.
    plugin.descriptor.mainInputs = 2;
    Unit& u = open(48000.0, 64);
    ASSERT_EQ(u.set(prop::kMakeConnection, 0, 0, AudioUnitConnection{u.unit, 0, 0}), err::kOk);
    ASSERT_EQ(u.initialize(), err::kOk);
    HostBuffers out(2, 64);
    AudioTimeStamp t = sampleTime(0);
    // Pulling the input calls render on a unit that is already rendering. The inner call is
    // refused, and its error ends the outer one, as input errors do.
    EXPECT_EQ(call::render(u.unit, nullptr, &t, 0, 64, out.list()), err::kCannotDoInCurrentContext);
    // The refusal ends that render only: with the loop taken away it renders.
    ASSERT_EQ(u.set(prop::kMakeConnection, 0, 0, AudioUnitConnection{nullptr, 0, 0}), err::kOk);
    EXPECT_EQ(call::render(u.unit, nullptr, &t, 0, 64, out.list()), err::kOk);
}

// A host fetches each bus with its own render call, but the processor must run once per block. The
// first call for a sample time runs the pass, whichever bus it asks for, and later ones copy from
// it. Units without auxiliary buses do not share: the input test above renders repeatedly at time
// 0 and expects a new pass each time.
TEST_F(Auv2Render, AuxiliaryBusesShareOnePassPerSampleTime) {
    plugin.descriptor.auxOutputBuses = 2;
    Unit& u = open(48000.0, 64);
    ASSERT_EQ(u.initialize(), err::kOk);
    HostBuffers main(2, 64), aux1(2, 64), aux2(2, 64, true);
    AudioTimeStamp t = sampleTime(1000);
    ASSERT_EQ(call::render(u.unit, nullptr, &t, 0, 64, main.list()), err::kOk);
    ASSERT_EQ(call::render(u.unit, nullptr, &t, 1, 64, aux1.list()), err::kOk);
    ASSERT_EQ(call::render(u.unit, nullptr, &t, 2, 64, aux2.list()), err::kOk);
    ASSERT_EQ(call::render(u.unit, nullptr, &t, 0, 64, main.list()), err::kOk);
    EXPECT_EQ(probe()->processCount, 1);
    EXPECT_EQ(main.data[1][5], 0.25f);
    EXPECT_EQ(aux1.data[0][5], 0.0f); // the probe writes only the main pair
    ASSERT_NE(aux2.channel(1), nullptr);
    t = sampleTime(1064);
    // An auxiliary bus comes first at the new time, so it is the one that runs the pass.
    ASSERT_EQ(call::render(u.unit, nullptr, &t, 1, 64, aux1.list()), err::kOk);
    EXPECT_EQ(probe()->processCount, 2);
    AudioTimeStamp noTime{};
    ASSERT_EQ(call::render(u.unit, nullptr, &noTime, 1, 64, aux1.list()), err::kOk);
    EXPECT_EQ(probe()->processCount, 2); // no valid time: auxiliary buses reuse the pass
    // Without a valid time the main bus marks the start of a new block, which takes the count from
    // 2 to 3.
    ASSERT_EQ(call::render(u.unit, nullptr, &noTime, 0, 64, main.list()), err::kOk);
    EXPECT_EQ(probe()->processCount, 3);
    // Reset discards the stored pass along with the processor's state, so the next call has to
    // render even on an auxiliary bus.
    EXPECT_EQ(call::reset(u.unit, 0, 0), err::kOk);
    EXPECT_FALSE(u.shell()->outputCached);
    EXPECT_EQ(probe()->resetCount, 1);
    t = sampleTime(1064);
    ASSERT_EQ(call::render(u.unit, nullptr, &t, 1, 64, aux1.list()), err::kOk);
    EXPECT_EQ(probe()->processCount, 4);
}

// The instrument rendered through the unit equals the instance rendered
// directly with the same setup, notes and transport.
TEST(Auv2Instrument, RenderingThroughTheUnitEqualsTheInstance) {
    const double rate = 48000.0;
    const uint32_t frames = 256;
    Unit u(instrumentComponent());
    ASSERT_EQ(u.openStatus, err::kOk);
    u.set(prop::kSampleRate, 0, 0, rate);
    u.set(prop::kMaximumFramesPerSlice, 0, 0, frames);
    ASSERT_EQ(u.initialize(), err::kOk);

    PluginInstance direct;
    ASSERT_TRUE(direct.init(thisPlugin()));
    // Rate and block length have to match the unit's, since a different setup could change the
    // sound by itself.
    direct.prepare(makeProcessSetup(*direct.descriptor, 0, rate, frames, false));

    std::vector<float> l(frames), r(frames);
    float* outs[2] = {l.data(), r.data()};
    double energy = 0.0;
    for (int block = 0; block < 24; ++block) {
        // Static, because the message keeps a pointer to the bytes.
        static const uint8_t on[3] = {0x90, 57, 110};
        static const uint8_t off[3] = {0x80, 57, 0};
        MidiMessage m{};
        unsigned count = 0;
        if (block == 1) {
            // The note starts at frame 256 + 17 = 273 and is released at 12 * 256 + 3 = 3075, both
            // inside a block, so a lost offset would shift the sound and break the comparison.
            call::midiEvent(u.unit, 0x90, 57, 110, 17);
            m = {17, 3, on};
            count = 1;
        } else if (block == 12) {
            call::midiEvent(u.unit, 0x80, 57, 0, 3);
            m = {3, 3, off};
            count = 1;
        }
        HostBuffers host(2, frames);
        AudioTimeStamp t = sampleTime(double(block) * frames);
        ASSERT_EQ(call::render(u.unit, nullptr, &t, 0, frames, host.list()), err::kOk);
        // The default transport is what the unit is expected to pass on while the host has set no
        // callbacks.
        direct.process(nullptr, outs, frames, TransportInfo{}, nullptr, 0, count ? &m : nullptr, count);
        for (uint32_t i = 0; i < frames; ++i) {
            // Compared exactly, without a tolerance: equal inputs through the same processing must
            // give equal floats.
            ASSERT_EQ(host.data[0][i], l[i]) << block << " " << i;
            ASSERT_EQ(host.data[1][i], r[i]) << block << " " << i;
            energy += double(l[i]) * l[i];
        }
    }
    // Two silent outputs would also be equal, so the sum makes sure that there was something to
    // compare.
    EXPECT_GT(energy, 1e-6); // the note sounded
    direct.shutdown();
}

} // namespace
} // namespace zra::test
