/*
 * Checks the drags and the slice tool of PianoRollModel, first as single calls in tables and then
 * inside gestures. In a gesture each call starts from the notes as they were at its beginning, so
 * only the last position counts, and endGesture leaves at most one undo step. The remaining cases
 * follow the ids and group numbers that copies and cuts use up.
 */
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

// Drags outside a gesture change notes without a step; in a gesture they
// end as one.
TEST(PianoRollDrags, TableOfDrags) {
    // A move is limited for the selection as a whole, which keeps its shape: keys 3 and 50 asked
    // to go down 10 both go down 3, and starts 100 and 200 asked to go back 500 both go back 100.
    // A resize amount is a change of length, so at the start edge +500 moves the start back to 0
    // and -20 moves it on to 120. In both cases the end holds. A stretch places a start at anchor
    // + (start - anchor) * factor, and the last argument is the shortest length.
    const std::vector<EditCase> cases = {
        {"move limited at the bottom key and tick 0", {{100, 5, 3, S}, {200, 5, 50, S}, {0, 5, 0}},
         [](PianoRollModel& m) { m.dragMove(-10, -500, false); }, {{0, 5, 0}, {0, 5, 0, S}, {100, 5, 47, S}}, ""},
        {"move limited at the top key", {{0, 5, 129, S}}, [](PianoRollModel& m) { m.dragMove(10, 0, false); },
         {{0, 5, 131, S}}, ""},
        {"move with nothing selected", {{0, 5, 60}}, [](PianoRollModel& m) { m.dragMove(1, 10, false); },
         {{0, 5, 60}}, ""},
        {"copy leaves the source", {{0, 5, 60, S}, {10, 5, 61}}, [](PianoRollModel& m) { m.dragMove(1, 20, true); },
         {{0, 5, 60}, {10, 5, 61}, {20, 5, 61, S}}, ""},
        {"resize the end with a floor", {{0, 50, 60, S}, {0, 50, 61}},
         [](PianoRollModel& m) { m.dragResize(-100, false, 7); }, {{0, 7, 60, S}, {0, 50, 61}}, ""},
        {"resize the start stops at 0", {{100, 50, 60, S}}, [](PianoRollModel& m) { m.dragResize(500, true, 1); },
         {{0, 150, 60, S}}, ""},
        {"resize the start keeps the end", {{100, 50, 60, S}}, [](PianoRollModel& m) { m.dragResize(-20, true, 1); },
         {{120, 30, 60, S}}, ""},
        {"stretch by a half", {{100, 50, 60, S}, {201, 3, 61, S}},
         [](PianoRollModel& m) { m.dragStretch(0, 0.5, 2); }, {{50, 25, 60, S}, {101, 2, 61, S}}, ""},
        {"stretch below the anchor clamps at 0", {{0, 10, 60, S}},
         [](PianoRollModel& m) { m.dragStretch(100, 3.0, 1); }, {{0, 30, 60, S}}, ""},
        {"negative stretch counts as 0", {{40, 10, 60, S}}, [](PianoRollModel& m) { m.dragStretch(20, -1.0, 1); },
         {{20, 1, 60, S}}, ""},
    };
    for (const EditCase& c : cases)
        checkEdit(c);
}

TEST(PianoRollDrags, MovesInAGesturePreviewFromTheBase) {
    PianoRollModel m;
    loadNotes(m, {note(100, 5, 60), note(0, 5, 62)});
    m.selectAll();
    auto before = m.notes;
    m.beginGesture("Move notes");
    m.dragMove(1, 10, false);
    m.dragMove(2, 20, false);
    // Only the second move shows. Added up, the two would have given 30 ticks and 3 keys.
    EXPECT_EQ(shapes(m.notes), (std::vector<Shape>{{20, 5, 64, S}, {120, 5, 62, S}}));
    // Back at the base nothing has changed, so the gesture ends without a step.
    m.dragMove(0, 0, false);
    m.endGesture();
    EXPECT_TRUE(m.undoStack.empty());

    m.beginGesture("Move notes");
    m.dragMove(1, 0, false);
    m.cancelGesture();
    EXPECT_EQ(m.notes, before);

    m.beginGesture("Copy notes");
    m.dragMove(1, 0, true);
    // The copies of the first call are replaced, so two sources give four notes and not six.
    m.dragMove(3, 0, true);
    EXPECT_EQ(m.notes.size(), 4u);
    m.endGesture();
    ASSERT_EQ(m.undoStack.size(), 1u);
    m.undo();
    EXPECT_EQ(m.notes, before);
}

TEST(PianoRollDrags, CopiedGroupsShareOneFreshNumber) {
    PianoRollModel m;
    std::vector<RollNote> notes = {note(0, 5, 60), note(10, 5, 62), note(20, 5, 64), note(30, 5, 65)};
    for (int i = 0; i < 3; ++i)
        notes[size_t(i)].group = 7;
    notes[3].group = 2;
    loadNotes(m, notes);
    m.selectAll();
    // Loading leaves the next free group at 8, one above the highest in use. The copies of group 7
    // share 8 and the copy from group 2 gets 9, so copies don't join the groups of their sources.
    m.dragMove(0, 100, true);
    ASSERT_EQ(m.notes.size(), 8u);
    for (int i = 4; i < 7; ++i)
        EXPECT_EQ(m.notes[size_t(i)].group, 8);
    EXPECT_EQ(m.notes[7].group, 9);
    EXPECT_EQ(m.notes[7].id, 8);
    // The copies are the selection now, and they get the next number together.
    m.groupSelected();
    EXPECT_EQ(m.notes[7].group, 10);
}

TEST(PianoRollDrags, SliceCutsWhereTheLineMeetsKeyCentres) {
    constexpr Tick kQ = kQuarterNoteTicks;
    // A key's centre lies half a key above its number, so the line from (0, 60.0) to (80, 62.0)
    // meets key 60 at tick 20 and key 61 at tick 60. A flat line has no crossing to compute; it
    // cuts at its first tick and only if it runs through the centre. With a grid the cut is
    // rounded, here up to one quarter. If notes are selected, only they are cut, and both parts
    // stay selected.
    const std::vector<EditCase> cases = {
        {"flat line through the key centre", {{0, 100, 60}, {0, 100, 61}, {50, 10, 60}},
         [](PianoRollModel& m) { EXPECT_EQ(m.sliceLine(40, 60.5, 40, 60.5, 0, false), 1); },
         {{0, 40, 60}, {0, 100, 61}, {40, 60, 60}, {50, 10, 60}}, "Slice"},
        {"flat line off the centre cuts nothing", {{0, 100, 60}},
         [](PianoRollModel& m) { EXPECT_EQ(m.sliceLine(40, 60.3, 40, 60.3, 0, false), 0); }, {{0, 100, 60}},
         "Slice"},
        {"slanted line, grid rounding", {{0, 4 * kQ, 60}},
         [](PianoRollModel& m) { EXPECT_EQ(m.sliceLine(0x20000000, 60.0, 0x20000000, 61.0, kQ, false), 1); },
         {{0, kQ, 60}, {kQ, 3 * kQ, 60}}, "Slice"},
        {"slanted line meets each key at its own tick", {{0, 100, 60}, {0, 100, 61}},
         [](PianoRollModel& m) { EXPECT_EQ(m.sliceLine(0, 60.0, 80, 62.0, 0, false), 2); },
         {{0, 20, 60}, {0, 60, 61}, {20, 80, 60}, {60, 40, 61}}, "Slice"},
        {"keep the larger part", {{0, 100, 60}, {0, 100, 61}},
         [](PianoRollModel& m) { EXPECT_EQ(m.sliceLine(30, 61.5, 70, 61.5, 0, true), 1); },
         {{0, 100, 60}, {30, 70, 61}}, "Slice"},
        {"only the selection is cut", {{0, 100, 60, S}, {0, 100, 61}},
         [](PianoRollModel& m) { EXPECT_EQ(m.sliceLine(50, 59.0, 50, 62.0, 0, false), 1); },
         {{0, 50, 60, S}, {0, 100, 61}, {50, 50, 60, S}}, "Slice"},
        {"a cut at a note's edge is none", {{0, 100, 60}},
         [](PianoRollModel& m) { EXPECT_EQ(m.sliceLine(100, 60.5, 100, 60.5, 0, false), 0); }, {{0, 100, 60}},
         "Slice"},
    };
    for (const EditCase& c : cases)
        checkEdit(c);

    PianoRollModel m;
    loadNotes(m, {note(0, 100, 60)});
    // The right part's id is spent even when the left part is kept.
    m.sliceLine(60, 60.5, 60, 60.5, 0, true);
    EXPECT_EQ(m.notes[0].id, 1);
    EXPECT_EQ(m.nextId, 3);
    // The left part, 0 to 60, keeps id 1, and its new right part takes the first id still unused.
    m.sliceLine(30, 60.5, 30, 60.5, 0, false);
    EXPECT_EQ(m.notes[1].id, 3);
}

TEST(PianoRollDrags, SliceInAGestureRestartsFromTheBase) {
    PianoRollModel m;
    loadNotes(m, {note(0, 100, 60)});
    m.beginGesture("Slice");
    m.sliceLine(40, 60.5, 40, 60.5, 0, false);
    // The cut at 40 is gone, because this slice works on the uncut note again.
    m.sliceLine(60, 60.5, 60, 60.5, 0, false);
    EXPECT_EQ(shapes(m.notes), (std::vector<Shape>{{0, 60, 60}, {60, 40, 60}}));
    m.endGesture();
    EXPECT_EQ(m.undoStack.size(), 1u);
}

} // namespace
} // namespace zr::seq
