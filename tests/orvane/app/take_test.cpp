/*
 * Plays a phrase into the running program over JACK and compares the recording, sample by sample,
 * with an offline render of the same events. The render comes first and gives the frame where
 * sound should begin; the take's first sound minus that frame is the latency, and both channels
 * are compared shifted by it. The events sent are those read back from a MIDI file, so writing and
 * reading the file are tested on the way.
 */
#include "app_session.h"
#include "offline_render.h"
#include "support/temp_path.h"
#include "x_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// orvane-app as a user runs it: its own process on an X server, sound and
// notes through a real JACK server, a Standard MIDI File played into it.

namespace orvane::e2e {
namespace {

// Multiplied before dividing, in whole numbers: 76800 frames, 1.6 s at 48 kHz.
constexpr uint32_t kTakeFrames = 48000 * 8 / 5; // the phrase, its lead and a release tail
constexpr float kWithin = 1e-5f;               // -100 dBFS

// The floor keeps log10() away from zero; two identical channels print as -240 dBFS.
float dbfs(float v) { return 20.0f * std::log10(std::max(v, 1e-12f)); }

class OrvaneAppTake : public ::testing::Test {
protected:
    // A fatal failure in SetUp() keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(detached::test::XServer::shared().isRunning()) << "Xvfb did not start"; }
};

TEST_F(OrvaneAppTake, APhrasePlayedFromAMidiFileMatchesTheOfflineRenderAfterAFixedLatency) {
    const std::vector<TimedMidi> written = phraseWithProgramChange(3);
    const StereoRender offline = renderOffline(written, kTakeFrames, 256, AppSession::kIdleLead);
    ASSERT_EQ(offline.left.size(), kTakeFrames);
    const long renderStart = firstSound(offline.left);
    ASSERT_GE(renderStart, 0) << "the offline render sounds";

    AppSession session("take");
    ASSERT_FALSE(session.home.path().empty());
    // A machine where jackd cannot start skips the test; every later step that goes wrong fails
    // it.
    if (!session.startServer()) GTEST_SKIP() << "jackd could not be started";
    ASSERT_TRUE(session.startApp());
    ASSERT_TRUE(session.joinTake()) << session.app->log();
    ASSERT_TRUE(session.waitUntilIdle());

    const std::string file = session.home.path() + "/phrase.mid";
    ASSERT_TRUE(writeMidiFile(file, written));
    const std::vector<TimedMidi> events = readMidiFile(file);
    ASSERT_EQ(events.size(), written.size()) << "the file reads back whole";
    // Longer than the render by more than any latency the test allows.
    ASSERT_TRUE(session.record(events, kTakeFrames + 2048)) << "the take ended";
    EXPECT_EQ(session.take->xruns(), 0) << "freewheeling, no client misses a cycle";
    ASSERT_EQ(session.app->stop(), 0) << session.app->log();
    const std::vector<float>& left = session.take->channel(0);
    const std::vector<float>& right = session.take->channel(1);
    ASSERT_TRUE(writeWav(session.home.path() + "/take.wav", left, right));

    const long takeStart = firstSound(left);
    // Checked before the subtraction, since a silent take has no first frame to measure from.
    ASSERT_GE(takeStart, 0) << "the take sounds";
    const long latency = takeStart - renderStart;
    EXPECT_EQ(latency, 256) << "notes sound one period after the frame they were sent at";
    ASSERT_GE(latency, 0);
    // A latency other than 256 has already failed the test, but up to 2048 the channels are still
    // compared: the 76800 rendered frames, shifted, fit in the 78848 recorded.
    ASSERT_LE(latency, 2048);
    const float leftDiff = largestDifference(left, offline.left, latency);
    const float rightDiff = largestDifference(right, offline.right, latency);
    // Both pairs are written only on a mismatch, outside the session's home, so they can be
    // listened to side by side.
    if (leftDiff > kWithin || rightDiff > kWithin) {
        writeWav(zr::test::tempPath("orvane-take.wav"), left, right);
        writeWav(zr::test::tempPath("orvane-offline.wav"), offline.left, offline.right);
    }
    EXPECT_LE(leftDiff, kWithin) << "left channel, " << dbfs(leftDiff) << " dBFS";
    EXPECT_LE(rightDiff, kWithin) << "right channel, " << dbfs(rightDiff) << " dBFS";
}

} // namespace
} // namespace orvane::e2e
