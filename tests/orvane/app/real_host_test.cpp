#include "app_process.h"
#include "app_session.h"
#include "offline_render.h"
#include "support/temp_path.h"
#include "take_client.h"
#include "zra/core/plugin_descriptor.h"
#include "x_server.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

// The VST 3 bundle in a real host without a display: Ardour's Lua session
// program joins the test's JACK server, makes a session with a MIDI track,
// inserts the instrument by name, plays the phrase the test's client sends
// (matching the plug-in instance rendering offline once the host's fixed
// delay is aligned), sets a parameter and saves; a second run loads the
// session and reads the parameter back.

namespace orvane::e2e {
namespace {

const char* const kArdourLua = "/usr/bin/ardour7-lua";
const char* const kScanner = "/usr/lib/ardour7/ardour-vst3-scanner";
constexpr uint32_t kTakeFrames = 48000 * 8 / 5; // the phrase, its lead and a release tail
constexpr float kWithin = 1e-5f;               // -100 dBFS

// The start of a session program's script: a new session in the folder
// the environment names, with a MIDI track "Orv" carrying the instrument
// (`track`, `proc`); the script's steps follow inside the protected call
// and kScriptEnd closes it, printing what failed.
const char* const kScriptStart = R"(AudioEngine:set_backend("JACK", os.getenv("E2E_CLIENT"), "")
local function say(text) io.stdout:write(text .. "\n"); io.stdout:flush() end
local ok, err = pcall(function()
  assert(create_session(os.getenv("E2E_SESSION"), "e2e", 48000), "no session")
  local info = ARDOUR.LuaAPI.new_plugin_info("KQ-Orvane", ARDOUR.PluginType.VST3)
  assert(not info:isnil(), "KQ-Orvane not found as a VST 3")
  local tracks = Session:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1),
      ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2), true, info, nil, nil, 1, "Orv",
      ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
  local track = tracks:front()
  local proc = track:nth_plugin(0)
  assert(not proc:isnil(), "no instrument on the track")
)";
const char* const kScriptEnd = R"(end)
if not ok then say("failed: " .. tostring(err)) end
)";

// Every step prints what the test checks. The test joins the track's ports
// itself.
const std::string kScript = std::string(kScriptStart) + R"(  say("inserted " .. proc:display_name())
  say(string.format("fader %.4f", track:gain_control():get_value()))
  local plugin = proc:to_insert():plugin(0)
  local range = -1
  for i = 0, plugin:parameter_count() - 1 do
    if plugin:parameter_label(i) == "Filter Range" then range = i end
  end
  assert(range >= 0, "no Filter Range parameter")
  track:monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)
  Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
  say("rolling")
  -- Until the test has its take (bounded: 30 s).
  for _ = 1, 1500 do
    local done = io.open(os.getenv("E2E_TAKE_DONE"), "r")
    if done then done:close(); break end
    ARDOUR.LuaAPI.usleep(20000)
  end
  Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
  say("stopped")
  assert(ARDOUR.LuaAPI.set_processor_param(proc, range, 0.7), "the parameter was not set")
  assert(Session:save_state("", false, false, false, false, false) == 0, "the session was not saved")
  say("saved")
)" + kScriptEnd;

// A second run of the session program loads the saved session (restarting
// the engine inside one run crashes Ardour 7.3 now and then, in its own
// graph threads) and reads the parameter back.
const char* const kReloadScript = R"(AudioEngine:set_backend("JACK", os.getenv("E2E_CLIENT"), "")
local function say(text) io.stdout:write(text .. "\n"); io.stdout:flush() end
local ok, err = pcall(function()
  assert(load_session(os.getenv("E2E_SESSION"), "e2e"), "the session did not load")
  local proc = Session:route_by_name("Orv"):nth_plugin(0)
  assert(not proc:isnil(), "the instrument is gone after loading")
  local plugin = proc:to_insert():plugin(0)
  for i = 0, plugin:parameter_count() - 1 do
    if plugin:parameter_label(i) == "Filter Range" then
      say(string.format("reloaded %.4f", ARDOUR.LuaAPI.get_processor_param(proc, i)))
    end
  end
end)
if not ok then say("failed: " .. tostring(err)) end
)";

// Ardour opens a JACK client of a fixed name ("ardourprobe") as it starts,
// and libjack names a client's socket after the client and the user alone,
// on every server: two session programs starting at once, each on a server
// of its own, take each other's socket, and a server reads requests that
// were not meant for it. Our session programs start one at a time on the
// machine: each holds this lock until it has said its first line, when
// its engine runs and the probe is closed.
class ArdourStart {
public:
    ArdourStart() {
        const std::string path = "/tmp/zrtest-ardour-start-" + std::to_string(getuid()) + ".lock";
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // Bounded (2 min): another start holds it until its first line.
        for (int i = 0; fd >= 0 && i < 2400 && !held; ++i) {
            held = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~ArdourStart() { done(); }
    ArdourStart(const ArdourStart&) = delete;
    ArdourStart& operator=(const ArdourStart&) = delete;

    bool isHeld() const { return held; }
    void done() {
        if (fd >= 0) ::close(fd);
        fd = -1;
        held = false;
    }

private:
    int fd = -1;
    bool held = false;
};

// Ardour's main and auto-connect threads make JACK requests at once, which
// libjack sends in pieces without a lock: on a busy machine the pieces mix,
// jackd drops the host's client and its track's ports go with it. The
// session program runs with its requests taken in turn
// (peers/jack_requests_in_turn.cpp); the bundle makes none.
const std::string kRequestsInTurn = std::string("LD_PRELOAD=") + ZRTEST_JACK_REQUESTS_IN_TURN_LIB;

// The bundle where the session program looks for it, the scanner's cache
// of it (the session program does not scan by itself) and the JACK server;
// false when the server could not be started.
bool installBundle(AppSession& session) {
    const std::string home = session.home.path();
    std::filesystem::create_directories(home + "/.vst3");
    std::filesystem::create_directory_symlink(ORVANE_VST3_BUNDLE, home + "/.vst3/KQ-Orvane.vst3");
    if (!session.startServer()) return false;
    if (std::filesystem::exists(kScanner)) {
        AppProcess scan({kScanner, "-f", home + "/.vst3/KQ-Orvane.vst3"},
                        {"HOME=" + home, "LD_LIBRARY_PATH=/usr/lib/ardour7"}, home + "/scan.log");
        EXPECT_EQ(scan.waitExit(60), 0) << scan.log();
    }
    return true;
}

TEST(OrvaneRealHost, ArdourPlaysTheBundleByNameAndKeepsAParameterThroughSaveAndLoad) {
    if (!std::filesystem::exists(kArdourLua)) GTEST_SKIP() << "ardour7-lua is not installed (Debian's ardour)";
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a sanitizer build of the bundle needs the sanitizer runtime in the host";
#endif
    ASSERT_TRUE(detached::test::XServer::shared().isRunning()) << "Xvfb did not start";
    AppSession session("host");
    ASSERT_FALSE(session.home.path().empty());
    const std::string home = session.home.path();
    if (!installBundle(session)) GTEST_SKIP() << "jackd could not be started";

    session.take = std::make_unique<TakeClient>();
    ASSERT_TRUE(session.take->isOpen());
    std::ofstream(home + "/e2e.lua") << kScript;
    // libjack names a client's socket after the client alone, on every
    // server: each run takes a name of its own.
    const std::string client = "E2E_CLIENT=orvane_e2e_host_" + std::to_string(getpid());
    ArdourStart start;
    ASSERT_TRUE(start.isHeld()) << "another session program kept the start to itself";
    AppProcess host({kArdourLua, home + "/e2e.lua"},
                    {"HOME=" + home, client, "E2E_SESSION=" + home + "/session", "E2E_TAKE_DONE=" + home + "/take-done",
                     kRequestsInTurn},
                    home + "/host.log");
    ASSERT_TRUE(host.waitForOutput("inserted", 90)) << host.log();
    start.done();
    session.portsSeenFrame = session.take->frameNow();
    ASSERT_TRUE(host.waitForOutput("rolling", 90)) << host.log();
    EXPECT_NE(host.log().find("inserted KQ-Orvane"), std::string::npos) << host.log();
    EXPECT_NE(host.log().find("fader 1.0000"), std::string::npos) << "the track's fader at 0 dB: " << host.log();
    // The track's MIDI input joins our player, its two outputs our recorder.
    const std::vector<std::string> midiIn =
        session.take->foreignPorts(JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, "Orv/midi_in 1");
    std::vector<std::string> outs;
    for (const char* side : {"Orv/audio_out 1", "Orv/audio_out 2"}) {
        const std::vector<std::string> found = session.take->foreignPorts(JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, side);
        if (!found.empty()) outs.push_back(found[0]);
    }
    ASSERT_EQ(midiIn.size(), 1u) << host.log();
    ASSERT_TRUE(session.take->connectTo(midiIn[0], outs));

    // The instance has been quiet since it was inserted; the offline
    // render starts from the same quiet lead.
    ASSERT_TRUE(session.waitUntilIdle());
    // The phrase without its program change: a VST 3 plug-in takes programs
    // through its parameters, and what becomes of a MIDI one is the host's
    // affair.
    std::vector<TimedMidi> phrase = phraseWithProgramChange(0);
    phrase.erase(phrase.begin());
    // Freewheeling, the server waits for the host's graph each cycle: no
    // cycle is missed, however busy the machine.
    ASSERT_TRUE(session.record(phrase, kTakeFrames + 2048)) << "the take ended";
    std::ofstream(home + "/take-done") << "done\n";
    EXPECT_EQ(session.take->xruns(), 0);
    const std::vector<float>& left = session.take->channel(0);
    const std::vector<float>& right = session.take->channel(1);

    // The track's fader at 0 dB and its stereo panner centred pass the
    // instrument's two outputs unchanged; the host delays the notes by a
    // fixed amount (one period and 16 frames on Ardour 7.3), which the
    // comparison aligns.
    const StereoRender offline = renderOffline(phrase, kTakeFrames, 256, AppSession::kIdleLead);
    const long renderStart = firstSound(offline.left);
    const long takeStart = firstSound(left);
    ASSERT_GE(renderStart, 0);
    ASSERT_GE(takeStart, 0) << "the track plays the phrase: " << host.log();
    const long latency = takeStart - renderStart;
    EXPECT_GE(latency, 256) << "no sooner than one period after the frame the notes were sent at";
    ASSERT_LE(latency, 2048);
    const float leftDiff = largestDifference(left, offline.left, latency);
    const float rightDiff = largestDifference(right, offline.right, latency);
    if (leftDiff > kWithin || rightDiff > kWithin) {
        writeWav(zr::test::tempPath("orvane-host-take.wav"), left, right);
        writeWav(zr::test::tempPath("orvane-host-offline.wav"), offline.left, offline.right);
    }
    EXPECT_LE(leftDiff, kWithin) << "left channel, " << 20.0 * std::log10(std::max(leftDiff, 1e-12f))
                                 << " dBFS after " << latency << " frames";
    EXPECT_LE(rightDiff, kWithin) << "right channel, " << 20.0 * std::log10(std::max(rightDiff, 1e-12f))
                                  << " dBFS after " << latency << " frames";

    ASSERT_TRUE(host.waitForOutput("saved", 60)) << "ended with " << host.waitExit(1) << "\n" << host.log();
    EXPECT_EQ(host.log().find("failed:"), std::string::npos) << host.log();
    // The session program's exit after its session is its own affair.
    host.waitExit(3);
    host.stop();

    std::ofstream(home + "/reload.lua") << kReloadScript;
    ArdourStart reloadStart;
    ASSERT_TRUE(reloadStart.isHeld()) << "another session program kept the start to itself";
    AppProcess reload({kArdourLua, home + "/reload.lua"},
                      {"HOME=" + home, client, "E2E_SESSION=" + home + "/session", kRequestsInTurn},
                      home + "/reload.log");
    ASSERT_TRUE(reload.waitForOutput("reloaded", 60)) << "ended with " << reload.waitExit(1) << "\n" << reload.log();
    reloadStart.done();
    EXPECT_NE(reload.log().find("reloaded 0.7000"), std::string::npos) << reload.log();
    reload.waitExit(3);
    reload.stop();
}

// Each factory program loaded the way the host loads a preset: the host must
// come back from every load (it waited on itself when the plug-in asked for
// a rescan inside the load), find each program by its name and, once the
// plug-in's timer has asked for the rescan, show the program's values.
const std::string kProgramsScript = std::string(kScriptStart) + R"lua(  local plugin = proc:to_insert():plugin(0)
  local range = -1
  for i = 0, plugin:parameter_count() - 1 do
    if plugin:parameter_label(i) == "Filter Range" then range = i end
  end
  assert(range >= 0, "no Filter Range parameter")
  -- The host names programs by the class and the program's index.
  local first = plugin:preset_by_label("01 Clarinet (Кларнет)")
  assert(first, "no program named 01 Clarinet (Кларнет)")
  local prefix = string.sub(first.uri, 1, -5)
  for p = 0, 15 do
    local preset = plugin:preset_by_uri(prefix .. string.format("%04d", p))
    assert(preset, "no program " .. p)
    assert(plugin:load_preset(preset), "program " .. p .. " did not load")
    say("loaded " .. p .. " " .. preset.label)
    -- A few of the plug-in's 33 ms timer ticks.
    ARDOUR.LuaAPI.usleep(200000)
    say(string.format("value %d %.4f", p, ARDOUR.LuaAPI.get_processor_param(proc, range)))
  end
  say("done")
)lua" + kScriptEnd;

TEST(OrvaneRealHost, ArdourLoadsEachFactoryProgramAndReadsItsValuesBack) {
    if (!std::filesystem::exists(kArdourLua)) GTEST_SKIP() << "ardour7-lua is not installed (Debian's ardour)";
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a sanitizer build of the bundle needs the sanitizer runtime in the host";
#endif
    AppSession session("programs");
    ASSERT_FALSE(session.home.path().empty());
    const std::string home = session.home.path();
    if (!installBundle(session)) GTEST_SKIP() << "jackd could not be started";
    std::ofstream(home + "/programs.lua") << kProgramsScript;
    const std::string client = "E2E_CLIENT=orvane_e2e_programs_" + std::to_string(getpid());
    ArdourStart start;
    ASSERT_TRUE(start.isHeld()) << "another session program kept the start to itself";
    AppProcess host({kArdourLua, home + "/programs.lua"},
                    {"HOME=" + home, client, "E2E_SESSION=" + home + "/session", kRequestsInTurn},
                    home + "/host.log");
    host.waitForOutput("loaded", 120);
    start.done();
    ASSERT_TRUE(host.waitForOutput("done", 120)) << "ended with " << host.waitExit(1) << "\n" << host.log();
    const std::string log = host.log();
    EXPECT_EQ(log.find("failed:"), std::string::npos) << log;
    const zra::PluginDescriptor& d = zra::pluginDescriptor();
    int range = -1;
    for (int i = 0; i < d.numParams; ++i)
        if (std::string(d.params[i].name) == "Filter Range") range = i;
    ASSERT_GE(range, 0);
    ASSERT_EQ(d.numPresets, 16);
    for (int p = 0; p < 16; ++p) {
        SCOPED_TRACE(d.presets[p].name);
        EXPECT_NE(log.find("loaded " + std::to_string(p) + " " + d.presets[p].name + "\n"), std::string::npos)
            << "the program's name reaches the host as it is";
        char want[64];
        // The range runs from 0 to 1, so its normalized value is its plain one.
        std::snprintf(want, sizeof(want), "value %d %.4f\n", p, double(d.presets[p].values[range]));
        EXPECT_NE(log.find(want), std::string::npos) << want << log;
    }
    host.waitExit(3);
    host.stop();
}

} // namespace
} // namespace orvane::e2e
