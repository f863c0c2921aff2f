#include "app_process.h"
#include "jack_server.h"
#include "link_server.h"
#include "pipewire_session.h"
#include "window_probe.h"
#include "x_server.h"
#include "zra/core/data_folders.h"
#include "zra/core/plugin_entry.h"
#include "zra/formats/standalone/link_settings.h"
#include "zra/formats/standalone/settings_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

// orvane-app under pw-jack on a PipeWire of the test's own, as today's
// desktops serve JACK programs: no jackd, no socket in /dev/shm. Its ports
// appear and join the default sink, a MIDI note into it sounds on its
// output, and it follows PipeWire's restarts as it follows jackd's, saying
// meanwhile what libjack says: no server.

namespace orvane::e2e {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kNoServer = "No JACK server is running";

struct ProgramPorts {
    const ListedPort* left = nullptr;
    const ListedPort* right = nullptr;
    const ListedPort* midiIn = nullptr;
    bool found() const { return left != nullptr && right != nullptr && midiIn != nullptr; }
};

ProgramPorts programPorts(const std::vector<ListedPort>& ports) {
    return {findPort(ports, ":out_1"), findPort(ports, ":out_2"), findPort(ports, ":midi_in")};
}

bool connectedTo(const ListedPort* port, const std::string& other) {
    if (port == nullptr) return false;
    for (const std::string& c : port->connections)
        if (c == other) return true;
    return false;
}

// Waits (bounded) until the program's ports are there and its outputs feed
// the sink; the ports seen last are left in `ports`.
bool waitForProgram(const PipeWireSession& pipewire, std::vector<ListedPort>& ports, int seconds) {
    const std::string sink = PipeWireSession::kSink;
    const auto until = Clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        ports = pipewire.ports();
        const ProgramPorts p = programPorts(ports);
        if (p.found() && connectedTo(p.left, sink + ":playback_FL") && connectedTo(p.right, sink + ":playback_FR"))
            return true;
        if (Clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

std::string describe(const std::vector<ListedPort>& ports) {
    std::string text;
    for (const ListedPort& p : ports) {
        text += p.name + "\n";
        for (const std::string& c : p.connections) text += "   " + c + "\n";
    }
    return text;
}

int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The program's two outputs for `seconds`, recorded by a JACK client of
// the test through jack_rec: the peak, or -1 when nothing was recorded.
double recordedPeak(const PipeWireSession& pipewire, const ProgramPorts& ports, const std::string& file,
                    int seconds) {
    int status = -1;
    pipewire.run({"jack_rec", "-f", file, "-b", "16", "-d", std::to_string(seconds), ports.left->name,
                  ports.right->name},
                 &status, seconds + 20);
    return status == 0 ? wavPeak(file) : -1;
}

// A JACK MIDI source playing middle C for a quarter second in every half
// second, joined to the program's MIDI input.
std::unique_ptr<AppProcess> playNotes(const PipeWireSession& pipewire, const ProgramPorts& ports,
                                      const std::string& name) {
    auto sequencer = pipewire.launch({"jack_midiseq", name, "24000", "0", "60", "12000"}, name);
    const std::string out = name + ":out";
    const auto until = Clock::now() + std::chrono::seconds(20);
    while (findPort(pipewire.ports(), out) == nullptr && Clock::now() < until && sequencer->isRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    int status = -1;
    pipewire.run({"jack_connect", out, ports.midiIn->name}, &status);
    // From the second round on the program has joined it by itself: it
    // remembers the link the test made in the first.
    const std::vector<ListedPort> now = pipewire.ports();
    const bool joined = status == 0 || connectedTo(findPort(now, ports.midiIn->name), out);
    return joined ? std::move(sequencer) : nullptr;
}

TEST(OrvaneAppPipeWire, PlaysUnderPwJackAndFollowsPipeWiresRestarts) {
    const std::string missing = PipeWireSession::missing();
    if (!missing.empty())
        GTEST_SKIP() << "PipeWire is not installed (missing: " << missing
                     << "); scripts/setup.sh installs pipewire, pipewire-jack and wireplumber";
    ASSERT_TRUE(detached::test::XServer::shared().isRunning()) << "Xvfb did not start";
    const std::string name = zra::thisPlugin().descriptor().name;
    ScratchFolder home("pipewire");
    ASSERT_FALSE(home.path().empty());
    PipeWireSession pipewire(home.path());
    ASSERT_TRUE(pipewire.start()) << "PipeWire and WirePlumber get ready\n" << pipewire.log();

    // A default server that no jackd runs: nothing at its /dev/shm socket
    // path, whatever other tests start.
    std::vector<std::string> env = pipewire.env();
    env.push_back("JACK_DEFAULT_SERVER=" + zrtest::uniqueName("no-jackd"));
    AppProcess app(home.path(), nullptr, env, {"pw-jack"});
    ASSERT_TRUE(app.isRunning());
    WindowProbe probe;
    ASSERT_TRUE(probe.isOpen());

    std::vector<ListedPort> ports;
    ASSERT_TRUE(waitForProgram(pipewire, ports, 30))
        << "the program's ports, its outputs on the default sink\n" << describe(ports) << app.log();
    std::string title;
    EXPECT_TRUE(probe.waitForTitle(name, name, &title));
    EXPECT_TRUE(zrtest::eventually([&] { return (title = probe.titleStartingWith(name)) == name; }))
        << "no status in the title while the stream runs: " << title;

    constexpr int kRestarts = 2;
    for (int round = 0; round <= kRestarts; ++round) {
        SCOPED_TRACE(round == 0 ? std::string("first start") : "restart " + std::to_string(round));
        ProgramPorts program = programPorts(ports);
        ASSERT_TRUE(program.found());
        const std::string take = home.path() + "/take-" + std::to_string(round);
        EXPECT_LT(recordedPeak(pipewire, program, take + "-quiet.wav", 1), 1e-3) << "silent without a note";
        std::unique_ptr<AppProcess> notes = playNotes(pipewire, program, zrtest::uniqueName("notes"));
        ASSERT_NE(notes, nullptr) << describe(pipewire.ports());
        const double peak = recordedPeak(pipewire, program, take + ".wav", 2);
        EXPECT_GT(peak, 0.02) << "the notes sound on the program's output\n" << app.log();
        notes.reset(); // ended while its server is there
        if (round == kRestarts) break;

        // PipeWire goes away: libjack finds no server, and the program says
        // so, once however often it asks again.
        pipewire.stop();
        EXPECT_TRUE(probe.waitForTitle(name, kNoServer, &title)) << "title: " << title << "\n" << app.log();
        if (round == 0) std::this_thread::sleep_for(std::chrono::milliseconds(4500)); // two retries at least
        ASSERT_TRUE(pipewire.start()) << pipewire.log();
        ASSERT_TRUE(waitForProgram(pipewire, ports, 20))
            << "the ports come back on the new PipeWire\n" << describe(ports) << app.log();
        EXPECT_TRUE(zrtest::eventually([&] { return (title = probe.titleStartingWith(name)) == name; }))
            << "title: " << title;
    }

    const std::string said = app.log();
    EXPECT_EQ(count(said, "JACK: no server is running (libjack: "), kRestarts)
        << "one line for each time PipeWire was away\n" << said;
    EXPECT_EQ(said.find("no socket at"), std::string::npos) << said;
    // PipeWire runs the MIDI client with nothing joined to it as well: the
    // program never takes it for one that stopped.
    EXPECT_EQ(said.find("MIDI: the input's JACK client"), std::string::npos) << said;
    EXPECT_TRUE(app.isRunning());
    EXPECT_EQ(app.stop(), 0) << app.log();
}

// The sink's two ports come up one after the other as PipeWire starts (half
// a millisecond apart, more on a busy machine): a device list read between
// them must not leave the program playing to FL alone.
TEST(OrvaneAppPipeWire, BothOutputsJoinTheSinkAfterEveryRestart) {
    const std::string missing = PipeWireSession::missing();
    if (!missing.empty()) GTEST_SKIP() << "PipeWire is not installed (missing: " << missing << ")";
    ASSERT_TRUE(detached::test::XServer::shared().isRunning()) << "Xvfb did not start";
    ScratchFolder home("pipewire-ports");
    ASSERT_FALSE(home.path().empty());
    PipeWireSession pipewire(home.path());
    ASSERT_TRUE(pipewire.start()) << pipewire.log();
    std::vector<std::string> env = pipewire.env();
    env.push_back("JACK_DEFAULT_SERVER=" + zrtest::uniqueName("no-jackd"));
    AppProcess app(home.path(), nullptr, env, {"pw-jack"});
    ASSERT_TRUE(app.isRunning());
    std::vector<ListedPort> ports;
    ASSERT_TRUE(waitForProgram(pipewire, ports, 30)) << describe(ports) << app.log();

    constexpr int kRestarts = 10;
    for (int restart = 1; restart <= kRestarts; ++restart) {
        SCOPED_TRACE("restart " + std::to_string(restart));
        pipewire.stop();
        ASSERT_TRUE(pipewire.start()) << pipewire.log();
        ASSERT_TRUE(waitForProgram(pipewire, ports, 20))
            << "out_1 on the sink's FL and out_2 on its FR\n" << describe(ports) << app.log();
    }
    EXPECT_TRUE(app.isRunning());
    EXPECT_EQ(app.stop(), 0) << app.log();
}

// The program's JACK link memory under pw-jack, as a patchbay user meets
// it: pw-link and jack_connect by another program, a recorder (jack_rec)
// and keyboards (jack_midiseq) that end and start again, the program
// ending and starting again on the same settings.
class PipeWireLinks : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string missing = PipeWireSession::missing();
        if (!missing.empty()) GTEST_SKIP() << "PipeWire is not installed (missing: " << missing << ")";
        ASSERT_TRUE(detached::test::XServer::shared().isRunning()) << "Xvfb did not start";
        ASSERT_FALSE(home.path().empty());
        ASSERT_TRUE(pipewire.start()) << pipewire.log();
        startProgram();
    }
    void TearDown() override {
        keyboards.clear();
        recorder.reset();
        if (app) {
            EXPECT_EQ(app->stop(), 0) << app->log();
        }
    }
    void startProgram() {
        std::vector<std::string> env = pipewire.env();
        env.push_back("JACK_DEFAULT_SERVER=" + zrtest::uniqueName("no-jackd"));
        app = std::make_unique<AppProcess>(home.path(), nullptr, env, std::vector<std::string>{"pw-jack"});
        ASSERT_TRUE(app->isRunning());
        std::vector<ListedPort> ports;
        ASSERT_TRUE(waitForProgram(pipewire, ports, 30)) << describe(ports) << app->log();
        const ProgramPorts p = programPorts(ports);
        out1 = p.left->name;
        out2 = p.right->name;
        midiIn = p.midiIn->name;
    }
    void restartProgram() {
        ASSERT_EQ(app->stop(), 0) << app->log();
        startProgram();
    }
    // Runs a JACK tool of the user's to its end: its exit status.
    int user(std::vector<std::string> args) {
        int status = -1;
        pipewire.run(std::move(args), &status);
        return status;
    }
    std::vector<std::string> linksOf(const std::string& port) const {
        const std::vector<ListedPort> ports = pipewire.ports();
        const ListedPort* found = findPort(ports, port);
        return found != nullptr ? found->connections : std::vector<std::string>{};
    }
    bool linked(const std::string& port, const std::string& peer) const {
        return connectedTo(findPort(pipewire.ports(), port), peer);
    }
    template <typename F> static bool within(int seconds, F&& done) {
        const auto until = Clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (Clock::now() >= until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return true;
    }
    // The other port's names as "connections.zra" holds them for our
    // `port` (short name); empty when it holds no such link.
    std::vector<std::string> saved(const std::string& port, const std::string& peer) const {
        for (const zr::PortLink& link : savedLinksOf(zra::thisPlugin().descriptor().name))
            if (link.port == port && !link.peer.empty() && link.peer[0] == peer) return link.peer;
        return {};
    }
    bool fileHolds(const std::string& port, const std::string& peer) const { return !saved(port, peer).empty(); }
    // jack_rec on the sink's monitors: its own links, and in input1 and
    // input2 two ports for the user.
    void openRecorder() {
        recorder = pipewire.launch({"jack_rec", "-f", home.path() + "/rec.wav", "-b", "16", "-d", "3600",
                                    std::string(PipeWireSession::kSink) + ":monitor_FL",
                                    std::string(PipeWireSession::kSink) + ":monitor_FR"},
                                   "recorder");
        ASSERT_TRUE(within(20, [&] { return findPort(pipewire.ports(), kIn2) != nullptr; })) << "the recorder's ports";
    }
    void endRecorder() {
        recorder->stop();
        ASSERT_TRUE(within(20, [&] { return findPort(pipewire.ports(), kIn1) == nullptr; }));
    }
    void openKeyboard(const std::string& name) {
        keyboards.push_back(pipewire.launch({"jack_midiseq", name, "24000", "0", "60", "12000"}, name));
        ASSERT_TRUE(within(20, [&] { return findPort(pipewire.ports(), name + ":out") != nullptr; })) << name;
    }
    // The recorder, whose in_2 the user linked, ends and starts again
    // twice, each time until the program joined it again: by then the
    // program has had its turn at the ports that came before it.
    void untilTheProgramCaughtUp() {
        for (int round = 0; round < 2; ++round) {
            endRecorder();
            openRecorder();
            ASSERT_TRUE(within(20, [&] { return linked(out2, kIn2); })) << "the recorder's in_2 joined again";
        }
    }

    static constexpr const char* kIn1 = "jackrec:input1";
    static constexpr const char* kIn2 = "jackrec:input2";
    ScratchFolder home{"pipewire-links"};
    PipeWireSession pipewire{home.path()};
    std::unique_ptr<AppProcess> app;
    std::unique_ptr<AppProcess> recorder;
    std::vector<std::unique_ptr<AppProcess>> keyboards;
    std::string out1, out2, midiIn;
};

// The form: out_1 to the recorder's input, undone with pw-link -d;
// once saved, the recorder ends and comes back, then the program restarts.
// out_2's link, never undone, is joined again each time.
TEST_F(PipeWireLinks, ALinkUndoneWithPwLinkStaysUndoneWhenTheRecorderAndTheProgramRestart) {
    openRecorder();
    ASSERT_EQ(user({"jack_connect", out1, kIn1}), 0);
    ASSERT_EQ(user({"jack_connect", out2, kIn2}), 0);
    ASSERT_TRUE(within(20, [&] { return fileHolds("out_1", kIn1) && fileHolds("out_2", kIn2); })) << app->log();
    ASSERT_EQ(user({"pw-link", "-d", out1, kIn1}), 0);
    ASSERT_TRUE(within(20, [&] { return !fileHolds("out_1", kIn1); })) << "the undo is saved";
    EXPECT_FALSE(linked(out1, kIn1));

    endRecorder();
    openRecorder();
    ASSERT_TRUE(within(20, [&] { return linked(out2, kIn2); })) << "the link the user kept";
    EXPECT_FALSE(linked(out1, kIn1)) << "the link the user undid";
    restartProgram();
    EXPECT_FALSE(fileHolds("out_1", kIn1)) << "saved at the end without it";
    EXPECT_TRUE(fileHolds("out_2", kIn2));
    ASSERT_TRUE(within(20, [&] { return linked(out2, kIn2); }));
    EXPECT_FALSE(linked(out1, kIn1));
}

// PipeWire's port names run longer than jackd's: the aliases of the other
// port are read and kept all the same.
TEST_F(PipeWireLinks, TheOtherPortsAliasesAreKept) {
    const std::string sinkRight = std::string(PipeWireSession::kSink) + ":playback_FR";
    ASSERT_EQ(user({"jack_connect", out1, sinkRight}), 0);
    ASSERT_TRUE(within(20, [&] { return fileHolds("out_1", sinkRight); })) << app->log();
    const std::vector<std::string> names = saved("out_1", sinkRight);
    const std::string alias = std::string(PipeWireSession::kSink) + ":playback_1"; // as jack_lsp -A lists it
    EXPECT_TRUE(std::find(names.begin(), names.end(), alias) != names.end()) << names.size() << " names saved";
}

// With nothing remembered the first keyboard is joined as it comes. A
// keyboard the user joins with pw-link and unjoins again stays unjoined
// when its client restarts, and the first one stays joined.
TEST_F(PipeWireLinks, AKeyboardUnjoinedWithPwLinkStaysUnjoinedWhenItsClientRestarts) {
    openRecorder();
    ASSERT_EQ(user({"jack_connect", out2, kIn2}), 0);
    const std::string seq = zrtest::uniqueName("seq"), kbd = zrtest::uniqueName("kbd");
    openKeyboard(seq);
    ASSERT_TRUE(within(20, [&] { return linksOf(midiIn) == std::vector<std::string>{seq + ":out"}; }))
        << "the first source, come after the program\n" << app->log();
    openKeyboard(kbd);
    ASSERT_EQ(user({"pw-link", kbd + ":out", midiIn}), 0);
    ASSERT_TRUE(within(20, [&] { return fileHolds("midi_in", kbd + ":out"); }));
    ASSERT_EQ(user({"pw-link", "-d", kbd + ":out", midiIn}), 0);
    ASSERT_TRUE(within(20, [&] { return !fileHolds("midi_in", kbd + ":out"); })) << "the undo is saved\n" << app->log();

    keyboards[1]->stop();
    ASSERT_TRUE(within(20, [&] { return findPort(pipewire.ports(), kbd + ":out") == nullptr; }));
    keyboards.pop_back();
    openKeyboard(kbd);
    untilTheProgramCaughtUp();
    EXPECT_EQ(linksOf(midiIn), std::vector<std::string>{seq + ":out"}) << app->log();
    EXPECT_FALSE(fileHolds("midi_in", kbd + ":out"));
}

} // namespace
} // namespace orvane::e2e
