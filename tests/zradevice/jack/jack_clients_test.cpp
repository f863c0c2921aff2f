#include "jack_server.h"
#include "zra/formats/standalone/midi_device.h"
#include "zradevice/jack_audio_driver.h"
#include "zradevice/jack_clients.h"
#include "zradevice/jack_server_socket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

// Several JACK clients of one process across a server's death: libjack
// frees all clients still held when any client opens after the death, so
// the program's drivers must close theirs before anything opens again.

namespace zr {
namespace {

using zrtest::eventually;

bool hasSystem(AudioDriver& driver) {
    std::vector<AudioDeviceInfo> devices;
    driver.enumerate(devices, false);
    for (auto const& d : devices)
        if (d.name == "system") return true;
    return false;
}

TEST(JackClients, AfterTheServerDiesNothingOpensUntilEveryClientOfItIsClosed) {
    zrtest::JackServer server;
    ASSERT_TRUE(server.start());
    std::unique_ptr<AudioDriver> audio(createJackAudioDriver(zrtest::uniqueName("zrdev").c_str()));
    ASSERT_TRUE(hasSystem(*audio));
    MidiDevice midi;
    ASSERT_TRUE(midi.open(zrtest::uniqueName("zrmidi").c_str(), true, true));
    // A client with no shutdown callback: it never learns of the death
    // itself, like one of ours whose libjack thread is slow to notice.
    jack_client_t* held = zrtest::openTestClient("held");
    ASSERT_NE(held, nullptr);
    std::string const heldName = jack_get_client_name(held);

    server.stop();
    ASSERT_TRUE(eventually([&] { return audio->hasFailed() && midi.hasFailed(); }));
    EXPECT_TRUE(jackServerGone());

    EXPECT_EQ(zrtest::openTestClient("late"), nullptr) << "refused while clients of the dead server are open";
    EXPECT_FALSE(hasSystem(*audio)) << "the driver's retry closes its own client and opens nothing";
    EXPECT_EQ(jack_get_client_name(held), heldName) << "the held client was not freed under us";
    midi.releaseIfFailed();
    EXPECT_TRUE(jackServerGone()) << "one client is still open";
    zrtest::closeTestClient(held);
    EXPECT_FALSE(jackServerGone());

    ASSERT_TRUE(server.start());
    EXPECT_TRUE(hasSystem(*audio));
    EXPECT_TRUE(midi.reopen());
    EXPECT_FALSE(midi.hasFailed());
}

// Opens a client of `name` on the default server a number of times; each
// time it asks for a new period and waits (bounded) for its own notice of
// it. 1 after the first round that failed to open or never heard the
// notice (the rest are not tried, each wait being long), else 0.
int roundsLost(std::string const& name, int rounds) {
    int lost = 0;
    for (int round = 0; round < rounds && lost == 0; ++round) {
        jack_client_t* client = openJackClient(name.c_str());
        if (client == nullptr) {
            ++lost;
            continue;
        }
        std::atomic<jack_nframes_t> heard{0};
        jack_set_buffer_size_callback(
            client,
            [](jack_nframes_t frames, void* arg) {
                static_cast<std::atomic<jack_nframes_t>*>(arg)->store(frames);
                return 0;
            },
            &heard);
        jack_nframes_t const wanted = round % 2 ? 256 : 512;
        bool const told = jack_activate(client) == 0 && jack_set_buffer_size(client, wanted) == 0 &&
                          eventually([&] { return heard.load() == wanted; });
        if (!told) ++lost;
        closeJackClient(client);
    }
    return lost;
}

// libjack's client sockets are named after the client alone, whatever the
// server: two processes using one name on two servers at once must not
// take each other's socket and so lose their server's notices.
TEST(JackClients, TwoProcessesOpeningOneNameOnTwoServersEachHearTheirOwnServer) {
    zrtest::JackServer first;
    ASSERT_TRUE(first.start());
    zrtest::JackServer second; // now the default server
    ASSERT_TRUE(second.start());
    std::string const name = zrtest::uniqueName("twin");
    constexpr int kRounds = 20;
    pid_t const child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(roundsLost(name, kRounds)); // on the second server
    setenv("JACK_DEFAULT_SERVER", first.name().c_str(), 1);
    int const lostHere = roundsLost(name, kRounds);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    setenv("JACK_DEFAULT_SERVER", second.name().c_str(), 1);
    EXPECT_EQ(lostHere, 0) << "rounds on the first server";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "rounds of the other process on the second server";
}

class JackReach : public ::testing::Test {
protected:
    void SetUp() override {
        setJackMessageSink(&zrtest::HeardJackLines::sink);
        zrtest::HeardJackLines::get().take();
    }
    void TearDown() override { setJackMessageSink(nullptr); }
};

TEST_F(JackReach, TheSocketPathFollowsLibjacksRules) {
    zrtest::JackServer server; // names the default server
    std::string const user = std::to_string(geteuid());
    EXPECT_EQ(jackServerSocketPath(), "/dev/shm/jack_" + server.name() + "_" + user + "_0");
    ASSERT_TRUE(server.start());
    struct stat st {};
    EXPECT_TRUE(stat(jackServerSocketPath().c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
        << "the path jackd listens at";
    setenv("JACK_PROMISCUOUS_SERVER", "1", 1);
    EXPECT_EQ(jackServerSocketPath(), "/dev/shm/jack_" + server.name() + "_0_0");
    unsetenv("JACK_PROMISCUOUS_SERVER");
    unsetenv("JACK_DEFAULT_SERVER");
    EXPECT_EQ(jackServerSocketPath(), "/dev/shm/jack_default_" + user + "_0");
    setenv("JACK_DEFAULT_SERVER", server.name().c_str(), 1);
}

std::string const kNoServerLine = "I JACK: no server is running (libjack: failed, could not connect to a server; "
                                  "status 0x11)";

// libjack's lines of one outcome and the line saying it, ours last.
void expectOneOutcome(std::vector<std::string> const& heard, std::string const& ours) {
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), ours);
    for (size_t i = 0; i + 1 < heard.size(); ++i) EXPECT_EQ(heard[i].substr(0, 2), "E ") << heard[i];
}

// Opens a client of the server and closes it, then stops the server: the
// last outcome is an open one, whatever ran before.
void openOnceThenStop(zrtest::JackServer& server) {
    ASSERT_TRUE(server.start());
    jack_status_t status = JackFailure;
    jack_client_t* client = openJackClient(zrtest::uniqueName("live").c_str(), &status);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(status & JackFailure, 0);
    closeJackClient(client);
    server.stop();
    zrtest::HeardJackLines::get().take();
}

// Without a server libjack is asked at every try (PipeWire's libjack needs
// no socket to find its server) and says none answers: the driver says no
// server, and the log says what libjack said, once for all the tries.
TEST_F(JackReach, WithoutAServerLibjackIsAskedAndItsAnswerIsSaidOnce) {
    zrtest::JackServer server;
    openOnceThenStop(server);
    for (int i = 0; i < 5; ++i) {
        jack_status_t status{};
        EXPECT_EQ(openJackClient(zrtest::uniqueName("none").c_str(), &status), nullptr);
        EXPECT_EQ(status, JackFailure | JackServerFailed);
    }
    expectOneOutcome(zrtest::HeardJackLines::get().take(), kNoServerLine);
    std::unique_ptr<AudioDriver> driver(createJackAudioDriver(zrtest::uniqueName("none").c_str()));
    std::vector<AudioDeviceInfo> devices;
    driver->enumerate(devices, false);
    EXPECT_STREQ(driver->statusText(), "No JACK server is running");
    EXPECT_TRUE(zrtest::HeardJackLines::get().take().empty()) << "the same outcome again";
}

// A socket left behind by a server that is gone is no server either; the
// lines come again only once the outcome changed: a server that answers,
// then none again.
TEST_F(JackReach, LibjacksLinesComeOncePerChangeOfOutcome) {
    zrtest::JackServer server;
    openOnceThenStop(server);
    std::string const path = jackServerSocketPath();
    int const fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    close(fd); // bound, never listening: connecting is refused
    EXPECT_EQ(openJackClient(zrtest::uniqueName("stale").c_str()), nullptr);
    std::vector<std::string> const first = zrtest::HeardJackLines::get().take();
    EXPECT_GE(first.size(), 2u) << "libjack said why it could not connect";
    expectOneOutcome(first, kNoServerLine);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(openJackClient(zrtest::uniqueName("stale").c_str()), nullptr);
    unlink(path.c_str());
    EXPECT_EQ(openJackClient(zrtest::uniqueName("stale").c_str()), nullptr);
    EXPECT_TRUE(zrtest::HeardJackLines::get().take().empty()) << "the same outcome again says nothing";

    openOnceThenStop(server);
    EXPECT_EQ(openJackClient(zrtest::uniqueName("gone").c_str()), nullptr);
    expectOneOutcome(zrtest::HeardJackLines::get().take(), kNoServerLine);
}

} // namespace
} // namespace zr
