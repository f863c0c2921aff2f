/*
 * Tests the tools that move or split notes in time: quantize, chop, arpeggiate, strum and flam.
 * Most cases are rows of before and after shapes run through checkEdit, which also verifies the
 * undo name, undo and redo. Several tools accept a pattern of notes in place of a plain grid;
 * separate tests cover the fields that shapes leave out, such as levels, ids and groups. The last
 * test runs tools repeatedly inside a gesture, where each run must restart from the original
 * notes.
 */
#include "zraudio/seq/roll_timing_tools.h"

#include "zraudio/seq/piano_roll_model.h"

#include "roll_edit_check.h"

#include <gtest/gtest.h>

namespace zr::seq {
namespace {

using test::checkEdit;
using test::EditCase;
using test::loadNotes;
using test::note;
using test::Shape;
using test::shapes;

constexpr int S = RollNote::Selected;
constexpr int Sl = RollNote::Slide;

// The defaults snap fully, catch notes at any distance from a line and add no swing, so a case
// names just what it changes.
QuantizeParams quantize(uint8_t mode, float strength = 1, float sensitivity = 1, float swing = 0) {
    QuantizeParams p;
    p.mode = mode;
    p.startStrength = strength;
    p.sensitivity = sensitivity;
    p.swing = swing;
    return p;
}

TEST(RollQuantize, TableOfQuantizing) {
    using Q = QuantizeParams;
    // Static storage lets the lambdas below use these arrays without capturing them.
    static RollNote pattern[] = {note(0, 10, 60), note(50, 10, 60), note(0, 100, 60)};
    // A note in this color is not a slot: its length sets the pattern's, here 100 ticks.
    pattern[2].color = kPatternLengthColor;
    static RollNote silent[] = {note(0, 10, 60), note(50, 10, 60)};
    // Velocity 0 marks the slot as silent, and notes that snap to it are removed.
    silent[1].vel = 0;
    // On a grid of 100, a note from 30 to 70 becomes 0 to 100. Leaving the end keeps 170 in place,
    // so a start moved from 130 to 100 gives a length of 70. Half strength covers half the way, 40
    // to 20. With sensitivity 0, 40 is too far from a line to move while 101 still snaps. Full
    // swing delays the odd line from 100 to 150, which is then nearest to 140.
    const std::vector<EditCase> cases = {
        {"start and end to the grid", {{30, 40, 60}},
         [](PianoRollModel& m) { toolQuantize(m, quantize(Q::QuantizeEnd), 100); }, {{0, 100, 60}}, "Quantize"},
        {"ties go to the earlier line", {{50, 100, 60}},
         [](PianoRollModel& m) { toolQuantize(m, quantize(Q::QuantizeEnd), 100); }, {{0, 100, 60}}, "Quantize"},
        {"leave duration", {{130, 40, 60}},
         [](PianoRollModel& m) { toolQuantize(m, quantize(Q::LeaveDuration), 100); }, {{100, 40, 60}}, "Quantize"},
        {"leave end", {{130, 40, 60}}, [](PianoRollModel& m) { toolQuantize(m, quantize(Q::LeaveEnd), 100); },
         {{100, 70, 60}}, "Quantize"},
        {"quantize duration", {{130, 140, 60}},
         [](PianoRollModel& m) { toolQuantize(m, quantize(Q::QuantizeDuration), 100); }, {{100, 100, 60}},
         "Quantize"},
        {"half strength", {{40, 100, 60}},
         [](PianoRollModel& m) { toolQuantize(m, quantize(Q::LeaveDuration, 0.5f), 100); }, {{20, 100, 60}},
         "Quantize"},
        {"outside the catch window", {{40, 100, 60}, {101, 5, 61}},
         [](PianoRollModel& m) { toolQuantize(m, quantize(Q::LeaveDuration, 1, 0), 100); },
         {{40, 100, 60}, {100, 5, 61}}, "Quantize"},
        {"swing delays odd lines", {{140, 10, 60}},
         [](PianoRollModel& m) { toolQuantize(m, quantize(Q::LeaveDuration, 1, 1, 1), 100); }, {{150, 10, 60}},
         "Quantize"},
        {"only the selection", {{30, 10, 60, S}, {30, 10, 61}},
         [](PianoRollModel& m) { toolQuantize(m, quantize(Q::LeaveDuration), 100); },
         {{0, 10, 60, S}, {30, 10, 61}}, "Quantize"},
        {"a pattern grid", {{40, 10, 60}, {160, 10, 61}},
         [](PianoRollModel& m) {
             // Slots at 0 and 50 repeat every 100 ticks, so 160 snaps to 150. The grid argument of
             // 7 plays no part once a pattern is given.
             QuantizeParams p = quantize(Q::LeaveDuration);
             p.pattern = {pattern, 3, 0};
             toolQuantize(m, p, 7);
         },
         {{50, 10, 60}, {150, 10, 61}}, "Quantize"},
        {"a silent slot drops its notes", {{12, 5, 60}, {48, 5, 61}, {190, 5, 62}},
         [](PianoRollModel& m) {
             // Here the length, 100, is given directly instead of by a colored note. 48 snaps to
             // the silent slot at 50 and is dropped, while 190 goes to the first slot of the next
             // round, at 200.
             QuantizeParams p = quantize(Q::LeaveDuration);
             p.pattern = {silent, 2, 100};
             toolQuantize(m, p, 7);
         },
         {{0, 5, 60}, {200, 5, 62}}, "Quantize"},
        {"no grid", {{30, 40, 60}}, [](PianoRollModel& m) { toolQuantize(m, quantize(Q::QuantizeEnd), 0); },
         {{30, 40, 60}}, ""},
    };
    for (const EditCase& c : cases)
        checkEdit(c);
}

TEST(RollQuantize, PatternLevelsMixIntoSnappedNotes) {
    RollNote loud = note(0, 10, 60);
    loud.vel = 128;
    loud.pan = 0;
    QuantizeParams p = quantize(QuantizeParams::LeaveDuration);
    p.pattern = {&loud, 1, 100};
    p.levels.velocity = 0.5f;
    p.levels.pan = 2.f;
    PianoRollModel m;
    loadNotes(m, {note(10, 5, 60)});
    toolQuantize(m, p, 1);
    // Levels move towards the pattern note by their weight: 102 + (128 - 102) * 0.5 = 115. Pan
    // overshoots with a weight of 2, 64 - 64 * 2 = -64, and is clamped to 0. Cutoff has no weight
    // set here and keeps its value.
    EXPECT_EQ(m.notes[0].vel, 115);
    EXPECT_EQ(m.notes[0].pan, 0);
    EXPECT_EQ(m.notes[0].cutoff, 128);
}

TEST(RollChop, TableOfChopping) {
    // Two pieces and a length note of 100 ticks, so a note of 200 ticks holds two rounds. The
    // first piece raises key 60 to 72, while the piece in color 4 leaves it at 60 although it is
    // written on 62.
    static const RollNote pattern[] = {[] {
                                           RollNote n = note(0, 25, 72);
                                           return n;
                                       }(),
                                       [] {
                                           RollNote n = note(50, 25, 62);
                                           n.color = 4;
                                           return n;
                                       }(),
                                       [] {
                                           RollNote n = note(0, 100, 60);
                                           n.color = kPatternLengthColor;
                                           return n;
                                       }()};
    // An absolute pattern cuts on multiples of the grid, so 50 to 250 splits at 100 and 200.
    // Otherwise pieces are counted from the note's start and split at 150. A shift of -1 halves
    // the grid.
    auto chop = [](int shift, bool absolute) {
        ChopParams p;
        p.timeShift = shift;
        p.absolutePattern = absolute;
        return p;
    };
    // Once something is selected, the other notes are not chopped. A missing grid changes nothing
    // but, unlike quantize, still records a step.
    const std::vector<EditCase> cases = {
        {"absolute grid", {{50, 200, 60}}, [&](PianoRollModel& m) { toolChop(m, chop(0, true), 100); },
         {{50, 50, 60}, {100, 100, 60}, {200, 50, 60}}, "Chop"},
        {"from the note start", {{50, 200, 60}}, [&](PianoRollModel& m) { toolChop(m, chop(0, false), 100); },
         {{50, 100, 60}, {150, 100, 60}}, "Chop"},
        {"half the grid", {{0, 100, 60}}, [&](PianoRollModel& m) { toolChop(m, chop(-1, true), 100); },
         {{0, 50, 60}, {50, 50, 60}}, "Chop"},
        {"zero-length and unselected notes stay", {{0, 0, 60, S}, {0, 100, 61}},
         [&](PianoRollModel& m) { toolChop(m, chop(0, true), 50); }, {{0, 0, 60, S}, {0, 100, 61}}, "Chop"},
        {"a pattern of pieces", {{0, 200, 60}},
         [&](PianoRollModel& m) {
             ChopParams p = chop(0, true);
             p.pattern = {pattern, 3, 0};
             toolChop(m, p, 1);
         },
         {{0, 25, 72}, {50, 25, 60}, {100, 25, 72}, {150, 25, 60}}, "Chop"},
        {"no grid", {{0, 100, 60}}, [&](PianoRollModel& m) { toolChop(m, chop(0, true), 0); }, {{0, 100, 60}},
         "Chop"},
    };
    for (const EditCase& c : cases)
        checkEdit(c);
}

TEST(RollChop, FirstPieceKeepsTheIdAndLongNotesStopAtTheLimit) {
    PianoRollModel m;
    loadNotes(m, {note(0, 300, 60), note(0, 100000, 62)});
    ChopParams p;
    p.groupNotes = 1;
    toolChop(m, p, 100);
    // 300 / 100 gives 3 pieces and 100000 / 100 gives 1000. Both first pieces start at 0 and keep
    // the loaded ids 1 and 2, and each source note gets its own group.
    EXPECT_EQ(m.notes.size(), 1003u);
    EXPECT_EQ(m.notes[0].id, 1);
    EXPECT_EQ(m.notes[1].id, 2);
    EXPECT_NE(m.notes[0].group, m.notes[1].group);

    loadNotes(m, {note(0, 100000, 62)});
    // A grid of 1 would make 100000 pieces. The output stops at 8192 notes, and the rest of the
    // source note is dropped, not kept as a long tail.
    toolChop(m, ChopParams(), 1);
    EXPECT_EQ(m.notes.size(), 8192u);
    EXPECT_EQ(m.notes.back().end(), 8192);
}

ArpParams arp(uint8_t order, int range, uint8_t sync = ArpParams::SyncBlock, float gate = 1) {
    ArpParams p;
    p.pattern = order;
    p.range = range;
    p.sync = sync;
    p.gate = gate;
    return p;
}

TEST(RollArpeggiate, TableOfArpeggios) {
    using A = ArpParams;
    const std::vector<Shape> chord = {{0, 400, 60}, {0, 400, 64}};
    // Two octaves of 60 and 64 rise as 60, 64, 72, 76. Flipped reverses the order within each
    // octave but still climbs between octaves, and Alternate plays the turning note twice. Block
    // sync restarts at 250, where a new block begins; time sync stays on the grid and waits for
    // 300. When 64 joins at 200, block sync goes on with the third step, 72, while chord sync
    // starts over at 60. A key past the top leaves its slot empty.
    const std::vector<EditCase> cases = {
        {"rising over two octaves", chord, [](PianoRollModel& m) { toolArpeggiate(m, arp(A::Normal, 2), 100); },
         {{0, 100, 60}, {100, 100, 64}, {200, 100, 72}, {300, 100, 76}}, "Arpeggiate"},
        {"falling", chord, [](PianoRollModel& m) { toolArpeggiate(m, arp(A::Flipped, 2), 100); },
         {{0, 100, 64}, {100, 100, 60}, {200, 100, 76}, {300, 100, 72}}, "Arpeggiate"},
        {"alternating sweeps", chord, [](PianoRollModel& m) { toolArpeggiate(m, arp(A::Alternate, 1), 100); },
         {{0, 100, 60}, {100, 100, 64}, {200, 100, 64}, {300, 100, 60}}, "Arpeggiate"},
        {"gate", chord, [](PianoRollModel& m) { toolArpeggiate(m, arp(A::Normal, 1, A::SyncBlock, 0.5f), 200); },
         {{0, 100, 60}, {200, 100, 64}}, "Arpeggiate"},
        {"slides and empty notes stay", {{0, 0, 60}, {0, 200, 62, Sl}},
         [](PianoRollModel& m) { toolArpeggiate(m, arp(A::Normal, 2), 100); }, {{0, 0, 60}, {0, 200, 62, Sl}},
         "Arpeggiate"},
        {"block sync restarts the phase", {{0, 150, 60}, {250, 150, 60}},
         [](PianoRollModel& m) { toolArpeggiate(m, arp(A::Normal, 1, A::SyncBlock), 100); },
         {{0, 100, 60}, {100, 50, 60}, {250, 100, 60}, {350, 50, 60}}, "Arpeggiate"},
        {"time sync keeps it", {{0, 150, 60}, {250, 150, 60}},
         [](PianoRollModel& m) { toolArpeggiate(m, arp(A::Normal, 1, A::SyncTime), 100); },
         {{0, 100, 60}, {100, 50, 60}, {300, 100, 60}}, "Arpeggiate"},
        {"block sync runs through a chord change", {{0, 400, 60}, {200, 200, 64}},
         [](PianoRollModel& m) { toolArpeggiate(m, arp(A::Normal, 2, A::SyncBlock), 100); },
         {{0, 100, 60}, {100, 100, 72}, {200, 100, 72}, {300, 100, 76}}, "Arpeggiate"},
        {"chord sync restarts at it", {{0, 400, 60}, {200, 200, 64}},
         [](PianoRollModel& m) { toolArpeggiate(m, arp(A::Normal, 2, A::SyncChord), 100); },
         {{0, 100, 60}, {100, 100, 72}, {200, 100, 60}, {300, 100, 64}}, "Arpeggiate"},
        {"keys past the top are left out", {{0, 200, 125}},
         [](PianoRollModel& m) { toolArpeggiate(m, arp(A::Normal, 2), 100); }, {{0, 100, 125}}, "Arpeggiate"},
    };
    for (const EditCase& c : cases)
        checkEdit(c);
}

TEST(RollArpeggiate, PatternPiecesAndHeldNotes) {
    // One held piece over the whole cycle and one piece a fifth up.
    RollNote held = note(0, 100, 60);
    // The piece starts halfway through the cycle, so two cycles of 100 place it at 50 and 150.
    RollNote fifth = note(50, 50, 67);
    fifth.color = 8;
    const RollNote pattern[] = {held, fifth};
    ArpParams p = arp(ArpParams::Normal, 2);
    p.score = {pattern, 2, 100};
    p.groupNotes = 1;
    PianoRollModel m;
    loadNotes(m, {note(0, 200, 60)});
    toolArpeggiate(m, p, 1);
    // The held piece spans the whole cycle, so its repeats join into one note of 200 instead of
    // being struck again.
    EXPECT_EQ(shapes(m.notes), (std::vector<Shape>{{0, 200, 60}, {50, 50, 67}, {150, 50, 67}}));
    // All pieces made from one chord share a group, which must not be 0.
    EXPECT_EQ(m.notes[0].group, m.notes[2].group);
    EXPECT_NE(m.notes[0].group, 0);
}

StrumParams strum(float strength, bool ahead = false, bool preserve = false) {
    StrumParams p;
    p.startStrength = strength;
    p.triggerAhead = ahead;
    p.preserveEnd = preserve;
    return p;
}

TEST(RollStrum, TableOfStrums) {
    const std::vector<Shape> chord = {{100, 100, 60}, {100, 100, 64}};
    // Strength times the base of 100 gives the delay of the last note, here 25, and a negative
    // strength starts from the top key. Triggering ahead moves the chord back by about half the
    // spread, to 88 and 112. Keeping the ends shortens the delayed note to 75, so that it still
    // stops at 200. A note alone on its start is not moved.
    const std::vector<EditCase> cases = {
        {"up", chord, [](PianoRollModel& m) { toolStrum(m, strum(0.25f), 100); }, {{100, 100, 60}, {125, 100, 64}},
         "Strum"},
        {"down", chord, [](PianoRollModel& m) { toolStrum(m, strum(-0.25f), 100); },
         {{100, 100, 64}, {125, 100, 60}}, "Strum"},
        {"ahead", chord, [](PianoRollModel& m) { toolStrum(m, strum(0.25f, true), 100); },
         {{88, 100, 60}, {112, 100, 64}}, "Strum"},
        {"keep ends", chord, [](PianoRollModel& m) { toolStrum(m, strum(0.25f, false, true), 100); },
         {{100, 100, 60}, {125, 75, 64}}, "Strum"},
        {"single notes stay", {{0, 10, 60}, {20, 10, 62}}, [](PianoRollModel& m) { toolStrum(m, strum(1), 100); },
         {{0, 10, 60}, {20, 10, 62}}, "Strum"},
        {"alternate chords", {{0, 10, 60}, {0, 10, 64}, {100, 10, 60}, {100, 10, 64}},
         [](PianoRollModel& m) {
             // The second chord runs the other way, so 64 stays at 100 and 60 is delayed to 110.
             StrumParams p = strum(0.1f);
             p.alternateDirection = 1;
             toolStrum(m, p, 100);
         },
         {{0, 10, 60}, {10, 10, 64}, {100, 10, 64}, {110, 10, 60}}, "Strum"},
        {"held chords chopped first", {{0, 300, 60}, {0, 300, 64}, {100, 50, 67}},
         [](PianoRollModel& m) {
             // The chord is cut at 100, where 67 enters, and does not continue after it. Spreading
             // the ends over 100 ticks then leaves 60 ending at 100 and takes 64 to 200.
             StrumParams p = strum(0);
             p.chopChords = 1;
             p.endEnabled = 1;
             p.endStrength = 1;
             toolStrum(m, p, 100);
         },
         {{0, 100, 60}, {0, 200, 64}, {100, 50, 67}}, "Strum"},
    };
    for (const EditCase& c : cases)
        checkEdit(c);
}

TEST(RollStrum, VelocityAndTensionShapeTheSpread) {
    PianoRollModel m;
    loadNotes(m, {note(0, 10, 60), note(0, 10, 64), note(0, 10, 67)});
    StrumParams p = strum(1);
    p.startTension = 0.5f;
    p.velocityStrength = 0.5f;
    toolStrum(m, p, 100);
    // The middle note of three sits at 0.5^(2^-1) of the spread.
    EXPECT_EQ(m.notes[1].pos, 70);
    EXPECT_EQ(m.notes[2].pos, 100);
    // Velocity falls with the plain position in the chord, not the bent one: the middle note is at
    // 0.5, so 102 * (1 - 0.5 * 0.5) = 76.5, stored as 77. The last note loses half and gets 51.
    EXPECT_EQ(m.notes[0].vel, 102);
    EXPECT_EQ(m.notes[1].vel, 77);
    EXPECT_EQ(m.notes[2].vel, 51);
}

FlamParams flam(bool before, int count, float time = 0.25f) {
    FlamParams p;
    p.before = before;
    p.count = count;
    p.time = time;
    return p;
}

TEST(RollFlam, TableOfFlams) {
    // Spacing is time * 100 = 25 ticks, and each grace lasts that long. Without before, the grace
    // takes the note's start, and the note moves to 125 and shrinks to keep its end at 150. For a
    // note at 30 the second grace would fall at -20 and is left out, while the first stays at 5.
    // Zero spacing adds no graces but still records a step.
    const std::vector<EditCase> cases = {
        {"one grace before", {{100, 50, 60}}, [](PianoRollModel& m) { toolFlam(m, flam(true, 1), 100, 1000); },
         {{75, 25, 60}, {100, 50, 60}}, "Flam"},
        {"pushed later", {{100, 50, 60}}, [](PianoRollModel& m) { toolFlam(m, flam(false, 1), 100, 1000); },
         {{100, 25, 60}, {125, 25, 60}}, "Flam"},
        {"a ruff", {{100, 50, 60}}, [](PianoRollModel& m) { toolFlam(m, flam(true, 3), 100, 1000); },
         {{25, 25, 60}, {50, 25, 60}, {75, 25, 60}, {100, 50, 60}}, "Flam"},
        {"graces before 0 are skipped", {{30, 50, 60}}, [](PianoRollModel& m) { toolFlam(m, flam(true, 2), 100, 1000); },
         {{5, 25, 60}, {30, 50, 60}}, "Flam"},
        {"slides stay bare", {{100, 50, 60, Sl}}, [](PianoRollModel& m) { toolFlam(m, flam(true, 1), 100, 1000); },
         {{100, 50, 60, Sl}}, "Flam"},
        {"absolute base", {{100, 50, 60}},
         [](PianoRollModel& m) {
             // The absolute base uses the last argument: 0.1 * 300 = 30 ticks, where the grid of
             // 100 would give 10.
             FlamParams p = flam(true, 1, 0.1f);
             p.absolute = 1;
             toolFlam(m, p, 100, 300);
         },
         {{70, 30, 60}, {100, 50, 60}}, "Flam"},
        {"no spacing", {{100, 50, 60}}, [](PianoRollModel& m) { toolFlam(m, flam(true, 1, 0), 100, 1000); },
         {{100, 50, 60}}, "Flam"},
    };
    for (const EditCase& c : cases)
        checkEdit(c);

    PianoRollModel m;
    loadNotes(m, {note(30, 50, 60)});
    FlamParams p = flam(true, 2);
    p.groupNotes = 1;
    toolFlam(m, p, 100, 1000);
    // The grace is struck at half of 102. It is a new note and takes id 2, the loaded note having
    // been given 1.
    EXPECT_EQ(m.notes[0].vel, 51);
    EXPECT_EQ(m.notes[0].group, m.notes[1].group);
    EXPECT_EQ(m.notes[0].id, 2);
    EXPECT_EQ(m.nextId, 4);
}

TEST(RollTimingTools, PreviewsInAGestureEndAsOneStep) {
    PianoRollModel m;
    loadNotes(m, {note(30, 40, 60), note(130, 40, 62)});
    auto before = m.notes;
    m.beginGesture("Quantize");
    // Each strength replaces the preview before it, so the last one decides the positions, and
    // cancelling brings back the loaded notes without a step.
    for (float strength : {0.25f, 0.5f, 1.f})
        toolQuantize(m, quantize(QuantizeParams::LeaveDuration, strength), 100);
    EXPECT_EQ(m.notes[0].pos, 0);
    EXPECT_EQ(m.notes[1].pos, 100);
    m.cancelGesture();
    EXPECT_EQ(m.notes, before);
    m.beginGesture("Chop");
    toolChop(m, ChopParams(), 10);
    toolChop(m, ChopParams(), 20);
    m.endGesture();
    EXPECT_EQ(m.undoStack.size(), 1u);
    // Cutting 30 to 70 at multiples of 20 gives three pieces, and so does 130 to 170. Had the
    // second chop worked on the first one's pieces of 10 ticks, there would be eight.
    EXPECT_EQ(m.notes.size(), 6u);
    m.undo();
    EXPECT_EQ(m.notes, before);
}

} // namespace
} // namespace zr::seq
