/*
 * Checks what PianoRollModel derives from its notes and markers and how its queries read it.
 * Loading sorts both arrays, renumbers the notes and rebuilds cached values such as selectedCount,
 * longestLen, contentEnd and the signature spans. Code that writes to notes directly has to call
 * recount or commit afterwards to bring those caches up to date. Bar and length queries work on
 * the signature spans, so a signature marker changes their answers even where no note does.
 */
#include "zraudio/seq/piano_roll_model.h"

#include "roll_test_notes.h"

#include <gtest/gtest.h>

namespace zr::seq {
namespace {

using test::loadNotes;
using test::marker;
using test::note;

constexpr Tick kQ = kQuarterNoteTicks;

TEST(PianoRollModel, EmptyModelHasOneFourFourBar) {
    PianoRollModel m;
    EXPECT_EQ(m.lengthTicks(), kWholeNoteTicks);
    Tick s, e;
    int lo, hi;
    EXPECT_FALSE(m.targetBounds(s, e, lo, hi));
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 0);
    // The bounds keep the start values of their search, just outside the keys 0 to 131, so a
    // caller has to look at the return value before using them.
    EXPECT_EQ(lo, 132);
    EXPECT_EQ(hi, -1);
    EXPECT_EQ(m.hitTest(60, 0, kQ), -1);
    EXPECT_EQ(m.lowerBound(0), 0);
    ASSERT_EQ(m.sigSpans.size(), 1u);
    EXPECT_EQ(m.sigSpans[0].end, kOpenEndTicks);
    EXPECT_EQ(m.changeCount, 1);
    EXPECT_FALSE(m.changed);
    EXPECT_EQ(m.pen.len, kSixteenthTicks);
    EXPECT_EQ(m.pen.key, 60);
    EXPECT_EQ(m.pen.fine, 120);
    EXPECT_EQ(m.clipboard, &m.ownClipboard);
}

TEST(PianoRollModel, LoadSortsRenumbersAndForgetsTheHistory) {
    PianoRollModel m;
    // Leftovers of an earlier session that load must clear: a step and its byte count, an open
    // gesture and a time selection.
    m.undoStack.emplace_back();
    m.undoBytes = 99;
    m.inGesture = true;
    m.setTimeSelection(1, 5);
    RollNote a = note(2 * kQ, kQ, 60, RollNote::Selected);
    a.group = 3;
    RollNote b = note(0, 2 * kQ, 62);
    b.group = 9;
    RollNote c = note(2 * kQ, kQ, 64);
    loadNotes(m, {a, b, c}, {marker(kQ, RollMarker::Plain), marker(0, RollMarker::End)});

    ASSERT_EQ(m.notes.size(), 3u);
    // Ids follow the order of the records, so the second record, which sorts first, has id 2.
    EXPECT_EQ(m.notes[0].id, 2);
    EXPECT_EQ(m.notes[1].id, 1);
    EXPECT_EQ(m.notes[2].id, 3);
    // The Selected flag of the first record doesn't survive loading.
    EXPECT_EQ(m.selectedCount, 0);
    EXPECT_EQ(m.nextId, 4);
    // One above the highest group in use, 9. The second load has no groups and starts again at 1.
    EXPECT_EQ(m.nextGroup, 10);
    EXPECT_EQ(m.longestLen, 2 * kQ);
    EXPECT_EQ(m.contentEnd, 3 * kQ);
    EXPECT_EQ(m.markers[0].kind, RollMarker::End);
    EXPECT_TRUE(m.undoStack.empty());
    EXPECT_EQ(m.undoBytes, 0u);
    EXPECT_FALSE(m.inGesture);
    EXPECT_FALSE(m.hasTimeSelection());
    EXPECT_FALSE(m.changed);

    loadNotes(m, {note(0, kQ, 60)});
    EXPECT_EQ(m.nextGroup, 1);
}

TEST(PianoRollModel, LoadTreatsNullArraysAndNegativeCountsAsEmpty) {
    PianoRollModel m;
    loadNotes(m, {note(0, kQ, 60)}, {marker(0, RollMarker::Plain)});
    m.load(nullptr, 5, nullptr, 3);
    EXPECT_TRUE(m.notes.empty());
    EXPECT_TRUE(m.markers.empty());
    RollNote n = note(0, kQ, 60);
    // A negative count is empty even with a valid pointer.
    m.load(&n, -2, nullptr, -1);
    EXPECT_TRUE(m.notes.empty());
    EXPECT_EQ(m.nextId, 1);
}

TEST(PianoRollModel, HitTestFindsTheLatestStartAndKeepsShortNotesClickable) {
    PianoRollModel m;
    loadNotes(m, {note(0, 4 * kQ, 60), note(kQ, 2 * kQ, 60), note(kQ, kQ, 60), note(2 * kQ, 0, 62),
                  note(0, 8 * kQ, 64)});
    // notes: [0] 0/60 long, [1] 0/64, [2] q/60 2q, [3] q/60 q, [4] 2q/62 empty
    EXPECT_EQ(m.hitTest(60, kQ + 1, 0), 3);
    EXPECT_EQ(m.hitTest(60, 2 * kQ + 1, 0), 2);
    EXPECT_EQ(m.hitTest(60, 3 * kQ + 1, 0), 0);
    // The end is exclusive: a note from 0 to 4 quarters isn't hit at 4 quarters.
    EXPECT_EQ(m.hitTest(60, 4 * kQ, 0), -1);
    EXPECT_EQ(m.hitTest(62, 2 * kQ, 0), -1);
    // The last argument is the least width a note has for clicking. The empty note at 2 quarters
    // then covers 10 ticks, so 5 is a hit and 10 is not.
    EXPECT_EQ(m.hitTest(62, 2 * kQ + 5, 10), 4);
    EXPECT_EQ(m.hitTest(62, 2 * kQ + 10, 10), -1);
    // A long note far behind the tick is still found.
    EXPECT_EQ(m.hitTest(64, 7 * kQ, 0), 1);
    EXPECT_EQ(m.hitTest(61, kQ, kQ), -1);
}

TEST(PianoRollModel, RangeForHoldsEveryOverlappingNote) {
    PianoRollModel m;
    loadNotes(m, {note(0, 8 * kQ, 60), note(4 * kQ, kQ, 61), note(9 * kQ, kQ, 62)});
    int first, last;
    // The result runs from first up to but not including last. It holds the overlapping notes but
    // may hold others too: note 1 ends exactly at 5 quarters and is still inside, so a caller has
    // to test each note.
    m.rangeFor(5 * kQ, 6 * kQ, first, last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 2);
    EXPECT_EQ(m.findById(3), 2);
    EXPECT_EQ(m.findById(7), -1);
}

TEST(PianoRollModel, TargetBoundsCoverTheSelectionOrAllNotes) {
    PianoRollModel m;
    loadNotes(m, {note(kQ, kQ, 50), note(2 * kQ, 3 * kQ, 70), note(0, kQ, 40)});
    Tick s, e;
    int lo, hi;
    ASSERT_TRUE(m.targetBounds(s, e, lo, hi));
    EXPECT_EQ(s, 0);
    // The latest end comes from the note on key 70, 2 + 3 quarters.
    EXPECT_EQ(e, 5 * kQ);
    EXPECT_EQ(lo, 40);
    EXPECT_EQ(hi, 70);

    m.notes[1].flags |= RollNote::Selected;
    // Setting the flag by hand doesn't update selectedCount, which tells the bounds whether to use
    // the selection.
    m.recount();
    ASSERT_TRUE(m.targetBounds(s, e, lo, hi));
    EXPECT_EQ(s, kQ);
    EXPECT_EQ(e, 2 * kQ);
    EXPECT_EQ(lo, 50);
    EXPECT_EQ(hi, 50);
}

TEST(PianoRollModel, SignatureChangeInsideABarClosesItEarly) {
    // The change falls inside the first 3/4 bar. 6/8 has the same bar length, six beats of
    // 0x18000000, so a difference in the results comes from the early bar line alone.
    constexpr Tick kChange = 0x40000000, kBar = 0x90000000, kBeat = 0x18000000;
    PianoRollModel m;
    loadNotes(m, {}, {marker(kChange, RollMarker::TimeSignature, 6, 8), marker(0, RollMarker::TimeSignature, 3, 4)});
    ASSERT_EQ(m.sigSpans.size(), 2u);
    const RollSigSpan& a = m.sigSpans[0];
    EXPECT_EQ(a.start, 0);
    EXPECT_EQ(a.end, kChange);
    EXPECT_EQ(a.num, 3);
    EXPECT_EQ(a.barTicks, kBar);
    EXPECT_EQ(a.firstBar, 0);
    const RollSigSpan& b = m.sigSpans[1];
    EXPECT_EQ(b.start, kChange);
    EXPECT_EQ(b.end, kOpenEndTicks);
    EXPECT_EQ(b.beatTicks, kBeat);
    EXPECT_EQ(b.barTicks, kBar);
    // The cut bar counts as a full one, so the new signature begins at bar 1.
    EXPECT_EQ(b.firstBar, 1);

    int bar, beat;
    Tick rest;
    m.barBeat(kChange, bar, beat, rest);
    EXPECT_EQ(bar, 1);
    EXPECT_EQ(beat, 0);
    // One whole bar after the change is bar 2, and two beats and 7 ticks remain.
    m.barBeat(kChange + kBar + 2 * kBeat + 7, bar, beat, rest);
    EXPECT_EQ(bar, 2);
    EXPECT_EQ(beat, 2);
    EXPECT_EQ(rest, 7);
    // Ticks before 0 read as the very beginning.
    m.barBeat(-100, bar, beat, rest);
    EXPECT_EQ(bar, 0);
    EXPECT_EQ(beat, 0);
    EXPECT_EQ(rest, 0);

    // The next bar never passes a signature change.
    EXPECT_EQ(m.nextBar(kChange - 1), kChange);
    EXPECT_EQ(m.nextBar(kChange), kChange + kBar);
    EXPECT_EQ(m.barStart(kChange + kBar + 5), kChange + kBar);
    EXPECT_EQ(m.barStart(0x3FFFFFFF), 0);
}

TEST(PianoRollModel, SignatureAtZeroOverridesTheBase) {
    PianoRollModel m;
    loadNotes(m, {}, {marker(0, RollMarker::TimeSignature, 2, 4), marker(0, RollMarker::TimeSignature, 7, 8)});
    ASSERT_EQ(m.sigSpans.size(), 1u);
    // Of two signatures at the same tick the later one in the array holds.
    EXPECT_EQ(m.sigSpans[0].num, 7);
    EXPECT_EQ(m.sigSpans[0].den, 8);
    int count = m.changeCount;
    m.setBaseSignature(3, 4);
    // The marker at 0 hides the new base, though setting it still counts as a change.
    EXPECT_EQ(m.sigSpans[0].num, 7);
    EXPECT_EQ(m.changeCount, count + 1);

    m.markers.clear();
    // Out of range values are limited and not refused: 99 becomes 32 and 0 becomes 1. With the
    // markers gone, the call also rebuilds the spans from the base.
    m.setBaseSignature(99, 0);
    EXPECT_EQ(m.baseNum, 32);
    EXPECT_EQ(m.baseDen, 1);
    EXPECT_EQ(m.sigSpans[0].barTicks, 32 * kWholeNoteTicks);

    // Zero fields of a signature marker count as 1.
    loadNotes(m, {}, {marker(0, RollMarker::TimeSignature, 0, 0)});
    EXPECT_EQ(m.sigSpans[0].barTicks, kWholeNoteTicks);
}

TEST(PianoRollModel, LengthComesFromTheEndMarkerOrTheContent) {
    // A clip's notes and markers, and the length that must follow from them.
    struct Case {
        std::vector<RollNote> notes;
        std::vector<RollMarker> markers;
        Tick length;
    };
    // Without an End marker the content is rounded up to a bar line: 5 quarters become 8, while
    // exactly 4 stay 4. In the last row the content ends at 7 quarters, one into the 3/4 part that
    // starts at 6, so its first bar closes at 9.
    const Case cases[] = {
        {{note(0, kQ, 60)}, {}, 4 * kQ},
        {{note(0, 4 * kQ, 60)}, {}, 4 * kQ},
        {{note(3 * kQ, 2 * kQ, 60)}, {}, 8 * kQ},
        // End at 0 is ignored; the first positive End in array order wins.
        {{note(0, kQ, 60)}, {marker(0, RollMarker::End)}, 4 * kQ},
        {{}, {marker(9 * kQ, RollMarker::End), marker(10 * kQ, RollMarker::End)}, 9 * kQ},
        // Rounding up stops at the next signature change.
        {{note(0, 5 * kQ, 60)}, {marker(6 * kQ, RollMarker::TimeSignature, 3, 4)}, 6 * kQ},
        {{note(6 * kQ, kQ, 60)}, {marker(6 * kQ, RollMarker::TimeSignature, 3, 4)}, 9 * kQ},
    };
    for (const Case& c : cases) {
        PianoRollModel m;
        loadNotes(m, c.notes, c.markers);
        // Prints the row's index on failure, which works because c refers to the array element
        // itself.
        EXPECT_EQ(m.lengthTicks(), c.length) << (&c - cases);
    }
}

TEST(PianoRollModel, MarkerQueriesPickByPositionThenIndex) {
    PianoRollModel m;
    RollMarker k1 = marker(kQ, RollMarker::KeyScale);
    k1.root = 1;
    RollMarker k2 = marker(kQ, RollMarker::KeyScale);
    k2.root = 2;
    // After the stable sort: [0] 0 plain, [1] q key 1, [2] q key 2, [3] 2q plain, [4] 2q end
    loadNotes(m, {}, {marker(2 * kQ, RollMarker::Plain), k1, marker(0, RollMarker::Plain), k2,
                      marker(2 * kQ, RollMarker::End)});
    EXPECT_EQ(m.markerAt(kQ, 2 * kQ), 1);
    // The search starts after the markers at one quarter and excludes its end, so the one at 2
    // quarters isn't found.
    EXPECT_EQ(m.markerAt(kQ + 1, 2 * kQ), -1);
    EXPECT_EQ(m.nextMarker(0), 1);
    // Next and previous are strict: a marker at the given tick doesn't count. If several share a
    // tick, both return the first of them.
    EXPECT_EQ(m.nextMarker(kQ), 3);
    EXPECT_EQ(m.nextMarker(2 * kQ), -1);
    EXPECT_EQ(m.prevMarker(2 * kQ + 1), 3);
    EXPECT_EQ(m.prevMarker(2 * kQ), 1);
    EXPECT_EQ(m.prevMarker(0), -1);
    // For the key and scale the last marker at or before the tick holds, so index 2 replaces index
    // 1 at the same position.
    EXPECT_EQ(m.scaleMarkerAt(kQ), 2);
    EXPECT_EQ(m.scaleMarkerAt(kQ - 1), -1);
}

TEST(PianoRollModel, BookkeepingHelpers) {
    PianoRollModel m;
    // Group 0 is not handed out: the counter skips it at the start and again when it wraps after
    // 0xFFFF.
    m.nextGroup = 0;
    EXPECT_EQ(m.newGroup(), 1);
    EXPECT_EQ(m.newGroup(), 2);
    m.nextGroup = 0xFFFF;
    EXPECT_EQ(m.newGroup(), 0xFFFF);
    EXPECT_EQ(m.newGroup(), 1);

    m.pen.flags = RollNote::Slide;
    RollNote n = note(kQ, kQ, 70, RollNote::Muted);
    n.id = 5;
    n.group = 4;
    // The pen takes over the note's key but keeps its own flags, and it gets no id or group, which
    // belong to the placed note.
    m.setPenNote(n);
    EXPECT_EQ(m.pen.key, 70);
    EXPECT_EQ(m.pen.flags, RollNote::Slide);
    EXPECT_EQ(m.pen.id, 0);
    EXPECT_EQ(m.pen.group, 0);

    // The ends may come in either order and are limited to 0 or more. A time selection isn't an
    // edit, so changed stays false.
    m.setTimeSelection(5 * kQ, -kQ);
    EXPECT_EQ(m.timeSelStart, 0);
    EXPECT_EQ(m.timeSelEnd, 5 * kQ);
    EXPECT_FALSE(m.changed);

    // Written past the model's own methods and out of order, so that commit has to sort, recount
    // and report the change.
    m.notes = {note(kQ, kQ, 60, RollNote::Selected), note(0, 3 * kQ, 61)};
    int count = m.changeCount;
    m.commit();
    EXPECT_EQ(m.notes[0].key, 61);
    EXPECT_EQ(m.selectedCount, 1);
    EXPECT_EQ(m.longestLen, 3 * kQ);
    EXPECT_EQ(m.contentEnd, 3 * kQ);
    EXPECT_EQ(m.changeCount, count + 1);
    EXPECT_TRUE(m.changed);
}

TEST(PianoRollModel, LanesAndGhostsAreSetUpOnce) {
    PianoRollModel m;
    const char* longName = "a lane name that is much longer than thirty-one";
    EXPECT_EQ(m.addLane(7, longName, 0.5f, true), 0);
    EXPECT_EQ(m.addLane(9, nullptr, 0.f, false), 1);
    // A lane that exists is found by its first argument and returned as it is, so the new name is
    // ignored.
    EXPECT_EQ(m.addLane(7, "other", 0.f, false), 0);
    // Names are cut to 31 characters, and a null name is stored as an empty one.
    EXPECT_EQ(std::string(m.lanes[0].name), std::string(longName, 31));
    EXPECT_STREQ(m.lanes[1].name, "");
    EXPECT_EQ(m.findLane(9), 1);
    EXPECT_EQ(m.findLane(8), -1);

    int count = m.changeCount;
    // Ghost notes are sorted on the way in and get their own longest length.
    RollNote ghost[] = {note(2 * kQ, kQ, 60), note(0, 5 * kQ, 62)};
    m.addGhost("bass", ghost, 2, 3, false);
    // Null notes make an empty ghost, whatever the count, and it is still added and counted as a
    // change.
    m.addGhost(nullptr, nullptr, 4, -1, true);
    ASSERT_EQ(m.ghosts.size(), 2u);
    EXPECT_EQ(m.ghosts[0].notes[0].key, 62);
    EXPECT_EQ(m.ghosts[0].longestLen, 5 * kQ);
    EXPECT_EQ(m.ghosts[0].channel, 3);
    EXPECT_TRUE(m.ghosts[1].notes.empty());
    EXPECT_EQ(m.changeCount, count + 2);
}

} // namespace
} // namespace zr::seq
