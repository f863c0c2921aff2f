#include "app_process.h"
#include "jack_server.h"
#include "pipewire_session.h"
#include "window_probe.h"
#include "x_server.h"
#include "zra/core/plugin_entry.h"

#include <gtest/gtest.h>

#include <chrono>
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

} // namespace
} // namespace orvane::e2e
