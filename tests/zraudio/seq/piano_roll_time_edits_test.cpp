/*
 * Tests edits that move or copy material along the time axis: duplicate, insert and delete space,
 * the clipboard, markers, and lane erase and ramp. Note results go through the same kind of edit
 * table as the plain note edits, while tests that also watch markers, signature spans, groups or
 * lane events drive the model directly. Spans are mostly half open, with the start included and
 * the end excluded, but laneErase includes both ends. Signature spans are derived from the markers
 * and must follow them through edits and undo.
 */
#include "zraudio/seq/piano_roll_model.h"

#include "roll_edit_check.h"

#include <gtest/gtest.h>

namespace zr::seq {
namespace {

using test::checkEdit;
using test::EditCase;
using test::loadNotes;
using test::marker;
using test::note;
using test::Shape;
using test::shapes;

constexpr int S = RollNote::Selected;
// Equals 0x30000000 ticks, so a 4/4 bar is 0xC0000000 and the 0x180000000 in the table is two
// bars.
constexpr Tick kQ = kQuarterNoteTicks;

TEST(PianoRollTimeEdits, TableOfTimeEdits) {
    // Without a span, duplicate rounds its distance up: a selection of 0x20000000 moves one beat,
    // while 0xD0000000 is longer than a bar and moves two. Selected notes win over a given span,
    // so a zero-length selection does nothing even with 0 to 100. Copies become the selection.
    // insertSpace moves notes that start at or after the position, so the note at 99 stays
    // although it sounds across 100. deleteSpace(100, 50) trims 80..120 to end at 100, takes 50
    // off 80..180, removes the note starting at 120 and pulls 160 back to 110.
    const std::vector<EditCase> cases = {
        {"duplicate a short selection one beat on", {{0, 0x20000000, 60, S}, {kQ, 5, 61}},
         [](PianoRollModel& m) { m.duplicate(0, 0); }, {{0, 0x20000000, 60}, {kQ, 5, 61}, {kQ, 0x20000000, 60, S}},
         "Duplicate"},
        {"duplicate a long selection two bars on", {{0, 0xD0000000, 60, S}},
         [](PianoRollModel& m) { m.duplicate(0, 0); }, {{0, 0xD0000000, 60}, {0x180000000, 0xD0000000, 60, S}},
         "Duplicate"},
        {"duplicate a given span", {{0, 5, 60}, {10, 5, 61}, {20, 5, 62}},
         [](PianoRollModel& m) { m.duplicate(10, 20); }, {{0, 5, 60}, {10, 5, 61}, {20, 5, 62}, {20, 5, 61, S}},
         "Duplicate"},
        {"duplicate an empty span", {{0, 5, 60}}, [](PianoRollModel& m) { m.duplicate(10, 10); }, {{0, 5, 60}}, ""},
        {"duplicate a selection of no length", {{0, 0, 60, S}}, [](PianoRollModel& m) { m.duplicate(0, 100); },
         {{0, 0, 60, S}}, ""},
        {"insert space", {{99, 10, 60}, {100, 5, 61}}, [](PianoRollModel& m) { m.insertSpace(100, 50); },
         {{99, 10, 60}, {150, 5, 61}}, "Insert space"},
        {"insert no space", {{99, 10, 60}}, [](PianoRollModel& m) { m.insertSpace(100, 0); }, {{99, 10, 60}}, ""},
        {"delete space", {{80, 40, 60}, {80, 100, 61}, {120, 100, 62}, {160, 5, 63}, {10, 20, 64}},
         [](PianoRollModel& m) { m.deleteSpace(100, 50); },
         {{10, 20, 64}, {80, 20, 60}, {80, 50, 61}, {110, 5, 63}}, "Delete space"},
        {"delete no space", {{0, 5, 60}}, [](PianoRollModel& m) { m.deleteSpace(0, -1); }, {{0, 5, 60}}, ""},
    };
    for (const EditCase& c : cases)
        checkEdit(c);
}

TEST(PianoRollTimeEdits, DuplicateOverTheTimeSelectionMovesIt) {
    PianoRollModel m;
    RollNote grouped = note(kQ, 5, 60);
    grouped.group = 4;
    loadNotes(m, {note(0, 5, 59), grouped, note(2 * kQ, 5, 61)});
    // No note is selected, so duplicate(0, 0) takes its span from here. The note at 2 * kQ sits on
    // the exclusive end and is not copied.
    m.setTimeSelection(kQ, 2 * kQ);
    m.duplicate(0, 0);
    EXPECT_EQ(shapes(m.notes), (std::vector<Shape>{{0, 5, 59}, {kQ, 5, 60}, {2 * kQ, 5, 61}, {2 * kQ, 5, 60, S}}));
    // The copy keeps its group but needs an id of its own, the next after the three loaded notes.
    EXPECT_EQ(m.notes[3].group, 4);
    EXPECT_EQ(m.notes[3].id, 4);
    // The range moves on with the copy, so a repeated call would continue from there.
    EXPECT_EQ(m.timeSelStart, 2 * kQ);
    EXPECT_EQ(m.timeSelEnd, 3 * kQ);
}

TEST(PianoRollTimeEdits, SpaceEditsMoveMarkersAndLaneEvents) {
    PianoRollModel m;
    loadNotes(m, {}, {marker(50, RollMarker::Plain), marker(120, RollMarker::Plain), marker(200, RollMarker::TimeSignature, 3, 4)});
    m.addLane(1, "Mod", 0.f, false);
    m.lanes[0].events = {{50, 0.1f}, {100, 0.2f}, {149, 0.3f}, {150, 0.4f}};
    // The marker at 120 and the events at 100 and 149 fall inside 100..150 and go. The event at
    // 150 is on the exclusive end, so it survives and lands on 100 with its value 0.4.
    m.deleteSpace(100, 50);
    ASSERT_EQ(m.markers.size(), 2u);
    EXPECT_EQ(m.markers[1].pos, 150);
    // Span 0 covers the time before the first signature marker, so the 3/4 marker is span 1, moved
    // from 200 to 150 like the marker itself.
    EXPECT_EQ(m.sigSpans[1].start, 150);
    EXPECT_EQ(m.lanes[0].events, (std::vector<RollEvent>{{50, 0.1f}, {100, 0.4f}}));
    m.insertSpace(50, 10);
    EXPECT_EQ(m.markers[0].pos, 60);
    EXPECT_EQ(m.sigSpans[1].start, 160);
    EXPECT_EQ(m.lanes[0].events[0].pos, 60);
    m.undo();
    // One undo for each space edit; the second must bring back the removed marker and events and
    // rebuild the spans.
    m.undo();
    EXPECT_EQ(m.markers.size(), 3u);
    EXPECT_EQ(m.sigSpans[1].start, 200);
    EXPECT_EQ(m.lanes[0].events.size(), 4u);
}

TEST(PianoRollClipboard, CopyCutAndPaste) {
    PianoRollModel m;
    RollNote a = note(100, 10, 60), b = note(150, 20, 62);
    a.group = b.group = 3;
    loadNotes(m, {a, b, note(400, 5, 64)});
    m.setSelected(0, true);
    m.setSelected(1, true);
    ASSERT_TRUE(m.copy());
    // Clipboard positions count from the earliest copied note, at 100, and the copies lose their
    // selected flag. The length runs to the furthest end: 150 + 20 - 100 = 70.
    EXPECT_EQ(shapes(m.clipboard->notes), (std::vector<Shape>{{0, 10, 60}, {50, 20, 62}}));
    EXPECT_EQ(m.clipboard->len, 70);
    EXPECT_TRUE(m.undoStack.empty());

    m.paste(1000);
    EXPECT_EQ(m.selectedCount, 2);
    EXPECT_EQ(shapes(m.notes).back(), (Shape{1050, 20, 62, S}));
    // Index 3 is the first pasted note, behind the three loaded ones. A paste gives its groups new
    // numbers, so two pastes of one group neither join each other nor the source.
    uint16_t first = m.notes[3].group;
    m.paste(2000);
    EXPECT_EQ(m.notes[5].group, m.notes[6].group);
    EXPECT_NE(m.notes[5].group, first);
    EXPECT_NE(first, 3);
    EXPECT_EQ(m.undoStack.back().name, "Paste");

    m.clearSelection();
    m.setTimeSelection(50, 200);
    loadNotes(m, {note(100, 10, 60)});
    m.setTimeSelection(50, 200);
    ASSERT_TRUE(m.copy());
    // With a time selection, positions count from its start, 100 - 50, and the length is the whole
    // range of 150, not the note's 10. Silence around the notes is thus kept.
    EXPECT_EQ(m.clipboard->notes[0].pos, 50);
    EXPECT_EQ(m.clipboard->len, 150);

    m.cut();
    EXPECT_TRUE(m.notes.empty());
    EXPECT_EQ(m.undoStack.back().name, "Cut");
    // Nothing to copy keeps the clipboard, so it still pastes.
    EXPECT_FALSE(m.copy());
    m.cut();
    // Still just the first cut: loading had dropped the paste steps, and a cut without notes adds
    // none.
    EXPECT_EQ(m.undoStack.size(), 1u);
    m.paste(0);
    EXPECT_EQ(m.notes.size(), 1u);
}

TEST(PianoRollClipboard, PasteDropsNotesBeforeZeroAndCanShareAClipboard) {
    PianoRollModel m;
    RollClipboard shared;
    shared.notes = {note(0, 5, 60), note(0x60000000, 5, 61)};
    // clipboard is a plain pointer that a caller may aim at its own object, here a local one, so
    // that models can share it.
    m.clipboard = &shared;
    m.paste(-0x30000000);
    ASSERT_EQ(m.notes.size(), 1u);
    EXPECT_EQ(m.notes[0].pos, 0x30000000);
    // The dropped note has used up id 1, so the ids of pasted notes can have gaps.
    EXPECT_EQ(m.notes[0].id, 2);

    PianoRollModel empty;
    empty.paste(0);
    EXPECT_TRUE(empty.undoStack.empty());
}

TEST(PianoRollMarkers, EditsKeepOrderExceptWhileMoving) {
    PianoRollModel m;
    RollMarker named = marker(100, RollMarker::Plain);
    copyFixedName(named.name, RollMarker::kNameSize, "new");
    m.addMarker(marker(100, RollMarker::Plain));
    // addMarker returns the index: -5 clamps to 0 and goes first, while the named marker goes
    // behind the one already at 100.
    EXPECT_EQ(m.addMarker(marker(-5, RollMarker::End)), 0);
    EXPECT_EQ(m.addMarker(named), 2);
    EXPECT_EQ(m.markers[0].pos, 0);
    EXPECT_TRUE(m.changed);

    m.addMarker(marker(300, RollMarker::Plain));
    // A move leaves the marker in its slot so that its index stays valid during a drag. nextMarker
    // therefore has to compare positions: after 150 the nearest is 300 at index 3, after 350 it is
    // 400 at index 1.
    m.moveMarker(1, 400);
    EXPECT_EQ(m.markers[1].pos, 400);
    EXPECT_EQ(m.nextMarker(150), 3);
    EXPECT_EQ(m.nextMarker(350), 1);

    // Unlike a move, this sorts again, so the marker goes from index 0 to the end.
    m.setMarker(0, marker(500, RollMarker::TimeSignature, 3, 4));
    EXPECT_EQ(m.markers.back().pos, 500);
    EXPECT_EQ(m.sigSpans.size(), 2u);
    m.removeMarker(9);
    m.moveMarker(-1, 0);
    m.setMarker(4, named);
    // Four adds, one move and one set; the three calls with bad indices add nothing.
    EXPECT_EQ(m.undoStack.size(), 6u);
    m.removeMarker(3);
    EXPECT_EQ(m.sigSpans.size(), 1u);
    EXPECT_EQ(m.undoStack.back().name, "Delete marker");
    m.undo();
    EXPECT_EQ(m.sigSpans.size(), 2u);
}

TEST(PianoRollLanes, EraseAndRamp) {
    PianoRollModel m;
    int lane = m.addLane(1, "Mod", 0.f, false);
    m.lanes[0].events = {{50, 0.5f}, {100, 0.5f}, {150, 0.5f}, {200, 0.5f}, {201, 0.5f}};
    int count = m.changeCount;
    // Bounds may come reversed, and both ends are erased: 100 and 200 go, 201 stays.
    m.laneErase(lane, 200, 100);
    EXPECT_EQ(m.lanes[0].events, (std::vector<RollEvent>{{50, 0.5f}, {201, 0.5f}}));
    m.laneErase(lane, 0, 10);
    m.laneErase(5, 0, 1000);
    // The second erase hit no event but still counts as a change; the call on lane 5, which does
    // not exist, does not.
    EXPECT_EQ(m.changeCount, count + 2);

    // Quarters are exact in float, so the ramp can be compared with ==. The old event at 50 is
    // replaced, and the one at 150 lies outside and stays.
    const std::vector<RollEvent> ramp = {{0, 0.f}, {25, 0.25f}, {50, 0.5f}, {75, 0.75f}, {100, 1.f}};
    for (bool swapped : {false, true}) {
        m.lanes[0].events = {{50, 0.3f}, {150, 0.9f}};
        if (swapped)
            m.laneRamp(lane, 100, 1.f, 0, 0.f, 25);
        else
            m.laneRamp(lane, 0, 0.f, 100, 1.f, 25);
        std::vector<RollEvent> expected = ramp;
        expected.push_back({150, 0.9f});
        EXPECT_EQ(m.lanes[0].events, expected) << swapped;
    }

    m.lanes[0].events = {{30, 0.5f}, {40, 0.5f}};
    // The slope is taken from the unclamped ends: at 30 the value is -1 + 4 * 0.75 = 2, stored as
    // 1. The end at 40 is no multiple of 30 from the start, so it gets no event, yet the old one
    // there is removed.
    m.laneRamp(lane, 0, -1.f, 40, 3.f, 30);
    EXPECT_EQ(m.lanes[0].events, (std::vector<RollEvent>{{0, 0.f}, {30, 1.f}}));
    // Both positions clamp to 0, which leaves one event there, with 2 limited to 1; the event at
    // 30 is not touched.
    m.laneRamp(lane, -10, 2.f, -20, 0.f, 1);
    EXPECT_EQ(m.lanes[0].events[0], (RollEvent{0, 1.f}));
    EXPECT_EQ(m.lanes[0].events.size(), 2u);
    count = m.changeCount;
    m.laneRamp(lane, 0, 0.f, 10, 1.f, 0);
    EXPECT_EQ(m.changeCount, count);
    // Lane erase and ramp do not record steps themselves; a surrounding gesture has to do that.
    EXPECT_TRUE(m.undoStack.empty());
}

} // namespace
} // namespace zr::seq
