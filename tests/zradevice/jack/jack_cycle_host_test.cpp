#include "jack_server.h"
#include "note_timing.h"
#include "zra/core/midi_buffer.h"
#include "zra/formats/standalone/midi_device.h"
#include "zradevice/jack_audio_driver.h"
#include "zradevice/jack_cycle_host.h"
#include "zradevice/jack_thread_name.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bitset>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

// The MIDI device's ports on the audio driver's JACK client: what the port
// takes in a period reaches the stream's block of that period.

namespace zr {
namespace {

using zrtest::ClientOrder;
using zrtest::eventually;

// A stream whose sound is a click at the frame of each note-on that the
// MIDI device hands its block; it also keeps the name of its thread and
// the note messages it was handed, in order.
struct ClickingStream {
    MidiDevice* midi = nullptr;
    std::unique_ptr<zra::MidiBuffer> buffer{new zra::MidiBuffer};
    char threadName[16] = {};
    std::atomic<bool> named{false};
    static constexpr uint32_t kKept = 4096;
    std::unique_ptr<std::array<uint8_t, 2>[]> notes{new std::array<uint8_t, 2>[kKept]}; // status, key
    std::atomic<uint32_t> noteCount{0};
    std::atomic<uint64_t> blocks{0};
    // Every note message handed on, and the notes left on by them.
    std::atomic<uint32_t> handed{0};
    std::bitset<16 * 128> on;
    std::atomic<int> sounding{0};

    // The note messages handed on from the `from`th on.
    std::vector<std::array<uint8_t, 2>> notesFrom(uint32_t from) const {
        return {notes.get() + from, notes.get() + std::min(noteCount.load(), kKept)};
    }

    static void process(void* user, float* out, float const*, unsigned frames, double, AudioStreamStatus) {
        auto* self = static_cast<ClickingStream*>(user);
        if (!self->named.load()) {
            pthread_getname_np(pthread_self(), self->threadName, sizeof self->threadName);
            self->named.store(true);
        }
        std::memset(out, 0, 2 * frames * sizeof(float));
        uint32_t const count = self->midi->pollInput(*self->buffer);
        for (uint32_t i = 0; i < count; ++i) {
            zra::MidiMessage const& m = self->buffer->messages[i];
            if (m.size == 3 && (m.data[0] & 0xF0) == 0x90 && m.data[2] > 0 && m.sampleOffset < frames)
                out[m.sampleOffset] = out[frames + m.sampleOffset] = 1.0f;
            if (m.size == 3 && (m.data[0] & 0xE0) == 0x80) self->keep(m.data);
        }
        self->sounding.store(int(self->on.count()), std::memory_order_relaxed);
        self->blocks.fetch_add(1, std::memory_order_release);
    }

    void keep(uint8_t const* note) {
        handed.fetch_add(1, std::memory_order_relaxed);
        on[(note[0] & 0x0F) * 128 + note[1]] = (note[0] & 0xF0) == 0x90 && note[2] != 0;
        uint32_t const kept = noteCount.load(std::memory_order_relaxed);
        if (kept == kKept) return;
        notes[kept] = {uint8_t(note[0] & 0xF0), note[1]};
        noteCount.store(kept + 1, std::memory_order_release);
    }
};

// The names of this process's threads.
std::multiset<std::string> threadNames() {
    std::multiset<std::string> names;
    for (auto const& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name)) names.insert(name);
    }
    return names;
}

// A private server at `period` frames, the audio driver playing the
// clicking stream to "system" and the MIDI device on its client.
struct SharedCycle {
    zrtest::JackServer server;
    std::unique_ptr<AudioDriver> driver;
    ClickingStream stream;
    MidiDevice midi;
    std::string name = zrtest::uniqueName("zrcycle");

    bool start(unsigned period) {
        if (!server.start(period)) return false;
        driver.reset(createJackAudioDriver(name.c_str()));
        std::vector<AudioDeviceInfo> devices;
        driver->enumerate(devices, false);
        uint32_t system = 0;
        for (AudioDeviceInfo const& d : devices)
            if (d.name == "system") system = d.id;
        AudioDriverStream s;
        s.outputDeviceId = system;
        s.outputChannels = 2;
        s.process = &ClickingStream::process;
        s.user = &stream;
        stream.midi = &midi;
        midi.setCycleHost(driver->cycleHost());
        return system != 0 && driver->open(s) && driver->start() && midi.open("unused", true, false);
    }
    ~SharedCycle() {
        midi.close();
        driver.reset();
    }
};

TEST(JackCycleHost, ANoteIntoTheAudioClientsPortReachesTheBlockOfItsPeriodAtItsOffsetInEveryOrder) {
    SharedCycle cycle;
    ASSERT_TRUE(cycle.start(64));
    ASSERT_NE(cycle.driver->cycleHost(), nullptr);
    zrtest::NoteTiming timing;
    ASSERT_TRUE(timing.isOpen());
    std::string const midiIn = cycle.name + ":midi_in";
    EXPECT_EQ(timing.programPort(JACK_DEFAULT_MIDI_TYPE, JackPortIsInput), midiIn) << "the audio client's own port";
    struct Case {
        ClientOrder order;
        int64_t late; // frames after the note's own
    };
    Case const cases[] = {{ClientOrder::PlayerFirst, 0},      {ClientOrder::RecorderFirst, 0},
                          {ClientOrder::InputAfterSound, 0},  {ClientOrder::InputBeforeSound, 0},
                          {ClientOrder::PlayerAfterSound, 64}};
    for (Case const& c : cases) {
        SCOPED_TRACE(zrtest::clientOrderName(c.order));
        ASSERT_TRUE(timing.join(c.order, midiIn, cycle.name + ":out_1"));
        for (uint32_t offset : {0u, 1u, 31u, 62u, 63u}) {
            SCOPED_TRACE(offset);
            ASSERT_TRUE(timing.quietFor(256, 0.5f));
            int64_t click = -1;
            std::vector<zrtest::TimedNote> const note{{offset, {0x90, 60, 100}}, {offset + 8, {0x80, 60, 0}}};
            ASSERT_TRUE(timing.play(note, 256, 0.5f, click));
            EXPECT_EQ(click, int64_t(offset) + c.late);
        }
    }
}

// The shared cycle at 256 frames with the timing rig's player and recorder
// (made once the server runs) joined to it, once a first take's notes were
// heard.
struct JoinedCycle {
    SharedCycle cycle;
    std::unique_ptr<zrtest::NoteTiming> rig;

    ::testing::AssertionResult start(std::vector<zrtest::TimedNote> const& first) {
        if (!cycle.start(256)) return ::testing::AssertionFailure() << "the shared cycle did not start";
        rig = std::make_unique<zrtest::NoteTiming>();
        if (!rig->isOpen()) return ::testing::AssertionFailure() << "the rig's clients did not open";
        if (!rig->join(ClientOrder::PlayerFirst, cycle.name + ":midi_in", cycle.name + ":out_1"))
            return ::testing::AssertionFailure() << "the joins were not made";
        int64_t click = -1;
        if (!rig->play(first, 256, 0.5f, click)) return ::testing::AssertionFailure() << "the first take did not end";
        if (click < 0) return ::testing::AssertionFailure() << "the first take was not heard";
        return ::testing::AssertionSuccess();
    }
};

// The stream stops while a note sounds; the note is let go and others are
// played while it is stopped. When it starts again it plays none of them,
// and the sounding note ends in its first block.
TEST(JackCycleHost, AStreamStartedAgainPlaysNothingOfWhileItWasStoppedAndEndsTheNoteLetGoMeanwhile) {
    JoinedCycle joined;
    ASSERT_TRUE(joined.start({{0, {0x90, 60, 100}}})) << "the held note is played";
    SharedCycle& cycle = joined.cycle;
    zrtest::NoteTiming& timing = *joined.rig;
    int64_t click = -1;

    ASSERT_TRUE(cycle.driver->isRunning());
    cycle.driver->stop();
    uint32_t const stoppedAt = cycle.stream.noteCount.load();
    std::vector<zrtest::TimedNote> const meanwhile{
        {0, {0x80, 60, 0}}, {8, {0x90, 62, 100}}, {16, {0x80, 62, 0}}, {300, {0x90, 64, 100}}};
    ASSERT_TRUE(timing.play(meanwhile, 4 * 256, 0.5f, click));
    EXPECT_LT(click, 0) << "no stream plays";

    uint64_t const before = cycle.stream.blocks.load();
    ASSERT_TRUE(cycle.driver->start());
    ASSERT_TRUE(eventually([&] { return cycle.stream.blocks.load() > before + 4; }));
    using Note = std::array<uint8_t, 2>;
    EXPECT_EQ(cycle.stream.notesFrom(stoppedAt), (std::vector<Note>{{0x80, 60}}))
        << "60 ends; 62 and 64 were played with no stream";
    ASSERT_TRUE(timing.play({{0, {0x80, 64, 0}}, {8, {0x90, 65, 100}}}, 256, 0.5f, click));
    EXPECT_EQ(cycle.stream.notesFrom(stoppedAt), (std::vector<Note>{{0x80, 60}, {0x80, 64}, {0x90, 65}}))
        << "then the input as it comes";
}

// Far more input in a few periods than a block takes (1,024 messages) and
// the queue holds (about 5,900): 1,000 note-ons and 1,000 note-offs a period
// on notes of every channel, every note let go at the end. Once the stream
// has taken the rest, no note is left on.
TEST(JackCycleHost, AFloodThatOverfillsTheQueueLeavesNoNoteOn) {
    JoinedCycle joined;
    ASSERT_TRUE(joined.start(zrtest::noteAt(0, 8, 60))) << "the joins are up";
    SharedCycle& cycle = joined.cycle;
    int64_t click = -1;

    constexpr uint32_t kPeriods = 10, kPerPeriod = 1000;
    auto noteOf = [](uint32_t frame, uint32_t n, bool down) {
        uint32_t const slot = n % (16 * 128);
        return zrtest::TimedNote{frame, {uint8_t((down ? 0x90 : 0x80) | slot / 128), uint8_t(slot % 128), 100}};
    };
    std::vector<zrtest::TimedNote> flood;
    for (uint32_t period = 0; period <= kPeriods; ++period)
        for (uint32_t i = 0; i < kPerPeriod; ++i) {
            uint32_t const frame = period * 256 + i * 256 / kPerPeriod;
            if (period > 0) flood.push_back(noteOf(frame, (period - 1) * kPerPeriod + i, false));
            if (period < kPeriods) flood.push_back(noteOf(frame, period * kPerPeriod + i, true));
        }
    uint32_t const handedBefore = cycle.stream.handed.load();
    ASSERT_TRUE(joined.rig->play(flood, 16 * 256, 2.0f, click));
    uint64_t const after = cycle.stream.blocks.load();
    ASSERT_TRUE(eventually([&] { return cycle.stream.blocks.load() > after + 8; }));
    EXPECT_LT(cycle.stream.handed.load() - handedBefore, flood.size()) << "the queue was full";
    EXPECT_EQ(cycle.stream.sounding.load(), 0) << "notes left on";
}

TEST(JackCycleHost, TheClientsProcessThreadsAreNamedForWhatTheyDo) {
    SharedCycle cycle;
    ASSERT_TRUE(cycle.start(256));
    ASSERT_TRUE(eventually([&] { return cycle.stream.named.load(); }));
    EXPECT_STREQ(cycle.stream.threadName, kJackAudioThreadName) << "the stream's block runs on the audio thread";
    EXPECT_EQ(threadNames().count(kJackMidiThreadName), 0u) << "MIDI on the audio client has no thread of its own";

    MidiDevice own; // a MIDI device with a client of its own
    ASSERT_TRUE(own.open(zrtest::uniqueName("zrownmidi").c_str(), true, false));
    uint32_t const cycles = own.inputCycles();
    ASSERT_TRUE(eventually([&] { return own.inputCycles() != cycles; }));
    std::multiset<std::string> const names = threadNames();
    EXPECT_EQ(names.count(kJackMidiThreadName), 1u);
    EXPECT_EQ(names.count(kJackAudioThreadName), 1u);
    EXPECT_GE(names.count(kJackLibThreadName), 2u) << "libjack's other threads of the two clients";
    EXPECT_EQ(names.count("zr-jack-call"), 1u) << "the one thread that makes the JACK calls";
}

// A guest of the audio client's cycle that knows whether it may be called.
// Each call lingers a while before it asks, so that a host which let a
// replaced guest's call run on would be caught in most rounds.
class CountingGuest final : public JackCycleGuest {
public:
    void cycleBegins(jack_nframes_t) override { visit(); }
    void cycleEnds(jack_nframes_t) override { visit(); }
    void visit() {
        calls.fetch_add(1);
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(300);
        while (std::chrono::steady_clock::now() < until) {
        }
        if (!welcome.load()) strays.fetch_add(1);
    }
    std::atomic<bool> welcome{false};
    std::atomic<int> calls{0};
    std::atomic<int> strays{0};
};

// Guests come and go while the client's process thread runs: once a guest
// was let go or replaced, it is never called again.
TEST(JackCycleHostConcurrent, AGuestLetGoIsNeverCalledAgain) {
    SharedCycle cycle;
    ASSERT_TRUE(cycle.start(64));
    cycle.midi.close(); // the host's guest is the test's alone
    JackCycleHost& host = *cycle.driver->cycleHost();
    CountingGuest guests[2];
    for (int round = 0; round < 60; ++round) {
        CountingGuest& next = guests[round % 2];
        CountingGuest& last = guests[(round + 1) % 2];
        next.welcome.store(true);
        host.setCycleGuest(&next); // replaces the last one
        last.welcome.store(false);
        int const from = next.calls.load();
        ASSERT_TRUE(eventually([&] { return next.calls.load() > from; })) << "the guest is called";
        if (round % 4 == 3) { // now and then none at all
            host.dropCycleGuest(&next);
            next.welcome.store(false);
        }
    }
    host.dropCycleGuest(&guests[1]);
    guests[1].welcome.store(false);
    EXPECT_EQ(guests[0].strays.load() + guests[1].strays.load(), 0);
}

} // namespace
} // namespace zr
