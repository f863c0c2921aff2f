#include "jack_server.h"
#include "zra/formats/standalone/midi_device.h"
#include "zradevice/jack_audio_driver.h"
#include "zradevice/jack_clients.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>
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

} // namespace
} // namespace zr
