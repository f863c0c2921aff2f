#include "jack_server.h"
#include "note_timing.h"
#include "support/runtime_fixture.h"
#include "support/scoped_config_home.h"
#include "zr/file/virtual_file_system.h"
#include "zra/core/plugin_entry.h"
#include "zra/formats/common/plugin_app.h"
#include "zra/formats/standalone/midi_device.h"

#include <gtest/gtest.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// The standalone program's host on a real JACK server: a test client plays
// a note into our MIDI input and records what comes out of our audio ports.

namespace zra {
namespace {

// Sends one note-on at a chosen frame of the first cycle after `armed`,
// counts the frames it hears from our output until the first sound, then
// lets the note go. Between notes it counts the quiet cycles in a row.
struct NotePlayer {
    jack_client_t* client = nullptr;
    jack_port_t* midiOut = nullptr;
    jack_port_t* audioIn = nullptr;
    std::atomic<bool> armed{false};
    std::atomic<bool> sent{false};
    std::atomic<bool> heard{false};
    std::atomic<bool> released{false};
    std::atomic<bool> hold{false}; // keep the note sounding once heard
    std::atomic<bool> played{false}; // a note of ours was sent
    std::atomic<int64_t> framesToSound{-1};
    std::atomic<int> quietCycles{0};
    std::atomic<int> cycles{0};
    std::atomic<int> xruns{0};
    std::atomic<float> floorPeak{0.0f};
    int64_t counted = 0;
    static constexpr uint32_t kNoteFrame = 100;
    static constexpr float kQuiet = 1e-3f;

    ~NotePlayer() {
        if (client != nullptr) zrtest::closeTestClient(client);
    }

    static int xrun(void* self) {
        ++static_cast<NotePlayer*>(self)->xruns;
        return 0;
    }

    // Ready for another note once the last one was let go and the process
    // callback has seen `armed` go.
    void rearm() {
        if (heard.load()) zrtest::eventually([&] { return released.load(); }); // the note-off went out
        armed = false;
        const int from = cycles.load();
        zrtest::eventually([&] { return cycles.load() > from + 1; });
        sent = false;
        heard = false;
        released = false;
        framesToSound = -1;
        quietCycles = 0;
    }

    static int process(jack_nframes_t frames, void* self) {
        auto* p = static_cast<NotePlayer*>(self);
        ++p->cycles;
        void* midi = jack_port_get_buffer(p->midiOut, frames);
        jack_midi_clear_buffer(midi);
        const float* in = static_cast<const float*>(jack_port_get_buffer(p->audioIn, frames));
        if (!p->armed.load()) {
            float peak = 0.0f;
            for (jack_nframes_t i = 0; i < frames; ++i) peak = std::max(peak, std::fabs(in[i]));
            p->quietCycles = peak < kQuiet ? p->quietCycles + 1 : 0;
            if (!p->played.load()) {
                // The floor of the quiet stretch before our first note: a
                // louder cycle (the circuits settling at start-up) starts
                // the stretch again.
                p->floorPeak = peak < kQuiet ? std::max(p->floorPeak.load(), peak) : 0.0f;
            } else if (peak >= kQuiet) {
                // A missed cycle may have lost the note-off: say it again.
                const jack_midi_data_t off[3] = {0x80, 60, 0};
                jack_midi_event_write(midi, 0, off, 3);
            }
            return 0;
        }
        if (!p->sent.load()) {
            const jack_midi_data_t on[3] = {0x90, 60, 120};
            jack_midi_event_write(midi, kNoteFrame, on, 3);
            p->sent = true;
            p->played = true;
            p->counted = -int64_t(kNoteFrame);
        }
        if (p->heard.load()) {
            if (!p->hold.load() && !p->released.exchange(true)) {
                const jack_midi_data_t off[3] = {0x80, 60, 0};
                jack_midi_event_write(midi, 0, off, 3);
            }
            return 0;
        }
        const float threshold = std::max(1e-4f, 10.0f * p->floorPeak.load());
        for (jack_nframes_t i = 0; i < frames; ++i) {
            if (std::fabs(in[i]) > threshold) {
                p->framesToSound = p->counted + int64_t(i);
                p->heard = true;
                break;
            }
        }
        p->counted += frames;
        return 0;
    }
};

std::atomic<int64_t> gNow{0};
int64_t testClock() { return gNow.load(); }

class StandaloneJack : public zr::test::RuntimeFixture {
protected:
    void SetUp() override {
        // Naming the factory links it in, and with it its registration.
        ASSERT_EQ(zr::ApplicationFactory::getFirst(), &s_pluginAppFactory);
        if (!server.start(periodFrames())) GTEST_SKIP() << "jackd could not be started";
        zr::VirtualFileSystem& vfs = zr::VirtualFileSystem::instance();
        if (vfs.getFileSystems().empty()) vfs.initialize();
        RuntimeFixture::SetUp();
        zr::ProcessEnv::ms_processEnv.resourcesLoaded = false;
        app = zr::typedCast<PluginApp>(context->app);
        ASSERT_NE(app, nullptr);
        // The device's retry delay runs on a clock the test moves.
        app->getAudioDevice().setClock(&testClock);
    }
    virtual unsigned periodFrames() const { return 256; }
    void TearDown() override {
        player.reset();
        timing.reset();
        if (initialized) context->finalize();
        if (context != nullptr) RuntimeFixture::TearDown();
        zr::ProcessEnv::ms_processEnv.resourcesLoaded = false;
        server.stop();
    }
    void startProgram() {
        context->initialize();
        initialized = true;
        // On a loaded machine a fresh server now and then refuses the first
        // client; the program then retries on its own clock.
        ASSERT_TRUE(framesUntil([&] { return app->getAudioDevice().isRunning(); })) << "the stream starts";
    }
    // Program frames with the retry clock moved past each 2 s delay, until
    // `done` holds (bounded).
    template <typename F> bool framesUntil(F&& done) {
        return zrtest::eventually([&] {
            gNow += 2'100'000'000;
            app->standaloneFrame();
            return done();
        });
    }
    // Our ports of a type and direction, the test client's and the server's left out.
    std::string firstPort(const char* type, unsigned long flags) const {
        const char** ports = jack_get_ports(player->client, nullptr, type, flags);
        std::string found;
        const std::string own = std::string(jack_get_client_name(player->client)) + ":";
        for (int i = 0; ports != nullptr && ports[i] != nullptr && found.empty(); ++i) {
            const std::string name = ports[i];
            if (name.rfind("system:", 0) == 0 || name.rfind(own, 0) == 0) continue;
            found = name;
        }
        jack_free(ports);
        return found;
    }
    // A fresh test client joined to our MIDI input and first audio output.
    void connectPlayer() {
        player = std::make_unique<NotePlayer>();
        player->client = zrtest::openTestClient("noteplayer");
        ASSERT_NE(player->client, nullptr);
        player->midiOut = jack_port_register(player->client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        player->audioIn = jack_port_register(player->client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        ASSERT_NE(player->midiOut, nullptr);
        ASSERT_NE(player->audioIn, nullptr);
        jack_set_process_callback(player->client, &NotePlayer::process, player.get());
        jack_set_xrun_callback(player->client, &NotePlayer::xrun, player.get());
        ASSERT_EQ(jack_activate(player->client), 0);

        const std::string ourMidiIn = firstPort(JACK_DEFAULT_MIDI_TYPE, JackPortIsInput);
        const std::string ourAudioOut = firstPort(JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
        ASSERT_FALSE(ourMidiIn.empty());
        ASSERT_FALSE(ourAudioOut.empty());
        const int midiJoined = jack_connect(player->client, jack_port_name(player->midiOut), ourMidiIn.c_str());
        ASSERT_TRUE(midiJoined == 0 || midiJoined == EEXIST);
        ASSERT_EQ(jack_connect(player->client, ourAudioOut.c_str(), jack_port_name(player->audioIn)), 0);
    }
    // After a quiet stretch, plays one note; the frames from its frame to
    // the first sound, or -1 when none came. A cycle some client missed
    // (a loaded machine) delays the sound by whole periods, so such a
    // measurement is taken again, a few times at most.
    // Why the last note failed, for the assertion's message.
    int64_t failed(const char* why) {
        noteFailure = std::string(why) + " after " + std::to_string(player->cycles.load()) + " cycles, " +
                      std::to_string(player->xruns.load()) + " xruns, floor " +
                      std::to_string(player->floorPeak.load());
        return -1;
    }
    int64_t playNote() {
        int64_t frames = -1;
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (attempt > 0) player->rearm();
            if (!zrtest::eventually([&] { return player->quietCycles.load() > 40; })) return failed("never quiet");
            const int xrunsBefore = player->xruns.load();
            player->armed = true;
            // A cycle our MIDI client missed loses the note: after a missed
            // cycle, half a second without sound means the note is gone.
            int waited = 0;
            const bool heard = zrtest::eventually([&] {
                const bool missed = player->xruns.load() != xrunsBefore;
                return player->heard.load() || (missed && ++waited > 50);
            }) && player->heard.load();
            // The server tells clients of an xrun after the cycle it hit,
            // through a thread of their own: a measurement counts only once
            // a few cycles more have passed without one.
            if (heard) {
                const int heardAt = player->cycles.load();
                zrtest::eventually([&] { return player->cycles.load() > heardAt + kLateXrunCycles; });
            }
            if (!heard && player->xruns.load() == xrunsBefore) return failed("no sound");
            frames = heard ? player->framesToSound.load() : -1;
            if (heard && (player->hold.load() || player->xruns.load() == xrunsBefore)) break;
        }
        return frames;
    }

    // Sound within two periods of the note's frame. A sanitizer build
    // renders the instrument slower than real time (1.2 to 3 s for a second
    // of sound), so there the program is late by whole periods and only
    // that the note sounds is checked.
    void expectWithinTwoPeriods(int64_t latency, int64_t period) {
        RecordProperty("latency_frames", int(latency));
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        (void)period;
#else
        EXPECT_LE(latency, 2 * period) << "sound starts within two periods of the note's frame";
#endif
    }

    static constexpr int kLateXrunCycles = 8;
    std::unique_ptr<zrtest::NoteTiming> timing; // closed before the server stops
    zr::test::ScopedConfigHome configHome;
    zrtest::JackServer server;
    PluginApp* app = nullptr;
    std::unique_ptr<NotePlayer> player;
    std::string noteFailure;
    bool initialized = false;
};

TEST_F(StandaloneJack, ANoteSentToOurMidiPortSoundsFromItsFramePlusAFixedLatency) {
    startProgram();
    connectPlayer();
    // Our output of a cycle reaches the recorder within the same cycle; the
    // note is read at the start of our next block after it was sent.
    const int64_t latency = playNote();
    EXPECT_LT(player->floorPeak.load(), 1e-3f) << "silence before the note";
    EXPECT_GE(latency, 0) << "no sound after the note: " << noteFailure;
    expectWithinTwoPeriods(latency, 256);
}

TEST_F(StandaloneJack, AnInstrumentWithoutMidiOutputOffersNoMidiOutputPort) {
    startProgram();
    connectPlayer();
    zr::MidiDevice* midi = app->getMidiDevice();
    ASSERT_NE(midi, nullptr);
    EXPECT_TRUE(midi->isInputOpen());
    EXPECT_FALSE(midi->isOutputOpen());
    EXPECT_TRUE(firstPort(JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput).empty());
}

TEST_F(StandaloneJack, TheLoopbackInputHearsOtherProgramsButNeverTheInstrument) {
    startProgram();
    zr::AudioDevice& audio = app->getAudioDevice();
    ASSERT_NE(audio.getDeviceInfo(zr::kLoopbackDeviceId), std::nullopt) << "offered as an input";
    EXPECT_EQ(audio.getDeviceInfo(zr::kLoopbackDeviceId)->name, zr::AudioDevice::kLoopbackName);
    zr::AudioStreamParameters p = audio.getStreamParameters();
    p.inputDeviceId = zr::kLoopbackDeviceId;
    p.inputChannels = 0;
    p.useDefaultInput = false;
    ASSERT_TRUE(audio.start(p));
    ASSERT_TRUE(audio.isLoopbackActive());

    connectPlayer();
    player->hold = true;
    ASSERT_GE(playNote(), 0) << noteFailure;
    ASSERT_TRUE(zrtest::eventually([&] { return audio.getOutputPeak(0) > 0.05f; })) << "the note plays";
    // A few more cycles of the held note: the meter's peak decays slowly,
    // so any capture of our own sound would still show.
    const int from = player->cycles.load();
    ASSERT_TRUE(zrtest::eventually([&] { return player->cycles.load() > from + 20; }));
    EXPECT_GT(audio.getOutputPeak(0), 0.05f) << "still sounding";
    EXPECT_LT(audio.getInputPeak(0), 0.01f) << "our own output is not captured";

    zrtest::SinePlayer sine;
    ASSERT_TRUE(sine.open());
    // The new connection to playback reaches the capture through the frames' device-change check.
    EXPECT_TRUE(framesUntil([&] { return audio.getInputPeak(0) > 0.45f; })) << audio.getInputPeak(0);
    EXPECT_LE(audio.getInputPeak(0), 0.5001f) << "the sine alone, without our note";
}

TEST_F(StandaloneJack, AServerRestartWhileRunningBringsBackSoundAndNotes) {
    startProgram();
    connectPlayer();
    ASSERT_GE(playNote(), 0) << noteFailure;
    player.reset();

    server.stop();
    // Each of the program's clients hears of the server's end on a thread
    // of its own, and the stream may stop on a failed request before any
    // has: the program has let go of the old server once the stream is
    // down, MIDI wants reopening and the audio side says there is no
    // server (until then a new client of this process would be refused).
    zr::AudioDevice& audio = app->getAudioDevice();
    ASSERT_NE(app->getMidiDevice(), nullptr);
    ASSERT_TRUE(framesUntil([&] {
        return !audio.isRunning() && app->getMidiDevice()->needsReopen() &&
               audio.getDriverStatus() == "No JACK server is running";
    })) << "the stream notices: running " << audio.isRunning() << ", MIDI to reopen "
        << app->getMidiDevice()->needsReopen() << ", status \"" << audio.getDriverStatus() << "\"";
    // With no server the program keeps framing, retrying now and then.
    for (int i = 0; i < 3; ++i) {
        gNow += 2'100'000'000;
        app->standaloneFrame();
    }
    EXPECT_FALSE(audio.isRunning());
    EXPECT_TRUE(app->getMidiDevice()->needsReopen());

    ASSERT_TRUE(server.start());
    ASSERT_TRUE(framesUntil([&] {
        return app->getAudioDevice().isRunning() && !app->getMidiDevice()->needsReopen();
    })) << "audio and MIDI reopen on the new server";
    connectPlayer();
    const int64_t latency = playNote();
    EXPECT_GE(latency, 0) << "notes reach the instrument again: " << noteFailure;
    expectWithinTwoPeriods(latency, 256);
}

// The server stops and is back while the program still closes its client
// of the old one (held inside libjack for 1.5 s): no frame waits for that
// close, and sound and notes come back on the new server.
TEST_F(StandaloneJack, AServerBackWhileTheOldClientIsStillClosingIsFollowedAndNoFrameWaits) {
    startProgram();
    zrtest::CloseHold hold(configHome.path());
    const std::string env = hold.env();
    setenv("ZRTEST_JACK_CLOSE_HOLD", env.substr(env.find('=') + 1).c_str(), 1);
    zr::AudioDevice& audio = app->getAudioDevice();
    double longestFrame = 0.0;
    auto timedFramesUntil = [&](auto&& done) {
        return zrtest::eventually([&] {
            gNow += 2'100'000'000;
            const auto start = std::chrono::steady_clock::now();
            app->standaloneFrame();
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            longestFrame = std::max(longestFrame, took.count());
            return done();
        });
    };

    hold.arm(1500);
    server.stop();
    ASSERT_TRUE(timedFramesUntil([&] { return hold.taken() == 1 && !audio.isRunning(); }))
        << "the program closes its client of the stopped server";
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(timedFramesUntil([&] { return audio.isRunning() && !app->getMidiDevice()->needsReopen(); }))
        << "audio and MIDI reopen on the new server";
    unsetenv("ZRTEST_JACK_CLOSE_HOLD");
    EXPECT_LT(longestFrame, 0.1) << "seconds of the longest frame";
    connectPlayer();
    const int64_t latency = playNote();
    EXPECT_GE(latency, 0) << "notes reach the instrument again: " << noteFailure;
    expectWithinTwoPeriods(latency, 256);
}

TEST_F(StandaloneJack, ANewServerPeriodWhilePlayingRunsInTheStreamAsItIs) {
    startProgram();
    const uint32_t prepared = app->getInstance()->setup.maxBlockFrames;
    ASSERT_GE(prepared, 512u) << "ready for longer periods";
    connectPlayer();
    ASSERT_GE(playNote(), 0) << noteFailure;

    // The period changes through a client of our own: the jack_bufsize
    // tool's client name is the same in every process, and two of them on
    // parallel test servers at once take each other's socket.
    jack_client_t* changer = zrtest::openTestClient("bufsize");
    ASSERT_NE(changer, nullptr);
    const int changed = jack_set_buffer_size(changer, 512);
    zrtest::closeTestClient(changer);
    ASSERT_EQ(changed, 0) << "the server takes the new period";
    ASSERT_TRUE(framesUntil([&] { return app->getAudioDevice().getStreamParameters().bufferFrames == 512u; }))
        << "the stream says the new period";
    EXPECT_TRUE(app->getAudioDevice().isRunning());
    EXPECT_EQ(app->getInstance()->setup.maxBlockFrames, prepared) << "the instrument is not prepared again";

    // A fresh recorder hears the next note within two new periods.
    connectPlayer();
    const int64_t latency = playNote();
    EXPECT_GE(latency, 0);
    expectWithinTwoPeriods(latency, 512);
}

} // namespace
} // namespace zra

namespace zra {
namespace {

using zrtest::ClientOrder;
using zrtest::kFewFrames;
using zrtest::kQuietFrames;
using zrtest::kSilent;
using zrtest::kSounding;
using zrtest::probeOffsets;
// The short notes' take, long enough for a dozen changes of order.
constexpr uint32_t kFlipTakeFrames = 128 * 1024;

constexpr ClientOrder kOrders[] = {ClientOrder::PlayerFirst, ClientOrder::RecorderFirst, ClientOrder::InputAfterSound,
                                   ClientOrder::InputBeforeSound, ClientOrder::PlayerAfterSound};

// A player that runs after the program can only be heard a period later,
// as by any synthesizer on the server.
int64_t periodsLate(ClientOrder order, uint32_t period) {
    return order == ClientOrder::PlayerAfterSound ? period : 0;
}

class StandaloneNoteTiming : public StandaloneJack, public ::testing::WithParamInterface<unsigned> {
protected:
    unsigned periodFrames() const override { return GetParam(); }

    // The test's clients around the program, joined in `order`.
    bool joinInOrder(ClientOrder order) {
        if (!timing) timing = std::make_unique<zrtest::NoteTiming>();
        if (!timing->isOpen()) return false;
        const std::string midiIn = timing->programPort(JACK_DEFAULT_MIDI_TYPE, JackPortIsInput);
        const std::string out = timing->programPort(JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
        return !midiIn.empty() && !out.empty() && timing->join(order, midiIn, out);
    }
    // Frames from the note-on to the first sound, after silence; below 0
    // when it was not heard.
    int64_t probe(uint32_t offset, uint32_t length, uint8_t key) { return timing->latency(offset, length, key); }
};

TEST_P(StandaloneNoteTiming, ANoteSoundsInThePeriodItWasPlayedInAtItsOffsetWhateverOrderTheServerRunsTheClientsIn) {
    startProgram();
    const uint32_t period = GetParam();
    for (ClientOrder order : kOrders) {
        SCOPED_TRACE(zrtest::clientOrderName(order));
        ASSERT_TRUE(joinInOrder(order));
        // A new join is used from a later period on.
        ASSERT_TRUE(zrtest::eventually([&] { return probe(0, period / 2, 60) >= 0; })) << "a first note sounds";
        EXPECT_LT(timing->lastPeak(), kSilent) << "silence before each note";
        std::vector<int64_t> latencies;
        for (uint32_t offset : probeOffsets(period)) latencies.push_back(probe(offset, period / 2, 60));
        const int64_t late = periodsLate(order, period);
        for (size_t i = 0; i < latencies.size(); ++i) {
            SCOPED_TRACE("offset " + std::to_string(probeOffsets(period)[i]));
            EXPECT_GE(latencies[i], late) << "never before the note";
            EXPECT_LE(latencies[i], late + kFewFrames) << "in the period it was played in, at its offset";
            EXPECT_LE(std::abs(latencies[i] - latencies[0]), 1) << "the same in every probe";
        }
    }
}

// Short notes across the ends of periods while the server's order of the
// clients around the program changes again and again: every note ends.
TEST_P(StandaloneNoteTiming, ANoteShorterThanAPeriodAcrossAnOrderFlipIsNeverHeld) {
    startProgram();
    const uint32_t period = GetParam();
    ASSERT_TRUE(joinInOrder(ClientOrder::PlayerFirst));
    ASSERT_TRUE(zrtest::eventually([&] { return probe(0, period / 2, 60) >= 0; })) << "a first note sounds";
    // The order client runs after the program's sound, then not at all,
    // then before the program, then not, and so on, while the notes play.
    const zrtest::FlipTake take = timing->flipTake(kFlipTakeFrames);
    ASSERT_TRUE(take.ended) << take.report;
    EXPECT_GE(take.flips, 12) << "the order changed often while the notes played";
    EXPECT_TRUE(take.quiet) << "no note is left sounding: " << take.report;
}

INSTANTIATE_TEST_SUITE_P(Periods, StandaloneNoteTiming, ::testing::Values(64u, 128u, 256u),
                         [](const ::testing::TestParamInfo<unsigned>& info) {
                             return std::to_string(info.param) + "frames";
                         });

} // namespace
} // namespace zra

namespace zra {
namespace {

// A sound system other than JACK, whose blocks the test plays: the MIDI
// device then opens a JACK client of its own.
class ElsewhereDriver : public zr::AudioDriver {
public:
    zr::AudioAPIName api() const override { return {"Elsewhere", zr::kAudioApiJack}; }
    void enumerate(std::vector<zr::AudioDeviceInfo>& devices, bool) override {
        zr::AudioDeviceInfo card;
        card.id = 3;
        card.name = "card";
        card.outputChannels = 2;
        card.isDefaultOutput = true;
        card.sampleRates = {48000};
        card.preferredSampleRate = 48000;
        devices.push_back(card);
    }
    bool open(zr::AudioDriverStream& stream) override {
        stream.sampleRate = 48000;
        stream.bufferFrames = kFrames;
        return opened = true;
    }
    bool start() override { return running = opened.load(); }
    void stop() override { running = false; }
    void close() override { opened = false; running = false; }
    bool isOpen() const override { return opened; }
    bool isRunning() const override { return running; }
    bool hasFailed() const override { return false; }
    void* workgroup() const override { return nullptr; }
    void setWatcher(zr::AudioDeviceWatcher*) override {}
    char const* statusText() const override { return ""; }

    static constexpr unsigned kFrames = 256;
    std::atomic<bool> opened{false}, running{false};
};

// The MIDI input on a client of its own, which the server stops running
// (the test's shim holds its process thread) while the sound plays: the
// program says so, opens it again, and the new client runs.
TEST_F(StandaloneJack, AMidiInputOfItsOwnThatTheServerStopsRunningIsSaidAndOpenedAgain) {
    app->getAudioDevice().initialize(zr::audio_api_select::kDefaultOutput, new ElsewhereDriver);
    zrtest::ProcessStall stall(configHome.path(), std::string(thisPlugin().descriptor().name) + " MIDI");
    stall.applyHere();
    startProgram();
    // The stream counts as running from the moment it starts to prepare
    // the instance; the device round is over once it is prepared.
    ASSERT_TRUE(zrtest::eventually([&] { return app->devicesIdle(); }));
    ASSERT_TRUE(app->getMidiDevice()->isInputOpen()) << "a client of its own opens";
    zr::MidiDevice& midi = *app->getMidiDevice();
    const uint32_t before = midi.inputCycles();
    ASSERT_TRUE(zrtest::eventually([&] { return midi.inputCycles() != before; })) << "and runs";

    stall.arm();
    ASSERT_TRUE(zrtest::eventually([&] { return stall.taken() == 1; })) << "the shim stopped the MIDI client";
    std::vector<float> left(ElsewhereDriver::kFrames), right(ElsewhereDriver::kFrames);
    zr::BufferView<float> block;
    block.channels[0] = left.data();
    block.channels[1] = right.data();
    block.numChannels = 2;
    block.numFrames = ElsewhereDriver::kFrames;
    const zr::BufferView<const float> noInput;
    // Three seconds of sound without a cycle of the MIDI client.
    for (unsigned played = 0; played < 3 * 48000; played += ElsewhereDriver::kFrames)
        app->standaloneAudioCallback(noInput, block);
    std::vector<std::string> notices;
    ASSERT_TRUE(framesUntil([&] {
        for (std::string& notice : app->takeDeviceNotices()) notices.push_back(notice);
        return !notices.empty();
    }));
    EXPECT_EQ(notices, std::vector<std::string>{"The MIDI input had stopped; it was opened again"});
    EXPECT_TRUE(midi.isInputOpen());
    const uint32_t reopened = midi.inputCycles();
    EXPECT_TRUE(zrtest::eventually([&] { return midi.inputCycles() != reopened; })) << "the new client runs";
    EXPECT_EQ(stall.taken(), 1);
}

} // namespace
} // namespace zra
