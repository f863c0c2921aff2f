/*
 * Runs edits on a PianoRollModel and compares the resulting notes, undo step names and undo counts
 * with fixed expectations. Most note edits sit in a table of start notes, edit, expected notes and
 * step name, which checkEdit runs; property, id, group and lane cases have tests of their own
 * because they look at fields the table rows do not carry. Tests may write notes and lane events
 * straight into the model, which leaves no undo step, so the step counts measure just the calls
 * under test.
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

// Flag column of the table rows, kept as int so that rows can combine flags, as in S | 3, where 3
// is Slide and Portamento together.
constexpr int S = RollNote::Selected;
constexpr int M = RollNote::Muted;

TEST(PianoRollNoteEdits, TableOfEditsWithUndoAndRedo) {
    // Expected notes are listed in model order: by start, with a new note after equal starts.
    // Edits act on the selection if there is one, otherwise on the whole roll. Limits differ by
    // edit: addNote clamps (key 140 becomes 131), transpose refuses the whole edit (125 + 12
    // passes 131), and shiftTime shortens the move (-500 becomes -100, as the earliest note is at
    // 100, so 200 lands on 100). Legato measures from start to next start: 300 - 100 gives 200,
    // and the last note keeps its 10. With gap 5 and starts 0 and 5 nothing would remain, so the
    // length stays.
    const std::vector<EditCase> cases = {
        {"add note clamps position, length and key", {{10, 5, 60}},
         [](PianoRollModel& m) { m.addNote(note(-5, -1, 140), true); }, {{0, 0, 131, S}, {10, 5, 60}}, "Add note"},
        {"add note goes after equal starts", {{10, 5, 60}},
         [](PianoRollModel& m) { m.addNote(note(10, 1, 61), false); }, {{10, 5, 60}, {10, 1, 61}}, "Add note"},
        {"delete at", {{0, 5, 60}, {10, 5, 61}}, [](PianoRollModel& m) { m.deleteAt(1); }, {{0, 5, 60}}, "Delete note"},
        {"delete at a bad index", {{0, 5, 60}}, [](PianoRollModel& m) { m.deleteAt(1); }, {{0, 5, 60}}, ""},
        {"delete selected", {{0, 5, 60, S}, {10, 5, 61}}, [](PianoRollModel& m) { m.deleteSelected(); },
         {{10, 5, 61}}, "Delete"},
        {"delete selected without a selection", {{0, 5, 60}}, [](PianoRollModel& m) { m.deleteSelected(); },
         {{0, 5, 60}}, ""},
        {"delete all", {{0, 5, 60}}, [](PianoRollModel& m) { m.deleteAll(); }, {}, "Delete all"},
        {"delete all of nothing", {}, [](PianoRollModel& m) { m.deleteAll(); }, {}, ""},
        {"transpose the selection", {{0, 5, 60, S}, {10, 5, 61}}, [](PianoRollModel& m) { m.transpose(-60); },
         {{0, 5, 0, S}, {10, 5, 61}}, "Transpose"},
        {"transpose past the top is refused", {{0, 5, 125}}, [](PianoRollModel& m) { m.transpose(12); },
         {{0, 5, 125}}, ""},
        {"transpose by zero still is a step", {{0, 5, 60}}, [](PianoRollModel& m) { m.transpose(0); },
         {{0, 5, 60}}, "Transpose"},
        {"shift stops the earliest target at 0", {{100, 5, 60}, {200, 5, 61}},
         [](PianoRollModel& m) { m.shiftTime(-500); }, {{0, 5, 60}, {100, 5, 61}}, "Shift"},
        {"shift at 0 earlier does nothing", {{0, 5, 60}}, [](PianoRollModel& m) { m.shiftTime(-5); }, {{0, 5, 60}}, ""},
        {"shift resorts", {{0, 5, 60, S}, {10, 5, 61}}, [](PianoRollModel& m) { m.shiftTime(20); },
         {{10, 5, 61}, {20, 5, 60, S}}, "Shift"},
        {"mute targets", {{0, 5, 60}, {10, 5, 61}}, [](PianoRollModel& m) { m.setMuted(true); },
         {{0, 5, 60, M}, {10, 5, 61, M}}, "Change notes"},
        {"toggle mute at", {{0, 5, 60, M}}, [](PianoRollModel& m) { m.toggleMutedAt(0); }, {{0, 5, 60}}, "Mute"},
        {"flags on the selection only", {{0, 5, 60, S}, {10, 5, 61}},
         [](PianoRollModel& m) { m.setFlagOnTargets(RollNote::Slide | RollNote::Portamento, true); },
         {{0, 5, 60, S | 3}, {10, 5, 61}}, "Change notes"},
        {"discard lengths", {{0, 5, 60}, {10, 7, 61}}, [](PianoRollModel& m) { m.discardLengths(2); },
         {{0, 2, 60}, {10, 2, 61}}, "Discard lengths"},
        {"legato reaches the next start, chords together", {{0, 10, 60}, {0, 10, 64}, {100, 10, 62}, {300, 10, 65}},
         [](PianoRollModel& m) { m.legato(0); }, {{0, 100, 60}, {0, 100, 64}, {100, 200, 62}, {300, 10, 65}},
         "Legato"},
        {"legato with a gap too large keeps lengths", {{0, 10, 60}, {5, 10, 62}},
         [](PianoRollModel& m) { m.legato(5); }, {{0, 10, 60}, {5, 10, 62}}, "Legato"},
        {"ungroup of nothing selected", {{0, 5, 60}}, [](PianoRollModel& m) { m.ungroupSelected(); }, {{0, 5, 60}}, ""},
    };
    for (const EditCase& c : cases)
        checkEdit(c);
}

TEST(PianoRollNoteEdits, PropertyEditsClampAndAreNamedAfterTheProperty) {
    PianoRollModel m;
    loadNotes(m, {note(0, 5, 60), note(10, 5, 61)});
    // Set after loading, so that one note sits close enough to the upper limit for the addition to
    // hit it.
    m.notes[0].vel = 120;
    m.addProp(NoteProp::Velocity, 20);
    // 120 + 20 would be 140 and stops at 128, while the other note moves freely from 102 to 122.
    // Clamping is per note and does not hold back the rest.
    EXPECT_EQ(m.notes[0].vel, 128);
    EXPECT_EQ(m.notes[1].vel, 122);
    EXPECT_EQ(m.undoStack.back().name, "Note velocity");
    m.setProp(NoteProp::Fine, -3);
    EXPECT_EQ(m.notes[1].fine, 0);
    // A property number of 9 still records a step, under the pan name, but the value 5 must not
    // reach the pan field, which stays at 64.
    m.setProp(NoteProp(9), 5);
    EXPECT_EQ(m.undoStack.back().name, "Note pan");
    EXPECT_EQ(m.notes[0].pan, 64);
    // 0x13 is 19 and comes back as 3: the high bit is dropped, not clamped to the largest colour.
    m.setColor(0x13);
    EXPECT_EQ(m.notes[0].color, 3);

    // With no notes to act on, these edits must return before they push a step.
    PianoRollModel empty;
    empty.setProp(NoteProp::Pan, 3);
    empty.setColor(1);
    empty.legato(0);
    EXPECT_TRUE(empty.undoStack.empty());
}

TEST(PianoRollNoteEdits, AddNoteGivesIdsInCallOrder) {
    PianoRollModel m;
    // The return value is the id, not the index: the second note gets id 2 although it sorts to
    // index 0.
    EXPECT_EQ(m.addNote(note(50, 1, 60), false), 1);
    EXPECT_EQ(m.addNote(note(0, 1, 60), false), 2);
    EXPECT_EQ(m.addNote(note(10, 1, 60), true), 3);
    EXPECT_EQ(m.selectedCount, 1);
    EXPECT_EQ(m.notes[0].id, 2);
}

TEST(PianoRollNoteEdits, GroupsTakeFreshNumbers) {
    PianoRollModel m;
    RollNote g = note(0, 5, 60, S);
    g.group = 4;
    loadNotes(m, {g, note(10, 5, 61)});
    // Writing flags directly bypasses setSelected, so selectedCount is stale until recount() runs.
    m.notes[0].flags |= S;
    m.notes[1].flags |= S;
    m.recount();
    // The highest group in use is 4, so both notes move to 5, including the one that already had a
    // group.
    m.groupSelected();
    EXPECT_EQ(m.notes[0].group, 5);
    EXPECT_EQ(m.notes[1].group, 5);
    m.ungroupSelected();
    EXPECT_EQ(m.notes[0].group, 0);
    EXPECT_EQ(m.undoStack.size(), 2u);
}

TEST(PianoRollNoteEdits, DeleteEverythingAlsoEmptiesLanes) {
    PianoRollModel m;
    m.addLane(1, "Mod", 0.f, false);
    m.lanes[0].events.push_back({5, 0.5f});
    // There are no notes here, so a single lane event is enough to make this a step. The second
    // call finds nothing left and adds none.
    m.deleteEverything();
    EXPECT_TRUE(m.lanes[0].events.empty());
    EXPECT_EQ(m.undoStack.size(), 1u);
    m.deleteEverything();
    EXPECT_EQ(m.undoStack.size(), 1u);
    m.undo();
    EXPECT_EQ(m.lanes[0].events.size(), 1u);
}

} // namespace
} // namespace zr::seq
