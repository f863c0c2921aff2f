/*
 * Tests the JACK driver directly, without the AudioDevice above it. Recorder supplies the process
 * and error functions of a stream and keeps what they saw in atomics for the test to poll. Rig is
 * a second JACK client that serves as the device, so a known signal can be followed into the
 * driver and back out. The usual order is enumerate() for a device id, open() with that id, then
 * start(); after the server is lost, close() comes before the next open().
 */
#include "jack_server.h"
#include "zradevice/audio_device_watcher.h"
#include "zradevice/jack_audio_driver.h"
#include "zra/formats/standalone/midi_device.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace zr {
namespace {

using zrtest::eventually;

// A stream reaches its Recorder through the `user` pointer set in streamFor(), so the object must
// stay at one address while the stream is in use.
struct Recorder {
    std::atomic<int> errors{0};
    std::atomic<int> lastError{0};
    std::atomic<unsigned> blocks{0};
    std::atomic<unsigned> maxFrames{0};
    // A gain other than 1 tells sound that went through process() from input passed straight on.
    std::atomic<float> gain{2.0f};
    std::atomic<AudioDriver*> stopFromInside{nullptr};
    // Points at the driver's text without copying it, so that text must still be valid when a test
    // compares it.
    char const* lastText = "";

    // Channels lie one after the other, not interleaved: with 256 frames the second one starts at
    // index 256. Two output channels are written whatever the stream asked for, so a started
    // stream needs both. Without input, silence is written.
    static void process(void* user, float* out, float const* in, unsigned frames, double, AudioStreamStatus) {
        auto* self = static_cast<Recorder*>(user);
        float const g = self->gain.load();
        for (unsigned c = 0; c < 2; ++c)
            for (unsigned i = 0; i < frames; ++i) out[c * frames + i] = in ? in[c * frames + i] * g : 0.0f;
        self->blocks.fetch_add(1);
        // A separate load and store are enough, because process() is the only writer.
        if (frames > self->maxFrames.load()) self->maxFrames.store(frames);
        // The exchange empties the pointer, so one request leads to one stop() call, made from
        // inside the block being processed.
        if (AudioDriver* driver = self->stopFromInside.exchange(nullptr)) driver->stop();
    }
    static void error(void* user, AudioErrorType type, char const* text) {
        auto* self = static_cast<Recorder*>(user);
        self->lastText = text;
        self->lastError.store(int(type));
        // Raised last, so a test that sees the new count also finds the type and text of that
        // error.
        self->errors.fetch_add(1);
    }
    // An id of 0 stands for no device on that side and gives it no channels. The 44100 asked for
    // differs from the server's 48000, which lets a test see that open() writes the real rate
    // back.
    AudioDriverStream streamFor(uint32_t in, uint32_t out) {
        AudioDriverStream s;
        s.inputDeviceId = in;
        s.inputChannels = in ? 2 : 0;
        s.outputDeviceId = out;
        s.outputChannels = out ? 2 : 0;
        s.sampleRate = 44100;
        s.process = &Recorder::process;
        s.error = &Recorder::error;
        s.user = this;
        return s;
    }
};

// A test client posing as a device: it plays a constant into our inputs and
// keeps the last sample our outputs sent back.
struct Rig {
    jack_client_t* client = nullptr;
    jack_port_t* play[2] = {};
    jack_port_t* hear[2] = {};
    std::atomic<float> heard[2] = {0.0f, 0.0f};
    // Not atomic, though the JACK thread reads it, so it must be set before open().
    float level = 0.25f;

    // Registers ports and callback, then activates. It connects nothing itself: the driver under
    // test has to make the connections.
    bool open() {
        client = zrtest::openTestClient("rig");
        if (!client) return false;
        for (int c = 0; c < 2; ++c) {
            std::string n = std::to_string(c + 1);
            // A port the rig plays from is an output to JACK but an input channel of the device
            // the driver lists; the `hear` ports are its output channels.
            play[c] = jack_port_register(client, ("play_" + n).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
            hear[c] = jack_port_register(client, ("hear_" + n).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        }
        jack_set_process_callback(client, &Rig::process, this);
        return jack_activate(client) == 0;
    }
    static int process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<Rig*>(arg);
        for (int c = 0; c < 2; ++c) {
            auto* out = static_cast<float*>(jack_port_get_buffer(self->play[c], frames));
            // Channel 1 carries 0.25 and channel 2 carries 0.5, so swapped channels would show.
            for (jack_nframes_t i = 0; i < frames; ++i) out[i] = self->level * float(c + 1);
            auto* in = static_cast<float*>(jack_port_get_buffer(self->hear[c], frames));
            // The signal is constant within a block, so its last sample stands for the whole
            // block.
            self->heard[c].store(in[frames - 1]);
        }
        return 0;
    }
    ~Rig() {
        if (client) zrtest::closeTestClient(client);
    }
};

// The result points into `list` and becomes invalid when that vector is changed or destroyed; null
// when no device has the name.
AudioDeviceInfo const* findDevice(std::vector<AudioDeviceInfo> const& list, std::string const& name) {
    for (auto const& d : list)
        if (d.name == name) return &d;
    return nullptr;
}

// A started server and a driver playing to "system", watched.
struct RunningDriver : ::testing::Test {
    zrtest::JackServer server;
    std::unique_ptr<AudioDriver> driver;
    AudioDeviceWatcher watcher;
    Recorder rec;
    uint32_t systemId = 0;

    // When an assertion fails here GoogleTest skips the test body, so the tests can count on an
    // open, started stream.
    void SetUp() override {
        ASSERT_TRUE(server.start());
        driver.reset(createJackAudioDriver(zrtest::uniqueName("zrdev").c_str()));
        driver->setWatcher(&watcher);
        std::vector<AudioDeviceInfo> devices;
        driver->enumerate(devices, false);
        ASSERT_NE(findDevice(devices, "system"), nullptr);
        systemId = findDevice(devices, "system")->id;
        AudioDriverStream s = rec.streamFor(0, systemId);
        ASSERT_TRUE(driver->open(s));
        ASSERT_TRUE(driver->start());
    }
};

TEST(JackAudioDriver, WithoutServerFailsCleanlyAndWorksOnceOneStarts) {
    zrtest::JackServer server;
    std::unique_ptr<AudioDriver> driver(createJackAudioDriver(zrtest::uniqueName("zrdev").c_str()));
    Recorder rec;

    std::vector<AudioDeviceInfo> devices;
    driver->enumerate(devices, false);
    EXPECT_TRUE(devices.empty());
    EXPECT_STREQ(driver->statusText(), "No JACK server is running");
    // No device is listed without a server, so the id 1 matches nothing; the open must fail for
    // want of a server before the id matters.
    AudioDriverStream stream = rec.streamFor(0, 1);
    EXPECT_FALSE(driver->open(stream));
    EXPECT_EQ(rec.lastError.load(), int(AudioErrorType::StreamOpenFailed));
    EXPECT_STREQ(rec.lastText, "No JACK server is running");
    EXPECT_FALSE(driver->isOpen());

    ASSERT_TRUE(server.start());
    // The same driver object finds the server on its next enumerate() and need not be created
    // again.
    driver->enumerate(devices, false);
    AudioDeviceInfo const* system = findDevice(devices, "system");
    ASSERT_NE(system, nullptr);
    EXPECT_STREQ(driver->statusText(), "");
    // The dummy backend has 2 capture and 2 playback ports; the monitor ports
    // are not inputs.
    EXPECT_EQ(system->inputChannels, 2u);
    EXPECT_EQ(system->outputChannels, 2u);
    EXPECT_TRUE(system->isDefaultInput);
    EXPECT_TRUE(system->isDefaultOutput);
    EXPECT_EQ(system->preferredSampleRate, 48000u);
    EXPECT_EQ(system->sampleRates, std::vector<uint32_t>{48000});
    EXPECT_EQ(findDevice(devices, zrtest::uniqueName("zrdev")), nullptr) << "our own client is not a device";

    stream = rec.streamFor(system->id, system->id);
    // open() changes the stream it is given: the block size and rate checked below are what the
    // driver wrote into it.
    ASSERT_TRUE(driver->open(stream));
    EXPECT_EQ(stream.bufferFrames, 256u) << "the block size is the server's period";
    EXPECT_EQ(stream.sampleRate, 48000u) << "the rate is the server's";
    ASSERT_TRUE(driver->start());
    EXPECT_TRUE(eventually([&] { return rec.blocks.load() > 4; }));
    // Checked after at least five blocks, so it shows that none of them was longer than the
    // server's period.
    EXPECT_EQ(rec.maxFrames.load(), 256u);
}

TEST(JackAudioDriver, OpenErrorsNameTheProblem) {
    zrtest::JackServer server;
    ASSERT_TRUE(server.start());
    std::unique_ptr<AudioDriver> driver(createJackAudioDriver(zrtest::uniqueName("zrdev").c_str()));
    std::vector<AudioDeviceInfo> devices;
    driver->enumerate(devices, false);
    AudioDeviceInfo const* system = findDevice(devices, "system");
    ASSERT_NE(system, nullptr);

    struct Case {
        uint32_t in, inChannels, out, outChannels;
        // Null marks a case in which open() has to succeed.
        char const* text;
    };
    // 4242 is an id the driver has not listed. The last case pairs it with a working output, so
    // the message has to name the side that is wrong.
    Case const cases[] = {
        {0, 0, 0, 0, "No audio device to open"},
        {system->id, 2, 0, 0, nullptr},
        {0, 0, 4242, 2, "The output device does not have the requested channels"},
        {4242, 2, system->id, 2, "The input device does not have the requested channels"},
    };
    for (Case const& c : cases) {
        // A new recorder for each case, so an error from the one before cannot pass for this
        // one's.
        Recorder rec;
        AudioDriverStream s = rec.streamFor(c.in, c.out);
        s.inputChannels = c.inChannels;
        s.outputChannels = c.outChannels;
        bool const ok = driver->open(s);
        EXPECT_EQ(ok, c.text == nullptr) << (c.text ? c.text : "input only");
        if (c.text) {
            EXPECT_STREQ(rec.lastText, c.text);
            EXPECT_EQ(rec.lastError.load(), int(AudioErrorType::StreamOpenFailed));
            EXPECT_FALSE(driver->isOpen());
        }
        // Also called after a refused open. The input-only case leaves a stream open that points
        // to `rec`, which ends with this round of the loop.
        driver->close();
    }
}

// The server answered the open, so a failed activation is not a missing server.
TEST(JackAudioDriver, AFailedActivationSaysTheServerDidNotOpenTheClient) {
    zrtest::JackServer server;
    ASSERT_TRUE(server.start());
    // The process id in the name keeps test runs at the same time apart. The refusal lasts while
    // this file and the variable naming it are there.
    const std::string refuse = ::testing::TempDir() + "zr-activate-fail-" + std::to_string(::getpid());
    { std::ofstream(refuse.c_str()) << "1"; }
    ::setenv("ZRTEST_JACK_ACTIVATE_FAIL", refuse.c_str(), 1);
    std::unique_ptr<AudioDriver> driver(createJackAudioDriver(zrtest::uniqueName("zrdev").c_str()));
    std::vector<AudioDeviceInfo> devices;
    driver->enumerate(devices, false);
    // The text is already set by enumerate(), before a stream is opened.
    EXPECT_STREQ(driver->statusText(), "The JACK server did not open the client");
    Recorder rec;
    AudioDriverStream stream = rec.streamFor(0, 1);
    EXPECT_FALSE(driver->open(stream));
    EXPECT_STREQ(rec.lastText, "The JACK server did not open the client");

    std::remove(refuse.c_str());
    ::unsetenv("ZRTEST_JACK_ACTIVATE_FAIL");
    // With the refusal gone, the same driver must recover on its next look and clear its status
    // text.
    driver->enumerate(devices, false);
    EXPECT_STREQ(driver->statusText(), "");
    EXPECT_NE(findDevice(devices, "system"), nullptr);
}

TEST(JackAudioDriver, CarriesAudioThroughTheChosenDevice) {
    zrtest::JackServer server;
    ASSERT_TRUE(server.start());
    Rig rig;
    // The rig must be active before enumerate(), so that its ports are there to be listed as a
    // device.
    ASSERT_TRUE(rig.open());
    std::unique_ptr<AudioDriver> driver(createJackAudioDriver(zrtest::uniqueName("zrdev").c_str()));
    std::vector<AudioDeviceInfo> devices;
    driver->enumerate(devices, false);
    AudioDeviceInfo const* dev = findDevice(devices, zrtest::uniqueName("rig"));
    ASSERT_NE(dev, nullptr);
    EXPECT_EQ(dev->inputChannels, 2u);
    EXPECT_EQ(dev->outputChannels, 2u);
    EXPECT_FALSE(dev->isDefaultOutput);

    // The recorder's gain of 2 turns the rig's 0.25 and 0.5 into the 0.5 and 1.0 expected back.
    Recorder rec;
    AudioDriverStream s = rec.streamFor(dev->id, dev->id);
    ASSERT_TRUE(driver->open(s));
    ASSERT_TRUE(driver->start());
    // Each channel keeps its own signal, doubled by our process function.
    EXPECT_TRUE(eventually([&] { return rig.heard[0].load() == 0.5f && rig.heard[1].load() == 1.0f; }))
        << rig.heard[0].load() << " " << rig.heard[1].load();

    driver->stop();
    EXPECT_FALSE(driver->isRunning());
    // The rig's own callback keeps running after the stop, so its reading falls to 0 once nothing
    // more arrives from us.
    EXPECT_TRUE(eventually([&] { return rig.heard[0].load() == 0.0f; })) << "a stopped stream is silent";
    EXPECT_TRUE(driver->isOpen()) << "stop keeps the stream open";
    // The new gain makes the resumed stream return 0.25, a value that cannot be left over from the
    // 0.5 before the stop.
    rec.gain.store(1.0f);
    ASSERT_TRUE(driver->start());
    EXPECT_TRUE(eventually([&] { return rig.heard[0].load() == 0.25f; }));
}

TEST_F(RunningDriver, ServerShutdownFailsTheStreamOnceAndARestartedServerReopens) {
    uint32_t const id = systemId;
    // Takes the notices raised by the setup, so that the take() after the shutdown answers for the
    // shutdown.
    watcher.take();

    server.stop();
    ASSERT_TRUE(eventually([&] { return driver->hasFailed(); }));
    // Read as soon as hasFailed() turns true, so the driver has to report the error before it
    // shows the failure.
    EXPECT_EQ(rec.errors.load(), 1);
    EXPECT_EQ(rec.lastError.load(), int(AudioErrorType::DeviceDisconnected));
    EXPECT_STREQ(rec.lastText, "The audio device was disconnected");
    EXPECT_TRUE(watcher.take());

    driver->close();
    AudioDriverStream again = rec.streamFor(0, id);
    // This refusal is the second error in the count checked at the end.
    EXPECT_FALSE(driver->open(again)) << "no server yet";

    ASSERT_TRUE(server.start());
    std::vector<AudioDeviceInfo> devices;
    driver->enumerate(devices, false);
    ASSERT_NE(findDevice(devices, "system"), nullptr);
    EXPECT_EQ(findDevice(devices, "system")->id, id) << "a device keeps its id across restarts";
    // Built afresh, because open() may write into the stream it is given.
    again = rec.streamFor(0, id);
    ASSERT_TRUE(driver->open(again));
    EXPECT_FALSE(driver->hasFailed());
    // The count goes on from the first stream, so only blocks after this point prove that the new
    // one runs.
    unsigned const before = rec.blocks.load();
    ASSERT_TRUE(driver->start());
    EXPECT_TRUE(eventually([&] { return rec.blocks.load() > before + 4; }));
    EXPECT_EQ(rec.errors.load(), 2) << "only the refused open added an error";
}

// The server's end heard first by another client of ours (a MIDI device's
// own) while the driver's client has not heard it yet, as on a loaded
// machine: the stream, closed as the device closes a failed one, is told it
// was disconnected, and once only when its own client's word comes after.
TEST(JackAudioDriver, AServerEndHeardFirstByAnotherClientOfOursFailsTheStreamOnce) {
    char folder[] = "/tmp/zrtest-shutdown-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    zrtest::ShutdownHold hold(folder);
    zrtest::JackServer server;
    ASSERT_TRUE(server.start());
    // Kept in a variable because the driver's client and the hold must be given the same name.
    std::string const name = zrtest::uniqueName("zrdev");
    std::unique_ptr<AudioDriver> driver(createJackAudioDriver(name.c_str()));
    std::vector<AudioDeviceInfo> devices;
    driver->enumerate(devices, false);
    ASSERT_NE(findDevice(devices, "system"), nullptr);
    Recorder rec;
    AudioDriverStream stream = rec.streamFor(0, findDevice(devices, "system")->id);
    ASSERT_TRUE(driver->open(stream));
    ASSERT_TRUE(driver->start());
    // A JACK client of its own in this process; its name is not the one armed below, so it hears
    // the server's end without delay.
    MidiDevice midi;
    ASSERT_TRUE(midi.open(zrtest::uniqueName("zrmidi").c_str(), true, false));

    hold.arm(name);
    server.stop();
    // Both are needed: the MIDI client has finished hearing the end, while the driver's client has
    // been told but is stopped in its notice.
    ASSERT_TRUE(eventually([&] { return midi.hasFailed() && hold.taken(); }))
        << "the MIDI client heard the end, the driver's client has it held";
    // The driver's own notice is still held, so this answer must come from what the MIDI client
    // learned.
    EXPECT_TRUE(driver->hasFailed()) << "as the other client heard";
    driver->stop();
    driver->close();
    // Read only after close(), so the error may come at any point up to then, but no more than
    // once.
    EXPECT_EQ(rec.errors.load(), 1) << "the closed stream was told";
    EXPECT_EQ(rec.lastError.load(), int(AudioErrorType::DeviceDisconnected));
    EXPECT_STREQ(rec.lastText, "The audio device was disconnected");

    hold.release();
    // Waits until the held notice has gone through, since a second error could come only from
    // there.
    ASSERT_TRUE(eventually([&] { return hold.wentOn(); })) << "the driver's client heard it too";
    EXPECT_EQ(rec.errors.load(), 1) << "told once";
    // The clients of the dead server go, as the device's next look lets go
    // of them, before the next server is reached.
    midi.close();
    // A separate list, because `devices` still has to supply the id of "system" for the next open.
    std::vector<AudioDeviceInfo> none;
    driver->enumerate(none, false);
    EXPECT_TRUE(none.empty());
    ASSERT_TRUE(server.start());
    stream = rec.streamFor(0, findDevice(devices, "system")->id);
    EXPECT_TRUE(driver->open(stream)) << "and opens again on the next server";
    EXPECT_EQ(rec.errors.load(), 1);
    // Destroyed here while `rec` still exists, since the open stream points to it.
    driver.reset();
    std::filesystem::remove_all(folder);
}

TEST(JackAudioDriver, ClientsComingAndGoingRaiseTheWatcher) {
    zrtest::JackServer server;
    ASSERT_TRUE(server.start());
    std::unique_ptr<AudioDriver> driver(createJackAudioDriver(zrtest::uniqueName("zrdev").c_str()));
    AudioDeviceWatcher watcher;
    driver->setWatcher(&watcher);
    std::vector<AudioDeviceInfo> devices;
    driver->enumerate(devices, false);
    // take() clears the notice as it reads it, so a false answer means that those from the
    // driver's own start are used up.
    EXPECT_TRUE(eventually([&] { return !watcher.take(); }));
    {
        // The block limits the rig's life: its destructor closes the client, and that is the
        // departure awaited below.
        Rig rig;
        ASSERT_TRUE(rig.open());
        EXPECT_TRUE(eventually([&] { return watcher.take(); }));
        devices.clear();
        driver->enumerate(devices, false);
        EXPECT_NE(findDevice(devices, zrtest::uniqueName("rig")), nullptr);
    }
    EXPECT_TRUE(eventually([&] { return watcher.take(); }));
    // Emptied first, so that the rig's entry from the earlier listing cannot be found again.
    devices.clear();
    driver->enumerate(devices, false);
    EXPECT_EQ(findDevice(devices, zrtest::uniqueName("rig")), nullptr);
}

// The output-only stream to "system" reopened with another client as input
// and output: each of our ports is wired to the chosen device only, sound
// goes through, and nothing of ours stays on the playback ports. Ports that
// came and went on every reopen once left a new input wired to playback,
// which stalled the server.
TEST_F(RunningDriver, ReopenedWithAnotherClientAsInputOurPortsReachOnlyIt) {
    ASSERT_TRUE(eventually([&] { return rec.blocks.load() > 2; }));
    Rig rig;
    ASSERT_TRUE(rig.open());
    std::vector<AudioDeviceInfo> devices;
    driver->enumerate(devices, false);
    AudioDeviceInfo const* dev = findDevice(devices, zrtest::uniqueName("rig"));
    ASSERT_NE(dev, nullptr);
    // The old stream must go before the new open; `dev` stays valid because `devices` is not
    // touched in between.
    driver->close();
    AudioDriverStream s = rec.streamFor(dev->id, dev->id);
    ASSERT_TRUE(driver->open(s));
    ASSERT_TRUE(driver->start());
    EXPECT_TRUE(eventually([&] { return rig.heard[0].load() == 0.5f && rig.heard[1].load() == 1.0f; }))
        << rig.heard[0].load() << " " << rig.heard[1].load();

    // JACK's full port names have the form "client:port". With the colon, a client whose name
    // merely begins with ours is not matched.
    const std::string ours = driver->clientName() + ":";
    const std::string theirs = zrtest::uniqueName("rig") + ":";
    // Asked through the rig's client, as the test holds no handle to the driver's. The result is
    // null when no port matches.
    const char** ports = jack_get_ports(rig.client, ours.c_str(), JACK_DEFAULT_AUDIO_TYPE, 0);
    ASSERT_NE(ports, nullptr);
    int wired = 0;
    for (int i = 0; ports[i] != nullptr; ++i) {
        // Unlike jack_port_get_connections(), this call also works for ports of other clients. It
        // returns null for a port without connections, and each list must be freed with
        // jack_free().
        const char** peers = jack_port_get_all_connections(rig.client, jack_port_by_name(rig.client, ports[i]));
        for (int k = 0; peers != nullptr && peers[k] != nullptr; ++k, ++wired)
            EXPECT_EQ(std::string(peers[k]).rfind(theirs, 0), 0u) << ports[i] << " reaches " << peers[k];
        if (peers != nullptr) jack_free(peers);
    }
    jack_free(ports);
    // The check of the peers' names cannot notice a missing wire, but the count can: two and two
    // make 4.
    EXPECT_EQ(wired, 4) << "two inputs from the device, two outputs to it";
}

TEST_F(RunningDriver, StoppingFromInsideTheProcessFunctionDoesNotWaitForItself) {
    ASSERT_TRUE(eventually([&] { return rec.blocks.load() > 2; }));
    // The next block takes the pointer and calls stop() on the audio thread. A stop() that waited
    // for the running block to end would wait for itself, and the wait below would run out.
    rec.stopFromInside.store(driver.get());
    ASSERT_TRUE(eventually([&] { return !driver->isRunning(); }));
    // process() counts its block before it calls stop(), so the stopping block is already
    // included.
    unsigned const blocks = rec.blocks.load();
    ASSERT_TRUE(driver->start()) << "the stream resumes";
    EXPECT_TRUE(eventually([&] { return rec.blocks.load() > blocks + 2; }));
}

// A new period needs no new stream: the open one was made ready for the
// longest, and runs one block a period from the next cycle on.
TEST_F(RunningDriver, APeriodChangeRunsInTheOpenStreamOneBlockAPeriod) {
    // Takes the notices left from the setup, so that the later take() answers for the period
    // change.
    watcher.take();
    ASSERT_EQ(std::system("jack_bufsize 512 >/dev/null 2>&1"), 0);
    // The new size has to appear in the driver without a close() and open() by the test.
    ASSERT_TRUE(eventually([&] { return driver->blockFrames() == 512u; }));
    EXPECT_TRUE(watcher.take()) << "the device hears of it";
    EXPECT_FALSE(driver->hasFailed()) << "nothing to reopen";
    // The maximum stands at 256 or less before the change. Periods split into two blocks of 256
    // would leave it there, and a longer block would carry it past 512.
    EXPECT_TRUE(eventually([&] { return rec.maxFrames.load() == 512u; })) << "whole periods in one block";
    unsigned const before = rec.blocks.load();
    EXPECT_TRUE(eventually([&] { return rec.blocks.load() > before + 4; })) << "sound goes on";
    EXPECT_EQ(rec.errors.load(), 0);
}

} // namespace
} // namespace zr
