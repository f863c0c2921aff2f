#include "jack_server.h"
#include "zra/core/midi_buffer.h"
#include "zra/formats/standalone/midi_device.h"

#include <jack/midiport.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zr {
namespace {

using zrtest::eventually;

// A test client with one MIDI output that sends a note-on at frame 100 of
// the next period once armed, and one MIDI input that keeps the first event.
struct MidiRig {
    jack_client_t* client = nullptr;
    jack_port_t* out = nullptr;
    jack_port_t* in = nullptr;
    std::atomic<bool> armed{false};
    // A note from 10 frames before the end of a period to 5 frames into
    // the next: 1 once asked, 2 once on, 3 once off.
    std::atomic<int> shortNote{0};
    std::atomic<bool> heard{false};
    uint8_t heardBytes[3] = {};
    uint32_t heardTime = 0;
    std::atomic<bool> wheeling{false};
    std::atomic<uint32_t> cycles{0};

    bool open() {
        client = zrtest::openTestClient("keys");
        if (!client) return false;
        out = jack_port_register(client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        in = jack_port_register(client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(client, &MidiRig::process, this);
        jack_set_freewheel_callback(client, &MidiRig::freewheelEntry, this);
        return out && in && jack_activate(client) == 0;
    }
    // The server freewheels, waiting for every client in each cycle, or
    // runs in real time again; waits (bounded) until it says so.
    bool freewheel(bool on) {
        return jack_set_freewheel(client, on ? 1 : 0) == 0 && eventually([&] { return wheeling.load() == on; });
    }
    static void freewheelEntry(int starting, void* arg) { static_cast<MidiRig*>(arg)->wheeling.store(starting != 0); }
    static int process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<MidiRig*>(arg);
        self->cycles.fetch_add(1);
        void* outBuffer = jack_port_get_buffer(self->out, frames);
        jack_midi_clear_buffer(outBuffer);
        if (self->armed.exchange(false)) {
            uint8_t const note[3] = {0x90, 60, 100};
            jack_midi_event_write(outBuffer, 100, note, 3);
        }
        if (int const step = self->shortNote.load(); step == 1 || step == 2) {
            uint8_t const on[3] = {0x90, 64, 100}, off[3] = {0x80, 64, 0};
            jack_midi_event_write(outBuffer, step == 1 ? frames - 10 : 5, step == 1 ? on : off, 3);
            self->shortNote.store(step + 1);
        }
        void* inBuffer = jack_port_get_buffer(self->in, frames);
        jack_midi_event_t event;
        if (!self->heard.load() && jack_midi_get_event_count(inBuffer) > 0 &&
            jack_midi_event_get(&event, inBuffer, 0) == 0 && event.size == 3) {
            std::copy(event.buffer, event.buffer + 3, self->heardBytes);
            self->heardTime = event.time;
            self->heard.store(true);
        }
        return 0;
    }
    ~MidiRig() {
        if (client) zrtest::closeTestClient(client);
    }
};

TEST(JackMidiDriver, WithoutAServerOpensNothing) {
    zrtest::JackServer server; // names a server that is not started
    MidiDevice device;
    EXPECT_FALSE(device.open(zrtest::uniqueName("zrmidi").c_str(), true, true));
    EXPECT_FALSE(device.isInputOpen());
    EXPECT_FALSE(device.isOutputOpen());
}

TEST(JackMidiDriver, NotesArriveWithTheirFrameAndOutputKeepsItsFrame) {
    zrtest::JackServer server;
    ASSERT_TRUE(server.start());
    MidiRig rig;
    ASSERT_TRUE(rig.open());
    MidiDevice device;
    ASSERT_TRUE(device.open(zrtest::uniqueName("zrmidi").c_str(), true, true));
    EXPECT_TRUE(device.isInputOpen());
    EXPECT_TRUE(device.isOutputOpen());
    // The server shows a new connection from its next cycle on.
    const std::string ourInput = zrtest::uniqueName("zrmidi") + ":midi_in";
    EXPECT_TRUE(eventually([&] { return jack_port_connected_to(rig.out, ourInput.c_str()) != 0; }))
        << "input joins the first foreign output";

    // A loaded server may switch to the new graph a few cycles late, and a
    // note sent before that is lost: the rig sends again until one arrives.
    auto buffer = std::make_unique<zra::MidiBuffer>();
    ASSERT_TRUE(eventually([&] {
        rig.armed.store(true);
        return device.pollInput(*buffer) > 0;
    }));
    ASSERT_GE(buffer->count, 1u);
    EXPECT_EQ(buffer->messages[0].sampleOffset, 100u);
    EXPECT_EQ(std::vector<uint8_t>(buffer->messages[0].data, buffer->messages[0].data + 3),
              (std::vector<uint8_t>{0x90, 60, 100}));

    ASSERT_EQ(jack_connect(rig.client, (zrtest::uniqueName("zrmidi") + ":midi_out").c_str(), jack_port_name(rig.in)), 0);
    uint8_t const off[3] = {0x80, 61, 0};
    ASSERT_TRUE(eventually([&] {
        if (rig.heard.load()) return true;
        enqueueOut(&device.outputRing(), 37, off, 3);
        return false;
    }));
    EXPECT_EQ(std::vector<uint8_t>(rig.heardBytes, rig.heardBytes + 3), std::vector<uint8_t>(off, off + 3));
    EXPECT_EQ(rig.heardTime, 37u);
    device.close();
    EXPECT_FALSE(device.isOutputOpen());
}

// The server freewheeling for a while: a loaded machine makes a client late
// for its cycle now and then, and the server then runs the cycle without
// it, its input lost; freewheeling, it waits for every client. Back to real
// time before the clients close, since a close while the server freewheeled
// was seen to hang another's.
class Freewheeling {
public:
    explicit Freewheeling(MidiRig& rig) : rig(rig), on(rig.freewheel(true)) {}
    ~Freewheeling() {
        if (on) rig.freewheel(false);
    }
    Freewheeling(Freewheeling const&) = delete;
    Freewheeling& operator=(Freewheeling const&) = delete;
    bool isOn() const { return on; }

private:
    MidiRig& rig;
    bool on;
};

// A client of its own runs apart from the audio: a block may come after
// two of its periods, the note-on of the first late in it and the note-off
// of the second early. The block keeps them in the order they were played,
// so a host that sorts it by offset does not end the note before it starts.
TEST(JackMidiDriver, TwoPeriodsInOneBlockKeepTheirOrder) {
    zrtest::JackServer server;
    ASSERT_TRUE(server.start());
    MidiRig rig;
    ASSERT_TRUE(rig.open());
    MidiDevice device;
    std::string const name = zrtest::uniqueName("zrmidi");
    ASSERT_TRUE(device.open(name.c_str(), true, false));
    ASSERT_TRUE(eventually([&] { return jack_port_connected_to(rig.out, (name + ":midi_in").c_str()) != 0; }));
    auto buffer = std::make_unique<zra::MidiBuffer>();
    // Notes sent before the server used the new connection are lost.
    ASSERT_TRUE(eventually([&] {
        rig.armed.store(true);
        return device.pollInput(*buffer) > 0;
    }));
    Freewheeling wheeling(rig);
    ASSERT_TRUE(wheeling.isOn());
    uint32_t const cycles = device.inputCycles();
    ASSERT_TRUE(eventually([&] { return device.inputCycles() > cycles + 2; }));
    device.pollInput(*buffer);

    rig.shortNote.store(1);
    ASSERT_TRUE(eventually([&] { return rig.shortNote.load() == 3; }));
    uint32_t const sent = device.inputCycles();
    ASSERT_TRUE(eventually([&] { return device.inputCycles() > sent + 1; }));
    ASSERT_EQ(device.pollInput(*buffer), 2u) << "both periods' messages in one block";
    EXPECT_EQ(buffer->messages[0].data[0], 0x90);
    EXPECT_EQ(buffer->messages[1].data[0], 0x80);
    EXPECT_EQ(buffer->messages[0].sampleOffset, 256u - 10u);
    EXPECT_GE(buffer->messages[1].sampleOffset, buffer->messages[0].sampleOffset) << "the note-off stays after its note-on";
    buffer->sortByOffset();
    EXPECT_EQ(buffer->messages[0].data[0], 0x90) << "also once sorted";
}

TEST(JackMidiDriver, AStoppedServerFailsTheDeviceAndAReopenWorksOnANewOne) {
    zrtest::JackServer server;
    ASSERT_TRUE(server.start());
    MidiDevice device;
    std::string const name = zrtest::uniqueName("zrmidi");
    ASSERT_TRUE(device.open(name.c_str(), true, true));
    EXPECT_FALSE(device.hasFailed());
    server.stop();
    ASSERT_TRUE(eventually([&] { return device.hasFailed(); }));
    EXPECT_FALSE(device.open(name.c_str(), true, true)) << "no server";
    EXPECT_FALSE(device.hasFailed()) << "nothing open, nothing failed";
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(device.open(name.c_str(), true, true));
    EXPECT_FALSE(device.hasFailed());
    EXPECT_TRUE(device.isInputOpen());
}

// The server runs the others but no longer our MIDI client (stopped by the
// test's shim): a restart brings the notes back, with the connections the
// user made and not the one the open made by itself.
TEST(JackMidiDriver, ARestartOfAClientTheServerNoLongerRunsBringsNotesBackJoinedAsBefore) {
    zrtest::JackServer server;
    ASSERT_TRUE(server.start());
    std::string const name = zrtest::uniqueName("zrmidi");
    char folder[] = "/tmp/zrtest-stall-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    zrtest::ProcessStall stall(folder, name);
    stall.applyHere();
    zrtest::MidiSource first; // the one the open joins by itself
    ASSERT_TRUE(first.open());
    MidiRig rig;
    ASSERT_TRUE(rig.open());
    MidiDevice device;
    ASSERT_TRUE(device.open(name.c_str(), true, true));
    std::string const ourInput = name + ":midi_in";
    std::string const ourOutput = name + ":midi_out";
    ASSERT_TRUE(eventually([&] { return jack_port_connected_to(first.out, ourInput.c_str()) != 0; }));
    // The user's choice: the rig's keys in, our output to the rig, the
    // first source let go.
    ASSERT_EQ(jack_connect(rig.client, jack_port_name(rig.out), ourInput.c_str()), 0);
    ASSERT_EQ(jack_connect(rig.client, ourOutput.c_str(), jack_port_name(rig.in)), 0);
    ASSERT_EQ(jack_disconnect(first.client, jack_port_name(first.out), ourInput.c_str()), 0);
    // The server shows connections from a later cycle on (later still
    // where cycles overran), and a restart takes them as the server shows
    // them.
    ASSERT_TRUE(eventually([&] {
        return jack_port_connected_to(rig.out, ourInput.c_str()) != 0 &&
               jack_port_connected_to(rig.in, ourOutput.c_str()) != 0 &&
               jack_port_connected_to(first.out, ourInput.c_str()) == 0;
    })) << "the server shows the user's choice";

    stall.arm();
    ASSERT_TRUE(eventually([&] { return stall.taken() == 1; })) << "the shim stopped the client";
    uint32_t const stoppedAt = device.inputCycles();
    uint32_t const rigAt = rig.cycles.load();
    ASSERT_TRUE(eventually([&] { return rig.cycles.load() > rigAt + 8; })) << "the server runs the others";
    EXPECT_EQ(device.inputCycles(), stoppedAt) << "no cycle runs any more";
    auto buffer = std::make_unique<zra::MidiBuffer>();
    rig.armed.store(true);
    ASSERT_TRUE(eventually([&] { return !rig.armed.load(); })) << "the rig played the note";
    uint32_t const playedAt = rig.cycles.load();
    ASSERT_TRUE(eventually([&] { return rig.cycles.load() > playedAt + 4; }));
    EXPECT_EQ(device.pollInput(*buffer), 0u) << "notes are lost";

    ASSERT_TRUE(device.restart());
    EXPECT_TRUE(device.isInputOpen());
    EXPECT_TRUE(device.isOutputOpen());
    EXPECT_TRUE(eventually([&] { return device.inputCycles() != stoppedAt; })) << "the new client runs";
    // A change the rig makes now shows with every change before it, the
    // restart's among them.
    ASSERT_EQ(jack_connect(rig.client, jack_port_name(rig.out), jack_port_name(rig.in)), 0);
    ASSERT_TRUE(eventually([&] { return jack_port_connected_to(rig.out, jack_port_name(rig.in)) != 0; }));
    EXPECT_NE(jack_port_connected_to(rig.out, ourInput.c_str()), 0) << "the keys stay joined";
    EXPECT_NE(jack_port_connected_to(rig.in, ourOutput.c_str()), 0) << "and so does our output";
    EXPECT_EQ(jack_port_connected_to(first.out, ourInput.c_str()), 0) << "a source let go stays so";
    ASSERT_TRUE(eventually([&] {
        rig.armed.store(true);
        return device.pollInput(*buffer) > 0;
    })) << "a note arrives again";
    EXPECT_EQ(std::vector<uint8_t>(buffer->messages[0].data, buffer->messages[0].data + 3),
              (std::vector<uint8_t>{0x90, 60, 100}));
    device.close();
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace zr
