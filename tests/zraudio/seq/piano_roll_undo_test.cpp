/*
 * Tests the undo and redo stacks of PianoRollModel and the gestures built on them. A one-shot edit
 * calls beginEdit, which stores the old state, then changes the notes and calls commit. A gesture
 * stores its start once, previews any number of times from that base, and on endGesture becomes
 * one step or none, depending on whether anything differs. Undo and redo swap the current state
 * with the stored one, and undoBytes tracks the memory held by the undo stack alone.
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

// A model with three notes and one lane, and a one-shot edit to apply.
class PianoRollUndo : public ::testing::Test {
protected:
    void SetUp() override {
        loadNotes(m, {note(0, kQ, 60), note(kQ, kQ, 62), note(2 * kQ, kQ, 64)});
        m.addLane(1, "Mod", 0.f, false);
    }

    void transpose(const char* name, int by) {
        // Must come before the loop: it snapshots the notes as they are now, and that is what undo
        // returns to.
        m.beginEdit(name);
        for (RollNote& n : m.notes)
            n.key = uint8_t(n.key + by);
        m.commit();
    }

    // A preview as the tools run it: from the base on every call.
    void previewMove(Tick by) {
        // Makes by a total offset from the gesture's start. Without this, moves of 1, 2 and 3
        // beats would add up to 6.
        m.restoreBase();
        for (RollNote& n : m.notes)
            n.pos += by;
        m.commit();
    }

    PianoRollModel m;
};

TEST_F(PianoRollUndo, OneShotEditsUndoAndRedoWithTheirNames) {
    auto before = m.notes;
    transpose("Transpose", 2);
    auto after = m.notes;
    EXPECT_EQ(m.undoStack.size(), 1u);
    EXPECT_EQ(m.undoStack.back().name, "Transpose");
    EXPECT_EQ(m.undoBytes, m.undoStack.back().bytes());

    m.undo();
    EXPECT_EQ(m.notes, before);
    EXPECT_TRUE(m.undoStack.empty());
    // Steps moved to the redo stack no longer count towards the total.
    EXPECT_EQ(m.undoBytes, 0u);
    ASSERT_EQ(m.redoStack.size(), 1u);
    EXPECT_EQ(m.redoStack.back().name, "Transpose");

    m.redo();
    EXPECT_EQ(m.notes, after);
    EXPECT_TRUE(m.redoStack.empty());
    ASSERT_EQ(m.undoStack.size(), 1u);
    EXPECT_EQ(m.undoStack.back().name, "Transpose");
    EXPECT_EQ(m.undoBytes, m.undoStack.back().bytes());
}

TEST_F(PianoRollUndo, EmptyStacksTouchNothing) {
    int count = m.changeCount;
    m.undo();
    m.redo();
    EXPECT_EQ(m.changeCount, count);
}

TEST_F(PianoRollUndo, RedoDoesNotEmptyTheRedoStackButAPushDoes) {
    transpose("a", 1);
    transpose("b", 1);
    m.undo();
    m.undo();
    m.redo();
    // Two undos and one redo leave one step to redo. Only a new edit makes that step obsolete and
    // clears it.
    EXPECT_EQ(m.redoStack.size(), 1u);
    transpose("c", 1);
    EXPECT_TRUE(m.redoStack.empty());
}

TEST_F(PianoRollUndo, GesturePreviewsFromItsBaseAndEndsAsOneStep) {
    auto before = m.notes;
    m.beginGesture("Move");
    previewMove(kQ);
    previewMove(2 * kQ);
    previewMove(3 * kQ);
    EXPECT_EQ(m.notes[0].pos, 3 * kQ);
    m.endGesture();
    EXPECT_FALSE(m.inGesture);
    ASSERT_EQ(m.undoStack.size(), 1u);
    EXPECT_EQ(m.undoStack.back().name, "Move");
    // The base copy is released at the end, since it is useful only while previews run.
    EXPECT_TRUE(m.gestureBase.empty());
    m.undo();
    EXPECT_EQ(m.notes, before);
}

TEST_F(PianoRollUndo, GestureWithoutNetChangeLeavesNoStep) {
    transpose("a", 1);
    m.undo();
    m.beginGesture("Move");
    previewMove(kQ);
    // Offset 0 puts the notes back where they began. endGesture then has nothing to record, so the
    // redo step from the undone edit must survive too.
    previewMove(0);
    m.endGesture();
    EXPECT_TRUE(m.undoStack.empty());
    EXPECT_EQ(m.redoStack.size(), 1u);
}

TEST_F(PianoRollUndo, CancelRestoresTheStateBeforeTheGesture) {
    auto before = m.notes;
    m.beginGesture("Move");
    previewMove(kQ);
    m.markers.push_back(marker(kQ, RollMarker::TimeSignature, 3, 4));
    // Markers pushed directly do not update the spans. After this there are two, which lets the
    // check below show that cancelling rebuilds them as well as restoring the markers.
    m.rebuildSig();
    m.cancelGesture();
    EXPECT_EQ(m.notes, before);
    EXPECT_TRUE(m.markers.empty());
    EXPECT_EQ(m.sigSpans.size(), 1u);
    EXPECT_TRUE(m.undoStack.empty());
}

TEST_F(PianoRollUndo, MarkerOrLaneChangesAloneMakeAStep) {
    m.beginGesture("Marker");
    // Inside a gesture beginEdit adds no step and does not rename it, so edits called from a tool
    // merge into the gesture.
    m.beginEdit("absorbed");
    m.markers.push_back(marker(kQ, RollMarker::Plain));
    m.endGesture();
    ASSERT_EQ(m.undoStack.size(), 1u);
    EXPECT_EQ(m.undoStack.back().name, "Marker");

    // The notes are equal at both ends here, so the comparison has to look at lane events as well.
    m.beginGesture("Mod");
    m.lanes[0].events.push_back({kQ, 0.5f});
    m.endGesture();
    ASSERT_EQ(m.undoStack.size(), 2u);
    m.undo();
    EXPECT_TRUE(m.lanes[0].events.empty());
    m.undo();
    EXPECT_TRUE(m.markers.empty());
}

TEST_F(PianoRollUndo, BeginGestureClosesAnOpenOne) {
    m.beginGesture("first");
    previewMove(kQ);
    // The first gesture ends as a normal step, not cancelled, and the new base includes its moved
    // notes.
    m.beginGesture("second");
    ASSERT_EQ(m.undoStack.size(), 1u);
    EXPECT_EQ(m.undoStack.back().name, "first");
    EXPECT_EQ(m.gestureBase, m.notes);
    EXPECT_EQ(m.gestureSnap.name, "second");
}

TEST_F(PianoRollUndo, UndoInAGestureDropsItsChangesForGood) {
    transpose("Transpose", 1);
    auto start = m.notes;
    // The stored step holds the notes from before the transposition, which is where undo must
    // arrive.
    auto original = m.undoStack.back().notes;
    m.beginGesture("Move");
    previewMove(kQ);
    // One call does two things: it throws away the preview and then undoes the step below it. The
    // redo therefore leads to the transposed notes at the gesture's start, and the moved ones are
    // gone.
    m.undo();
    EXPECT_FALSE(m.inGesture);
    EXPECT_EQ(m.notes, original);
    m.redo();
    EXPECT_EQ(m.notes, start);
    EXPECT_TRUE(m.redoStack.empty());
}

TEST_F(PianoRollUndo, RedoKeepsAGestureOpenThatLaterComparesWithItsOwnStart) {
    transpose("Transpose", 1);
    m.undo();
    auto start = m.notes;
    m.beginGesture("Move");
    // The notes change under the open gesture, but its stored start does not. endGesture sees a
    // difference and pushes a second step on top of the one redo put back.
    m.redo();
    EXPECT_TRUE(m.inGesture);
    m.endGesture();
    ASSERT_EQ(m.undoStack.size(), 2u);
    EXPECT_EQ(m.undoStack.back().name, "Move");
    EXPECT_EQ(m.undoStack.back().notes, start);
    EXPECT_TRUE(m.redoStack.empty());
}

TEST_F(PianoRollUndo, RestoreSkipsLanesTheOtherSideLacks) {
    transpose("a", 1);
    m.lanes[0].events.push_back({0, 1.f});
    m.addLane(2, "late", 0.f, false);
    m.lanes[1].events.push_back({0, 0.3f});
    // The step was taken when there was one lane. Lane 0 goes back to empty, while the later lane
    // has no counterpart in it and keeps its event.
    m.undo();
    EXPECT_TRUE(m.lanes[0].events.empty());
    ASSERT_EQ(m.lanes[1].events.size(), 1u);

    // Now the reverse: the redo step knows two lanes and the model has none. Restoring must not
    // create lanes or index past the end.
    m.lanes.pop_back();
    m.lanes.pop_back();
    m.redo();
    EXPECT_TRUE(m.lanes.empty());
}

TEST_F(PianoRollUndo, SnapshotSizeCountsElements) {
    PianoRollModel::Snapshot s;
    m.markers.push_back(marker(0, RollMarker::Plain));
    m.lanes[0].events = {{0, 0.f}, {1, 1.f}};
    m.capture(s, nullptr);
    EXPECT_EQ(s.name, "");
    // A fixed 80 plus 32 for each of three notes, 56 for the marker and 16 for each of two events,
    // 264 in total. The cap test below relies on the 32 per note.
    EXPECT_EQ(s.bytes(), 80u + 3 * 32 + 56 + 2 * 16);
}

TEST_F(PianoRollUndo, MemoryCapDropsTheOldestButKeepsTheNewest) {
    // Each step below is just over half the cap.
    const size_t bigCount = PianoRollModel::kUndoMemoryCap / 32 / 2 + 1;
    m.notes.assign(bigCount, note(0, kQ, 60));
    m.commit();
    m.beginEdit("one");
    EXPECT_EQ(m.undoStack.size(), 1u);
    // Two such steps exceed the cap together, so the older one goes and its bytes leave the total.
    m.beginEdit("two");
    ASSERT_EQ(m.undoStack.size(), 1u);
    EXPECT_EQ(m.undoStack.back().name, "two");
    EXPECT_EQ(m.undoBytes, m.undoStack.back().bytes());

    // Now a single step is larger than the cap. It is kept all the same, so the latest edit can
    // still be undone.
    m.notes.assign(2 * bigCount, note(0, kQ, 60));
    m.beginEdit("huge");
    ASSERT_EQ(m.undoStack.size(), 1u);
    EXPECT_EQ(m.undoStack.back().name, "huge");
    EXPECT_GT(m.undoBytes, PianoRollModel::kUndoMemoryCap);
}

TEST_F(PianoRollUndo, LoadClosesAGestureWithoutRestoring) {
    m.beginGesture("Move");
    previewMove(kQ);
    // The gesture is closed without putting its base back, which would overwrite the new notes,
    // and no step stays behind, so the undo below changes nothing.
    loadNotes(m, {note(0, kQ, 70)});
    EXPECT_FALSE(m.inGesture);
    m.undo();
    ASSERT_EQ(m.notes.size(), 1u);
    EXPECT_EQ(m.notes[0].key, 70);
}

} // namespace
} // namespace zr::seq
