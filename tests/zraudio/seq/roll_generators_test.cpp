/*
 * Runs the chord progression and riff generators on fresh models and reads the result back as keys
 * grouped by start tick. The progression tests pin exact keys, so they depend on the random
 * generator giving a fixed sequence for seed 1. The riff tests share one parameter set and switch
 * stages on from there, checking key bounds, equal results for equal input, and one undo step for
 * the whole run.
 */
#include "zraudio/seq/roll_generators.h"

#include "zraudio/seq/piano_roll_model.h"
#include "zraudio/seq/roll_random.h"

#include "roll_test_notes.h"

#include <gtest/gtest.h>

#include <map>

namespace zr::seq {
namespace {

using test::loadNotes;
using test::note;

// Keys of each chord, by start, in the order they were written.
std::map<Tick, std::vector<int>> chordsByStart(const PianoRollModel& m) {
    std::map<Tick, std::vector<int>> out;
    for (const RollNote& n : m.notes)
        out[n.pos].push_back(n.key);
    return out;
}

TEST(RollChordProgression, StockWalkRepeatsEveryFourChords) {
    // Chords follow one another every chordLength ticks from the start tick, so six of 100 ticks
    // from 1000 start at 1000 through 1500.
    ChordProgressionParams p;
    p.adventurous = 0;
    p.count = 6;
    p.chordLength = 100;
    PianoRollModel m;
    toolChordProgression(m, p, 1000, m.pen);
    // Seed 1 picks walk 3: degrees 0, 3, 4, 3.
    ASSERT_EQ(RollRandom(1).next() & 7, 3u);
    // The walk wraps after four chords, so the fifth is degree 0 again. The last key in each list
    // is the bass, an octave below the root: 48 gives 36.
    const std::map<Tick, std::vector<int>> expected = {
        {1000, {48, 52, 55, 36}}, {1100, {53, 57, 60, 41}}, {1200, {55, 59, 62, 43}},
        {1300, {53, 57, 60, 41}}, {1400, {48, 52, 55, 36}}, {1500, {53, 57, 60, 41}},
    };
    EXPECT_EQ(chordsByStart(m), expected);
    EXPECT_EQ(m.notes.front().len, 100);
    EXPECT_NE(m.notes.front().group, 0);
    EXPECT_NE(m.notes.front().group, m.notes.back().group);
    ASSERT_EQ(m.undoStack.size(), 1u);
    EXPECT_EQ(m.undoStack.back().name, "Chord progression");
    m.undo();
    EXPECT_TRUE(m.notes.empty());
}

TEST(RollChordProgression, Voicings) {
    struct Case {
        int voicing;
        bool bass;
        std::vector<int> keys;
    };
    // Open lifts the third by an octave, 52 to 64, but still writes it before the fifth. Octave
    // adds the root again at 60, ahead of the bass, and Stacked adds the seventh, 59.
    const Case cases[] = {
        {ChordProgressionParams::Open, false, {48, 64, 55}},
        {ChordProgressionParams::Octave, true, {48, 52, 55, 60, 36}},
        {ChordProgressionParams::Stacked, false, {48, 52, 55, 59}},
    };
    for (const Case& c : cases) {
        ChordProgressionParams p;
        p.adventurous = 0;
        p.count = 1;
        p.voicing = c.voicing;
        p.bassNote = c.bass;
        PianoRollModel m;
        toolChordProgression(m, p, 0, m.pen);
        EXPECT_EQ(chordsByStart(m)[0], c.keys) << c.voicing;
    }
}

TEST(RollChordProgression, KeysPastTheTopAreLeftOutAndSeedsRepeat) {
    ChordProgressionParams p;
    p.adventurous = 0;
    p.count = 1;
    p.key = 11;
    p.octave = 10;
    PianoRollModel m;
    toolChordProgression(m, p, 0, m.pen);
    // The root is 10 * 12 + 11 = 131, the top key. The third and fifth would lie above it and are
    // dropped, while the bass at 119 remains.
    EXPECT_EQ(chordsByStart(m)[0], (std::vector<int>{131, 119}));

    p = ChordProgressionParams();
    p.adventurous = 1;
    p.count = 16;
    PianoRollModel a, b;
    toolChordProgression(a, p, 0, a.pen);
    toolChordProgression(b, p, 0, b.pen);
    EXPECT_EQ(a.notes, b.notes);
    for (const auto& [start, keys] : chordsByStart(a)) {
        EXPECT_GE(keys.size(), 4u);
        EXPECT_LE(keys.size(), 5u);
    }
}

RiffParams riff() {
    RiffParams p;
    p.random.octave = 4;
    p.random.range = 2;
    p.random.length = 2;
    p.random.population = 0.6f;
    p.random.amounts[1] = 0.2f;
    p.random.bipolar = 1;
    p.random.levelsSeed = 18;
    p.arp.range = 1;
    p.articulate.multiply = 0.8f;
    p.articulate.useLengths = 1;
    p.quantize.swing = 0.3f;
    p.quantize.mode = QuantizeParams::LeaveDuration;
    p.limit.rangeHigh = 84;
    p.limit.scale = 0;
    return p;
}

TEST(RollRiff, PreviewStopsAtItsStage) {
    RiffParams p = riff();
    // The chord stage is on but lies past step 1, so the preview must still hold one note per
    // start. The loaded key 30 must also be gone, as the result has no key below 48.
    p.chordsOn = 1;
    p.previewUpToStep = 1;
    PianoRollModel m;
    loadNotes(m, {note(0, 10, 30)});
    toolRiff(m, p, kSixteenthTicks, m.pen);
    ASSERT_FALSE(m.notes.empty());
    std::map<Tick, int> perStart;
    for (const RollNote& n : m.notes) {
        EXPECT_GE(n.key, 48);
        EXPECT_LT(n.end(), 4 * kWholeNoteTicks + 1);
        ++perStart[n.pos];
    }
    for (const auto& [start, count] : perStart)
        EXPECT_EQ(count, 1);
}

TEST(RollRiff, ChordsOnExistingNotes) {
    RiffParams p = riff();
    p.workOnExisting = 1;
    p.chordsOn = 1;
    PianoRollModel m;
    loadNotes(m, {note(0, 10, 60), note(100, 10, 61), note(200, 10, 62)});
    toolRiff(m, p, kSixteenthTicks, m.pen);
    // 61 is outside the scale and stays a single note, while 60 and 62 get thirds stacked within C
    // major.
    EXPECT_EQ(chordsByStart(m), (std::map<Tick, std::vector<int>>{{0, {60, 64, 67}}, {100, {61}}, {200, {62, 65, 69}}}));

    // A size of nine is cut to five keys; loading again first discards the chords made above.
    p.chordSize = 9;
    loadNotes(m, {note(0, 10, 60)});
    toolRiff(m, p, kSixteenthTicks, m.pen);
    EXPECT_EQ(chordsByStart(m)[0], (std::vector<int>{60, 64, 67, 71, 74}));
}

TEST(RollRiff, WholePipelineIsOneRepeatableStep) {
    RiffParams p = riff();
    p.chordsOn = p.arpOn = p.mirrorOn = p.levelsOn = p.articulationOn = p.grooveOn = p.fitOn = 1;
    PianoRollModel a, b;
    loadNotes(a, {note(0, 10, 30)});
    loadNotes(b, {note(0, 10, 30)});
    toolRiff(a, p, kSixteenthTicks, a.pen);
    toolRiff(b, p, kSixteenthTicks, b.pen);
    EXPECT_EQ(a.notes, b.notes);
    ASSERT_FALSE(a.notes.empty());
    for (const RollNote& n : a.notes) {
        EXPECT_GE(n.key, 48);
        EXPECT_LE(n.key, 84);
    }
    ASSERT_EQ(a.undoStack.size(), 1u);
    EXPECT_EQ(a.undoStack.back().name, "Riff machine");
    a.undo();
    ASSERT_EQ(a.notes.size(), 1u);
    EXPECT_EQ(a.notes[0].key, 30);
}

} // namespace
} // namespace zr::seq
