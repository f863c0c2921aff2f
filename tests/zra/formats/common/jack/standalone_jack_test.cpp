#include "jack_server.h"
#include "support/runtime_fixture.h"
#include "support/scoped_config_home.h"
#include "zr/file/virtual_file_system.h"
#include "zra/formats/common/plugin_app.h"

#include <gtest/gtest.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

// The standalone program's host on a real JACK server: a test client plays
// a note into our MIDI input and records what comes out of our audio ports.

namespace zra {
namespace {

// Sends one note-on at a chosen frame of the first cycle after `armed`, then
// counts the frames it hears from our output until the first sound.
struct NotePlayer {
    jack_client_t* client = nullptr;
    jack_port_t* midiOut = nullptr;
    jack_port_t* audioIn = nullptr;
    std::atomic<bool> armed{false};
    std::atomic<bool> sent{false};
    std::atomic<bool> heard{false};
    std::atomic<int64_t> framesToSound{-1};
    std::atomic<int> quietCycles{0};
    std::atomic<float> floorPeak{0.0f};
    int64_t counted = 0;
    static constexpr uint32_t kNoteFrame = 100;

    static int process(jack_nframes_t frames, void* self) {
        auto* p = static_cast<NotePlayer*>(self);
        void* midi = jack_port_get_buffer(p->midiOut, frames);
        jack_midi_clear_buffer(midi);
        const float* in = static_cast<const float*>(jack_port_get_buffer(p->audioIn, frames));
        if (!p->armed.load()) {
            float peak = p->floorPeak.load();
            for (jack_nframes_t i = 0; i < frames; ++i) peak = std::max(peak, std::fabs(in[i]));
            p->floorPeak = peak;
            ++p->quietCycles;
            return 0;
        }
        if (!p->sent.load()) {
            const jack_midi_data_t on[3] = {0x90, 60, 120};
            jack_midi_event_write(midi, kNoteFrame, on, 3);
            p->sent = true;
            p->counted = -int64_t(kNoteFrame);
        }
        if (p->heard.load()) return 0;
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

class StandaloneJack : public zr::test::RuntimeFixture {
protected:
    void SetUp() override {
        // Naming the factory links it in, and with it its registration.
        ASSERT_EQ(zr::ApplicationFactory::getFirst(), &s_pluginAppFactory);
        if (!server.start()) GTEST_SKIP() << "jackd could not be started";
        zr::VirtualFileSystem& vfs = zr::VirtualFileSystem::instance();
        if (vfs.getFileSystems().empty()) vfs.initialize();
        RuntimeFixture::SetUp();
        zr::ProcessEnv::ms_processEnv.resourcesLoaded = false;
        app = zr::typedCast<PluginApp>(context->app);
        ASSERT_NE(app, nullptr);
    }
    void TearDown() override {
        if (player.client != nullptr) jack_client_close(player.client);
        if (initialized) context->finalize();
        if (context != nullptr) RuntimeFixture::TearDown();
        zr::ProcessEnv::ms_processEnv.resourcesLoaded = false;
        server.stop();
    }
    // Our ports of a type and direction, the test client's and the server's left out.
    std::string firstPort(const char* type, unsigned long flags) const {
        const char** ports = jack_get_ports(player.client, nullptr, type, flags);
        std::string found;
        const std::string own = std::string(jack_get_client_name(player.client)) + ":";
        for (int i = 0; ports != nullptr && ports[i] != nullptr && found.empty(); ++i) {
            const std::string name = ports[i];
            if (name.rfind("system:", 0) == 0 || name.rfind(own, 0) == 0) continue;
            found = name;
        }
        jack_free(ports);
        return found;
    }

    zr::test::ScopedConfigHome configHome;
    zrtest::JackServer server;
    PluginApp* app = nullptr;
    NotePlayer player;
    bool initialized = false;
};

TEST_F(StandaloneJack, ANoteSentToOurMidiPortSoundsFromItsFramePlusAFixedLatency) {
    context->initialize();
    initialized = true;
    ASSERT_TRUE(app->initialized()) << "the stream started on the server";
    ASSERT_TRUE(zrtest::eventually([&] { return app->getAudioDevice().isRunning(); }));

    player.client = zrtest::openTestClient("noteplayer");
    ASSERT_NE(player.client, nullptr);
    player.midiOut = jack_port_register(player.client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    player.audioIn = jack_port_register(player.client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    ASSERT_NE(player.midiOut, nullptr);
    ASSERT_NE(player.audioIn, nullptr);
    jack_set_process_callback(player.client, &NotePlayer::process, &player);
    ASSERT_EQ(jack_activate(player.client), 0);

    const std::string ourMidiIn = firstPort(JACK_DEFAULT_MIDI_TYPE, JackPortIsInput);
    const std::string ourAudioOut = firstPort(JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
    ASSERT_FALSE(ourMidiIn.empty());
    ASSERT_FALSE(ourAudioOut.empty());
    const int midiJoined = jack_connect(player.client, jack_port_name(player.midiOut), ourMidiIn.c_str());
    ASSERT_TRUE(midiJoined == 0 || midiJoined == EEXIST);
    ASSERT_EQ(jack_connect(player.client, ourAudioOut.c_str(), jack_port_name(player.audioIn)), 0);

    // A quiet stretch first: the level the instrument idles at.
    ASSERT_TRUE(zrtest::eventually([&] { return player.quietCycles.load() > 40; }));
    EXPECT_LT(player.floorPeak.load(), 1e-3f) << "silence before the note";
    player.armed = true;
    ASSERT_TRUE(zrtest::eventually([&] { return player.heard.load(); })) << "no sound after the note";
    // Our output of a cycle reaches the recorder within the same cycle; the
    // note is read at the start of our next block after it was sent.
    const int64_t latency = player.framesToSound.load();
    EXPECT_GE(latency, 0);
    RecordProperty("latency_frames", int(latency));
    EXPECT_LE(latency, 2 * 256) << "sound starts within two periods of the note's frame";
}

} // namespace
} // namespace zra
