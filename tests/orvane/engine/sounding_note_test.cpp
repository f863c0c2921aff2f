#include <gtest/gtest.h>

#include "engine_fixture.h"

// The note the processor reports as sounding after each block: the held
// key while the gate is on, else -1 (also once the voice has gone silent).

namespace {

using orvane::test::EngineHost;

TEST(SoundingNote, FollowsTheGateAndTheLastHeldKey) {
    EngineHost host;
    EXPECT_EQ(host.dsp.soundingNote(), -1) << "before any block";
    host.block(64);
    EXPECT_EQ(host.dsp.soundingNote(), -1) << "nothing held";
    host.noteOn(57);
    host.block(64);
    EXPECT_EQ(host.dsp.soundingNote(), 57);
    host.noteOn(62, 10);
    host.block(64);
    EXPECT_EQ(host.dsp.soundingNote(), 62) << "legato: the newest key";
    host.noteOff(62);
    host.block(64);
    EXPECT_EQ(host.dsp.soundingNote(), 57) << "back to the key still held";
    host.noteOff(57);
    host.render(0.05);
    EXPECT_EQ(host.dsp.soundingNote(), -1) << "gate off";
}

TEST(SoundingNote, PowerOffSilencesTheReportedNote) {
    EngineHost host;
    host.noteOn(50);
    host.block(64);
    ASSERT_EQ(host.dsp.soundingNote(), 50);
    host.set(orvane::kPower, 0.0f);
    host.render(0.5);
    EXPECT_EQ(host.dsp.soundingNote(), -1);
}

} // namespace
