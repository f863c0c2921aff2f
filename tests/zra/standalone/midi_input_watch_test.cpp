/*
 * Plays simulated blocks of sound into a MidiInputWatch and checks in which block it reports an
 * open input whose cycle count stands still. Each case passes one watch and one cycle counter
 * through successive calls, so every step starts from the state the step before left behind.
 */
#include "zra/formats/standalone/midi_input_watch.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace zr {
namespace {

constexpr uint32_t kRate = 48000;
constexpr uint32_t kBlock = 256;

// Blocks of sound until the watch tells, with the input's cycles moving by
// `step` each block: the frames played by then, or 0 when it never told
// within `limitSeconds`.
uint64_t framesUntilTold(MidiInputWatch& watch, uint32_t& cycles, uint32_t step, bool open, int limitSeconds = 10) {
    for (uint64_t played = 0; played < uint64_t(limitSeconds) * kRate;) {
        cycles += step;
        played += kBlock;
        if (watch.onBlock(kBlock, kRate, cycles, open)) return played;
    }
    return 0;
}

TEST(MidiInputWatch, TellsOnceWhenAnOpenInputHasNotRunForTwoSecondsOfSound) {
    MidiInputWatch watch;
    uint32_t cycles = 7;
    EXPECT_EQ(framesUntilTold(watch, cycles, 1, true), 0u) << "an input that runs";
    EXPECT_EQ(framesUntilTold(watch, cycles, 0, false), 0u) << "no input open";
    const uint64_t told = framesUntilTold(watch, cycles, 0, true);
    EXPECT_GE(told, uint64_t(MidiInputWatch::kStallSeconds) * kRate);
    // A report can only fall at the end of a 256-frame block, so the bound leaves less than two
    // blocks of slack past the limit.
    EXPECT_LT(told, uint64_t(MidiInputWatch::kStallSeconds) * kRate + 2 * kBlock);
    EXPECT_EQ(framesUntilTold(watch, cycles, 0, true), 0u) << "the same stall is told once";
}

TEST(MidiInputWatch, AnInputThatRanOrClosedSinceIsWatchedAfresh) {
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "it ran again" : "it was closed");
        MidiInputWatch watch;
        uint32_t cycles = 0;
        ASSERT_GT(framesUntilTold(watch, cycles, 0, true), 0u);
        // One moved cycle, or one block with the input closed, must be enough to end the stall
        // already told.
        cycles += open ? 1 : 0;
        EXPECT_FALSE(watch.onBlock(kBlock, kRate, cycles, open));
        EXPECT_GT(framesUntilTold(watch, cycles, 0, true), 0u) << "a new stall is told again";
    }
}

} // namespace
} // namespace zr
