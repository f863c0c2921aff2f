/*
 * Plays through an AudioDevice on the JACK driver while each test starts, stops or changes the
 * server, and checks how the stream follows. The fixture's callback writes a constant 0.5 to both
 * outputs and notes input peak, block size and block count in atomics that the test reads. Stops,
 * retries and device changes take effect through the device's two pump functions, so waiting is
 * done with pumpUntil(), which calls them and moves the fake clock `gNow`. Separate JACK clients
 * listen at the far end to show that the sound really leaves the device.
 */
#include "jack_server.h"
#include "zradevice/jack_audio_driver.h"
#include "zraudio/device/audio_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace zr {
namespace {

// Nanoseconds that pass only when a test adds to them. A global, because the device is given
// testClock() as a plain function that carries no object.
std::atomic<int64_t> gNow{0};
int64_t testClock() { return gNow.load(); }

// A listening client: keeps the largest absolute sample of its input port.
struct Listener {
    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;
    std::atomic<float> peak{0.0f};

    // The port and callback must be in place before jack_activate(), and JACK connects only ports
    // of an active client, so the connection comes last. `source` is a full port name,
    // "client:port".
    bool open(char const* source) {
        client = zrtest::openTestClient("listener");
        if (!client) return false;
        port = jack_port_register(client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(client, &Listener::process, this);
        return port && jack_activate(client) == 0 && jack_connect(client, source, jack_port_name(port)) == 0;
    }
    static int process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<Listener*>(arg);
        auto const* in = static_cast<float const*>(jack_port_get_buffer(self->port, frames));
        float p = 0.0f;
        for (jack_nframes_t i = 0; i < frames; ++i) p = std::max(p, std::fabs(in[i]));
        // Overwritten by each block, so the value is the peak of the latest block and falls back
        // to 0 when the sound ends.
        self->peak.store(p);
        return 0;
    }
    ~Listener() {
        if (client) zrtest::closeTestClient(client);
    }
};

// `device` is declared after `server` and is therefore destroyed before it.
struct JackDeviceFixture : ::testing::Test {
    zrtest::JackServer server;
    AudioDevice device;
    std::atomic<int> blocks{0};
    std::atomic<unsigned> lastFrames{0};
    std::atomic<float> inputPeak{0.0f};
    std::vector<std::pair<int, std::string>> errors;
    int stops = 0;

    // May be called with or without a running server. The clock is replaced before initialize(),
    // so the device does not begin on another time base.
    void init(AudioAPISelectFlags flags) {
        gNow = 0;
        device.setClock(&testClock);
        device.initialize(flags, createJackAudioDriver(zrtest::uniqueName("zrdev").c_str()));
        device.setAudioCallback([this](BufferView<float const> const& in, BufferView<float>& out, double,
                                       AudioStreamStatus) {
            float p = 0.0f;
            // Measures the second input channel only, so a stream with input needs at least two
            // channels.
            for (uint32_t i = 0; i < in.numFrames; ++i) p = std::max(p, std::fabs(in.channels[1][i]));
            inputPeak.store(p);
            for (uint32_t i = 0; i < out.numFrames; ++i) out.channels[0][i] = out.channels[1][i] = 0.5f;
            out.hasData = true;
            lastFrames.store(out.numFrames);
            // Raised last: a test that sees the new count also sees the peak and block size stored
            // for that block.
            blocks.fetch_add(1);
        });
        // `errors` and `stops` are plain members read without a lock, so these two callbacks have
        // to run on the test's thread, inside start() or a pump call.
        device.setErrorCallback([this](AudioErrorType t, std::string const& s) { errors.push_back({int(t), s}); });
        device.setStopCallback([this] { ++stops; });
    }

    // Runs UI frames (each `stepNs` later on the retry clock, 2 s unless
    // given) until `condition` holds; bounded (20 s or more of the
    // machine's time, a guard only).
    template <typename F> bool pumpUntil(F&& condition, int64_t stepNs = 2'000'000'000) {
        for (int i = 0; i < 2000; ++i) {
            // The clock moves before the pumps, so a retry that falls due is handled in the same
            // round. With a step of 0 no time passes for the device, and only notices can change
            // its state.
            gNow += stepNs;
            device.pumpDeferredStop();
            device.pumpDeviceChanges();
            // Tested after the pumps, so even a condition that already holds gets one round of
            // pumping.
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

TEST_F(JackDeviceFixture, WithoutAServerSaysSoAndStartsWhenOneAppears) {
    init(audio_api_select::kDefaultOutput);
    EXPECT_TRUE(device.getAudioDevices().empty());
    EXPECT_EQ(device.getDriverStatus(), "No JACK server is running");
    EXPECT_FALSE(device.start());
    // One round of pumping must leave exactly one error from the failed start, neither lost nor
    // repeated.
    device.pumpDeferredStop();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].first, int(AudioErrorType::StreamOpenFailed));

    ASSERT_TRUE(server.start());
    // start() is not called again: the earlier request stands, and the pumps alone bring the
    // stream up.
    ASSERT_TRUE(pumpUntil([&] { return device.isRunning(); }));
    AudioStreamParameters const p = device.getStreamParameters();
    EXPECT_EQ(p.sampleRate, 48000u);
    EXPECT_EQ(p.bufferFrames, 256u);
    EXPECT_EQ(p.outputChannels, 2u);
    EXPECT_EQ(device.getDeviceInfo(p.outputDeviceId)->name, "system");
    EXPECT_EQ(device.getDriverStatus(), "");

    Listener listener;
    // uniqueName() gives the same result for the same base, which lets the test name the driver's
    // port. The second output is heard, so the sound is not on the first channel alone.
    ASSERT_TRUE(listener.open((zrtest::uniqueName("zrdev") + ":out_2").c_str()));
    EXPECT_TRUE(pumpUntil([&] { return listener.peak.load() == 0.5f; })) << "our output reaches other clients";
}

TEST_F(JackDeviceFixture, RecoversFromAServerRestart) {
    ASSERT_TRUE(server.start());
    init(audio_api_select::kDefaultOutput);
    ASSERT_TRUE(device.start());
    // Blocks must have run first, so that the server is taken from a stream that is really
    // playing.
    ASSERT_TRUE(pumpUntil([&] { return blocks.load() > 2; }));

    server.stop();
    // The error list is read as soon as the stop is counted, so the error has to be told no later
    // than the stop.
    ASSERT_TRUE(pumpUntil([&] { return stops == 1; }));
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].first, int(AudioErrorType::DeviceDisconnected));
    EXPECT_EQ(errors[0].second, "The audio device was disconnected");
    EXPECT_FALSE(device.isRunning());

    ASSERT_TRUE(server.start());
    // `blocks` is not reset on a restart, so progress is measured from here: with 40 counted, the
    // wait ends at 43.
    int const before = blocks.load();
    ASSERT_TRUE(pumpUntil([&] { return device.isRunning() && blocks.load() > before + 2; }));
    EXPECT_EQ(device.getDeviceInfo(device.getStreamParameters().outputDeviceId)->name, "system");
}

// The server's ports go before its end reaches the driver's client, as a
// loaded jackd lets them (held back here by the test until the frames that
// follow the ports' going have run): the stream waits for its device, the
// default one as one chosen, and its end is told as a disconnection, not
// as a stream reopened that could not find its channels.
struct JackDeviceServerEnd : JackDeviceFixture, ::testing::WithParamInterface<bool> {};

TEST_P(JackDeviceServerEnd, AServerWhosePortsGoBeforeItsEndIsToldAsADisconnection) {
    bool const chosen = GetParam();
    char folder[] = "/tmp/zrtest-shutdown-XXXXXX";
    // mkdtemp() writes the final name over the X's, so `folder` must be a writable array and not a
    // pointer to a literal.
    ASSERT_NE(mkdtemp(folder), nullptr);
    zrtest::ShutdownHold hold(folder);
    ASSERT_TRUE(server.start());
    init(audio_api_select::kDefaultOutput);
    AudioStreamParameters p = device.getStreamParameters();
    ASSERT_TRUE(device.getDeviceInfo(p.outputDeviceId).has_value());
    ASSERT_EQ(device.getDeviceInfo(p.outputDeviceId)->name, "system");
    // Both variants play to "system"; they differ only in whether the device follows the default
    // or keeps the id it was given.
    p.useDefaultOutput = !chosen;
    ASSERT_TRUE(device.start(p));
    ASSERT_TRUE(pumpUntil([&] { return blocks.load() > 2; }));
    // Armed with the name of the driver's client, whose shutdown notice is the one to be held.
    hold.arm(zrtest::uniqueName("zrdev"));
    server.stop();
    ASSERT_TRUE(pumpUntil([&] { return hold.taken(); })) << "the driver's client heard the end, held";
    // Twenty rounds of 2 s put 40 s on the retry clock, so a retry due by time gets its chance
    // while the notice is held, and it must cause neither a stop nor an error.
    for (int frame = 0; frame < 20; ++frame) {
        gNow += 2'000'000'000;
        device.pumpDeferredStop();
        device.pumpDeviceChanges();
    }
    EXPECT_EQ(stops, 0) << "the stream waits for the driver's word";
    EXPECT_TRUE(errors.empty());
    hold.release();
    ASSERT_TRUE(pumpUntil([&] { return stops == 1; }));
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].first, int(AudioErrorType::DeviceDisconnected));
    EXPECT_EQ(errors[0].second, "The audio device was disconnected");
    ASSERT_TRUE(server.start());
    EXPECT_TRUE(pumpUntil([&] { return device.isRunning(); })) << "and plays on the next server";
    EXPECT_EQ(device.getDeviceInfo(device.getStreamParameters().outputDeviceId)->name, "system");
    // Reopening must not turn a chosen device into the default one, or the reverse.
    EXPECT_EQ(device.getStreamParameters().useDefaultOutput, !chosen);
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Outputs, JackDeviceServerEnd, ::testing::Bool(),
                         [](::testing::TestParamInfo<bool> const& info) {
                             // The names become part of the test names, where GoogleTest wants
                             // them unique and made of letters, digits and underscores.
                             return info.param ? "ChosenDevice" : "DefaultOutput";
                         });

// The retry clock stands still here: only the driver's notice that a
// server has started can bring the stream back.
TEST_F(JackDeviceFixture, AServerThatStartsAgainIsFollowedAtOnceNotAtTheNextRetry) {
    ASSERT_TRUE(server.start());
    init(audio_api_select::kDefaultOutput);
    ASSERT_TRUE(device.start());
    server.stop();
    // With a step of 0 the stop, too, has to come from the driver's notice.
    ASSERT_TRUE(pumpUntil([&] { return stops == 1; }, 0));
    EXPECT_FALSE(device.isRunning());
    // Frames with no server: the notices of the old server's end (its
    // client's ports going) are taken, and the retry has nothing to do.
    for (int frame = 0; frame < 20; ++frame) {
        device.pumpDeferredStop();
        device.pumpDeviceChanges();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The old server's notices are used up by now, so a later start is owed to the new server.
    EXPECT_FALSE(device.isRunning());
    ASSERT_TRUE(server.start());
    EXPECT_TRUE(pumpUntil([&] { return device.isRunning(); }, 0));
    // Counted once the stream runs again, so the blocks awaited below come from the new server.
    int const before = blocks.load();
    EXPECT_TRUE(pumpUntil([&] { return blocks.load() > before + 2; }, 0))
        << "the stream plays on the new server";
}

TEST_F(JackDeviceFixture, AServerPeriodChangeReprepares) {
    ASSERT_TRUE(server.start());
    init(audio_api_select::kDefaultOutput);
    ASSERT_TRUE(device.start());
    // A block of 256 has to be seen first, so that 512 is a change and not the starting size.
    ASSERT_TRUE(pumpUntil([&] { return lastFrames.load() == 256u; }));
    // JACK's own command-line tool changes the period of the running server; a non-zero result, as
    // when the tool is absent, ends the test.
    ASSERT_EQ(std::system("jack_bufsize 512 >/dev/null 2>&1"), 0);
    // The reported size and the size of the blocks delivered may change at different moments, so
    // both are awaited together.
    ASSERT_TRUE(pumpUntil([&] { return device.getStreamParameters().bufferFrames == 512u && lastFrames.load() == 512u; }));
    EXPECT_TRUE(device.isRunning());
    EXPECT_TRUE(errors.empty()) << "a period change is no error";
}

TEST_F(JackDeviceFixture, LoopbackHearsWhatOthersPlayButNotUs) {
    ASSERT_TRUE(server.start());
    init(audio_api_select::kDefaultOutput | audio_api_select::kLoopback);
    AudioStreamParameters p = device.getStreamParameters();
    p.inputDeviceId = kLoopbackDeviceId;
    p.inputChannels = 2;
    ASSERT_TRUE(device.start(p));
    EXPECT_TRUE(device.isLoopbackActive());
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(device.getStreamParameters().inputChannels, 2u);
    // `inputPeak` starts at 0, so the check for silence proves something only after several blocks
    // have been captured.
    ASSERT_TRUE(pumpUntil([&] { return blocks.load() > 8; }));
    // Our own output in the capture would read about 0.5, far above this limit.
    EXPECT_LT(inputPeak.load(), 0.01f) << "our own constant output is not captured";
    zrtest::SinePlayer player;
    ASSERT_TRUE(player.open());
    ASSERT_TRUE(pumpUntil([&] { return inputPeak.load() > 0.45f; })) << inputPeak.load();
    // Our constant 0.5 added to the player's signal would push the peak past this limit.
    EXPECT_LE(inputPeak.load(), 0.5001f);
    for (auto const& d : device.getAudioDevices())
        EXPECT_EQ(d.name.find("loopback"), std::string::npos) << "the capture's own client is never listed";
    EXPECT_NE(device.getDeviceInfo(kLoopbackDeviceId), std::nullopt);
}

// A card whose playback ports register one after the other, on a server
// without playback ports of its own: the stream is reopened for each port
// as it comes and ends stereo, both outputs joined and heard. The retry
// clock stands still: the ports' own notices must bring the change.
struct JackDevicePortByPort : JackDeviceFixture, ::testing::WithParamInterface<int> {
    // Port names count from 1 and card indexes from 0, so index 0 belongs to out_1.
    std::string ours(int channel) const { return zrtest::uniqueName("zrdev") + ":out_" + std::to_string(channel); }
    bool joined(zrtest::PortByPortCard const& card, unsigned index) const {
        std::vector<std::string> const c = card.connections(index);
        return std::find(c.begin(), c.end(), ours(int(index) + 1)) != c.end();
    }
};

TEST_P(JackDevicePortByPort, ACardWhosePortsComeOneByOneEndsStereo) {
    int const apartMs = GetParam();
    // A period of 256 frames and no playback ports.
    ASSERT_TRUE(server.start(256, 0));
    init(audio_api_select::kDefaultOutput);
    // The refused start still leaves the device wanting to play, and the stream opens later from
    // the pumps.
    EXPECT_FALSE(device.start()) << "nothing to play to yet";
    zrtest::PortByPortCard card;
    ASSERT_TRUE(card.isOpen());
    ASSERT_TRUE(card.addPort());
    // With 0 ms the second port follows at once, with no pumping between; otherwise the stream
    // must first play to one port alone.
    if (apartMs > 0) {
        ASSERT_TRUE(pumpUntil([&] { return device.isRunning() && joined(card, 0); }, 0))
            << "the card's first port is played to";
        auto const until = std::chrono::steady_clock::now() + std::chrono::milliseconds(apartMs);
        // Used as a timed wait that keeps pumping, so its result is ignored; 3000 ms takes about
        // 300 of the 2000 rounds.
        pumpUntil([&] { return std::chrono::steady_clock::now() >= until; }, 0);
    }
    ASSERT_TRUE(card.addPort());
    EXPECT_TRUE(pumpUntil([&] { return joined(card, 0) && joined(card, 1); }, 0))
        << "out_1 and out_2 on the card's two ports";
    EXPECT_EQ(device.getStreamParameters().outputChannels, 2u);
    EXPECT_TRUE(device.isRunning());
    // A connection alone does not prove sound, so the constant 0.5 must arrive unchanged at both
    // ports.
    EXPECT_TRUE(pumpUntil([&] { return card.peak(0) == 0.5f && card.peak(1) == 0.5f; }, 0))
        << "both ports hear the stream: " << card.peak(0) << " " << card.peak(1);
}

INSTANTIATE_TEST_SUITE_P(PortsApart, JackDevicePortByPort, ::testing::Values(0, 1000, 3000),
                         [](::testing::TestParamInfo<int> const& info) {
                             return std::to_string(info.param) + "ms";
                         });

} // namespace
} // namespace zr
