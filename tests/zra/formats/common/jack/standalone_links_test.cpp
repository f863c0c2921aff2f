#include "jack_server.h"
#include "support/runtime_fixture.h"
#include "support/scoped_config_home.h"
#include "zr/file/virtual_file_system.h"
#include "zra/core/plugin_entry.h"
#include "zra/formats/common/plugin_app.h"
#include "zra/core/data_folders.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/formats/standalone/link_settings.h"
#include "zra/formats/standalone/midi_device.h"
#include "zra/formats/standalone/settings_files.h"
#include "zradevice/jack_cycle_host.h"
#include "zradevice/jack_port_links.h"

#include <gtest/gtest.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// The links a user makes with the standalone program's ports, on a real
// JACK server: MIDI sources of the test's own, a recorder, the user's
// connects and disconnects made by another client, restarts of the server
// and of the program.

namespace zra {
namespace {

std::atomic<int64_t> gLinksNow{0};
int64_t linksClock() { return gLinksNow.load(); }
// The port links' own clock, where a test holds it: 10 ms a frame.
std::atomic<int64_t> gPortLinksMs{0};
int64_t portLinksClock() { return gPortLinksMs.load(); }

// A client of the test with ports of one type and direction, that plays or
// records nothing.
struct Peer {
    jack_client_t* client = nullptr;
    std::vector<jack_port_t*> ports;

    Peer(const char* base, std::vector<std::string> const& names, const char* type, unsigned long flags) {
        client = zrtest::openTestClient(base);
        if (!client) return;
        for (std::string const& name : names)
            if (jack_port_t* port = jack_port_register(client, name.c_str(), type, flags, 0)) ports.push_back(port);
        jack_set_process_callback(client, &Peer::process, this);
        if (ports.size() != names.size() || jack_activate(client) != 0) close();
    }
    ~Peer() { close(); }
    void close() {
        if (client) zrtest::closeTestClient(client);
        client = nullptr;
        ports.clear();
    }
    bool ok() const { return client != nullptr; }
    std::string name(size_t i = 0) const { return jack_port_name(ports.at(i)); }

    static int process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<Peer*>(arg);
        for (jack_port_t* port : self->ports)
            if ((jack_port_flags(port) & JackPortIsOutput) && std::string(jack_port_type(port)) == JACK_DEFAULT_MIDI_TYPE)
                jack_midi_clear_buffer(jack_port_get_buffer(port, frames));
        return 0;
    }
};

// A MIDI source with one output "out".
std::unique_ptr<Peer> midiSource(const char* base) {
    return std::make_unique<Peer>(base, std::vector<std::string>{"out"}, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput);
}

class StandaloneLinks : public zr::test::RuntimeFixture {
protected:
    void SetUp() override {
        ASSERT_EQ(zr::ApplicationFactory::getFirst(), &s_pluginAppFactory);
        if (!server.start(256)) GTEST_SKIP() << "jackd could not be started";
        zr::VirtualFileSystem& vfs = zr::VirtualFileSystem::instance();
        if (vfs.getFileSystems().empty()) vfs.initialize();
        makeProgram();
    }
    void TearDown() override {
        sources.clear();
        user.reset();
        recorder.reset();
        marker.reset();
        endProgram();
        server.stop();
    }
    void makeProgram() {
        RuntimeFixture::SetUp();
        zr::ProcessEnv::ms_processEnv.resourcesLoaded = false;
        app = zr::typedCast<PluginApp>(context->app);
        ASSERT_NE(app, nullptr);
        app->getAudioDevice().setClock(&linksClock);
    }
    void endProgram() {
        if (initialized) context->finalize();
        initialized = false;
        if (context != nullptr) RuntimeFixture::TearDown();
        context = nullptr;
        zr::ProcessEnv::ms_processEnv.resourcesLoaded = false;
    }
    // Up with its stream and MIDI input.
    void startProgram() {
        context->initialize();
        initialized = true;
        ASSERT_TRUE(framesUntil([&] {
            return app->getAudioDevice().isRunning() && app->getMidiDevice() && app->getMidiDevice()->isInputOpen() &&
                   !app->getMidiDevice()->needsReopen();
        })) << "the stream and the MIDI input start";
        // The program's client: the one with a MIDI input.
        const char** inputs = jack_get_ports(patchbay(), ":midi_in$", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput);
        ASSERT_TRUE(inputs != nullptr && inputs[0] != nullptr);
        ours = std::string(inputs[0]).substr(0, std::string(inputs[0]).find(':'));
        jack_free(inputs);
    }
    // The program ends (saving its settings) and starts again.
    void restartProgram() {
        endProgram();
        makeProgram();
        startProgram();
    }
    // Each frame is 10 ms on the port links' clock where the test holds it
    // (`msAFrame` 0: it stands still through them).
    template <typename F> bool framesUntil(F&& done, int64_t msAFrame = 10) {
        return zrtest::eventually([&] {
            gLinksNow += 2'100'000'000;
            gPortLinksMs += msAFrame;
            app->standaloneFrame();
            return done();
        });
    }
    // The user's patchbay: a client of its own that links other ports.
    jack_client_t* patchbay() {
        if (!user) user = std::make_unique<Peer>("patchbay", std::vector<std::string>{}, JACK_DEFAULT_MIDI_TYPE, 0);
        return user->client;
    }
    std::string our(const char* port) const { return ours + ":" + port; }
    std::vector<std::string> linksOf(std::string const& port) {
        std::vector<std::string> found;
        jack_client_t* c = patchbay();
        const char** peers = jack_port_get_all_connections(c, jack_port_by_name(c, port.c_str()));
        for (size_t i = 0; peers && peers[i]; ++i) found.emplace_back(peers[i]);
        if (peers) jack_free(peers);
        std::sort(found.begin(), found.end());
        return found;
    }
    bool linked(std::string const& port, std::string const& peer) {
        std::vector<std::string> const l = linksOf(port);
        return std::find(l.begin(), l.end(), peer) != l.end();
    }
    // The program's MIDI input is linked to exactly these (bounded wait).
    bool inputLinkedTo(std::vector<std::string> peers) {
        std::sort(peers.begin(), peers.end());
        return framesUntil([&] { return linksOf(our("midi_in")) == peers; });
    }
    bool remembers(std::string const& peer) {
        for (zr::PortLink const& link : app->getAudioDevice().getRememberedLinks().links)
            if (!link.peer.empty() && link.peer[0] == peer) return true;
        return false;
    }
    void restartServer() {
        sources.clear();
        user.reset();
        recorder.reset();
        marker.reset();
        server.stop();
        // Until the program has closed its clients of the old server, no
        // client of this process opens (the new server's first one neither).
        ASSERT_TRUE(framesUntil([&] {
            zr::AudioDevice const& audio = app->getAudioDevice();
            return !audio.isRunning() && audio.getDriverStatus() == "No JACK server is running";
        }));
        ASSERT_TRUE(server.start(256));
        ASSERT_TRUE(framesUntil([&] {
            return app->getAudioDevice().isRunning() && !app->getMidiDevice()->needsReopen();
        })) << "audio and MIDI come back";
    }
    // "seq", listed first, and "kbd", the user's keyboard.
    void openSources() {
        sources.clear();
        sources.push_back(midiSource("seq"));
        sources.push_back(midiSource("kbd"));
        ASSERT_TRUE(sources[0]->ok() && sources[1]->ok());
    }
    std::string seq() const { return sources.at(0)->name(); }
    std::string kbd() const { return sources.at(1)->name(); }
    // The user links the keyboard to the input and the sequencer off it.
    void userChoosesTheKeyboard() {
        ASSERT_EQ(jack_connect(patchbay(), kbd().c_str(), our("midi_in").c_str()), 0);
        ASSERT_EQ(jack_disconnect(patchbay(), seq().c_str(), our("midi_in").c_str()), 0);
        ASSERT_TRUE(framesUntil([&] { return remembers(kbd()); })) << "the keyboard is remembered";
    }

    // What "connections.zra" holds now for the program's client.
    std::vector<zr::PortLink> saved() const {
        zra::PluginDescriptor const& d = zra::thisPlugin().descriptor();
        return zr::linksOfClient(loadLinkSettingsFile(dataFolderName(d), d.name), ours);
    }
    bool fileHolds(std::string const& port, std::string const& peer) const {
        for (zr::PortLink const& link : saved())
            if (link.port == port && !link.peer.empty() && link.peer[0] == peer) return true;
        return false;
    }
    // The file holds that the user left the port without links.
    bool fileLeavesEmpty(std::string const& port) const {
        std::vector<zr::PortLink> const links = saved();
        return std::find(links.begin(), links.end(), zr::PortLink{port, {}}) != links.end();
    }
    // A recorder of two inputs, in_1 and in_2.
    void openRecorder() {
        recorder = std::make_unique<Peer>("recorder", std::vector<std::string>{"in_1", "in_2"},
                                          JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput);
        ASSERT_TRUE(recorder->ok());
    }
    void openMarker() {
        marker = std::make_unique<Peer>("marker", std::vector<std::string>{"in"}, JACK_DEFAULT_AUDIO_TYPE,
                                        JackPortIsInput);
        ASSERT_TRUE(marker->ok());
    }
    // A peer of the user's on out_2, whose program ends and starts again,
    // twice, each time until the program joined it again: by then the
    // program has taken in all that came before and had its turn at the
    // ports that came with it.
    void untilTheProgramCaughtUp() {
        for (int round = 0; round < 2; ++round) {
            std::string const name = marker->name();
            marker->close();
            ASSERT_TRUE(framesUntil([&] { return !linked(our("out_2"), name); }));
            openMarker();
            ASSERT_TRUE(framesUntil([&] { return linked(our("out_2"), marker->name()); })) << "the marker comes back";
        }
    }
    zr::JackPortLinks& portLinks() const { return app->getAudioDevice().getCycleHost()->portLinks(); }
    // The program's reading of the server's notices stops while no frame
    // asks for a device round, and time stands still for it meanwhile.
    void holdTheClockWithTheFrames() {
        gPortLinksMs = portLinks().nowMs(); // on from the steady clock the program had
        portLinks().setClock(&portLinksClock);
    }
    void stopReading() { ASSERT_TRUE(zrtest::eventually([&] { return app->devicesIdle(); })); }
    // Reading on, until all that was heard before now is read.
    void readOn() {
        int64_t const now = gPortLinksMs.load();
        ASSERT_TRUE(framesUntil([&] { return portLinks().heardUntilMs() > now; }));
    }
    // Waits until `count` more notices reached the program, read or not.
    void heard(uint64_t before, uint64_t count) {
        ASSERT_TRUE(zrtest::eventually([&] { return portLinks().noticesHeard() >= before + count; }));
    }
    void freshProgram() {
        marker.reset();
        recorder.reset();
        sources.clear();
        user.reset();
        endProgram();
        std::remove(linkSettingsPath(dataFolderName(zra::thisPlugin().descriptor())).toString().c_str());
        makeProgram();
    }
    void userLinksTheMarker() {
        openMarker();
        ASSERT_EQ(jack_connect(patchbay(), our("out_2").c_str(), marker->name().c_str()), 0);
        ASSERT_TRUE(framesUntil([&] { return fileHolds("out_2", marker->name()); }));
    }

    zr::test::ScopedConfigHome configHome;
    zrtest::JackServer server;
    PluginApp* app = nullptr;
    bool initialized = false;
    std::string ours;
    std::vector<std::unique_ptr<Peer>> sources;
    std::unique_ptr<Peer> user;
    std::unique_ptr<Peer> recorder;
    std::unique_ptr<Peer> marker;
};

TEST_F(StandaloneLinks, TheSourceTheUserChoseComesBackAfterRestartsOfTheServerAndOfTheProgram) {
    openSources();
    startProgram();
    ASSERT_TRUE(inputLinkedTo({seq()})) << "with nothing remembered, the first source";
    userChoosesTheKeyboard();

    restartServer();
    openSources();
    EXPECT_TRUE(inputLinkedTo({kbd()})) << "after the server's restart, the keyboard that came back";

    restartProgram();
    EXPECT_TRUE(inputLinkedTo({kbd()})) << "after the program's restart, the keyboard alone";
}

TEST_F(StandaloneLinks, ARememberedSourceThatGoesAndComesBackIsJoinedAgain) {
    openSources();
    startProgram();
    userChoosesTheKeyboard();
    std::string const keyboard = kbd();
    sources[1]->close(); // the keyboard's program ends: its link goes with it
    ASSERT_TRUE(inputLinkedTo({}));
    // Longer than a link undone by the user takes to be forgotten.
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * zr::PortLinkMemory::kSettleMs));
    framesUntil([] { return true; });
    EXPECT_TRUE(remembers(keyboard)) << "a source that went away is not the user's undoing";
    sources[1] = midiSource("kbd");
    ASSERT_TRUE(sources[1]->ok());
    EXPECT_TRUE(inputLinkedTo({kbd()})) << "joined as it comes, the sequencer left alone";
}

TEST_F(StandaloneLinks, ASourceTheUserDisconnectsIsForgotten) {
    openSources();
    startProgram();
    userChoosesTheKeyboard();
    ASSERT_EQ(jack_disconnect(patchbay(), kbd().c_str(), our("midi_in").c_str()), 0);
    EXPECT_TRUE(framesUntil([&] { return !remembers(kbd()); })) << "forgotten";
    EXPECT_TRUE(framesUntil([&] { return saved() == std::vector<zr::PortLink>{{"midi_in", {}}}; }))
        << "and saved so before the end: the user left the input without a source";
    restartServer();
    openSources();
    EXPECT_TRUE(inputLinkedTo({})) << "nothing joined after the server's restart";
    restartProgram();
    EXPECT_TRUE(inputLinkedTo({})) << "nor at the program's next start";

    // Until the user joins one again.
    ASSERT_EQ(jack_connect(patchbay(), seq().c_str(), our("midi_in").c_str()), 0);
    ASSERT_TRUE(framesUntil([&] { return fileHolds("midi_in", seq()) && !fileLeavesEmpty("midi_in"); }));
    restartProgram();
    EXPECT_TRUE(inputLinkedTo({seq()}));
}

TEST_F(StandaloneLinks, AConnectionByTheInputsOldNameReachesIt) {
    openSources();
    startProgram();
    std::string const oldName = ours + " MIDI:midi_in";
    EXPECT_EQ(jack_connect(patchbay(), kbd().c_str(), oldName.c_str()), 0) << oldName;
    EXPECT_TRUE(framesUntil([&] { return linked(our("midi_in"), kbd()) && remembers(kbd()); }));
}

// The sources as a2jmidid lists them, the system's loop-back first.
TEST_F(StandaloneLinks, WithNothingRememberedTheFirstSourceIsNeverMidiThrough) {
    auto bridge = std::make_unique<Peer>(
        "a2j",
        std::vector<std::string>{"Midi Through [14] (capture): Midi Through Port-0",
                                 "USB Keyboard [24] (capture): USB Keyboard MIDI 1"},
        JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput);
    ASSERT_TRUE(bridge->ok());
    startProgram();
    EXPECT_TRUE(inputLinkedTo({bridge->name(1)}));
}

// A recorder the user linked to both outputs stays linked through new
// periods and switches of the output device; the device's links follow.
TEST_F(StandaloneLinks, TheUsersAudioLinksStayThroughNewPeriodsAndOutputSwitches) {
    startProgram();
    recorder = std::make_unique<Peer>("recorder", std::vector<std::string>{"in_1", "in_2"}, JACK_DEFAULT_AUDIO_TYPE,
                                      JackPortIsInput);
    ASSERT_TRUE(recorder->ok());
    for (int c = 0; c < 2; ++c)
        ASSERT_EQ(jack_connect(patchbay(), our(c ? "out_2" : "out_1").c_str(), recorder->name(size_t(c)).c_str()), 0);
    auto allLinked = [&] {
        return linksOf(our("out_1")) == std::vector<std::string>{recorder->name(0), "system:playback_1"} &&
               linksOf(our("out_2")) == std::vector<std::string>{recorder->name(1), "system:playback_2"};
    };
    ASSERT_TRUE(framesUntil(allLinked));
    zr::AudioDevice& audio = app->getAudioDevice();
    for (unsigned period : {64u, 128u, 256u}) {
        SCOPED_TRACE("period " + std::to_string(period));
        ASSERT_EQ(jack_set_buffer_size(patchbay(), period), 0);
        ASSERT_TRUE(framesUntil([&] { return audio.getStreamParameters().bufferFrames == period; }));
        EXPECT_TRUE(audio.isRunning());
        EXPECT_TRUE(allLinked());
    }
    zr::AudioStreamParameters named = audio.getStreamParameters();
    for (zr::AudioDeviceInfo const& d : audio.getAudioDevices())
        if (d.name == "system") named.outputDeviceId = d.id;
    named.useDefaultOutput = false;
    named.outputChannels = 0;
    zr::AudioStreamParameters followed = audio.getStreamParameters();
    followed.useDefaultOutput = true;
    for (zr::AudioStreamParameters p : {named, followed}) {
        ASSERT_TRUE(audio.start(p));
        ASSERT_TRUE(framesUntil([&] { return audio.isRunning(); }));
        EXPECT_TRUE(framesUntil(allLinked)) << "after the switch to " << (p.useDefaultOutput ? "the default" : "system");
    }
    EXPECT_TRUE(remembers(recorder->name(0)) && remembers(recorder->name(1)));
}

// The user links out_1 and out_2 to the recorder, then undoes out_1's link
// and waits until that is saved. Whichever side ends and starts again
// after that, the recorder's in_2 is joined again and its in_1 is not, and
// the file never holds in_1 again.
TEST_F(StandaloneLinks, AnAudioLinkTheUserUndidStaysUndoneWhateverEndsAfterwards) {
    enum class Ends { Recorder, Server, Program, RecorderThenProgram };
    struct Case {
        char const* what;
        Ends ends;
    };
    Case const cases[] = {
        {"the recorder ends and comes back", Ends::Recorder},
        {"the server restarts", Ends::Server},
        {"the program restarts", Ends::Program},
        {"the recorder ends, then the program restarts", Ends::RecorderThenProgram},
    };
    bool first = true;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        if (!first) freshProgram();
        first = false;
        startProgram();
        openRecorder();
        std::string const in1 = recorder->name(0), in2 = recorder->name(1);
        ASSERT_EQ(jack_connect(patchbay(), our("out_1").c_str(), in1.c_str()), 0);
        ASSERT_EQ(jack_connect(patchbay(), our("out_2").c_str(), in2.c_str()), 0);
        ASSERT_TRUE(framesUntil([&] { return fileHolds("out_1", in1) && fileHolds("out_2", in2); }));

        ASSERT_EQ(jack_disconnect(patchbay(), our("out_1").c_str(), in1.c_str()), 0);
        ASSERT_TRUE(framesUntil([&] { return !fileHolds("out_1", in1); })) << "the undo is saved";
        EXPECT_FALSE(linked(our("out_1"), in1));
        EXPECT_TRUE(fileHolds("out_2", in2));

        if (c.ends == Ends::Recorder || c.ends == Ends::RecorderThenProgram) {
            recorder->close();
            ASSERT_TRUE(framesUntil([&] { return !linked(our("out_2"), in2); }));
            // The file is saved after all that came before the marker's link.
            userLinksTheMarker();
            EXPECT_FALSE(fileHolds("out_1", in1)) << "the recorder's end brings nothing back";
            openRecorder();
        } else if (c.ends == Ends::Server) {
            restartServer();
            openRecorder();
        }
        if (c.ends == Ends::Program || c.ends == Ends::RecorderThenProgram) {
            restartProgram();
            if (!recorder->ok()) openRecorder();
        }
        // in_2 registers after in_1: once it is joined, in_1 had its turn.
        ASSERT_TRUE(framesUntil([&] { return linked(our("out_2"), in2); })) << "the link the user kept";
        EXPECT_FALSE(linked(our("out_1"), in1)) << "the link the user undid";
        EXPECT_FALSE(fileHolds("out_1", in1));
        EXPECT_TRUE(fileHolds("out_2", in2));
    }
}

// The user undoes a link and the program reads that at once; the other
// program ends 100 ms later, and the program reads that a second after.
// Its end came within half a second of the undo: the link is kept and
// made again when it comes back, whether the user made it (to a recorder)
// or the program did (its first source, which it joins again).
TEST_F(StandaloneLinks, AnUndoFollowedByThePeersEndIsKeptHoweverLateTheEndIsRead) {
    struct Case {
        char const* what;
        bool usersLink;
    };
    Case const cases[] = {{"the user's link to a recorder", true}, {"the program's link to its first source", false}};
    bool first = true;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        if (!first) freshProgram();
        first = false;
        if (!c.usersLink) {
            sources.push_back(midiSource("seq"));
            ASSERT_TRUE(sources[0]->ok());
        }
        startProgram();
        holdTheClockWithTheFrames();
        std::string const ours = our(c.usersLink ? "out_1" : "midi_in");
        std::string peer;
        if (c.usersLink) {
            openRecorder();
            peer = recorder->name(0);
            ASSERT_EQ(jack_connect(patchbay(), ours.c_str(), peer.c_str()), 0);
            ASSERT_TRUE(framesUntil([&] { return fileHolds("out_1", peer); }));
        } else {
            peer = seq();
            ASSERT_TRUE(inputLinkedTo({peer}));
        }
        ASSERT_EQ(c.usersLink ? jack_disconnect(patchbay(), ours.c_str(), peer.c_str())
                              : jack_disconnect(patchbay(), peer.c_str(), ours.c_str()),
                  0);
        // Read at once: however many frames the program takes to come to
        // it (the rest of its start on a busy machine), no time passes.
        ASSERT_TRUE(framesUntil(
            [&] {
                return portLinks().memory().settlingFor(c.usersLink ? "out_1" : "midi_in", portLinks().heardUntilMs());
            },
            0))
            << "the undo is read";
        stopReading();
        gPortLinksMs += 100;
        uint64_t const before = portLinks().noticesHeard();
        if (c.usersLink) {
            recorder->close();
            heard(before, 2);
        } else {
            sources[0]->close();
            heard(before, 1);
        }
        gPortLinksMs += 1000;
        readOn();
        if (c.usersLink) {
            EXPECT_TRUE(remembers(peer));
            EXPECT_TRUE(framesUntil([&] { return fileHolds("out_1", peer); }));
            openRecorder();
        } else {
            sources[0] = midiSource("seq");
            ASSERT_TRUE(sources[0]->ok());
        }
        EXPECT_TRUE(framesUntil([&] { return linked(ours, peer); })) << "joined again as it comes back";
    }
}

// The keyboard the user joined and then unjoined is left alone when its
// client restarts, and the sequencer the program joined by itself stays.
TEST_F(StandaloneLinks, AKeyboardTheUserUnjoinedStaysUnjoinedWhenItsClientRestarts) {
    openSources();
    startProgram();
    ASSERT_TRUE(inputLinkedTo({seq()}));
    userLinksTheMarker();
    ASSERT_EQ(jack_connect(patchbay(), kbd().c_str(), our("midi_in").c_str()), 0);
    ASSERT_TRUE(framesUntil([&] { return fileHolds("midi_in", kbd()); }));
    ASSERT_EQ(jack_disconnect(patchbay(), kbd().c_str(), our("midi_in").c_str()), 0);
    ASSERT_TRUE(framesUntil([&] { return !fileHolds("midi_in", kbd()); })) << "the undo is saved";

    std::string const keyboard = kbd();
    sources[1]->close();
    sources[1] = midiSource("kbd");
    ASSERT_TRUE(sources[1]->ok());
    untilTheProgramCaughtUp();
    EXPECT_TRUE(inputLinkedTo({seq()}));
    EXPECT_FALSE(remembers(keyboard));
    EXPECT_FALSE(fileHolds("midi_in", keyboard));
    restartProgram();
    EXPECT_TRUE(inputLinkedTo({seq()})) << "nothing remembered for the input: the first source";
}

// With nothing remembered the first source is joined as it comes, also
// after a restart of the server whose sources come back later, and when
// its client restarts. Once the user undid the program's link, the
// program leaves the input alone until it restarts.
TEST_F(StandaloneLinks, WithNothingRememberedTheFirstSourceIsJoinedWheneverItComes) {
    startProgram();
    ASSERT_TRUE(inputLinkedTo({}));
    sources.push_back(midiSource("seq"));
    ASSERT_TRUE(sources[0]->ok());
    EXPECT_TRUE(inputLinkedTo({seq()})) << "a source that comes later";

    restartServer();
    ASSERT_TRUE(inputLinkedTo({}));
    sources.push_back(midiSource("seq"));
    ASSERT_TRUE(sources[0]->ok());
    EXPECT_TRUE(inputLinkedTo({seq()})) << "after the server's restart";

    sources[0]->close();
    ASSERT_TRUE(inputLinkedTo({}));
    sources[0] = midiSource("seq");
    ASSERT_TRUE(sources[0]->ok());
    EXPECT_TRUE(inputLinkedTo({seq()})) << "after the source's restart";

    // The user unjoins it; the marker's link, undone after it, is saved
    // once both undos count.
    userLinksTheMarker();
    auto kept = std::make_unique<Peer>("kept", std::vector<std::string>{"in"}, JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput);
    ASSERT_TRUE(kept->ok());
    ASSERT_EQ(jack_connect(patchbay(), our("out_1").c_str(), kept->name().c_str()), 0);
    ASSERT_TRUE(framesUntil([&] { return fileHolds("out_1", kept->name()); }));
    ASSERT_EQ(jack_disconnect(patchbay(), seq().c_str(), our("midi_in").c_str()), 0);
    ASSERT_EQ(jack_disconnect(patchbay(), our("out_1").c_str(), kept->name().c_str()), 0);
    ASSERT_TRUE(framesUntil([&] { return !fileHolds("out_1", kept->name()); }));
    sources[0]->close();
    sources[0] = midiSource("seq");
    sources.push_back(midiSource("kbd"));
    ASSERT_TRUE(sources[0]->ok() && sources[1]->ok());
    untilTheProgramCaughtUp();
    EXPECT_TRUE(inputLinkedTo({})) << "the user tends the input now";
    EXPECT_TRUE(fileLeavesEmpty("midi_in"));

    restartProgram();
    EXPECT_TRUE(inputLinkedTo({})) << "the user left the input without a source: so it stays at the next start";
}

// The program ends right after the user undid a link: the undo counts as
// it would have while the program ran. Right after the other program of a
// link ended, the link is kept.
TEST_F(StandaloneLinks, AnUndoJustBeforeTheEndCountsAndALinkWhoseProgramJustEndedIsKept) {
    startProgram();
    openRecorder();
    userLinksTheMarker();
    std::string const in1 = recorder->name(0), in2 = recorder->name(1);
    ASSERT_EQ(jack_connect(patchbay(), our("out_1").c_str(), in1.c_str()), 0);
    ASSERT_EQ(jack_connect(patchbay(), our("out_2").c_str(), in2.c_str()), 0);
    ASSERT_TRUE(framesUntil([&] { return fileHolds("out_1", in1) && fileHolds("out_2", in2); }));

    ASSERT_EQ(jack_disconnect(patchbay(), our("out_1").c_str(), in1.c_str()), 0);
    ASSERT_TRUE(framesUntil([&] { return app->getAudioDevice().areRememberedLinksSettling(); }))
        << "the program heard the undo";
    endProgram();
    makeProgram();
    EXPECT_FALSE(fileHolds("out_1", in1)) << "the undo counted";
    EXPECT_TRUE(fileHolds("out_2", in2));
    startProgram();
    ASSERT_TRUE(framesUntil([&] { return linked(our("out_2"), in2); }));
    EXPECT_FALSE(linked(our("out_1"), in1));

    std::string const mark = marker->name();
    marker->close();
    ASSERT_TRUE(framesUntil([&] { return !linked(our("out_2"), mark); }));
    endProgram();
    makeProgram();
    EXPECT_TRUE(fileHolds("out_2", mark)) << "its program ended: kept";
    startProgram();
    openMarker();
    EXPECT_TRUE(framesUntil([&] { return linked(our("out_2"), marker->name()); }));
}

} // namespace
} // namespace zra
