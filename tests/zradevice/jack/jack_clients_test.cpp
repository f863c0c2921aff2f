#include "jack_server.h"
#include "zra/formats/standalone/midi_device.h"
#include "zradevice/jack_audio_driver.h"
#include "zradevice/jack_clients.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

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

} // namespace
} // namespace zr
