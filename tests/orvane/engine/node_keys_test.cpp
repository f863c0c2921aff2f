/*
 * Runs the keys node without the rest of the engine and reads the key and gate it writes for each
 * sample. Note events change a list of held keys, of which the highest sounds, and the gate is 3.5
 * while a key is held and 0 otherwise. After each fall the gate stays low for at least 144
 * samples, so that a new press is seen as a new rise. Held keys and the hold counter carry over
 * from one run to the next, while buffer positions start again at 0.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine_fixture.h"

namespace {

using orvane::test::EngineHost;

// Runs the keys node alone over one block, as the graph does.
class KeysNode : public ::testing::Test {
protected:
    // Sets by hand what the node reads, since the processor's own process call is bypassed. The
    // node writes frames * factor samples, because it works at the oversampled rate. Events are
    // cleared so that a second run in the same test does not replay them.
    void run(uint32_t frames, uint32_t factor = 1) {
        zra::ProcessContext& ctx = host.ctx;
        ctx.events = host.events.data();
        ctx.numEvents = static_cast<uint32_t>(host.events.size());
        d.context = &ctx;
        d.blockFrames = frames;
        d.runFactor = factor;
        d.nodeKeys(0, frames * factor);
        d.context = nullptr;
        host.events.clear();
    }
    int key(uint32_t i) const { return d.keyBuf[i]; }
    double gate(uint32_t i) const { return d.gateBuf[i]; }

    EngineHost host;
    // Must stay below host: members are initialised in order of declaration, and this reference is
    // taken from it.
    orvane::OrvaneDSP::Impl& d = host.d;
};

TEST_F(KeysNode, AfterResetTheKeyIsMiddleCAndTheGateLow) {
    run(64);
    for (uint32_t i = 0; i < 64; ++i) {
        EXPECT_EQ(key(i), 60);
        EXPECT_EQ(gate(i), 0.0);
    }
    // A counter already at its limit means no wait is pending, so the first key opens the gate at
    // once. The limit is 3 ms: 0.003 * 48000 = 144.
    EXPECT_EQ(d.gateHold, d.gateHoldLimit);
    EXPECT_EQ(d.gateHoldLimit, 144u);
}

// The gate stays up for as long as any key is held. After the last release the key remains 60, so
// a sound that is still fading keeps its pitch.
TEST_F(KeysNode, LegatoChangesTheKeyWithoutTouchingTheGate) {
    host.noteOn(60, 0);
    host.noteOn(64, 10);
    host.noteOff(64, 20);
    host.noteOff(60, 30);
    run(40);
    struct Expect {
        uint32_t from, to;
        int key;
        double gate;
    };
    const Expect spans[] = {{0, 10, 60, 3.5}, {10, 20, 64, 3.5}, {20, 30, 60, 3.5}, {30, 40, 60, 0.0}};
    for (const Expect& s : spans) {
        for (uint32_t i = s.from; i < s.to; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(key(i), s.key);
            EXPECT_EQ(gate(i), s.gate);
        }
    }
}

// 60 and 62 are pressed below 64 and stay silent. Releasing 64 at sample 3 brings in 62, and
// releasing 62 at sample 4 brings in 60.
TEST_F(KeysNode, HighestHeldKeySoundsAndReleaseFallsBackToTheNextHighest) {
    host.noteOn(64, 0);
    host.noteOn(60, 1);
    host.noteOn(62, 2);
    host.noteOff(64, 3);
    host.noteOff(62, 4);
    run(6);
    const int expected[] = {64, 64, 64, 62, 60, 60};
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(key(i), expected[i]) << i;
    EXPECT_EQ(d.heldCount, 1);
}

// Without the hold, release and press would cancel within sample 50 and the gate would never be
// seen low. The key changes at once; only the gate waits, until 50 + 144 = 194.
TEST_F(KeysNode, RetriggerInTheSameSampleWaitsThreeMillisecondsWithTheGateLow) {
    host.noteOn(60, 0);
    run(100);
    host.noteOff(60, 50);
    host.noteOn(62, 50);
    run(400);
    EXPECT_EQ(gate(49), 3.5);
    for (uint32_t i = 50; i < 50 + 144; ++i) ASSERT_EQ(gate(i), 0.0) << i;
    EXPECT_EQ(gate(50 + 144), 3.5);
    EXPECT_EQ(key(50), 62);
}

// The hold is counted from the fall, not from the press: 10 + 144 = 154. Counted from the press it
// would end at 254.
TEST_F(KeysNode, KeyPressedSoonAfterAReleaseWaitsForTheRestOfTheHold) {
    host.noteOn(60, 0);
    host.noteOff(60, 10);
    host.noteOn(67, 110);  // 100 samples after the fall: 44 more to go
    run(300);
    EXPECT_EQ(gate(9), 3.5);
    EXPECT_EQ(gate(10), 0.0);
    EXPECT_EQ(gate(153), 0.0);
    EXPECT_EQ(gate(154), 3.5);
}

// MIDI lets a note-on with velocity 0 stand for a note-off. The event is built by hand because the
// noteOn helper sends full velocity.
TEST_F(KeysNode, NoteOnWithZeroVelocityReleases) {
    host.noteOn(60, 0);
    host.events.push_back({5, zra::NoteEvent::NoteOn, 60, 0, 0, 0.0f});
    run(10);
    EXPECT_EQ(gate(4), 3.5);
    EXPECT_EQ(gate(5), 0.0);
    EXPECT_EQ(d.heldCount, 0);
}

// The offset is clamped in frames first and scaled afterwards: 500 in a block of 64 becomes 63,
// and 63 * 4 = 252. Clamping after scaling would give 255.
TEST_F(KeysNode, EventPositionsAreClampedToTheBlockAndScaledByTheFactor) {
    struct Case {
        uint32_t offset;
        uint32_t frames;
        uint32_t factor;
        uint32_t sample;
    };
    const Case cases[] = {{10, 64, 1, 10}, {10, 64, 2, 20}, {500, 64, 1, 63}, {500, 64, 4, 252}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset * 10 + c.factor);
        // Clears the key still held from the previous case, so that the samples before the event
        // read 60 again.
        host.dsp.reset();
        host.noteOn(72, c.offset);
        run(c.frames, c.factor);
        EXPECT_EQ(key(c.sample - 1), 60);
        EXPECT_EQ(key(c.sample), 72);
    }
}

// The 32 keys run from 20 to 51, so 51 sounds. Key 100 would take over if it were stored.
TEST_F(KeysNode, ThirtyThirdKeyIsIgnoredAndUnknownReleasesChangeNothing) {
    for (int k = 0; k < 32; ++k) host.noteOn(20 + k, 0);
    host.noteOn(100, 1);  // 33rd: not stored, not sounding
    host.noteOff(99, 2);  // not held
    run(4);
    EXPECT_EQ(d.heldCount, 32);
    EXPECT_EQ(key(1), 51);
    EXPECT_EQ(key(3), 51);
    EXPECT_EQ(gate(3), 3.5);
}

// The key is not stored twice, so a single release would still end it. The second press forces the
// gate low for the full hold.
TEST_F(KeysNode, PressingTheHeldKeyAgainRetriggersIt) {
    host.noteOn(60, 0);
    host.noteOn(60, 10);
    run(200);
    EXPECT_EQ(d.heldCount, 1);
    EXPECT_EQ(gate(9), 3.5);
    EXPECT_EQ(gate(10), 0.0);
    EXPECT_EQ(gate(10 + 143), 0.0);
    EXPECT_EQ(gate(10 + 144), 3.5);
}

// Controller 64 is the sustain pedal in MIDI; here it neither holds a key nor opens the gate.
TEST_F(KeysNode, OtherEventKindsAreIgnored) {
    host.events.push_back({0, zra::NoteEvent::ControlChange, 64, 0, 0, 1.0f});
    host.events.push_back({0, zra::NoteEvent::PitchBend, 0, 0, 0, 1.0f});
    run(4);
    EXPECT_EQ(d.heldCount, 0);
    EXPECT_EQ(gate(3), 0.0);
}

// One sample per call is how the graph runs a node inside a loop. The position in the event list
// has to survive between calls, or the press at 2 would be applied again at later samples.
TEST_F(KeysNode, SampleBySampleCallsApplyEachEventOnce) {
    host.noteOn(64, 2);
    host.noteOff(64, 3);
    zra::ProcessContext& ctx = host.ctx;
    ctx.events = host.events.data();
    ctx.numEvents = 2;
    d.context = &ctx;
    d.blockFrames = 6;
    d.runFactor = 1;
    for (uint32_t i = 0; i < 6; ++i) d.nodeKeys(i, 1);
    const int keys[] = {60, 60, 64, 64, 64, 64};
    const double gates[] = {0, 0, 3.5, 0, 0, 0};
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(key(i), keys[i]) << i;
        EXPECT_EQ(gate(i), gates[i]) << i;
    }
    EXPECT_EQ(d.heldCount, 0);
}

} // namespace
