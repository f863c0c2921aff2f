/*
 * Feeds Vst3Plugin::process() one block at a time and checks both directions of the translation:
 * host parameter changes and events against what the probe recorded, and the probe's own events,
 * silence report and sample width against what the host gets back. Descriptor switches are set
 * before start(), while the probe's replies are set after it, because the probe belongs to the
 * running instance.
 */
#include "shell_fixture.h"
#include "test_host.h"
#include "zra/core/test_plugin.h"
#include "zra/formats/vst3/vst3_plugin.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace zra::test {
namespace {

using namespace vst3;

using Vst3ShellProcess = ShellFixture;

TEST_F(Vst3ShellProcess, ControllerParametersBecomeChannelEvents) {
    start();
    ParameterChanges changes;
    // The low byte of the id picks the controller: 0x81 arrives as pitch bend, 0x80 as channel
    // pressure and 7 as control change 7.
    changes.add(0x40000081, {{10, 0.75}});
    changes.add(0x40000080, {{-5, 0.25}});
    changes.add(0x40000007, {{3, 0.1}, {20, 0.5}});
    data.inputParameterChanges = &changes;
    ASSERT_EQ(plugin->process(data), result::kOk);
    const std::vector<NoteEvent> seen = probe().events();
    struct Want {
        uint8_t kind, number;
        uint32_t offset;
        float value;
    };
    // Bend is widened from 0..1 to -1..1, so 0.75 gives 2 * 0.75 - 1 = 0.5. The point at offset -5
    // is moved to 0, and controller 7's two points yield one event, the later one.
    const Want want[] = {{NoteEvent::PitchBend, 0, 10, 0.5f},
                         {NoteEvent::ChannelPressure, 0, 0, 0.25f},
                         {NoteEvent::ControlChange, 7, 20, 0.5f}};
    ASSERT_EQ(seen.size(), 3u);
    // Looks for each event anywhere in the list, so the order between different parameters is left
    // open.
    for (const Want& w : want) {
        bool found = false;
        for (const NoteEvent& e : seen)
            found |= e.kind == w.kind && e.number == w.number && e.sampleOffset == w.offset &&
                     e.value == w.value && e.channel == 0;
        EXPECT_TRUE(found) << int(w.kind);
    }
}

TEST_F(Vst3ShellProcess, SystemExclusiveIsFramed) {
    test.descriptor.rawMidi = 1;
    start();
    EventList events;
    // Comes without its frame bytes, so two bytes go in and four must arrive.
    const uint8_t bare[] = {0x43, 0x10};
    const uint8_t whole[] = {0xF0, 0x01, 0xF7};
    for (const auto& [bytes, size] : {std::pair{bare, 2u}, std::pair{whole, 3u}}) {
        Event sysex;
        std::memset(&sysex, 0, sizeof(sysex));
        sysex.type = Event::kDataEvent;
        sysex.sampleOffset = 5;
        sysex.data = DataEvent{size, DataEvent::kMidiSysEx, bytes};
        events.events.push_back(sysex);
    }
    data.inputEvents = &events;
    ASSERT_EQ(plugin->process(data), result::kOk);
    ASSERT_EQ(probe().seenMidiIn, 2u);
    ASSERT_EQ(probe().seenMidi[0].size, 4u);
    const uint8_t framed[] = {0xF0, 0x43, 0x10, 0xF7};
    EXPECT_EQ(std::memcmp(probe().seenMidiBytes[0].data(), framed, 4), 0);
    EXPECT_EQ(probe().seenMidi[0].sampleOffset, 5u);
    ASSERT_EQ(probe().seenMidi[1].size, 3u) << "already framed: kept as it is";
}

TEST_F(Vst3ShellProcess, EventsBeyondTheBlockLimitAreDropped) {
    start();
    EventList events;
    // One event more than fits. The offset wraps to stay inside the 64 frames: i = 64 lands on 0
    // again.
    for (int i = 0; i < 2049; ++i)
        events.noteOn(i % 64, 60, 0.5f);
    data.inputEvents = &events;
    ASSERT_EQ(plugin->process(data), result::kOk);
    EXPECT_EQ(probe().events().size(), 2048u) << "the 2049th note is dropped";
}

TEST_F(Vst3ShellProcess, InstanceOutputBecomesHostEvents) {
    test.descriptor.emitsNoteEvents = 1;
    start();
    auto ev = [](uint32_t offset, uint8_t kind, uint8_t number, float value) {
        NoteEvent e;
        e.sampleOffset = offset;
        e.kind = kind;
        e.number = number;
        e.value = value;
        return e;
    };
    probe().emit = {ev(1, NoteEvent::PitchBend, 0, -1.0f), ev(2, NoteEvent::PitchBend, 0, 1.0f),
                    ev(3, NoteEvent::NoteOn, 64, 0.5f), ev(4, NoteEvent::ProgramChange, 130, 0.0f),
                    ev(5, NoteEvent::ControlChange, 74, 1.0f)};
    EventList out;
    data.outputEvents = &out;
    ASSERT_EQ(plugin->process(data), result::kOk);
    ASSERT_EQ(out.events.size(), 5u);
    const Event* e = out.events.data();
    EXPECT_EQ(e[0].type, Event::kLegacyMIDICCOutEvent);
    EXPECT_EQ(e[0].midiCCOut.controlNumber, cc::kPitchBend);
    // A bend of -1..1 spans 14 bits, sent as two 7-bit halves: -1 gives 0 and 0, while 1 gives
    // 16383, which is 127 and 127.
    EXPECT_EQ(e[0].midiCCOut.value, 0);
    EXPECT_EQ(e[0].midiCCOut.value2, 0);
    EXPECT_EQ(e[1].midiCCOut.value, 127);
    EXPECT_EQ(e[1].midiCCOut.value2, 127);
    EXPECT_EQ(e[2].type, Event::kNoteOnEvent);
    EXPECT_EQ(e[2].noteOn.pitch, 64);
    EXPECT_EQ(e[2].noteOn.noteId, -1);
    EXPECT_EQ(e[2].sampleOffset, 3);
    EXPECT_EQ(e[3].midiCCOut.controlNumber, cc::kProgramChange);
    // A program number keeps its low seven bits: 130 goes out as 2.
    EXPECT_EQ(e[3].midiCCOut.value, 130 & 0x7F);
    EXPECT_EQ(e[4].midiCCOut.controlNumber, 74);
    EXPECT_EQ(e[4].midiCCOut.value, 127);
}

TEST_F(Vst3ShellProcess, SilenceFlagsFollowTheInstance) {
    start();
    // A note each block keeps the instance from sleeping through silence.
    EventList events;
    events.noteOn(0, 60, 0.5f);
    data.inputEvents = &events;
    for (uint8_t silent : {1, 0, 1}) {
        probe().reportSilent = silent;
        // Neither right answer, 3 or 0, has these bits, so a flag word left untouched or merely
        // added to fails.
        bus.silenceFlags = 0xF0;
        ASSERT_EQ(plugin->process(data), result::kOk);
        EXPECT_EQ(bus.silenceFlags, silent ? 3u : 0u);
    }
}

TEST_F(Vst3ShellProcess, DoublePrecisionHostsGetTheWidePath) {
    start(kSample64);
    std::vector<double> l(64), r(64);
    double* wide[2] = {l.data(), r.data()};
    // Replaces the float buffers that start() put on the bus.
    bus.channelBuffers64 = wide;
    ASSERT_EQ(plugin->process(data), result::kOk);
    EXPECT_EQ(probe().doubleCount, 1);
    EXPECT_EQ(probe().processCount, 0);
}

} // namespace
} // namespace zra::test
